/*
 * Implements the Exchange node, whose entries name lines and notes by id in two collections the
 * node owns. The collections are not described as members, so the generic meta operations do not
 * reach them; the node's own serialize and collect operations run the generic one first and then
 * handle notes and lines in that order. Two bits in mFlags tie the stored form together: Write
 * sets them to say which collections follow, and Read uses them to decide what to load.
 */
#include "dlg/kinds/DlgNodeExchange.h"

#include <utility>

#include "core/console/ConsoleBase.h"
#include "meta/ContainerDescriptions.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"

namespace {

using Entry = DlgNodeExchange::Entry;

// A null collection holds nothing.
void RemoveEntriesNamingNothing(DCArray<Entry>& entries, const NoteCollection* notes, const DlgLineCollection* lines)
{
    // The index moves on only when an entry is kept, since a removal brings the next entry into
    // the same place. If entry 1 of three goes, the old entry 2 is looked at next, again at index
    // 1.
    for (int i = 0; i < entries.GetSize();) {
        const Entry& entry = entries[i];
        // Only note and line entries can dangle; an entry of another type fails both tests and
        // stays. With a null collection every entry of its type dangles.
        const bool dangling = (entry.mType == Entry::eNote && !(notes && notes->HasNote(entry.mID))) ||
                              (entry.mType == Entry::eLine && !(lines && lines->mLines.count(entry.mID)));
        if (dangling)
            entries.RemoveElement(i);
        else
            ++i;
    }
}

bool SerializeCollection(void* collection, MetaClassDescription* type, MetaStream* stream)
{
    return PerformMetaOperation(collection, type, nullptr, eMetaOpSerialize, &::MetaOperation_Serialize, stream) !=
           eMetaOp_Fail;
}

// A node may lack either collection, so null is skipped. The operation's result is not passed on.
void CollectTypedIn(void* collection, MetaClassDescription* type, void* info)
{
    if (collection)
        PerformMetaOperation(collection, type, nullptr, eMetaOpCollectTyped, &::MetaOperation_CollectTyped, info);
}

} // namespace

MetaClassDescription* Entry::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sId, sType;
    static MetaEnumDescription sTypes[2];
    static const DlgEnumValue kTypes[2] = {{"eLine", eLine}, {"eNote", eNote}};
    description->mLifecycle = &MetaLifecyclePlain<Entry>::kTable;
    description->AddMember(&sId, "mID", MetaMemberOffset(&Entry::mID), 0, &::GetMetaClassDescription<int>);
    AddDlgEnumMember(description, &sType, "mType", MetaMemberOffset(&Entry::mType), sTypes, kTypes);
    return description;
}

// A collection the source lacks stays null in the copy instead of becoming an empty one.
DlgNodeExchange::DlgNodeExchange(const DlgNodeExchange& other)
    : DlgNodeKind(other), mPriority(other.mPriority), mhChore(other.mhChore), mEntries(other.mEntries),
      mpNotes(other.mpNotes ? std::make_unique<NoteCollection>(*other.mpNotes) : nullptr),
      mpLines(other.mpLines ? std::make_unique<DlgLineCollection>(*other.mpLines) : nullptr)
{
}

int DlgNodeExchange::CollectLanguageResources(Set<Ptr<LanguageResProxy>>& out)
{
    if (!mpLines)
        return 0;
    // The pointers go to proxies inside the node's own lines, not to copies. The result counts
    // lines, not insertions, so it does not depend on what the set already held.
    for (auto& [id, line] : mpLines->mLines)
        out.insert(Ptr<LanguageResProxy>(&line.mLangResProxy));
    return mpLines->GetNumLines();
}

NoteCollection* DlgNodeExchange::GetNotes()
{
    if (!mpNotes) {
        mpNotes = std::make_unique<NoteCollection>();
        // The bit is set together with the creation, so that flag and pointer agree; later calls
        // return the same collection and leave the flags alone.
        mFlags.mFlags |= eHasNotes;
    }
    return mpNotes.get();
}

