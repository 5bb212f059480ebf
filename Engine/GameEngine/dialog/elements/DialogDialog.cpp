#include "dialog/elements/DialogDialog.h"

#include "dialog/elements/DialogElementDescribe.h"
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
