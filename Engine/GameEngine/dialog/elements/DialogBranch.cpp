/*
 * Manages a branch's three ordered lists of item IDs and the items behind them. The lists hold
 * only IDs; the items belong to the owning resource, so adding, copying and removing change both
 * the list and the resource, and lookups go from ID to item through the owner. The operations take
 * a list kind and share one implementation for all three lists. Walks over the children pass
 * requests on to the items, and tolerate IDs for which the resource has no item. Children carry
 * the branch's mUID as their parent link, so that UID must be set before items are added or links
 * restored.
 */
#include "dialog/elements/DialogBranch.h"

#include <algorithm>

#include "dialog/elements/DialogCollectTyped.h"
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
    // 0 stands for no item. With id 7, a list of 3 becomes 3, 7, while a list that already has 7
    // stays as it is, so a file that filled both forms does not list the item twice.
    if (id == 0)
        return;
    if (std::find(list.begin(), list.end(), id) == list.end())
        list.Add(id);
    // Clearing the single field makes the list the only holder, so the next write stores 0 and a
    // later read has nothing to move.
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
    // The member pass must succeed before the IDs are moved, since after a failure they may be
    // only partly read.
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
    // The single enter and exit IDs keep their rows beside the lists so that files which use them
    // can still be read; dropping the rows would lose those items.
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
    static MetaOperationDescription sOperations[2];
    description->mLifecycle = &DialogElementLifecycle<DialogBranch, false, false>::kTable;
    description->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize, &DialogBranch::MetaOperation_Serialize);
    description->InstallSpecializedOperation(&sOperations[0], eMetaOpCollectTyped, &dialog_collect::CollectBranch);
    description->InstallSpecializedOperation(&sOperations[1], eMetaOpFour, &dialog_collect::Four);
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
        // Each ID is taken off its list before the resource removes the item, so the list does not
        // name an item that is already gone. Without an owner the lists are still emptied.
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
            // The link is set before going down, and the item then does the same for its own
            // children. IDs that find no item are passed over.
            if (DialogItem* item = owner->GetItem(id)) {
                item->mParentUID = mUID;
                item->SetParentLinks();
            }
        }
    }
}

void DialogBranch::CopyFrom(const DialogBranch& source)
{
    // Copying onto itself would otherwise delete the very items that are to be copied.
    if (&source == this)
        return;
    RemoveChildren();
    // This can give a branch without an owner the source's owner, so the owner is fetched only
    // afterwards. The old children are removed before that, while GetOwner still names the
    // resource they belong to.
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
        // IDs are valid only within their resource, so each item is duplicated in the target and
        // the new ID is listed. Source IDs without an item are dropped, which can leave the copy
        // with fewer entries.
        for (int id : *sourceList) {
            Ptr<DialogItem> item = from->GetResItem(id);
            if (!item)
                continue;
            Ptr<DialogItem> copy;
            list->Add(to->NewItem(item, &copy));
            // The parent link has to name this branch; the source item's link would lead to the
            // source branch.
            copy->mParentUID = mUID;
        }
    }
}

DArray<int>& DialogBranch::GetList(int kind)
{
    // Any kind other than enter or exit selects the ordinary items, so an invalid number is not
    // reported here. CopyItemIn checks the kind itself for that reason.
    return kind == eEnterItems ? mEnterItems : kind == eExitItems ? mExitItems : mItems;
}

const DArray<int>& DialogBranch::GetList(int kind) const
{
    return kind == eEnterItems ? mEnterItems : kind == eExitItems ? mExitItems : mItems;
}

Ptr<DialogItem> DialogBranch::GetItemIn(int kind, int index) const
{
    const DArray<int>& list = GetList(kind);
    // Null covers a missing owner and an index out of range. A valid index can also give null when
    // the resource lacks the item, so callers test the result.
    if (!GetOwner() || index < 0 || index >= list.GetSize())
        return Ptr<DialogItem>();
    return GetOwner()->GetResItem(list[index]);
}

Ptr<DialogItem> DialogBranch::FindItemIn(int kind, const String& name) const
{
    for (int i = 0; i < GetList(kind).GetSize(); ++i) {
        Ptr<DialogItem> item = GetItemIn(kind, i);
        if (item && item->mName.IsEqualNoCase(name))
            return item;
    }
    return Ptr<DialogItem>();
}

int DialogBranch::IndexOfItemIn(int kind, const Ptr<DialogItem>& item) const
{
    // Items are compared by address, not by name or ID. The test on item keeps a null argument
    // from matching an entry whose lookup also gives null.
    for (int i = 0; item && i < GetList(kind).GetSize(); ++i) {
        if (GetItemIn(kind, i).get() == item.get())
            return i;
    }
    return -1;
}

int DialogBranch::GetItemKind(const Ptr<DialogItem>& item) const
{
    if (IndexOfEnterItem(item) >= 0)
        return eEnterItems;
    if (IndexOfExitItem(item) >= 0)
        return eExitItems;
    // An item in none of the lists also ends here, so this answer alone does not prove that the
    // branch holds it.
    return eItems;
}

String DialogBranch::UniqueItemName(int kind, const String& base) const
{
    // Gaps are filled first: with "item 1" and "item 3" in the list, base "item " gives "item 2".
    // The loop ends because a list has a finite number of names.
    for (int n = 1;; ++n) {
        String candidate = base + String::Format("%d", n);
        if (!FindItemIn(kind, candidate))
            return candidate;
    }
}