DlgLineCollection* DlgNodeExchange::GetLines()
{
    if (!mpLines) {
        mpLines = std::make_unique<DlgLineCollection>();
        mFlags.mFlags |= eHasLines;
    }
    return mpLines.get();
}

Ptr<DlgLine> DlgNodeExchange::GetLine(int id)
{
    // Goes through GetLines, so even a failed lookup can leave an empty collection and its bit
    // behind. Write leaves such a collection out of the stored form.
    return Ptr<DlgLine>(GetLines()->GetLine(id));
}

int DlgNodeExchange::GetEntriesOfType(int type, DCArray<int>& ids) const
{
    int added = 0;
    // With entries (7, line), (3, note), (9, line), asking for eLine appends 7 and 9 and returns
    // 2. Ids already in the array stay.
    for (const Entry& entry : mEntries) {
        if (entry.mType == type) {
            ids.Add(entry.mID);
            ++added;
        }
    }
    return added;
}

void DlgNodeExchange::RemoveDanglingEntries()
{
    RemoveEntriesNamingNothing(mEntries, mpNotes.get(), mpLines.get());
}

// Changes the flags and perhaps the entries for the time of the generic pass, then puts both back,
// so the stored form can differ from the node in memory.
bool DlgNodeExchange::Write(MetaClassDescription* type, MetaMemberDescription* member, MetaStream* stream)
{
    const bool notes = mpNotes && mpNotes->GetNumNotes() > 0;
    const bool lines = mpLines && mpLines->GetNumLines() > 0;
    // The stored bits say what follows, whatever the bits in memory say.
    const Flags flags = mFlags;
    // Only the two collection bits are recomputed; the others pass through. A node with flags 0x3,
    // an empty note collection and two lines is stored with 0x2.
    mFlags.mFlags =
        (flags.mFlags & ~uint32_t(eHasNotes | eHasLines)) | (notes ? eHasNotes : 0u) | (lines ? eHasLines : 0u);
    // True only for a collection that exists but is empty. A missing collection does not by itself
    // cause the entries to be trimmed.
    const bool dropsOne = (mpNotes && !notes) || (mpLines && !lines);
    DCArray<Entry> entries;
    if (dropsOne) {
        entries = mEntries;
        RemoveEntriesNamingNothing(mEntries, notes ? mpNotes.get() : nullptr, lines ? mpLines.get() : nullptr);
    }
    bool ok = ::MetaOperation_Serialize(this, type, member, stream) != eMetaOp_Fail;
    // Restored whether or not the pass succeeded, before any failure is returned.
    mFlags = flags;
    if (dropsOne)
        mEntries = entries;
    // Notes go before lines because Read expects them so. The call stands left of "&& ok", so it
    // runs even after an earlier failure, and the failure still reaches the result.
    if (notes)
        ok = SerializeCollection(mpNotes.get(), ::GetMetaClassDescription<NoteCollection>(), stream) && ok;
    if (lines)
        ok = SerializeCollection(mpLines.get(), ::GetMetaClassDescription<DlgLineCollection>(), stream) && ok;
    return ok;
}

template <class Collection>
bool DlgNodeExchange::ReadCollection(std::unique_ptr<Collection>& slot, uint32_t bit, const char* what,
                                     MetaStream* stream)
{
    // A set bit promises a collection; with no bytes left in the block there is none. Marking the
    // stream as failed also keeps Read from trying the next collection.
    if (stream->GetBytesLeftInBlock() <= 0) {
        ConsolePrintf(0, nullptr, "Exchange node in \"%s\" cannot be read: its %s collection is missing.\n",
                      stream->GetFileName().c_str(), what);
        stream->SetFailed();
        return false;
    }
    // Read into a fresh object that reaches the slot, with its bit, only on full success. A
    // half-read collection is destroyed on return and the slot stays null.
    auto collection = std::make_unique<Collection>();
    // A collection that cannot be read says why itself.
    if (!SerializeCollection(collection.get(), ::GetMetaClassDescription<Collection>(), stream) || stream->HasFailed())
        return false;
    slot = std::move(collection);
    mFlags.mFlags |= bit;
    return true;
}

