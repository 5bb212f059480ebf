#pragma once

#include "containers/DArray.h"
#include "dialog/elements/DialogBase.h"

// A dialog: its name and its branches by id.
class DialogDialog : public DialogBase {
public:
    explicit DialogDialog(DialogResource* owner = nullptr);

    Handle<PropertySet> GetDefaultProps() override;
    String GetName(bool) override { return mName; }
    int GetID() override;
    MetaClassDescription* GetMetaClassDescription() const override;

    static const char* GetMetaTypeName() { return "DialogDialog"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    String mName;
    DArray<int> mBranches;
};
