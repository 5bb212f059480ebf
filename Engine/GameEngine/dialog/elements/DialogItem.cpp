/*
 * Manages an item's ordered list of exchange ids, while the exchanges themselves belong to the
 * owning DialogResource. Lookups go from position to id to the resource, and adding or removing
 * changes both the list and the resource so that they stay in step. Operations on the whole item,
 * such as collecting text ids, applying styles or linking parents, handle the item itself and then
 * pass the call to its exchanges. Without an owner the plain members still work, but no exchange
 * can be reached or made. The rest describes the members for serialization and checks the playback
 * mode as it is read.
 */
#include "dialog/elements/DialogItem.h"

#include "core/console/ConsoleBase.h"
#include "dialog/elements/DialogCollectTyped.h"
#include "dialog/elements/DialogElementDescribe.h"
#include "dialog/resource/DialogIdList.h"
#include "dialog/resource/DialogResource.h"
#include "dialog/run/DialogItemInstance.h"
#include "dialog/system/DialogToolSettings.h"
#include "meta/ContainerDescriptions.h"
#include "meta/CoreTypeDescriptions.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"

// Names and values are paired by position, and the values must match the enumerators in the
// header. A new mode needs an entry in both tables, a larger sNames and count, and a new upper
// bound in MetaOperation_Serialize.
MetaClassDescription* DialogItem::EnumPlaybackMode::DescribeMetaClass(MetaClassDescription* description)
{
    static constexpr const char* kNames[] = {"sequential_looping",
                                             "sequential_repeat_final",
                                             "sequential_die_off",
                                             "shuffle_repeat_all",
                                             "shuffle_repeat_final",
                                             "shuffle_die_off",
                                             "first_then_shuffle_repeat_remaining"};
    static constexpr int32_t kValues[] = {0, 1, 2, 3, 4, 5, 6};
    static MetaEnumDescription sNames[7];
    EnumWrapperDescriber<EnumPlaybackMode>::Describe(description, sNames, kNames, kValues, 7);
    return description;
}

DialogItem::DialogItem(DialogResource* owner) : DialogElementKind(owner, eItem)
{
    if (owner)
        mPlaybackMode.mVal = dialog_tool_settings::DefaultItemPlaybackMode();
}

// Lets the generic code read or write the members first, since the mode can only be checked once
// it has been read. A value of 7, one past the last mode, fails the stream; writing is not
// checked.
MetaOpResult DialogItem::MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                 MetaMemberDescription* pContextDescription, void* pUserData)
{
    auto* item = static_cast<DialogItem*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!item || !stream)
        return eMetaOp_Fail;
    // The leading :: picks the generic function; without it the name would mean this method.
    if (::MetaOperation_Serialize(pObj, pClassDescription, pContextDescription, pUserData) == eMetaOp_Fail ||
        stream->HasFailed())
        return eMetaOp_Fail;
    const int mode = item->mPlaybackMode.mVal;
    if (stream->IsReading() &&
        (mode < EnumPlaybackMode::eSequentialLooping || mode > EnumPlaybackMode::eFirstThenShuffleRepeatRemaining)) {
        ConsolePrintf(0, "Dialog System", "DialogItem in \"%s\" cannot be read: playback mode %d is unknown.\n",
                      stream->GetFileName().c_str(), mode);
        // The item is left with a valid mode even though the read fails.
        item->mPlaybackMode.mVal = EnumPlaybackMode::eSequentialLooping;
        stream->SetFailed();
        return eMetaOp_Fail;
    }
    return eMetaOp_Succeed;
}