Ptr<DialogItem> DialogBranch::AddItemTo(int kind)
{
    DialogResource* owner = GetOwner();
    if (!owner)
        return Ptr<DialogItem>();
    const char* base = kind == eEnterItems ? "Enter " : kind == eExitItems ? "Exit " : "item ";
    // Chosen before the new item joins the list, so that only the existing names are compared. It
    // is unique within this list alone; the other two may hold the same name.
    const String name = UniqueItemName(kind, base);
    Ptr<DialogItem> item;
    GetList(kind).Add(owner->NewItem(Ptr<DialogItem>(), &item));
    item->mName = name;
    item->mParentUID = mUID;
    return item;
}

Ptr<DialogItem> DialogBranch::CopyItemIn(const Ptr<DialogItem>& source, int kind)
{
    if (!source || (kind != eEnterItems && kind != eExitItems && kind != eItems))
        return Ptr<DialogItem>();
    // Stricter than AddItemTo: the name must be free in all three lists, ignoring case.
    const auto taken = [&](const String& name) {
        return FindItemIn(eItems, name) || FindItemIn(eEnterItems, name) || FindItemIn(eExitItems, name);
    };
    String name = source->mName;
    // The number is always put after the source's own name. If "Greet" and "Greet1" are taken the
    // result is "Greet2", not "Greet11".
    for (int n = 1; taken(name); ++n)
        name = source->mName + String::Format("%d", n);
    Ptr<DialogItem> item = AddItemTo(kind);
    if (!item)
        return item;
    // AddItemTo has already set the parent link and a provisional name. The chosen name is
    // assigned after the copy so that it holds whatever the copy does to mName.
    item->CopyFrom(*source);
    item->mName = name;
    return item;
}

bool DialogBranch::RemoveItemFrom(int kind, const Ptr<DialogItem>& item)
{
    const int index = IndexOfItemIn(kind, item);
    if (index < 0)
        return false;
    RemoveItemAt(kind, index);
    return true;
}

bool DialogBranch::RemoveAnyItem(const Ptr<DialogItem>& item)
{
    // Stops at the first list that holds the item, so an item listed twice leaves only one list
    // per call.
    return RemoveItem(item) || RemoveEnterItem(item) || RemoveExitItem(item);
}

void DialogBranch::RemoveItemAt(int kind, int index)
{
    int id = 0;
    // The ID is used only when TakeAt reports that it took one; otherwise the resource is left
    // alone.
    if (dialog_ids::TakeAt(GetList(kind), index, id) && GetOwner())
        GetOwner()->RemoveResItem(id);
}

bool DialogBranch::RemoveLastItemOf(int kind)
{
    if (GetList(kind).GetSize() == 0)
        return false;
    RemoveItemAt(kind, GetList(kind).GetSize() - 1);
    return true;
}

bool DialogBranch::MoveItem(const Ptr<DialogItem>& item, bool earlier)
{
    // The first list holding the item decides, and the item changes place only within it; it does
    // not cross into another list.
    for (int kind : {eItems, eEnterItems, eExitItems}) {
        const int index = IndexOfItemIn(kind, item);
        if (index >= 0)
            return dialog_ids::MoveAt(GetList(kind), index, earlier);
    }
    return false;
}

namespace {

// The children in their order: enter items, exit items, items.
template <class F>
void ForEachItem(const DialogBranch& branch, F&& visit)
{
    for (int kind : {DialogBranch::eEnterItems, DialogBranch::eExitItems, DialogBranch::eItems}) {
        // The size is read again at each step, and entries without an item are skipped, so visit
        // always gets a real item.
        for (int i = 0; i < branch.GetList(kind).GetSize(); ++i) {
            if (Ptr<DialogItem> item = branch.GetItemIn(kind, i))
                visit(*item);
        }
    }
}

} // namespace

void DialogBranch::CollectLanguageResourceIDs(DCArray<int>& ids, bool skipOwn, bool recurse)
{
    // The branch adds no IDs of its own: without recurse nothing is collected, and skipOwn is only
    // handed on to the items.
    if (recurse)
        ForEachItem(*this, [&](DialogItem& item) { item.CollectLanguageResourceIDs(ids, skipOwn, recurse); });
}

void DialogBranch::CountLanguageResourceRefs(Map<int, int>& counts, bool skipOwn, bool recurse)
{
    if (recurse)
        ForEachItem(*this, [&](DialogItem& item) { item.CountLanguageResourceRefs(counts, skipOwn, recurse); });
}

void DialogBranch::RefreshStyleGuides(void* reference, int value, bool refresh)
{
    DialogBase::RefreshStyleGuides(reference, value, refresh);
    // The children get false so that they do not each start the resource-wide update; the base
    // call above runs it once when refresh is set.
    ForEachItem(*this, [&](DialogItem& item) { item.RefreshStyleGuides(reference, value, false); });
}

void DialogBranch::ApplyStyleOverrides(const Map<String, StyleGuideRef>& inherited)
{
    Map<String, StyleGuideRef> map;
    UpdateActorStyleOverrides(inherited, map);
    // Items inherit the merged map, so the branch's own references replace those from further up
    // for the same actor.
    ForEachItem(*this, [&](DialogItem& item) { item.ApplyStyleOverrides(map); });
}

bool DialogBranch::HasUIDs()
{
    bool all = mUID != 0;
    // Once one UID is missing, the remaining items are still visited but no longer asked.
    ForEachItem(*this, [&](DialogItem& item) { all = all && item.HasUIDs(); });
    return all;
}

bool DialogBranch::MoveChild(int id, bool earlier)
{
    if (!ContainsItemID(id) || !GetOwner())
        return false;
    // The result of the move is dropped on purpose of the return value's meaning: moving the first
    // item earlier changes nothing yet still gives true, because the ID belongs to this branch.
    MoveItem(GetOwner()->GetResItem(id), earlier);
    return true;
}
