#include "dialog/elements/DialogDialog.h"

#include "dialog/elements/DialogElementDescribe.h"
#include "dialog/resource/DialogIdList.h"
#include "dialog/resource/DialogResource.h"
#include "meta/ContainerDescriptions.h"
#include "meta/CoreTypeDescriptions.h"

MetaClassDescription* DialogDialog::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[3];
    static const MetaMemberRow kRows[3] = {
        DialogBaseRow<DialogDialog>(),
        {"mName", DlgMemberOffset(&DialogDialog::mName), 0, &::GetMetaClassDescription<String>},
        {"mBranches", DlgMemberOffset(&DialogDialog::mBranches), 0, &::GetMetaClassDescription<DArray<int>>},
    };
    description->mLifecycle = &DialogElementLifecycle<DialogDialog, true, false>::kTable;
    description->AddMembers(sMembers, kRows);
    return description;
}

bool DialogDialog::ContainsBranchID(int id) const
{
    return dialog_ids::Contains(mBranches, id);
}

void DialogDialog::RemoveChildren()
{
    DialogResource* owner = GetOwner();
    for (int id = 0; dialog_ids::PopLast(mBranches, id);) {
        if (owner)
            owner->RemoveResBranch(id);
    }
}

void DialogDialog::SetParentLinks()
{
    DialogResource* owner = GetOwner();
    if (!owner)
        return;
    for (int id : mBranches) {
        if (DialogBranch* branch = owner->GetResBranch(id).get()) {
            branch->mParentUID = mUID;
            branch->SetParentLinks();
        }
    }
}

void DialogDialog::CopyFrom(const DialogDialog& source)
{
    if (&source == this)
        return;
    RemoveChildren();
    DialogBase::CopyFrom(source);
    mName = source.mName;
    DialogResource* from = source.GetOwner();
    DialogResource* to = GetOwner();
    if (!from || !to)
        return;
    for (int id : source.mBranches) {
        Ptr<DialogBranch> branch = from->GetResBranch(id);
        if (!branch)
            continue;
        Ptr<DialogBranch> copy;
        mBranches.Add(to->NewBranch(branch, &copy));
        copy->mParentUID = mUID;
    }
}