MetaClassDescription* DialogItem::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[17];
    // A new member needs a row here and both array sizes raised. A size larger than the number of
    // rows would leave zeroed rows at the end.
    static const MetaMemberRow kRows[17] = {
        DialogBaseRow<DialogItem>(),
        {"mExchanges", DlgMemberOffset(&DialogItem::mExchanges), 0, &::GetMetaClassDescription<DArray<int>>},
        {"mName", DlgMemberOffset(&DialogItem::mName), 0, &::GetMetaClassDescription<String>},
        {"mDispTextProxy", DlgMemberOffset(&DialogItem::mDispTextProxy), 0,
         &::GetMetaClassDescription<LanguageResourceProxy>},
        {"mPlaybackMode", DlgMemberOffset(&DialogItem::mPlaybackMode), 0, &::GetMetaClassDescription<EnumPlaybackMode>},
        {"mEnterScript", DlgMemberOffset(&DialogItem::mEnterScript), 0, &::GetMetaClassDescription<String>},
        {"mExitScript", DlgMemberOffset(&DialogItem::mExitScript), 0, &::GetMetaClassDescription<String>},
        {"mExitTrigger", DlgMemberOffset(&DialogItem::mExitTrigger), 0, &::GetMetaClassDescription<int>},
        {"mBranchLink", DlgMemberOffset(&DialogItem::mBranchLink), 0, &::GetMetaClassDescription<String>},
        {"mbSpoken", DlgMemberOffset(&DialogItem::mbSpoken), 0, &::GetMetaClassDescription<bool>},
        {"mbFallbackModeOn", DlgMemberOffset(&DialogItem::mbFallbackModeOn), 0, &::GetMetaClassDescription<bool>},
        {"mFallbackInput", DlgMemberOffset(&DialogItem::mFallbackInput), 0, &::GetMetaClassDescription<int>},
        {"mbResetCurExchangeOnBranchReEntry", DlgMemberOffset(&DialogItem::mbResetCurExchangeOnBranchReEntry), 0,
         &::GetMetaClassDescription<bool>},
        {"mbAllowAutoActing", DlgMemberOffset(&DialogItem::mbAllowAutoActing), 0, &::GetMetaClassDescription<bool>},
        {"mbCutscene", DlgMemberOffset(&DialogItem::mbCutscene), 0, &::GetMetaClassDescription<bool>},
        {"mhTexture", DlgMemberOffset(&DialogItem::mhTexture), 0, &::GetMetaClassDescription<Handle<Z6Texture>>},
        {"mUserData", DlgMemberOffset(&DialogItem::mUserData), 0, &::GetMetaClassDescription<Symbol>},
    };
    static MetaOperationDescription sSerialize;
    static MetaOperationDescription sOperations[2];
    description->mLifecycle = &DialogElementLifecycle<DialogItem, false, false>::kTable;
    // Puts the playback mode check above in the path of every serialization that goes through this
    // description.
    description->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize, &DialogItem::MetaOperation_Serialize);
    description->InstallSpecializedOperation(&sOperations[0], eMetaOpCollectTyped, &dialog_collect::CollectItem);
    description->InstallSpecializedOperation(&sOperations[1], eMetaOpFour, &dialog_collect::Four);
    description->AddMembers(sMembers, kRows);
    return description;
}

// An id in the list may have no exchange in the resource, so callers test the result even for an
// index in range.
Ptr<DialogExchange> DialogItem::GetExchange(int index) const
{
    if (!GetOwner() || index < 0 || index >= mExchanges.GetSize())
        return Ptr<DialogExchange>();
    return GetOwner()->GetResExchange(mExchanges[index]);
}

bool DialogItem::ContainsExchangeID(int id) const
{
    return dialog_ids::Contains(mExchanges, id);
}

int DialogItem::IndexOfExchange(const Ptr<DialogExchange>& exchange) const
{
    // Compares the objects, not the ids. The null test in the condition matters: otherwise a null
    // argument would match the first id that the resource cannot resolve.
    for (int i = 0; exchange && i < mExchanges.GetSize(); ++i) {
        if (GetExchange(i).get() == exchange.get())
            return i;
    }
    return -1;
}

Ptr<DialogExchange> DialogItem::AddExchange()
{
    DialogResource* owner = GetOwner();
    if (!owner)
        return Ptr<DialogExchange>();
    Ptr<DialogExchange> exchange;
    // NewExchange returns the id for the list and hands the object back through its second
    // argument.
    mExchanges.Add(owner->NewExchange(Ptr<DialogExchange>(), &exchange));
    exchange->mParentUID = mUID;
    return exchange;
}

