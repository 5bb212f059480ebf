#include "dialog/elements/DialogBranch.h"

#include <algorithm>

#include "dialog/elements/DialogElementDescribe.h"
#include "dialog/resource/DialogIdList.h"
#include "dialog/resource/DialogResource.h"
#include "dialog/system/DialogToolSettings.h"
#include "meta/ContainerDescriptions.h"
#include "meta/CoreTypeDescriptions.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"

namespace {

// Older files kept one enter and one exit item.
void MoveIntoList(int& id, DArray<int>& list)
{
    if (id == 0)
        return;
    if (std::find(list.begin(), list.end(), id) == list.end())
        list.Add(id);
    id = 0;
}

} // namespace

DialogBranch::DialogBranch(DialogResource* owner) : DialogElementKind(owner, eBranch)
{
    if (owner)
        mPersistBGChore = dialog_tool_settings::DefaultBranchPersistBGChore();
}

MetaOpResult DialogBranch::MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                   MetaMemberDescription* pContextDescription, void* pUserData)
{
    auto* branch = static_cast<DialogBranch*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!branch || !stream)
        return eMetaOp_Fail;
    if (::MetaOperation_Serialize(pObj, pClassDescription, pContextDescription, pUserData) == eMetaOp_Fail ||
        stream->HasFailed())
        return eMetaOp_Fail;
    if (stream->IsReading()) {
        MoveIntoList(branch->mEnterItemID, branch->mEnterItems);
        MoveIntoList(branch->mExitItemID, branch->mExitItems);
    }
    return eMetaOp_Succeed;
}

MetaClassDescription* DialogBranch::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[10];
    static const MetaMemberRow kRows[10] = {
        DialogBaseRow<DialogBranch>(),
        {"mName", DlgMemberOffset(&DialogBranch::mName), 0, &::GetMetaClassDescription<String>},
        {"mItems", DlgMemberOffset(&DialogBranch::mItems), 0, &::GetMetaClassDescription<DArray<int>>},
        {"mEnterItemID", DlgMemberOffset(&DialogBranch::mEnterItemID), 0, &::GetMetaClassDescription<int>},
        {"mExitItemID", DlgMemberOffset(&DialogBranch::mExitItemID), 0, &::GetMetaClassDescription<int>},
        {"mEnterItems", DlgMemberOffset(&DialogBranch::mEnterItems), 0, &::GetMetaClassDescription<DArray<int>>},
        {"mExitItems", DlgMemberOffset(&DialogBranch::mExitItems), 0, &::GetMetaClassDescription<DArray<int>>},
        {"mEnterScript", DlgMemberOffset(&DialogBranch::mEnterScript), 0, &::GetMetaClassDescription<String>},
        {"mExitScript", DlgMemberOffset(&DialogBranch::mExitScript), 0, &::GetMetaClassDescription<String>},
        {"mPersistBGChore", DlgMemberOffset(&DialogBranch::mPersistBGChore), 0, &::GetMetaClassDescription<bool>},
    };
    static MetaOperationDescription sSerialize;
    description->mLifecycle = &DialogElementLifecycle<DialogBranch, false, false>::kTable;
    description->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize, &DialogBranch::MetaOperation_Serialize);
    description->AddMembers(sMembers, kRows);
    return description;
}

bool DialogBranch::ContainsItemID(int id) const
{
    return dialog_ids::Contains(mItems, id) || dialog_ids::Contains(mEnterItems, id) ||
           dialog_ids::Contains(mExitItems, id);
}

void DialogBranch::RemoveChildren()
{
    DialogResource* owner = GetOwner();
    for (DArray<int>* list : {&mItems, &mEnterItems, &mExitItems}) {
        for (int id = 0; dialog_ids::PopLast(*list, id);) {
            if (owner)
                owner->RemoveResItem(id);
        }
    }
}

void DialogBranch::SetParentLinks()
{
    DialogResource* owner = GetOwner();
    if (!owner)
        return;
    for (const DArray<int>* list : {&mItems, &mEnterItems, &mExitItems}) {
        for (int id : *list) {
            if (DialogItem* item = owner->GetItem(id)) {
                item->mParentUID = mUID;
                item->SetParentLinks();
            }
        }
    }
}

void DialogBranch::CopyFrom(const DialogBranch& source)
{
    if (&source == this)
        return;
    RemoveChildren();
    DialogBase::CopyFrom(source);
    mName = source.mName;
    mEnterScript = source.mEnterScript;
    mExitScript = source.mExitScript;
    mPersistBGChore = source.mPersistBGChore;
    DialogResource* from = source.GetOwner();
    DialogResource* to = GetOwner();
    if (!from || !to)
        return;
    const std::pair<const DArray<int>*, DArray<int>*> lists[] = {
        {&source.mEnterItems, &mEnterItems}, {&source.mExitItems, &mExitItems}, {&source.mItems, &mItems}};
    for (const auto& [sourceList, list] : lists) {
        for (int id : *sourceList) {
            Ptr<DialogItem> item = from->GetResItem(id);
            if (!item)
                continue;
            Ptr<DialogItem> copy;
            list->Add(to->NewItem(item, &copy));
            copy->mParentUID = mUID;
        }
    }
}
