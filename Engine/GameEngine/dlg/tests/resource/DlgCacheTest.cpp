/*
 * Loads whole dialogs from a mounted folder through handles and checks what arrives: the name, the
 * graph, the notes and the entry in the list of live dialogs. Most dialogs are built in memory,
 * written to the folder and loaded again by file name, while one comes from a stored fixture file.
 * Further tests follow a text node's line through the text seam and the naming of a dialog's
 * shared language database.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dlg/kinds/DlgKindTable.h"
#include "dlg/kinds/DlgNodeExchange.h"
#include "dlg/kinds/DlgNodeText.h"
#include "dlg/seams/DlgLocalizationSeam.h"
#include "dlg/tests/resource/DlgGraphBuilder.h"
#include "renderobjects/seams/TextDlgSeam.h"
#include "resource/tests/MountedCacheTest.h"

namespace dlg_test {
namespace {

class DlgCacheTest : public MountedCacheTest<EngineLibrary::eDlg> {
protected:
    // The ASSERT returns from this helper only: a failed write fails the test, but the caller
    // carries on.
    void WriteDialog(Dlg& dlg, const std::string& name)
    {
        ASSERT_TRUE(MetaStream::WriteObjectFile(FolderFile(name), &dlg, GetMetaClassDescription<Dlg>()));
    }
};

TEST_F(DlgCacheTest, ADialogLoadsThroughItsHandleWithItsNameAndGraph)
{
    {
        Dlg dlg;
        dlg.mDlgObjID = Id("D");
        dlg.mName = "scene_a.dlog";
        DlgGraphBuilder(dlg).EveryKind();
        WriteDialog(dlg, "scene_a.dlog");
    }
    // Counted once the built dialog has gone out of scope, so the one extra dialog found later is
    // the loaded one.
    const int listed = Dlg::GetCount();
    const Handle<Dlg> handle("scene_a.dlog");
    Dlg* dlg = handle.GetObject();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->mName, "scene_a.dlog");
    // X heads the chain of choice C2, inside the chain of choice C1, so the search has to climb
    // through two levels of choices before it reaches S.
    EXPECT_EQ(dlg->FindChainFirstNode(Id("X")), dlg->FindByID(Id("S")));
    EXPECT_EQ(Dlg::GetCount(), listed + 1);
    EXPECT_EQ(Dlg::FindDlgByID(Id("D")).GetObjectName(), "scene_a.dlog");
}

TEST_F(DlgCacheTest, ABadDialogFileLoadsNothingAndLeavesNoDialogListed)
{
    {
        Dlg dlg;
        DlgGraphBuilder(dlg).EveryKind();
        WriteDialog(dlg, "broken.dlog");
    }
    std::vector<uint8_t> bytes = FileBytes("broken.dlog");
    // Cutting five bytes off the end makes the data run out before the dialog is complete.
    bytes.resize(bytes.size() - 5);
    {
        std::string text(bytes.begin(), bytes.end());
        mDir.WriteFile("broken.dlog", text);
    }
    mCapture.Clear();
    const int listed = Dlg::GetCount();
    const Handle<Dlg> handle("broken.dlog");
    EXPECT_EQ(handle.GetObject(), nullptr);
    // A dialog begun by the failed read must not stay in the list of live dialogs.
    EXPECT_EQ(Dlg::GetCount(), listed);
    EXPECT_FALSE(mCapture.Lines().empty());
}

// A text object names a text node; its words are the node's line without
// the bracketed sections.
TEST_F(DlgCacheTest, ATextObjectTakesATextNodesLineWithoutItsBracketedSections)
{
    {
        Dlg dlg;
        dlg.mName = "signs.dlog";
        DlgGraphBuilder builder(dlg);
        builder.EveryKind();
        static_cast<DlgNodeText*>(dlg.FindByID(Id("T")))->mLangResProxy = LanguageResProxy(7);
        WriteDialog(dlg, "signs.dlog");
    }
    struct Lines : DlgLocalizationSeam {
        // Answers only when both the id and the dialog are right, so a lookup that passes on
        // either one wrongly gets empty text and fails the test.
        String LanguageResProxyGetText(uint32_t id, const Handle<Dlg>& dlg) override
        {
            return id == 7 && dlg.GetObjectName() == "signs.dlog" ? String("[calm]Welcome to the hall.") : String();
        }
    } lines;
    EngineInstallWithTypes<EngineLibrary::eDlg, EngineLibrary::eDlg> engine;
    // Declared after the object it points to, so the seam is taken down while that object still
    // exists.
    ScopedSeam<DlgLocalizationSeam> localization(&lines);
    TextDlgSeam& texts = TextDlgSeam::Get();
    String text("kept");
    ASSERT_TRUE(texts.GetDlgNodeText("signs.dlog", "T", text));
    EXPECT_EQ(text, "Welcome to the hall.");
    // Not a text node, no such node, no such dialog: nothing changes.
    text = "kept";
    EXPECT_FALSE(texts.GetDlgNodeText("signs.dlog", "K7", text));
    EXPECT_FALSE(texts.GetDlgNodeText("signs.dlog", "nobody", text));
    EXPECT_FALSE(texts.GetDlgNodeText("missing.dlog", "T", text));
    EXPECT_FALSE(texts.GetDlgNodeText("signs.dlog", "", text));
    // One check covers all four refusals, since any of them that touched the string would show
    // here.
    EXPECT_EQ(text, "kept");
}

// velmora-dlg writes it from notes.dlog.txt beside it (the tool's test keeps
// the two in step).
const char* const kNotesFixture = VELMORA_SOURCE_DIR "/Engine/GameEngine/dlg/tests/data/Notes.dlog";

// Notes written by the tool come back whole, and a write of what was read
// gives the tool's bytes.
TEST_F(DlgCacheTest, AToolWrittenExchangeWithNotesLoadsAndWritesTheSameBytes)
{
    // This test builds no graph of its own, so the kinds are registered before the load has to
    // create nodes of them.
    RegisterDlgKinds();
    const std::string fixture = velmora_test::TempDir::ReadFile(kNotesFixture);
    ASSERT_FALSE(fixture.empty());
    mDir.WriteFile("Notes.dlog", fixture);
    std::vector<uint8_t> again;
    {
        const Handle<Dlg> handle("Notes.dlog");
        Dlg* dlg = handle.GetObject();
        ASSERT_NE(dlg, nullptr);
        auto* exchange = dynamic_cast<DlgNodeExchange*>(dlg->FindByID(Id("x")));
        ASSERT_NE(exchange, nullptr);
        ASSERT_TRUE(exchange->HasNotes());
        std::vector<std::pair<int, int>> entries;
        for (const DlgNodeExchange::Entry& entry : exchange->mEntries)
            entries.emplace_back(int(entry.mType), int(entry.mID));
        // Pairs of entry type and id. Ids 1 and 2 occur under both types, so an entry is
        // identified only by the two together.
        EXPECT_EQ(entries, (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {1, 2}, {2, 2}}));
        const Ptr<Note> staging = exchange->GetNotes()->GetNote(1);
        ASSERT_NE(staging, nullptr);
        EXPECT_EQ(staging->mName, "Staging");
        ASSERT_EQ(staging->mEntries.GetSize(), 2);
        EXPECT_EQ(staging->mEntries[0]->mAuthor, "ann");
        EXPECT_EQ(staging->mEntries[0]->mCategory, "blocking");
        EXPECT_EQ(staging->mEntries[0]->mText, "Louder here.");
        EXPECT_EQ(staging->mEntries[0]->mStamp.ToTime(), 1326000000);
        EXPECT_TRUE(staging->mEntries[1]->mCategory.empty());
        EXPECT_NE(staging->mEntries[0]->miUniqueID, staging->mEntries[1]->miUniqueID);
        const Ptr<Note> voice = exchange->GetNotes()->GetNote(2);
        ASSERT_NE(voice, nullptr);
        EXPECT_EQ(voice->mName, "Voice");
        ASSERT_EQ(voice->mEntries.GetSize(), 1);
        EXPECT_EQ(voice->mEntries[0]->mText, "A softer take.");
        WriteDialog(*dlg, "Again.dlog");
        again = FileBytes("Again.dlog");
    }
    // Compares the whole file, so a changed order, a lost note or a renumbered id would all show
    // as a difference.
    EXPECT_EQ(std::string(again.begin(), again.end()), fixture);
    // Nothing of the dialog or its notes was refused or renamed.
    EXPECT_EQ(mCapture.Text().find("Notes"), std::string::npos) << mCapture.Text();
}

TEST_F(DlgCacheTest, ASharedDatabaseIsNamedForTheLanguageAndACaseChangeKeepsIt)
{
    Dlg dlg;
    dlg.mName = "Scene_A.dlog";
    // Without the shared flag the refresh gives the dialog no database name.
    dlg.RefreshSharedLanguageDB("English");
    EXPECT_TRUE(dlg.GetSharedLanguageDB().GetObjectName().empty());

    dlg.mFlags.Set(Dlg::eSharedLanguageDB);
    // Static, so it has to reach this local dialog through the list of live ones.
    Dlg::RefreshAllSharedLanguageDBs("English");
    // Built from the dialog's name without its extension, an underscore and the language, all in
    // lower case: Scene_A.dlog with English gives scene_a_english.landb.
    EXPECT_EQ(dlg.GetSharedLanguageDB().GetObjectName(), "scene_a_english.landb");
    HandleObjectInfo* record = dlg.GetSharedLanguageDB().GetHandleObjectInfo();
    // Lower case makes this the same name as before, so the handle must keep its record instead of
    // being pointed at a new one.
    dlg.RefreshSharedLanguageDB("english");
    EXPECT_EQ(dlg.GetSharedLanguageDB().GetHandleObjectInfo(), record);
    dlg.RefreshSharedLanguageDB("German");
    EXPECT_EQ(dlg.GetSharedLanguageDB().GetObjectName(), "scene_a_german.landb");
    // No database of the language exists: the embedded one answers.
    EXPECT_EQ(dlg.GetLangDB(), &dlg.mLangDB);
    EXPECT_TRUE(dlg.IsLanguageDBUsable());
}

} // namespace
} // namespace dlg_test
