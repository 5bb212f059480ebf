// The "dlg" file: the resource's members, six counts, then each kind's ids
// and element records; the clean-up of what nothing lists around it.
#include <algorithm>
#include <memory>
#include <vector>

#include "core/console/ConsoleBase.h"
#include "dialog/elements/DialogElementDescribe.h"
#include "dialog/resource/DialogIdList.h"
#include "dialog/resource/DialogResource.h"
#include "meta/ContainerDescriptions.h"
#include "meta/CoreTypeDescriptions.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"

namespace {

constexpr const char* kChannel = "Dialog System";
// The least a stored element takes: its id and the first word of its record.
constexpr int64_t kMinElementBytes = 8;

// The text after the last backslash, else after the last slash.
String FileNamePart(const String& path)
{
    // A slash counts only when the path has no backslash at all: "dlg/intro.dlg" gives
    // "intro.dlg", but "a\b/c.dlg" gives "b/c.dlg".
    size_t cut = path.rfind('\\');
    if (cut == String::npos)
        cut = path.rfind('/');
    return cut == String::npos ? path : String(path.substr(cut + 1));
}

template <class T>
bool SerializeElement(T& element, MetaStream& stream)
{
    return PerformMetaOperation(&element, ::GetMetaClassDescription<T>(), nullptr, eMetaOpSerialize,
                                &::MetaOperation_Serialize, &stream) != eMetaOp_Fail &&
           !stream.HasFailed();
}

// Lists its victims after the previous pass, then removes them one by one.
template <class T, class Remove, class Say>
void RemoveEach(DialogResource& resource, const Map<int, Ptr<T>>& table, const DArray<int>& ids, Remove remove, Say say)
{
    // The ids were gathered beforehand, so a removal may change the table while this loop runs.
    // Removing one victim can take a later one along as its child; that id then finds no element
    // and prints no line.
    for (int id : ids) {
        if (const Ptr<T>* element = table.Find(id); element && *element)
            say(**element);
        (resource.*remove)(id);
    }
}

} // namespace

// Works from the top down, because removing an element can leave others that nothing refers to any
// more, and the next step picks those up. Saving and loading both come through here, so a save
// also changes the resource in memory.
void DialogResource::RemoveUnreferencedElements()
{
    const char* resource = mName.c_str();
    DArray<int> victims;
    for (const auto& [id, dialog] : mResDialogs) {
        if (!dialog_ids::Contains(mDialogs, id))
            victims.Add(id);
    }
    RemoveEach(*this, mResDialogs, victims, &DialogResource::RemoveResDialog, [&](const DialogDialog& dialog) {
        ConsolePrintf(0, kChannel, "Removing unreferenced dialog %s from resource %s\n", dialog.mName.c_str(),
                      resource);
    });
    CollectUnreferencedBranchIDs(mResBranches, mResDialogs, &victims);
    RemoveEach(*this, mResBranches, victims, &DialogResource::RemoveResBranch, [&](const DialogBranch& branch) {
        ConsolePrintf(0, kChannel, "Removing unreferenced dialog branch %s from resource %s\n", branch.mName.c_str(),
                      resource);
    });
    CollectUnreferencedItemIDs(mResItems, mResBranches, &victims);
    // remove_if moves the kept ids to the front and mSize cuts off the rest: with victims 4, 7 and
    // 9, where 7 is a solo item, 4 and 9 stay and mSize becomes 2. Without this step a solo item
    // that no branch refers to would be deleted.
    victims.mSize = int(std::remove_if(victims.begin(), victims.end(),
                                       [this](int id) { return dialog_ids::Contains(mSoloItems, id); }) -
                        victims.begin());
    RemoveEach(*this, mResItems, victims, &DialogResource::RemoveResItem, [&](const DialogItem& item) {
        ConsolePrintf(0, kChannel, "Removing unreferenced dialog item %s from resource %s\n", item.mName.c_str(),
                      resource);
    });
    CollectUnreferencedExchangeIDs(mResExchanges, mResItems, &victims);
    RemoveEach(*this, mResExchanges, victims, &DialogResource::RemoveResExchange, [&](const DialogExchange&) {
        ConsolePrintf(0, kChannel, "Removing unreferenced dialog exchange from resource %s\n", resource);
    });
    CollectUnreferencedLineIDs(mResLines, mResExchanges, &victims);
    RemoveEach(*this, mResLines, victims, &DialogResource::RemoveResLine, [&](const DialogLine& line) {
        ConsolePrintf(0, kChannel, "Removing unreferenced dialog line %s from resource %s\n",
                      line.GetLangResText().c_str(), resource);
    });
    // No collector fills the list for texts, so the ids left over from the lines are dropped by
    // hand first.
    victims.mSize = 0;
    for (const auto& [id, text] : mResTexts) {
        if (!dialog_ids::Contains(mTexts, id))
            victims.Add(id);
    }
    RemoveEach(*this, mResTexts, victims, &DialogResource::RemoveResText, [&](const DialogText& text) {
        ConsolePrintf(0, kChannel, "Removing unreferenced text %s from resource %s\n", text.mName.c_str(), resource);
    });
}

