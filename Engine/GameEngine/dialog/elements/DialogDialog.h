#pragma once

#include "containers/DArray.h"
#include "dialog/elements/DialogElementKind.h"

// A dialog: its name and its branches by id.
class DialogDialog : public DialogElementKind<DialogDialog> {
public:
    static constexpr const char* kDefaultProps = "Default_Dialog_Dialog.prop";

    explicit DialogDialog(DialogResource* owner = nullptr) : DialogElementKind(owner, eDialog) {}

    String GetName(bool) override { return mName; }

    static const char* GetMetaTypeName() { return "DialogDialog"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    String mName;
    DArray<int> mBranches;
};
