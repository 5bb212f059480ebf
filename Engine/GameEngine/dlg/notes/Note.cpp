/*
 * Keeps a note's entries as separate heap objects and moves the note to and from a meta stream.
 * The stream holds the described members, then a four-byte entry count, then the entries one after
 * another. Reading drops the old entries first, so a failed read leaves the note with none and
 * marks the stream as failed. Copying is deep: each note frees just the entries it allocated.
 */
#include "dlg/notes/Note.h"

#include "core/console/ConsoleBase.h"
#include "dlg/ids/DlgDescribe.h"
#include "meta/ContainerDescriptions.h"
#include "meta/CoreTypeDescriptions.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"

namespace {

// The smallest stored entry: its id alone.
constexpr int64_t kMinEntryBytes = 4;

// Serves both directions. The stream's own failure flag is tested too, so an operation that
// reports success on a failed stream still counts as a failure.
bool SerializeEntry(Note::Entry& entry, MetaStream* stream)
{
    return PerformMetaOperation(&entry, GetMetaClassDescription<Note::Entry>(), nullptr, eMetaOpSerialize,
                                &::MetaOperation_Serialize, stream) != eMetaOp_Fail &&
           !stream->HasFailed();
}

// Answers the two operations installed with it below by reporting success and leaving the note
// untouched.
MetaOpResult Succeed(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

} // namespace

Note::Entry::Entry()
{
    // Holds for entries made from nothing: a copied entry keeps its source's stamp, and a read one
    // takes the stored stamp.
    mStamp.SetToNow();
}

MetaClassDescription* Note::Entry::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<Note::Entry>();
}

MetaClassDescription* Note::Entry::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[5];
    static const MetaMemberRow kRows[5] = {
        {"Baseclass_UID::Owner", DlgBaseOffset<Entry, UID::Owner>(), eMetaMember_BaseClass,
         &::GetMetaClassDescription<UID::Owner>},
        {"mAuthor", DlgMemberOffset(&Entry::mAuthor), 0, &::GetMetaClassDescription<String>},
        {"mStamp", DlgMemberOffset(&Entry::mStamp), 0, &::GetMetaClassDescription<DateStamp>},
        {"mCategory", DlgMemberOffset(&Entry::mCategory), 0, &::GetMetaClassDescription<String>},
        {"mText", DlgMemberOffset(&Entry::mText), 0, &::GetMetaClassDescription<String>},
    };
    description->mLifecycle = &MetaLifecyclePolymorphic<Entry>::kTable;
    description->AddMembers(sMembers, kRows);
    return description;
}

// The bases start fresh and the entry array empty, so the assignment finds nothing to delete and
// then brings over ids, name and entries.
Note::Note(const Note& other) : UID::Generator(), UID::Owner()
{
    *this = other;
}

Note& Note::operator=(const Note& other)
{
    // Without this test, self-assignment would delete the entries it is about to copy.
    if (this == &other)
        return *this;
    DeleteEntries();
    mName = other.mName;
    for (const Ptr<Entry>& entry : other.mEntries)
        AddEntryCopy(*entry);
    // The copy takes the source's own id and its entry counter, so entries added later are
    // numbered on from the copied ones.
    miUniqueID = other.miUniqueID;
    miNextUniqueID = other.miNextUniqueID;
    return *this;
}

Note::~Note()
{
    DeleteEntries();
}

MetaClassDescription* Note::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<Note>();
}

// The caller must assign a new id if the copy needs one. The reference outlives growth of the
// array, since the array holds pointers, but not DeleteEntries.
Note::Entry& Note::AddEntryCopy(const Entry& entry)
{
    Entry* copy = new Entry(entry);
    mEntries.Add(Ptr<Entry>(copy));
    return *copy;
}

void Note::DeleteEntries()
{
    // Clearing the array alone would leak the entries, because its pointers do not own them.
    for (Ptr<Entry>& entry : mEntries)
        delete entry.get();
    mEntries.Clear();
}

bool Note::Write(MetaClassDescription* type, MetaMemberDescription* member, MetaStream* stream)
{
    bool ok = ::MetaOperation_Serialize(this, type, member, stream) != eMetaOp_Fail;
    uint32_t count = uint32_t(mEntries.GetSize());
    stream->Serialize(&count, 4);
    // The entry is serialized before ok is tested, so one failure does not skip the rest and the
    // entries still match the count already written.
    for (Ptr<Entry>& entry : mEntries)
        ok = SerializeEntry(*entry, stream) && ok;
    return ok;
}

