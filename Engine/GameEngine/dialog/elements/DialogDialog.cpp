#include "dialog/elements/DialogDialog.h"

#include "dialog/elements/DialogElementDescribe.h"
#include "dialog/resource/DialogResource.h"
#include "meta/ContainerDescriptions.h"
#include "meta/CoreTypeDescriptions.h"

DialogDialog::DialogDialog(DialogResource* owner) : DialogBase(owner)
{
    mDialogElemType = eDialog;
}

Handle<PropertySet> DialogDialog::GetDefaultProps()
{
    return Handle<PropertySet>("Default_Dialog_Dialog.prop");
}

int DialogDialog::GetID()
{
    return GetOwner() ? GetOwner()->GetID(*this) : 0;
}

MetaClassDescription* DialogDialog::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<DialogDialog>();
}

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
