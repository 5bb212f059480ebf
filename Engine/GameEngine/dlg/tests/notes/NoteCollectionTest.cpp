/*
 * Checks how notes, their entries, note collections and note categories are numbered, stored, read
 * back and copied. Most tests build data with Fill or AddEntry, turn it into bytes with Write,
 * read those into another object and compare, using EntriesOf and FieldsOf to flatten entries and
 * stamps into plain values. Ids come from separate generators: a collection numbers its notes and
 * a note numbers its entries. Categories sit in a registry shared by the whole process, so tests
 * that add to it must empty it again.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "dlg/notes/NoteCategory.h"
#include "dlg/notes/NoteCollection.h"
#include "dlg/tests/DlgTestSupport.h"
#include "filesys/FileMemory.h"

namespace dlg_test {
namespace {

class NoteCollectionTest : public DlgTest {
protected:
    // The note read back from a plain stream file of that name.
    bool ReadFromFile(Note& note, const std::vector<uint8_t>& payload, const char* fileName)
    {
        // Wraps the bare payload as a complete stream file, which the Open below can then read.
        MetaStreamMemory writer;
        writer.Serialize(const_cast<uint8_t*>(payload.data()), int(payload.size()));
        const std::vector<uint8_t> bytes = writer.GetPlainFileBytes();
        FileMemory file;
        // The name matters: reading a note compares its stored name with the name of the file.
        file.SetName(fileName);
        file.Write(bytes.data(), int(bytes.size()));
        // Back to the start, as writing left the position at the end.
        file.Seek(0, 0);
        MetaStream stream;
        if (!stream.Open(&file, MetaStream::eMetaStream_Read))
            return false;
        const bool ok = PerformMetaOperation(&note, GetMetaClassDescription<Note>(), nullptr, eMetaOpSerialize,
                                             &::MetaOperation_Serialize, &stream) == eMetaOp_Succeed;
        stream.Abandon();
        return ok;
    }
};

// (id, author, category, text, seconds of the stamp) of each entry.
using EntryRow = std::tuple<int, std::string, std::string, std::string, int64_t>;

// Lists the entries in their stored order as plain values, so two notes can be compared without
// regard to where their entries are allocated.
std::vector<EntryRow> EntriesOf(const Note& note)
{
    std::vector<EntryRow> out;
    for (const Ptr<Note::Entry>& entry : note.mEntries)
        out.emplace_back(entry->miUniqueID, entry->mAuthor.ToStdString(), entry->mCategory.ToStdString(),
                         entry->mText.ToStdString(), entry->mStamp.ToTime());
    return out;
}

Note::Entry& AddEntry(Note& note, const char* author, const char* category, const char* text, int64_t when)
{
    Note::Entry entry;
    // NextUniqueID(true) hands out the id and moves the generator on; with false it only shows the
    // next one. The first entry of a new note gets 1.
    entry.miUniqueID = note.NextUniqueID(true);
    entry.mAuthor = author;
    entry.mCategory = category;
    entry.mText = text;
    entry.mStamp.SetFromTime(when);
    // The reference is to the note's own copy, so a change made through it changes the note.
    return note.AddEntryCopy(entry);
}

// Notes 1 and 3 (2 removed), with entries and the next ids moved on.
void Fill(NoteCollection& notes)
{
    Ptr<Note> first, second, third;
    EXPECT_EQ(notes.AddNote(&first), 1);
    EXPECT_EQ(notes.AddNote(&second), 2);
    EXPECT_EQ(notes.AddNote(&third), 3);
    // Leaves a gap: the ids in use are 1 and 3, and the next one is still 4.
    EXPECT_TRUE(notes.RemoveNote(2));
    first->mName = "Staging";
    AddEntry(*first, "ann", "Todo", "Move the guard left.", 1326000000);
    AddEntry(*first, "bo", "Done", "", 1500000000);
    third->mName = "Voice";
    // Uses up id 1, so the single entry gets 2 and the next is 3. A reader that worked out ids
    // from the number of entries would be caught.
    third->NextUniqueID(true);
    AddEntry(*third, "cy", "", "Retake line 4.", 1700000000);
}

TEST_F(NoteCollectionTest, TheTypesListTheirMembersInStoredOrder)
{
    // These lists fix the order in which members are stored, so a change here means that data
    // already written reads differently.
    EXPECT_THAT(MemberNames(GetMetaClassDescription<Note>()),
                testing::ElementsAre("Baseclass_UID::Generator", "Baseclass_UID::Owner", "mEntries", "mName"));
    EXPECT_THAT(MemberNames(GetMetaClassDescription<Note::Entry>()),
                testing::ElementsAre("Baseclass_UID::Owner", "mAuthor", "mStamp", "mCategory", "mText"));
    EXPECT_THAT(MemberNames(GetMetaClassDescription<NoteCategory>()),
                testing::ElementsAre("Baseclass_UID::Owner", "mName", "mColor"));
    EXPECT_THAT(MemberNames(GetMetaClassDescription<NoteCollection>()),
                testing::ElementsAre("Baseclass_UID::Generator", "mNotes"));
    EXPECT_STREQ(GetMetaClassDescription<Note>()->mExtension, "note");
    // The third member is mEntries. Its flag goes with the member-wise pass leaving it out;
    // mNotes, checked next, is treated the same way.
    EXPECT_EQ(GetMetaClassDescription<Note>()->mFirstMember->mNext->mNext->mFlags & 1u, 1u);
    EXPECT_EQ(GetMetaClassDescription<NoteCollection>()->mFirstMember->mNext->mFlags & 1u, 1u);
    // Both operations must succeed even with nothing passed to them.
    for (MetaOperationId id : {eMetaOpFour, eMetaOpThirtyTwo})
        EXPECT_EQ(GetMetaClassDescription<Note>()->GetOperation(id)(nullptr, nullptr, nullptr, nullptr),
                  eMetaOp_Succeed);

    NoteCategory category;
    EXPECT_EQ(category.mColor, Color(0.0f, 0.0f, 0.0f, 1.0f));
    // No id has been given out yet; adding to the registry assigns one.
    EXPECT_EQ(category.miUniqueID, -1);
    // A new entry is stamped now.
    const int64_t before = int64_t(std::time(nullptr));
    Note::Entry entry;
    // The clock may tick while the entry is made, so the stamp is held between two readings and
    // not compared with one.
    EXPECT_GE(entry.mStamp.ToTime(), before);
    EXPECT_LE(entry.mStamp.ToTime(), int64_t(std::time(nullptr)));
}

TEST_F(NoteCollectionTest, ACollectionRoundTripsIdsEntriesAndStamps)
{
    NoteCollection notes;
    Fill(notes);
    const std::vector<uint8_t> bytes = Write(notes);
    // The generator (in its size block), the count, then the notes in id
    // order, each its members (its generator, its id, its name) and its
    // entries.
    uint32_t words[3];
    ASSERT_GE(bytes.size(), 12u);
    std::memcpy(words, bytes.data(), 12);
    // The block's size counts its own 4 bytes and the 4 of the generator. The generator holds 4,
    // the id after three additions, while the count is 2 because one note was removed.
    EXPECT_EQ(words[0], 8u);
    EXPECT_EQ(words[1], 4u);
    EXPECT_EQ(words[2], 2u);
    // Note 3 has the highest id, so its bytes come last.
    EXPECT_TRUE(EndsWith(bytes, Write(*notes.GetNote(3))));

    NoteCollection read;
    Ptr<Note> stale;
    // Takes id 1 in the target, so the test also shows that reading replaces what was there.
    read.AddNote(&stale);
    // Starts as true to prove that a successful read clears it.
    bool failed = true;
    EXPECT_EQ(Read(read, bytes, &failed), eMetaOp_Succeed);
    EXPECT_FALSE(failed);
    Set<int> ids;
    ids.insert(99);
    // The true empties the set first, which is why 99 is gone from the result.
    read.GetNoteIds(ids, true);
    EXPECT_THAT(std::vector<int>(ids.begin(), ids.end()), testing::ElementsAre(1, 3));
    // The generator is read from the stream. Counting the two notes would have given 3.
    EXPECT_EQ(read.NextUniqueID(false), 4);
    ASSERT_NE(read.GetNote(1), nullptr);
    EXPECT_EQ(read.GetNote(2), nullptr);
    EXPECT_EQ(read.GetNote(1)->mName, "Staging");
    EXPECT_EQ(read.GetNote(1)->miUniqueID, 1);
    EXPECT_EQ(read.GetNote(1)->NextUniqueID(false), 3);
    EXPECT_THAT(EntriesOf(*read.GetNote(1)),
                testing::ElementsAre(EntryRow{1, "ann", "Todo", "Move the guard left.", 1326000000},
                                     EntryRow{2, "bo", "Done", "", 1500000000}));
    // One id was skipped and one used by the entry, so the next is 3, although only one entry
    // exists.
    EXPECT_EQ(read.GetNote(3)->NextUniqueID(false), 3);
    EXPECT_THAT(EntriesOf(*read.GetNote(3)), testing::ElementsAre(EntryRow{2, "cy", "", "Retake line 4.", 1700000000}));
    // Writing what was read must give the same bytes, which also covers whatever the checks above
    // do not name.
    EXPECT_EQ(Write(read), bytes);
    EXPECT_THAT(Texts(), testing::IsEmpty());
}

// Each field of a stamp, as stored.
std::vector<int> FieldsOf(const DateStamp& s)
{
    return {s.mSec, s.mMin, s.mHour, s.mMday, s.mMon, s.mYear, s.mWday, s.mYday, s.mIsdst};
}

TEST_F(NoteCollectionTest, EveryFieldOfAnEntrysStampRoundTripsAtItsWidth)
{
    Note note;
    // 2200-01-01 00:00:00 UTC, a Wednesday: 300 years since 1900 keep their
    // low 8 bits.
    Note::Entry& future = AddEntry(note, "ann", "Todo", "far", 7258118400);
    // 300 - 256 = 44 for the year. The month counts from 0 and Wednesday is 3.
    EXPECT_EQ(FieldsOf(future.mStamp), (std::vector<int>{0, 0, 0, 1, 0, 44, 3, 0, 0}));
    // Fields taken as they are, the largest of each.
    Note::Entry& edge = AddEntry(note, "bo", "Done", "edge", 0);
    edge.mStamp.mSec = 60;
    edge.mStamp.mMin = 59;
    edge.mStamp.mHour = 23;
    edge.mStamp.mMday = 31;
    edge.mStamp.mMon = 11;
    edge.mStamp.mYear = 255;
    edge.mStamp.mWday = 6;
    // Does not fit in one byte, so the day of the year needs a wider field than the year, whose
    // largest value here is 255.
    edge.mStamp.mYday = 365;
    edge.mStamp.mIsdst = 1;
    Note read;
    ASSERT_EQ(Read(read, Write(note)), eMetaOp_Succeed);
    ASSERT_EQ(read.mEntries.GetSize(), 2);
    // The shortened year comes back as 44; reading does not restore the century.
    EXPECT_EQ(FieldsOf(read.mEntries[0]->mStamp), (std::vector<int>{0, 0, 0, 1, 0, 44, 3, 0, 0}));
    EXPECT_EQ(FieldsOf(read.mEntries[1]->mStamp), (std::vector<int>{60, 59, 23, 31, 11, 255, 6, 365, 1}));
}

TEST_F(NoteCollectionTest, TheMemberWisePassLeavesTheEntriesAndNotesOut)
{
    NoteCollection notes;
    Fill(notes);
    MetaStreamMemory collection;
    ::MetaOperation_Serialize(&notes, GetMetaClassDescription<NoteCollection>(), nullptr, &collection);
    // Only the generator's block: its size and its value. The number of notes is not part of this
    // pass.
    EXPECT_EQ(collection.GetBytes().size(), 8u);

    Note& note = *notes.GetNote(1);
    MetaStreamMemory members;
    ::MetaOperation_Serialize(&note, GetMetaClassDescription<Note>(), nullptr, &members);
    const std::vector<uint8_t> whole = Write(note);
    // A full write is the member-wise bytes followed by the number of entries and the entries, so
    // the count is found right behind the members.
    ASSERT_TRUE(StartsWith(whole, members.GetBytes()));
    uint32_t count = 0;
    std::memcpy(&count, whole.data() + members.GetBytes().size(), 4);
    EXPECT_EQ(count, 2u);
}

TEST_F(NoteCollectionTest, ReadingStoresEachNoteUnderItsOwnId)
{
    // Two notes stored with the id 5: the later one stays.
    NoteCollection notes;
    Ptr<Note> a, b;
    notes.AddNote(&a);
    notes.AddNote(&b);
    a->mName = "first";
    b->mName = "second";
    // Changes the ids on the notes only; the collection still holds them as 1 and 2. Both are
    // written with 5, and reading goes by that stored id.
    a->miUniqueID = 5;
    b->miUniqueID = 5;
    NoteCollection read;
    EXPECT_EQ(Read(read, Write(notes)), eMetaOp_Succeed);
    EXPECT_EQ(read.GetNumNotes(), 1);
    ASSERT_NE(read.GetNote(5), nullptr);
    EXPECT_EQ(read.GetNote(5)->mName, "second");
}

TEST_F(NoteCollectionTest, CopiesOwnTheirNotesAndDeleteAllStartsTheIdsAgain)
{
    NoteCollection notes;
    Fill(notes);
    NoteCollection copy(notes);
    NoteCollection assigned;
    // Gives the target a note of its own, which the assignment has to replace. The out pointer may
    // be null when the caller does not need the note.
    assigned.AddNote(nullptr);
    assigned = notes;
    for (NoteCollection* other : {&copy, &assigned}) {
        // Equal bytes but different objects: the notes are copied, not shared.
        EXPECT_NE(other->GetNote(1), notes.GetNote(1));
        EXPECT_EQ(Write(*other), Write(notes));
    }
    // Assigning a collection to itself must not empty it.
    assigned = assigned;
    EXPECT_EQ(assigned.GetNumNotes(), 2);
    notes.DeleteAll();
    EXPECT_EQ(notes.GetNumNotes(), 0);
    // The copy still has its note with both entries after the source has let go of its own.
    EXPECT_EQ(copy.GetNote(1)->mEntries.GetSize(), 2);
    // DeleteAll also resets the generator. RemoveNote does not, as Fill shows with its gap at 2.
    EXPECT_EQ(notes.AddNote(nullptr), 1);
    EXPECT_FALSE(notes.RemoveNote(7));
}

TEST_F(NoteCollectionTest, ANoteFileRenamesANoteWhoseNameIsNotItsOwn)
{
    // The check applies to note files only, and case is ignored in both the extension and the
    // name: "bob" in "Bob.NOTE" is kept as it is. With other extensions the stored name stands,
    // however different.
    const struct {
        const char* stored;
        const char* file;
        const char* name;
        bool warns;
    } cases[] = {
        {"Other", "Bob.note", "Bob", true},
        {"bob", "Bob.NOTE", "bob", false},
        {"Other", "Bob.dlg", "Other", false},
        {"Other", "Bob.dlog", "Other", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        mCapture.Clear();
        Note note;
        note.mName = c.stored;
        AddEntry(note, "ann", "Todo", "text", 1326000000);
        Note read;
        ASSERT_TRUE(ReadFromFile(read, Write(note), c.file));
        EXPECT_EQ(read.mName, c.name);
        EXPECT_EQ(read.mEntries.GetSize(), 1);
        if (c.warns)
            EXPECT_THAT(Texts(), testing::ElementsAre(std::string("Warning, serialized note \"") + c.file +
                                                      "\" has incorrect internal name.  Updating... "));
        else
            EXPECT_THAT(Texts(), testing::IsEmpty());
    }
}

TEST_F(NoteCollectionTest, BadStoredNotesFailWithOneLineAndKeepNothing)
{
    NoteCollection notes;
    Fill(notes);
    const std::vector<uint8_t> bytes = Write(notes);
    std::vector<uint8_t> noteCount = bytes;
    const uint32_t many = 100000;
    // Byte 8 is the third word, after the generator's size and value: the number of notes.
    std::memcpy(noteCount.data() + 8, &many, 4);
    // The first note's entry count, after the collection's generator and
    // count and the note's members.
    MetaStreamMemory members;
    ::MetaOperation_Serialize(notes.GetNote(1).get(), GetMetaClassDescription<Note>(), nullptr, &members);
    std::vector<uint8_t> entryCount = bytes;
    // 12 bytes for the collection's three words, then the members of note 1, the first one stored.
    // Its number of entries follows them.
    const size_t entryCountAt = 12 + members.GetBytes().size();
    std::memcpy(entryCount.data() + entryCountAt, &many, 4);

    const struct {
        const char* name;
        const std::vector<uint8_t>& bytes;
        const char* line;
    } cases[] = {
        {"notes", noteCount, "NoteCollection in \"\" cannot be read: 100000 notes do not fit in the stream."},
        {"entries", entryCount, "Note in \"\" cannot be read: 100000 entries do not fit in the stream."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mCapture.Clear();
        NoteCollection read;
        Ptr<Note> kept;
        // A note already present before the read, to show that a failed read leaves the collection
        // as it was.
        read.AddNote(&kept);
        kept->mName = "kept";
        bool failed = false;
        EXPECT_EQ(Read(read, c.bytes, &failed), eMetaOp_Fail);
        EXPECT_TRUE(failed);
        // The count is checked against what is left in the stream, and the failure is logged once
        // even when it arises in a note inside the collection.
        EXPECT_THAT(Texts(), testing::ElementsAre(c.line));
        EXPECT_EQ(read.GetNumNotes(), 1);
        EXPECT_EQ(read.GetNote(1)->mName, "kept");
    }
    // Every cut fails and leaves the collection as it was.
    for (size_t size = 0; size < bytes.size(); ++size) {
        SCOPED_TRACE(size);
        NoteCollection read;
        bool failed = false;
        EXPECT_EQ(Read(read, std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(size)), &failed), eMetaOp_Fail);
        EXPECT_TRUE(failed);
        // With some cuts the first note is complete, yet it must not be kept either.
        EXPECT_EQ(read.GetNumNotes(), 0);
    }
}

// Empties the registry, as every test finds it.
class CategoryGuard {
public:
    // Runs on every way out of a test, including the early return of a failed ASSERT.
    ~CategoryGuard() { NoteCategory::ClearCategories(); }
};

TEST_F(NoteCollectionTest, ACategoryAddedTwiceWarnsAndTheFirstStays)
{
    CategoryGuard guard;
    EXPECT_TRUE(NoteCategory::GetCategories().empty());
    NoteCategory::Add("Todo", Color(1.0f, 0.0f, 0.0f, 1.0f));
    NoteCategory::Add("Done", Color(0.0f, 1.0f, 0.0f, 1.0f));
    NoteCategory::Add("TODO", Color(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_THAT(Texts(), testing::ElementsAre("Warning, Note Category with name \"TODO\" already exists"));
    const Map<String, NoteCategory>& categories = NoteCategory::GetCategories();
    ASSERT_EQ(categories.size(), 2u);
    const NoteCategory* todo = categories.Find("Todo");
    ASSERT_NE(todo, nullptr);
    EXPECT_EQ(todo->mName, "Todo");
    EXPECT_EQ(todo->mColor, Color(1.0f, 0.0f, 0.0f, 1.0f));
    // Ids follow the order of adding and start at 1.
    EXPECT_EQ(todo->miUniqueID, 1);
    EXPECT_EQ(categories.Find("Done")->miUniqueID, 2);
    // Looking up a name is exact about case, although the check for duplicates is not.
    EXPECT_EQ(categories.Find("TODO"), nullptr);
}

// A plain TEST without the DlgTest fixture, because it installs and uninstalls the library itself.
TEST(NoteCategoryRegistryTest, TheRegistryIsEmptiedWhenTheLibraryIsUninstalled)
{
    // Outside the inner block, so the registry is emptied for later tests even if uninstalling did
    // not do it.
    CategoryGuard guard;
    {
        // The library stays installed until the inner block closes; the check after it sees the
        // registry once it has been uninstalled.
        EngineInstallWithTypes<EngineLibrary::eDlg> engine;
        NoteCategory::Add("Todo", Color());
        EXPECT_EQ(NoteCategory::GetCategories().size(), 1u);
    }
    EXPECT_TRUE(NoteCategory::GetCategories().empty());
}

} // namespace
} // namespace dlg_test
