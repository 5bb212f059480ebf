/*
 * Tests the stored form of a dialog: writing, reading back, reading over an existing graph,
 * rejecting spoiled bytes, and the embedded language database inside it. Most tests build a graph
 * with DlgGraphBuilder, turn it into bytes with WriteDlg, and read those into a new or a used
 * dialog. Byte equality after a second write is the main proof that nothing was lost. The rest
 * covers state beyond the bytes: the list of live dialogs, the list of databases open to search,
 * and the current project id, which is global and has to be put back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dlg/ids/DlgTypedValue.h"
#include "dlg/tests/DlgTestSupport.h"
#include "dlg/tests/resource/DlgGraphBuilder.h"

namespace dlg_test {
namespace {

class DlgResourceTest : public DlgTest {
protected:
    // The stored form of a dialog, and a new dialog read from it.
    static std::vector<uint8_t> WriteDlg(Dlg& dlg) { return Write(dlg); }
    std::unique_ptr<Dlg> ReadDlg(const std::vector<uint8_t>& bytes, bool* failed)
    {
        // The dialog is returned even when the read fails, so a caller can look at what a failed
        // read leaves behind; the outcome is only in failed.
        auto dlg = std::make_unique<Dlg>();
        Read(*dlg, bytes, failed);
        return dlg;
    }
};

// Copies the bytes out because the offset need not be aligned for a uint32_t. There is no bounds
// check: offset + 4 must not exceed the size, which callers assert first.
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t offset)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

TEST_F(DlgResourceTest, ADialogWithNoFolderAndNoNodeWritesTwoZeroCountsAndReadsBackEmpty)
{
    Dlg empty;
    const std::vector<uint8_t> bytes = WriteDlg(empty);
    ASSERT_GE(bytes.size(), 8u);
    // With no folders and no nodes the stream ends in the two counts, folders at size - 8 and
    // nodes at size - 4. BadFilesFailWithOneLineAndLeaveNoGraph relies on this layout to find the
    // folder count.
    EXPECT_EQ(U32At(bytes, bytes.size() - 8), 0u);
    EXPECT_EQ(U32At(bytes, bytes.size() - 4), 0u);

    // Starts at true, so a read that never sets the flag shows up as a failure.
    bool failed = true;
    std::unique_ptr<Dlg> read = ReadDlg(bytes, &failed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(read->GetNumFolders(), 0);
    EXPECT_EQ(read->GetNumNodes(), 0);
    EXPECT_EQ(read->mVersion, 1);
    EXPECT_EQ(WriteDlg(*read), bytes);
    EXPECT_TRUE(Texts().empty());
}

TEST_F(DlgResourceTest, ReadingIntoADialogThatHeldNodesDiscardsThemItsFoldersAndTheirTableEntries)
{
    Dlg empty;
    const std::vector<uint8_t> bytes = WriteDlg(empty);
    Dlg dlg;
    DlgGraphBuilder(dlg).EveryKind();
    // Confirms that the lookup tables were filled, since the null answers after the read would
    // otherwise prove nothing.
    ASSERT_NE(dlg.FindByID(Id("S")), nullptr);

    bool failed = true;
    Read(dlg, bytes, &failed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(dlg.GetNumNodes(), 0);
    EXPECT_EQ(dlg.GetNumFolders(), 0);
    // The lookups by id, by name and by parent are asked separately because an entry left in any
    // of them would point to a node that is gone.
    EXPECT_EQ(dlg.FindByID(Id("S")), nullptr);
    EXPECT_EQ(dlg.FindNodeByName(Symbol("S")), nullptr);
    EXPECT_EQ(dlg.GetParentNodeID(Id("C1")), DlgObjID::GetNullID());
    EXPECT_FALSE(dlg.ContainsObject(Id("FC")));
}

TEST_F(DlgResourceTest, ADialogOfEveryKindWithNestedChoiceChainsRoundTripsByteForByte)
{
    Dlg dlg;
    dlg.mDlgObjID = Id("D");
    dlg.mName = "Scene_A.dlog";
    dlg.mChronology = 7;
    DlgGraphBuilder(dlg).EveryKind();
    const std::vector<uint8_t> bytes = WriteDlg(dlg);

    bool failed = true;
    std::unique_ptr<Dlg> read = ReadDlg(bytes, &failed);
    ASSERT_FALSE(failed) << ::testing::PrintToString(Texts());
    EXPECT_EQ(read->GetNumNodes(), dlg.GetNumNodes());
    EXPECT_EQ(read->GetNumFolders(), 1);
    EXPECT_EQ(read->mName, "Scene_A.dlog");
    EXPECT_EQ(read->mChronology, 7);
    // Writing the copy again compares everything that is stored, including fields this test does
    // not name.
    EXPECT_EQ(WriteDlg(*read), bytes);

    // The tables are rebuilt by the read.
    DlgNode* text = read->FindByID(Id("T1"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetType(), DlgNodeText::kType);
    EXPECT_EQ(read->FindNodeByName(Symbol("K7")), read->FindByID(Id("K7")));
    EXPECT_EQ(read->GetParentNodeID(Id("C1")), Id("CH"));
    EXPECT_EQ(read->GetParentNodeID(Id("C2")), Id("CH2"));
    // FC hangs from a folder, not from a node, so the parent table has no answer for it; the
    // folder search on the next line finds its owner instead.
    EXPECT_EQ(read->GetParentNodeID(Id("FC")), DlgObjID::GetNullID());
    ASSERT_TRUE(read->FindFolderContainingChild(Id("FC")));
    EXPECT_EQ(read->FindFolderByName("folder")->GetID(), Id("F"));
}

TEST_F(DlgResourceTest, TheEmbeddedDatabaseIsReadAndWrittenBackUnchanged)
{
    Dlg dlg;
    std::vector<uint8_t> bytes = WriteDlg(dlg);
    // The new database's project id is the first word after its flags.
    Dlg marked;
    marked.mLangDB.mProjectID = 0x5a5a5a5a;
    std::vector<uint8_t> markedBytes = WriteDlg(marked);
    // Equal sizes with different bytes show that the project id takes the same room whatever its
    // value, so only its content moved.
    ASSERT_EQ(markedBytes.size(), bytes.size());
    ASSERT_NE(markedBytes, bytes);

    bool failed = true;
    std::unique_ptr<Dlg> read = ReadDlg(markedBytes, &failed);
    ASSERT_FALSE(failed);
    EXPECT_EQ(read->mLangDB.mProjectID, 0x5a5a5a5au);
    EXPECT_EQ(WriteDlg(*read), markedBytes);
    read->mLangDB.mLanguageResources[ULong32(5)].mID = 5;
    read->mLangDB.miNextUniqueID = 6;
    // Clearing empties the line map and sets the next id back from 6 to 1, but the project id
    // survives.
    read->Clear(true);
    EXPECT_TRUE(read->mLangDB.mLanguageResources.empty());
    EXPECT_EQ(read->mLangDB.miNextUniqueID, 1);
    EXPECT_EQ(read->mLangDB.mProjectID, 0x5a5a5a5au);
}

TEST_F(DlgResourceTest, TheEmptyDatabaseIsStoredAsItsMembersInTheirBlocks)
{
    LanguageDB db;
    db.mProjectID = 9;
    const std::vector<uint8_t> bytes = Write(db);
    // id owner, id generator, line map, registry (two maps), flags, project,
    // ranges.
    const std::vector<uint32_t> words = {8, 0xffffffff, 8, 1, 8, 0, 20, 8, 0, 8, 0, 0, 9, 8, 0};
    ASSERT_EQ(bytes.size(), words.size() * 4);
    for (size_t i = 0; i < words.size(); ++i)
        EXPECT_EQ(U32At(bytes, i * 4), words[i]) << "word " << i;
}

// One way to spoil a good stream, with a fragment of the message it must cause. The changes are
// made in place on a copy, so the cases do not affect each other.
struct BadFile {
    const char* name;
    // Spoils the stored form, given where its folder and node counts sit.
    void (*spoil)(std::vector<uint8_t>& bytes, size_t foldersAt, size_t nodesAt);
    const char* line;
};

void PutU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
}

// The first case flips the byte right after the node count, where the first node's type begins.
// The two count cases claim 0x40000000 entries, about a thousand million, which the read has to
// refuse by the stream's length. The last case drops 3 bytes and so ends inside a 4-byte word.
const BadFile kBadFiles[] = {
    {"an unknown node type", [](std::vector<uint8_t>& bytes, size_t, size_t nodesAt) { bytes[nodesAt + 4] ^= 0xff; },
     "an object of unknown class"},
    {"a node count past the stream",
     [](std::vector<uint8_t>& bytes, size_t, size_t nodesAt) { PutU32(bytes, nodesAt, 0x40000000); },
     "entries do not fit in the stream"},
    {"a folder count past the stream",
     [](std::vector<uint8_t>& bytes, size_t foldersAt, size_t) { PutU32(bytes, foldersAt, 0x40000000); },
     "folders do not fit in the stream"},
    {"a cut stream", [](std::vector<uint8_t>& bytes, size_t, size_t) { bytes.resize(bytes.size() - 3); },
     "cannot be read"},
};

TEST_F(DlgResourceTest, BadFilesFailWithOneLineAndLeaveNoGraph)
{
    Dlg dlg;
    DlgGraphBuilder(dlg).EveryKind();
    const std::vector<uint8_t> good = WriteDlg(dlg);
    Dlg empty;
    // The offsets are measured on smaller dialogs: an empty one ends in its two counts, and one
    // with just the folder ends in its node count. They fit the good stream only while this folder
    // is stored exactly as the one EveryKind makes and the dialogs' own fields are equal.
    const size_t foldersAt = WriteDlg(empty).size() - 8;
    Dlg folderOnly;
    DlgGraphBuilder builder(folderOnly);
    builder.Head<DlgFolderChild>(builder.Folder("F", "folder"), "FC", "S");
    const size_t nodesAt = WriteDlg(folderOnly).size() - 4;
    for (const BadFile& bad : kBadFiles) {
        SCOPED_TRACE(bad.name);
        std::vector<uint8_t> bytes = good;
        bad.spoil(bytes, foldersAt, nodesAt);
        // Drops the lines of the case before, so that the count of one below belongs to this case
        // alone.
        mCapture.Clear();
        const int listed = Dlg::GetCount();
        {
            // Starts at false here, the reverse of the good reads, because this time the flag must
            // be raised.
            bool failed = false;
            std::unique_ptr<Dlg> read = ReadDlg(bytes, &failed);
            EXPECT_TRUE(failed);
            EXPECT_EQ(read->GetNumNodes(), 0);
            EXPECT_EQ(read->GetNumFolders(), 0);
            EXPECT_EQ(read->FindByID(Id("S")), nullptr);
            // A dialog whose read failed is still listed while it lives, and leaves the list when
            // the inner block destroys it.
            EXPECT_EQ(Dlg::GetCount(), listed + 1);
        }
        EXPECT_EQ(Dlg::GetCount(), listed);
        // One line of the dialog's (a cut block also gets the stream's own).
        std::vector<std::string> lines;
        for (const std::string& text : Texts())
            if (text.find("ialog") != std::string::npos)
                lines.push_back(text);
        ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(Texts());
        EXPECT_NE(lines[0].find(bad.line), std::string::npos) << lines[0];
    }
}

TEST_F(DlgResourceTest, ACopiedFolderCopiesItsEntries)
{
    Dlg dlg;
    DlgGraphBuilder builder(dlg);
    DlgFolder& folder = builder.Folder("F", "folder");
    builder.Head<DlgFolderChild>(folder, "FC", "S");
    auto* copy = static_cast<DlgFolder*>(CopyDlgObject(&folder, GetMetaClassDescription<DlgFolder>()));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetNumChildren(), 1);
    // The entry must be a different object with the same id; a shared entry would make the two
    // folders depend on each other.
    EXPECT_NE(copy->GetChild(0).get(), folder.GetChild(0).get());
    EXPECT_EQ(copy->GetChild(0)->GetID(), Id("FC"));
    EXPECT_EQ(copy->mName, folder.mName);
    EXPECT_EQ(copy->GetID(), Id("F"));
    GetMetaClassDescription<DlgFolder>()->Delete(copy);
    // Asked after the copy is deleted, so it also shows that deleting the copy left the original's
    // entry alone.
    EXPECT_EQ(dlg.FindFolderByID(Id("F"))->GetChild(0)->GetID(), Id("FC"));
}

TEST_F(DlgResourceTest, EveryDialogIsListedOnceUntilItIsDestroyed)
{
    // Counts are compared with this starting value, so dialogs that already exist do not matter.
    const int before = Dlg::GetCount();
    auto first = std::make_unique<Dlg>();
    auto second = std::make_unique<Dlg>();
    EXPECT_EQ(Dlg::GetCount(), before + 2);
    first.reset();
    EXPECT_EQ(Dlg::GetCount(), before + 1);
    int seen = 0;
    for (Dlg* dlg = Dlg::GetFirst(); dlg; dlg = dlg->GetNext())
        seen += dlg == second.get();
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(Dlg::FindByLanguageDB(&second->mLangDB), second.get());
}

// Each read decides afresh whether the embedded database is searched: it is
// listed exactly when the dialog's lines are not in a shared database.
TEST_F(DlgResourceTest, ReadingTwiceIntoOneDialogListsTheEmbeddedDatabaseExactlyWhenLinesAreNotShared)
{
    const auto stored = [](bool shared) {
        Dlg dlg;
        dlg.mName = "twice.dlog";
        if (shared)
            dlg.mFlags.Set(Dlg::eSharedLanguageDB);
        LanguageRes& line = dlg.mLangDB.mLanguageResources[ULong32(77)];
        line.mID = 77;
        return WriteDlg(dlg);
    };
    const std::vector<uint8_t> own = stored(false), shared = stored(true);
    // Covers the four orders of two reads, so the list is both entered and left again, and a
    // repeated state neither adds nor drops it.
    const std::pair<bool, bool> cases[] = {{true, false}, {false, true}, {false, false}, {true, true}};
    for (const auto& [first, second] : cases) {
        SCOPED_TRACE(testing::Message() << "shared first " << first << ", then " << second);
        Dlg dlg;
        bool failed = true;
        Read(dlg, first ? shared : own, &failed);
        ASSERT_FALSE(failed);
        EXPECT_EQ(dlg.mLangDB.IsInGlobalList(), !first);
        Read(dlg, second ? shared : own, &failed);
        ASSERT_FALSE(failed);
        EXPECT_EQ(dlg.mLangDB.IsInGlobalList(), !second);
        // Stays null when the search finds nothing, which then compares unequal to the dialog's
        // database as the shared cases expect.
        LanguageDB* found = nullptr;
        LanguageDB::FindInListForSearch(77, &found);
        EXPECT_EQ(found == &dlg.mLangDB, !second);
    }
    // A read that fails decides the same way, by the flags it got to.
    Dlg dlg;
    bool failed = true;
    Read(dlg, shared, &failed);
    std::vector<uint8_t> cut = own;
    // Cuts off the node count, the last word of a dialog with no nodes, so the flags were already
    // read when the failure comes. The earlier shared read had taken the database off the list;
    // the own flags put it back.
    cut.resize(cut.size() - 4);
    Read(dlg, cut, &failed);
    EXPECT_TRUE(failed);
    EXPECT_TRUE(dlg.mLangDB.IsInGlobalList());
}

TEST_F(DlgResourceTest, ANewDialogTakesTheEnginesCurrentProject)
{
    for (const uint32_t project : {7u, 0xFFFFFFFFu, 0u}) {
        LanguageDB::SetCurrentProjectID(project);
        // The id is taken at construction, so it must be set before the dialog is made; a later
        // change does not reach existing dialogs, as the second half shows.
        const Dlg dlg;
        EXPECT_EQ(dlg.mProjectID, project);
        EXPECT_EQ(dlg.mLangDB.mProjectID, project);
    }
    // A stored dialog keeps its own.
    LanguageDB::SetCurrentProjectID(5);
    Dlg stored;
    LanguageDB::SetCurrentProjectID(9);
    Dlg read;
    bool failed = true;
    Read(read, WriteDlg(stored), &failed);
    // Put back before the assertion, which leaves the test on failure and would hand project 9 to
    // the tests that follow.
    LanguageDB::SetCurrentProjectID(0);
    ASSERT_FALSE(failed);
    EXPECT_EQ(read.mProjectID, 5u);
}

} // namespace
} // namespace dlg_test