// The copy goes to the end of the list; a null source adds nothing.
Ptr<DialogExchange> DialogItem::CopyExchangeIn(const Ptr<DialogExchange>& source)
{
    if (!source)
        return Ptr<DialogExchange>();
    Ptr<DialogExchange> exchange = AddExchange();
    if (exchange)
        exchange->CopyFrom(*source);
    return exchange;
}

bool DialogItem::RemoveExchange(const Ptr<DialogExchange>& exchange)
{
    const int index = IndexOfExchange(exchange);
    if (index < 0)
        return false;
    RemoveExchangeAt(index);
    return true;
}

void DialogItem::RemoveExchangeAt(int index)
{
    int id = 0;
    // The id leaves the list first, and the resource is asked to drop the exchange only if TakeAt
    // delivered an id.
    if (dialog_ids::TakeAt(mExchanges, index, id) && GetOwner())
        GetOwner()->RemoveResExchange(id);
}

bool DialogItem::RemoveLastExchange()
{
    if (mExchanges.GetSize() == 0)
        return false;
    RemoveExchangeAt(mExchanges.GetSize() - 1);
    return true;
}

bool DialogItem::MoveExchange(const Ptr<DialogExchange>& exchange, bool earlier)
{
    // An absent exchange arrives at MoveAt as index -1.
    return dialog_ids::MoveAt(mExchanges, IndexOfExchange(exchange), earlier);
}

bool DialogItem::IsVisible()
{
    // The run-time state decides too: a temporary instance of no run asks it.
    return DialogItemInstance(Ptr<DialogItem>(this), String(), -1, 0).IsVisible();
}

// Looks at the first "item " anywhere in the name, ignoring case, and at the one character after
// it. "Item 3" and "My item 12" are automatic; "Item 0" is not, and neither is "item ", where 0 +
// 5 reaches the length 5.
bool DialogItem::IsAutomaticName(const String& name)
{
    String low = name;
    low.ToLower();
    const size_t at = low.find("item ");
    if (at == String::npos || at + 5 >= low.size())
        return false;
    const char next = low[at + 5];
    return next >= '1' && next <= '9';
}

// The argument is ignored. An automatic name is passed over so that real text can be shown
// instead, and it comes back only when the later choices yield nothing.
String DialogItem::GetName(bool)
{
    if (!mName.empty() && !IsAutomaticName(mName))
        return mName;
    // The words are asked of the database each time: nothing to refresh.
    String text = mDispTextProxy.GetText();
    if (!text.empty())
        return text;
    if (Ptr<DialogExchange> first = GetExchange(0)) {
        text = first->mDispTextProxy.GetText();
        if (!text.empty())
            return text;
        // If the first exchange has a line, its text is the answer even when empty; mName is then
        // not reached.
        if (Ptr<DialogLine> line = first->GetLine(0))
            return line->mLangResProxy.GetText();
    }
    return mName;
}

// Both flags are passed down, so skipOwn leaves out the exchanges' own texts as well. Ids are
// added without looking for duplicates: one used twice is listed twice.
void DialogItem::CollectLanguageResourceIDs(DCArray<int>& ids, bool skipOwn, bool recurse)
{
    if (!skipOwn && mDispTextProxy.Exists())
        ids.Add(mDispTextProxy.mLangID);
    for (int i = 0; recurse && i < mExchanges.GetSize(); ++i) {
        if (Ptr<DialogExchange> exchange = GetExchange(i))
            exchange->CollectLanguageResourceIDs(ids, skipOwn, recurse);
    }
}

// Makes the same walk as CollectLanguageResourceIDs but raises a count for each use.
void DialogItem::CountLanguageResourceRefs(Map<int, int>& counts, bool skipOwn, bool recurse)
{
    if (!skipOwn && mDispTextProxy.Exists())
        ++counts[mDispTextProxy.mLangID];
    for (int i = 0; recurse && i < mExchanges.GetSize(); ++i) {
        if (Ptr<DialogExchange> exchange = GetExchange(i))
            exchange->CountLanguageResourceRefs(counts, skipOwn, recurse);
    }
}

