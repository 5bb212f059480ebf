/*
 * Owns a set of notes keyed by their ids, hands out those ids, and serializes the whole set. The
 * map's pointers do not free the notes, so each path that drops a note deletes it explicitly. The
 * stream holds the described members, a four-byte count and then each note. A read fills a
 * separate collection that replaces the current one at the very end, so a failed read leaves the
 * existing notes as they were.
 */
#include "dlg/notes/NoteCollection.h"

#include "core/console/ConsoleBase.h"
#include "dlg/ids/DlgDescribe.h"
#include "meta/ContainerDescriptions.h"
#include "meta/CoreTypeDescriptions.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"

namespace {

// The smallest stored note: its generator, its id, its name and its entry
// count.
constexpr int64_t kMinNoteBytes = 16;

void DeleteNotes(Map<int, Ptr<Note>>& notes)
{
    for (auto& [id, note] : notes)
        delete note.get();
    notes.clear();
}

} // namespace

NoteCollection::NoteCollection(const NoteCollection& other) : UID::Generator()
{
    *this = other;
}

NoteCollection& NoteCollection::operator=(const NoteCollection& other)
{
    if (this == &other)
        return *this;
    // Must come before the counter is copied, since DeleteAll also resets the generator.
    DeleteAll();
    // Each note is duplicated with its id, so key and note id still agree and neither collection
    // frees the other's notes.
    for (const auto& [id, note] : other.mNotes)
        mNotes[id] = Ptr<Note>(new Note(*note));
    miNextUniqueID = other.miNextUniqueID;
    return *this;
}

NoteCollection::~NoteCollection()
{
    DeleteAll();
}

MetaClassDescription* NoteCollection::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<NoteCollection>();
}

// An unknown id gives an empty pointer. The note stays owned by the collection, so the caller must
// not delete it.
Ptr<Note> NoteCollection::GetNote(int id) const
{
    const Ptr<Note>* note = mNotes.Find(id);
    return note ? *note : Ptr<Note>();
}

// The new note is empty apart from its id. The out pointer may be null when the returned id is
// enough.
int NoteCollection::AddNote(Ptr<Note>* out)
{
    const int id = NextUniqueID(true);
    Note* note = new Note;
    note->miUniqueID = id;
    // An id the generator wrapped onto replaces the note it named.
    RemoveNote(id);
    mNotes[id] = Ptr<Note>(note);
    if (out)
        *out = Ptr<Note>(note);
    return id;
}

bool NoteCollection::RemoveNote(int id)
{
    auto it = mNotes.find(id);
    if (it == mNotes.end())
        return false;
    // Deleted before the erase, which drops just the pointer. Pointers to this note obtained
    // earlier are invalid from here on.
    delete it->second.get();
    mNotes.erase(it);
    return true;
}

void NoteCollection::DeleteAll()
{
    DeleteNotes(mNotes);
    Reset();
}

// With clearFirst false the ids are added to those already in the set, where equal ids merge into
// one.
void NoteCollection::GetNoteIds(Set<int>& ids, bool clearFirst) const
{
    if (clearFirst)
        ids.clear();
    for (const auto& [id, note] : mNotes)
        ids.insert(id);
}

MetaOpResult NoteCollection::MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                     MetaMemberDescription* pContextDescription, void* pUserData)
{
    auto* collection = static_cast<NoteCollection*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!collection || !stream)
        return eMetaOp_Fail;
    MetaClassDescription* noteType = ::GetMetaClassDescription<Note>();
    if (stream->IsWriting()) {
        bool ok = ::MetaOperation_Serialize(pObj, pClassDescription, pContextDescription, stream) != eMetaOp_Fail;
        uint32_t count = uint32_t(collection->mNotes.size());
        stream->Serialize(&count, 4);
        // The note is written before ok is consulted, so a failed note does not stop the later
        // ones and the count written above still holds.
        for (auto& [id, note] : collection->mNotes)
            ok = PerformMetaOperation(note.get(), noteType, nullptr, eMetaOpSerialize, &Note::MetaOperation_Serialize,
                                      stream) != eMetaOp_Fail &&
                 ok;
        return ok ? eMetaOp_Succeed : eMetaOp_Fail;
    }

    // Read aside and kept only whole.
    NoteCollection read;
    bool ok = ::MetaOperation_Serialize(&read, pClassDescription, pContextDescription, stream) != eMetaOp_Fail &&
              !stream->HasFailed();
    uint32_t count = 0;
    if (ok && stream->Serialize(&count, 4) != 4)
        ok = false;
    // At 16 bytes a note, 100 notes need at least 1600 bytes left in the block; a larger claim is
    // refused before any note is allocated.
    if (ok && (count > 0x7FFFFFFFu || int64_t(count) * kMinNoteBytes > stream->GetBytesLeftInBlock())) {
        ConsolePrintf(0, nullptr, "NoteCollection in \"%s\" cannot be read: %u notes do not fit in the stream.\n",
                      stream->GetFileName().c_str(), count);
        ok = false;
    }
    for (uint32_t i = 0; i < count && ok; ++i) {
        auto* note = new Note;
        ok = PerformMetaOperation(note, noteType, nullptr, eMetaOpSerialize, &Note::MetaOperation_Serialize, stream) !=
                 eMetaOp_Fail &&
             !stream->HasFailed();
        if (!ok) {
            // The note is not in the map yet, so nothing else would free it.
            delete note;
            break;
        }
        // Stored under its own id: a later note of the same id replaces it.
        read.RemoveNote(note->miUniqueID);
        read.mNotes[note->miUniqueID] = Ptr<Note>(note);
    }
    if (!ok) {
        // The notes read so far are freed by the temporary collection's destructor.
        stream->SetFailed();
        return eMetaOp_Fail;
    }
    // Emptying this collection first means the swap leaves the temporary one with nothing to
    // delete. The counter is set last because DeleteAll resets it and the swap moves the map
    // alone.
    collection->DeleteAll();
    collection->mNotes.swap(read.mNotes);
    collection->miNextUniqueID = read.miNextUniqueID;
    return eMetaOp_Succeed;
}

MetaClassDescription* NoteCollection::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[2];
    // The notes are flagged as not serialized because the installed operation writes and reads
    // them itself, after the generator.
    static const MetaMemberRow kRows[2] = {
        {"Baseclass_UID::Generator", DlgBaseOffset<NoteCollection, UID::Generator>(), eMetaMember_BaseClass,
         &::GetMetaClassDescription<UID::Generator>},
        {"mNotes", DlgMemberOffset(&NoteCollection::mNotes), eMetaMember_NotSerialized,
         &::GetMetaClassDescription<Map<int, Ptr<Note>>>},
    };
    static MetaOperationDescription sSerialize;
    description->mLifecycle = &MetaLifecyclePolymorphic<NoteCollection>::kTable;
    description->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize, &NoteCollection::MetaOperation_Serialize);
    description->AddMembers(sMembers, kRows);
    return description;
}