// One kind's part of the file: all ids as 32-bit values, then all records. The n-th record belongs
// to the n-th id, and both directions must keep that pairing. The count matters only when reading;
// writing goes by the table, whose size the caller has already written.
template <class T>
bool DialogResource::Serialize(Map<int, Ptr<T>>& table, uint32_t count, MetaStream& stream, const char* kind)
{
    if (stream.IsWriting()) {
        for (const auto& [id, element] : table) {
            int32_t stored = id;
            stream.WriteData(&stored, 4);
        }
        // Walks the unchanged table again, so the records follow the order of the ids. A null
        // element fails the write, since its id is already out and no record can follow it.
        for (const auto& [id, element] : table) {
            if (!element || !SerializeElement(*element, stream))
                return false;
        }
        return true;
    }
    // Checked before anything is allocated for the count, and in 64 bits so that the product
    // cannot wrap: 0x20000000 elements times 8 would be 0 in 32 bits and would pass.
    if (int64_t(count) * kMinElementBytes > stream.GetBytesLeftInBlock()) {
        ConsolePrintf(0, kChannel, "Dialog resource \"%s\" cannot be read: %u %ss do not fit in the stream.\n",
                      stream.GetFileName().c_str(), count, kind);
        return false;
    }
    std::vector<int32_t> ids(count);
    if (count != 0 && stream.ReadData(ids.data(), int(count * 4)) != int(count * 4))
        return false;
    // The new elements are owned here until the whole kind is read, so an early return deletes
    // them and leaves the table as it was.
    std::vector<std::unique_ptr<T>> read;
    read.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        read.push_back(std::make_unique<T>());
        if (!SerializeElement(*read.back(), stream)) {
            ConsolePrintf(0, kChannel, "Dialog resource \"%s\" cannot be read: %s %d is cut or broken.\n",
                          stream.GetFileName().c_str(), kind, int(ids[i]));
            return false;
        }
        read.back()->SetOwner(this);
    }
    for (uint32_t i = 0; i < count; ++i) {
        Ptr<T>& slot = table[ids[i]];
        // A repeated id keeps the later element; the earlier one is ours to
        // delete.
        delete slot.get();
        // Ownership passes to the table here. Without release the vector would delete the element
        // on return and leave the slot dangling.
        slot = read[i].release();
    }
    // The index by mUID holds plain pointers, and a replaced element may be among them, so it has
    // to be rebuilt before its next use.
    TablesChanged();
    return true;
}

// Saving and loading share these steps, with `ok` carrying the first failure forward so that no
// later count or kind is read or written. Only a load links and names its elements at the end.
MetaOpResult DialogResource::MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                     MetaMemberDescription* pContextDescription, void* pUserData)
{
    auto* resource = static_cast<DialogResource*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!resource || !stream)
        return eMetaOp_Fail;
    const bool writing = stream->IsWriting();
    // Saving drops unlisted elements before the counts are taken, so counts and tables agree.
    // Loading empties the tables, or old elements would mix with those of the file.
    if (writing)
        resource->RemoveUnreferencedElements();
    else
        resource->Clear();
    // The name is not among the described members; it is taken from the stream's file name in both
    // directions.
    resource->mName = FileNamePart(stream->GetFileName());

    // The leading :: picks the general operation; without it the call would find this function
    // itself and recurse without end.
    bool ok = ::MetaOperation_Serialize(pObj, pClassDescription, pContextDescription, stream) != eMetaOp_Fail &&
              !stream->HasFailed();
    if (!ok && !writing)
        ConsolePrintf(0, kChannel, "Dialog resource \"%s\" cannot be read: its members are cut or broken.\n",
                      stream->GetFileName().c_str());
    // When reading, these sizes are overwritten from the stream just below. Their order is the
    // file's order and must match the six calls further down.
    uint32_t counts[6] = {uint32_t(resource->mResDialogs.size()), uint32_t(resource->mResBranches.size()),
                          uint32_t(resource->mResItems.size()),   uint32_t(resource->mResExchanges.size()),
                          uint32_t(resource->mResLines.size()),   uint32_t(resource->mResTexts.size())};
    for (uint32_t& count : counts)
        ok = ok && stream->Serialize(&count, 4) == 4;
    // Catches counts that fit singly but not together, before any element is read. With 1000 bytes
    // left, six counts of 50 need 400 bytes each but 2400 in all.
    if (ok && !writing) {
        int64_t total = 0;
        for (uint32_t count : counts)
            total += count;
        if (total * kMinElementBytes > stream->GetBytesLeftInBlock()) {
            ConsolePrintf(0, kChannel,
                          "Dialog resource \"%s\" cannot be read: %lld elements do not fit in the stream.\n",
                          stream->GetFileName().c_str(), static_cast<long long>(total));
            ok = false;
        }
    }
    ok = ok && resource->Serialize(resource->mResDialogs, counts[0], *stream, "dialog");
    ok = ok && resource->Serialize(resource->mResBranches, counts[1], *stream, "dialog branch");
    ok = ok && resource->Serialize(resource->mResItems, counts[2], *stream, "dialog item");
    ok = ok && resource->Serialize(resource->mResExchanges, counts[3], *stream, "dialog exchange");
    ok = ok && resource->Serialize(resource->mResLines, counts[4], *stream, "dialog line");
    ok = ok && resource->Serialize(resource->mResTexts, counts[5], *stream, "text");
    if (writing)
        return ok ? eMetaOp_Succeed : eMetaOp_Fail;
    if (!ok || stream->HasFailed()) {
        // Nothing half-read is kept.
        resource->Clear();
        // The stream is marked as well, so that whoever goes on with it can see the failure.
        stream->SetFailed();
        return eMetaOp_Fail;
    }
    // Unlisted elements go first, so that parent links and rule names are given only to those that
    // stay. The rule names need mName, which was set above.
    resource->RemoveUnreferencedElements();
    resource->SetParentLinks();
    resource->NameRules();
    return eMetaOp_Succeed;
}