bool DlgNodeExchange::Read(MetaClassDescription* type, MetaMemberDescription* member, MetaStream* stream)
{
    // The old collections go first, so a read that fails early does not leave them beside newly
    // read members.
    mpNotes.reset();
    mpLines.reset();
    bool ok = ::MetaOperation_Serialize(this, type, member, stream) != eMetaOp_Fail;
    // Each bit comes back with its collection; past a failure nothing that
    // follows can be read, and a node without its collections keeps no bit.
    const uint32_t stored = mFlags.mFlags & (eHasNotes | eHasLines);
    // With stored bits 0x3, if the notes load and the lines are missing, the flags end as 0x1 and
    // Read returns false.
    mFlags.mFlags &= ~uint32_t(eHasNotes | eHasLines);
    if ((stored & eHasNotes) && !stream->HasFailed())
        ok = ReadCollection(mpNotes, eHasNotes, "note", stream) && ok;
    if ((stored & eHasLines) && !stream->HasFailed())
        ok = ReadCollection(mpLines, eHasLines, "line", stream) && ok;
    return ok && !stream->HasFailed();
}

MetaOpResult DlgNodeExchange::MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                      MetaMemberDescription* pContextDescription, void* pUserData)
{
    auto* node = static_cast<DlgNodeExchange*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!node || !stream)
        return eMetaOp_Fail;
    // One operation serves both directions; the stream's mode picks which. A null node or stream
    // fails before either is touched.
    const bool ok = stream->IsWriting() ? node->Write(pClassDescription, pContextDescription, stream)
                                        : node->Read(pClassDescription, pContextDescription, stream);
    return ok ? eMetaOp_Succeed : eMetaOp_Fail;
}

MetaOpResult DlgNodeExchange::MetaOperation_CollectTyped(void* pObj, MetaClassDescription* pClassDescription,
                                                         MetaMemberDescription* pContextDescription, void* pUserData)
{
    auto* node = static_cast<DlgNodeExchange*>(pObj);
    if (!node)
        return eMetaOp_Fail;
    ::MetaOperation_CollectTyped(pObj, pClassDescription, pContextDescription, pUserData);
    // These calls are needed because the generic walk follows described members only, and neither
    // collection is one.
    CollectTypedIn(node->mpNotes.get(), ::GetMetaClassDescription<NoteCollection>(), pUserData);
    CollectTypedIn(node->mpLines.get(), ::GetMetaClassDescription<DlgLineCollection>(), pUserData);
    return eMetaOp_Succeed;
}

MetaClassDescription* DlgNodeExchange::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[4];
    // The collections have no row here; the two operations installed below take care of them. The
    // base row sits between the chore and the entries, and that is the order in which the members
    // are added.
    static const MetaMemberRow kRows[4] = {
        {"mPriority", DlgMemberOffset(&DlgNodeExchange::mPriority), 0, &::GetMetaClassDescription<float>},
        {"mhChore", DlgMemberOffset(&DlgNodeExchange::mhChore), 0, &::GetMetaClassDescription<Handle<Chore>>},
        {"Baseclass_DlgNode", DlgBaseOffset<DlgNodeExchange, DlgNode>(), eMetaMember_BaseClass,
         &::GetMetaClassDescription<DlgNode>},
        {"mEntries", DlgMemberOffset(&DlgNodeExchange::mEntries), 0x20, &::GetMetaClassDescription<DCArray<Entry>>},
    };
    static MetaOperationDescription sOperations[2];
    DescribeDlgKind<DlgNodeExchange>(description);
    description->InstallSpecializedOperation(&sOperations[0], eMetaOpSerialize,
                                             &DlgNodeExchange::MetaOperation_Serialize);
    description->InstallSpecializedOperation(&sOperations[1], eMetaOpCollectTyped,
                                             &DlgNodeExchange::MetaOperation_CollectTyped);
    description->AddMembers(sMembers, kRows);
    return description;
}