void DialogItem::ApplyStyleOverrides(const Map<String, StyleGuideRef>& inherited)
{
    // The merged map is local, so the exchanges see this item's overrides while the caller's map
    // stays unchanged for the item's siblings.
    Map<String, StyleGuideRef> map;
    UpdateActorStyleOverrides(inherited, map);
    for (int i = 0; i < mExchanges.GetSize(); ++i) {
        if (Ptr<DialogExchange> exchange = GetExchange(i))
            exchange->ApplyStyleOverrides(map);
    }
}

// A UID of 0 means none was given. An id that resolves to no exchange is skipped and does not make
// the answer false.
bool DialogItem::HasUIDs()
{
    if (mUID == 0)
        return false;
    for (int i = 0; i < mExchanges.GetSize(); ++i) {
        Ptr<DialogExchange> exchange = GetExchange(i);
        if (exchange && !exchange->HasUIDs())
            return false;
    }
    return true;
}

bool DialogItem::MoveChild(int id, bool earlier)
{
    if (!ContainsExchangeID(id) || !GetOwner())
        return false;
    MoveExchange(GetOwner()->GetResExchange(id), earlier);
    return true;
}

void DialogItem::RemoveChildren()
{
    DialogResource* owner = GetOwner();
    // PopLast shortens the list on each round, which ends the loop. The ids go even when there is
    // no owner.
    for (int id = 0; dialog_ids::PopLast(mExchanges, id);) {
        if (owner)
            owner->RemoveResExchange(id);
    }
}

// Children hold a copy of the parent's UID, so this has to run again whenever mUID changes.
void DialogItem::SetParentLinks()
{
    DialogResource* owner = GetOwner();
    if (!owner)
        return;
    for (int id : mExchanges) {
        if (DialogExchange* exchange = owner->GetResExchange(id).get()) {
            exchange->mParentUID = mUID;
            exchange->SetParentLinks();
        }
    }
}

void DialogItem::CopyFrom(const DialogItem& source)
{
    // Must come before RemoveChildren: copying an item onto itself would otherwise delete the very
    // exchanges to be copied.
    if (&source == this)
        return;
    // Takes the old exchanges out of the resource as well, where they would otherwise remain with
    // no item listing them.
    RemoveChildren();
    DialogBase::CopyFrom(source);
    mName = source.mName;
    mPlaybackMode = source.mPlaybackMode;
    mExitTrigger = source.mExitTrigger;
    mEnterScript = source.mEnterScript;
    mExitScript = source.mExitScript;
    mBranchLink = source.mBranchLink;
    mbSpoken = source.mbSpoken;
    mbAllowAutoActing = source.mbAllowAutoActing;
    mbCutscene = source.mbCutscene;
    mbResetCurExchangeOnBranchReEntry = source.mbResetCurExchangeOnBranchReEntry;
    mhTexture = source.mhTexture;
    mbFallbackModeOn = source.mbFallbackModeOn;
    mFallbackInput = source.mFallbackInput;
    mDispTextProxy = source.mDispTextProxy;
    DialogResource* from = source.GetOwner();
    DialogResource* to = GetOwner();
    // With either owner absent the members are copied but the exchange list stays empty.
    if (!from || !to)
        return;
    // The source may belong to another resource, where its ids have their own meaning, so each
    // exchange is made anew in this item's resource and listed under the new id. Source ids that
    // resolve to nothing are dropped, which can make the copy shorter.
    for (int id : source.mExchanges) {
        Ptr<DialogExchange> exchange = from->GetResExchange(id);
        if (!exchange)
            continue;
        Ptr<DialogExchange> copy;
        mExchanges.Add(to->NewExchange(exchange, &copy));
        copy->mParentUID = mUID;
    }
}