bool Note::Read(MetaClassDescription* type, MetaMemberDescription* member, MetaStream* stream)
{
    DeleteEntries();
    bool ok = ::MetaOperation_Serialize(this, type, member, stream) != eMetaOp_Fail && !stream->HasFailed();
    uint32_t count = 0;
    if (ok && stream->Serialize(&count, 4) != 4)
        ok = false;
    // Checked before anything is allocated: 1000 entries need at least 4000 bytes left in the
    // block. The 64-bit product matters, as 1073741824 entries times 4 would wrap to 0 in 32 bits
    // and pass.
    if (ok && (count > 0x7FFFFFFFu || int64_t(count) * kMinEntryBytes > stream->GetBytesLeftInBlock())) {
        ConsolePrintf(0, nullptr, "Note in \"%s\" cannot be read: %u entries do not fit in the stream.\n",
                      stream->GetFileName().c_str(), count);
        ok = false;
    }
    if (!ok) {
        // Marking the stream lets an enclosing reader that tests it, such as the note
        // collection's, stop as well.
        stream->SetFailed();
        return false;
    }
    // Provisional ids for the entries being read; the stored ones replace
    // them, and the counter ends where the stream left it.
    const int next = miNextUniqueID;
    for (uint32_t i = 0; i < count && ok; ++i) {
        Entry& entry = AddEntryCopy(Entry());
        entry.miUniqueID = NextUniqueID(true);
        ok = SerializeEntry(entry, stream);
    }
    miNextUniqueID = next;
    if (!ok) {
        // Drops the entries already read along with the half-read one, so no partial list remains.
        DeleteEntries();
        stream->SetFailed();
        return false;
    }
    // A note file names the note; inside any other resource the stored name
    // stands.
    const String fileName = stream->GetFileName();
    // A note stored as "draft" and read from "intro.note" becomes "intro"; one stored as "Intro"
    // keeps its spelling, since case is ignored.
    const String expected = fileName.FileNameWithoutExtension();
    const char* extension = ::GetMetaClassDescription<Note>()->mExtension;
    if (!mName.IsEqualNoCase(expected) && extension && fileName.Extension().IsEqualNoCase(extension)) {
        ConsolePrintf(0, nullptr, "Warning, serialized note \"%s\" has incorrect internal name.  Updating... \n",
                      stream->GetPath().c_str());
        mName = expected;
    }
    return true;
}

// The stream arrives as the user data, and its mode picks the direction. A null note or stream
// fails.
MetaOpResult Note::MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                           MetaMemberDescription* pContextDescription, void* pUserData)
{
    auto* note = static_cast<Note*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!note || !stream)
        return eMetaOp_Fail;
    const bool ok = stream->IsWriting() ? note->Write(pClassDescription, pContextDescription, stream)
                                        : note->Read(pClassDescription, pContextDescription, stream);
    return ok ? eMetaOp_Succeed : eMetaOp_Fail;
}

MetaClassDescription* Note::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[4];
    // The entries are flagged as not serialized because Write and Read handle them after the
    // members.
    static const MetaMemberRow kRows[4] = {
        {"Baseclass_UID::Generator", DlgBaseOffset<Note, UID::Generator>(), eMetaMember_BaseClass,
         &::GetMetaClassDescription<UID::Generator>},
        {"Baseclass_UID::Owner", DlgBaseOffset<Note, UID::Owner>(), eMetaMember_BaseClass,
         &::GetMetaClassDescription<UID::Owner>},
        {"mEntries", DlgMemberOffset(&Note::mEntries), eMetaMember_NotSerialized,
         &::GetMetaClassDescription<DCArray<Ptr<Entry>>>},
        {"mName", DlgMemberOffset(&Note::mName), 0, &::GetMetaClassDescription<String>},
    };
    static MetaOperationDescription sOperations[3];
    description->mLifecycle = &MetaLifecyclePolymorphic<Note>::kTable;
    description->mExtension = "note";
    description->InstallSpecializedOperation(&sOperations[0], eMetaOpSerialize, &Note::MetaOperation_Serialize);
    description->InstallSpecializedOperation(&sOperations[1], eMetaOpFour, &Succeed);
    description->InstallSpecializedOperation(&sOperations[2], eMetaOpThirtyTwo, &Succeed);
    description->AddMembers(sMembers, kRows);
    return description;
}