MetaOpResult DialogResource::MetaOperation_SetObjectName(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                         void* pUserData)
{
    if (!pObj || !pUserData)
        return eMetaOp_Fail;
    static_cast<DialogResource*>(pObj)->mName = *static_cast<const String*>(pUserData);
    return eMetaOp_Succeed;
}

MetaClassDescription* DialogResource::DescribeMetaClass(MetaClassDescription* description)
{
    using R = DialogResource;
    // The six tables are described but marked as not serialized, because MetaOperation_Serialize
    // puts them after the counts itself. The rows with flag 0 are left to the general operation.
    static const MetaMemberRow kRows[] = {
        {"mResDialogs", MetaMemberOffset(&R::mResDialogs), eMetaMember_NotSerialized,
         &::GetMetaClassDescription<Map<int, Ptr<DialogDialog>>>},
        {"mResBranches", MetaMemberOffset(&R::mResBranches), eMetaMember_NotSerialized,
         &::GetMetaClassDescription<Map<int, Ptr<DialogBranch>>>},
        {"mResItems", MetaMemberOffset(&R::mResItems), eMetaMember_NotSerialized,
         &::GetMetaClassDescription<Map<int, Ptr<DialogItem>>>},
        {"mResExchanges", MetaMemberOffset(&R::mResExchanges), eMetaMember_NotSerialized,
         &::GetMetaClassDescription<Map<int, Ptr<DialogExchange>>>},
        {"mResLines", MetaMemberOffset(&R::mResLines), eMetaMember_NotSerialized,
         &::GetMetaClassDescription<Map<int, Ptr<DialogLine>>>},
        {"mResTexts", MetaMemberOffset(&R::mResTexts), eMetaMember_NotSerialized,
         &::GetMetaClassDescription<Map<int, Ptr<DialogText>>>},
        {"miNextDialogID", MetaMemberOffset(&R::miNextDialogID), 0, &::GetMetaClassDescription<int>},
        {"miNextBranchID", MetaMemberOffset(&R::miNextBranchID), 0, &::GetMetaClassDescription<int>},
        {"miNextItemID", MetaMemberOffset(&R::miNextItemID), 0, &::GetMetaClassDescription<int>},
        {"miNextExchangeID", MetaMemberOffset(&R::miNextExchangeID), 0, &::GetMetaClassDescription<int>},
        {"miNextLineID", MetaMemberOffset(&R::miNextLineID), 0, &::GetMetaClassDescription<int>},
        {"miNextTextID", MetaMemberOffset(&R::miNextTextID), 0, &::GetMetaClassDescription<int>},
        {"miNextChoreID", MetaMemberOffset(&R::miNextChoreID), 0, &::GetMetaClassDescription<int>},
        {"mDialogs", MetaMemberOffset(&R::mDialogs), 0, &::GetMetaClassDescription<DArray<int>>},
        {"mSoloItems", MetaMemberOffset(&R::mSoloItems), 0, &::GetMetaClassDescription<DArray<int>>},
        {"mTexts", MetaMemberOffset(&R::mTexts), 0, &::GetMetaClassDescription<DArray<int>>},
        {"mProjectID", MetaMemberOffset(&R::mProjectID), 0, &::GetMetaClassDescription<int>},
        {"mResourcePath", MetaMemberOffset(&R::mResourcePath), 0, &::GetMetaClassDescription<String>},
        {"mTaskID", MetaMemberOffset(&R::mTaskID), 0, &::GetMetaClassDescription<unsigned int>},
    };
    // Static storage, so it outlives the call. The size of sMembers follows the rows by itself,
    // while sOperations has to grow by hand with each further operation.
    static MetaMemberDescription sMembers[std::size(kRows)];
    static MetaOperationDescription sOperations[3];
    description->mExtension = "dlg";
    description->mLifecycle = &MetaLifecycle<DialogResource>::kTable;
    description->AddMembers(sMembers, kRows);
    description->InstallSpecializedOperation(&sOperations[0], eMetaOpSerialize, &MetaOperation_Serialize);
    description->InstallSpecializedOperation(&sOperations[1], eMetaOpSetObjectName, &MetaOperation_SetObjectName);
    description->InstallSpecializedOperation(&sOperations[2], eMetaOpCollectTyped, &MetaOperation_CollectTyped);
    return description;
}
