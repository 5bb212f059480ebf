#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dlg/tests/resource/DlgGraphBuilder.h"
#include "resource/tests/MountedCacheTest.h"

namespace dlg_test {
namespace {

class DlgCacheTest : public MountedCacheTest<EngineLibrary::eDlg> {
protected:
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
    const int listed = Dlg::GetCount();
    const Handle<Dlg> handle("scene_a.dlog");
    Dlg* dlg = handle.GetObject();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->mName, "scene_a.dlog");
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
    bytes.resize(bytes.size() - 5);
    {
        std::string text(bytes.begin(), bytes.end());
        mDir.WriteFile("broken.dlog", text);
    }
    mCapture.Clear();
    const int listed = Dlg::GetCount();
    const Handle<Dlg> handle("broken.dlog");
    EXPECT_EQ(handle.GetObject(), nullptr);
    EXPECT_EQ(Dlg::GetCount(), listed);
    EXPECT_FALSE(mCapture.Lines().empty());
}

TEST_F(DlgCacheTest, ASharedDatabaseIsNamedForTheLanguageAndACaseChangeKeepsIt)
{
    Dlg dlg;
    dlg.mName = "Scene_A.dlog";
    dlg.RefreshSharedLanguageDB("English");
    EXPECT_TRUE(dlg.GetSharedLanguageDB().GetObjectName().empty());

    dlg.mFlags.Set(Dlg::eSharedLanguageDB);
    Dlg::RefreshAllSharedLanguageDBs("English");
    EXPECT_EQ(dlg.GetSharedLanguageDB().GetObjectName(), "scene_a_english.landb");
    HandleObjectInfo* record = dlg.GetSharedLanguageDB().GetHandleObjectInfo();
    dlg.RefreshSharedLanguageDB("english");
    EXPECT_EQ(dlg.GetSharedLanguageDB().GetHandleObjectInfo(), record);
    dlg.RefreshSharedLanguageDB("German");
    EXPECT_EQ(dlg.GetSharedLanguageDB().GetObjectName(), "scene_a_german.landb");
    // Nothing loads a shared database yet: the embedded one answers.
    EXPECT_EQ(dlg.GetLangDB(), &dlg.mLangDB);
    EXPECT_TRUE(dlg.IsLanguageDBUsable());
}

} // namespace
} // namespace dlg_test
