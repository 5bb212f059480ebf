#pragma once

#include "containers/DArray.h"
#include "dialog/elements/DialogElementKind.h"

// A dialog: its name and its branches by id.
class DialogDialog : public DialogElementKind<DialogDialog> {
public:
    static constexpr const char* kDefaultProps = "Default_Dialog_Dialog.prop";

    explicit DialogDialog(DialogResource* owner = nullptr) : DialogElementKind(owner, eDialog) {}

    String GetName(bool) override { return mName; }
    bool ContainsBranchID(int id) const;
    // Removes each branch from the resource, the last first.
    void RemoveChildren() override;
    void SetParentLinks() override;
    // The base part and the name, and new copies of the source's branches.
    void CopyFrom(const DialogDialog& source);

    static const char* GetMetaTypeName() { return "DialogDialog"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    String mName;
    DArray<int> mBranches;
};
