/*
 * Checks how a subproject is looked up and how its position is stored in the engine's reset flags,
 * and at the end how the project name is read. Candidates come from the content-sync folder first
 * and the resource folder after it. SubProjectExists only answers whether a name is usable, while
 * SetSubProject writes the position, counted from 1 through both listings, into the bits under
 * kSubProjectMask. The reset flags are process-wide state, so the tests compare them before and
 * after a call.
 */
#include "shell/testing/RecordingSeams.h"
#include "shell/tests/EngineWordsGuard.h"
#include "shell/tests/prefs/PrefsTestSupport.h"

using prefs_test::PrefsTest;

// A content-sync folder (location 3) holding A, B and Ep2, a resource folder
// holding Ep3 and X, and a content-sync manager that knows only B.
class SubProjectsTest : public PrefsTest {
protected:
    shell_test::EngineWordsGuard mWords;

    void SetUp() override
    {
        PrefsTest::SetUp();
        for (const char* folder : {"sync/A", "sync/B", "sync/Ep2", "res/X", "res/Ep3"})
            PosixFileSystem::CreateFolders(mDir / folder);
        ASSERT_TRUE(GameEngine::MountResourceFolder(String()));
        mpSync = std::make_unique<DirectoryPosix>();
        mpSync->Init(PosixFileSystem::ToEngineFolder(mDir / "sync"), false, 0);
        FileSysBase::GetRoot()->SetLocation(FileSysBase::eSyncFsLocation, mpSync.get());
        // A and Ep2 exist on disk but are unknown to the manager, which separates a folder that is
        // merely there from one that content sync accepts.
        mSeams.mContentSync.mKnownFileSystems = {"B"};
        // Reset code and user bits the selection must leave alone.
        GameEngine::SetResetCode(0x20, true);
        GameEngine::SetResetUserBit(7, true);
        mCapture.Clear();
    }

    void TearDown() override
    {
        // The root holds only a plain pointer to the folder, so the location is cleared before the
        // folder is deleted.
        FileSysBase::GetRoot()->SetLocation(FileSysBase::eSyncFsLocation, nullptr);
        mpSync.reset();
        PrefsTest::TearDown();
    }

    // The position lies in the lowest bits, so masking is enough and no shift is needed.
    uint32_t Index() const { return GameEngine::GetResetFlags() & GameEngine::kSubProjectMask; }
    uint32_t OtherBits() const { return GameEngine::GetResetFlags() & ~GameEngine::kSubProjectMask; }

    std::unique_ptr<DirectoryPosix> mpSync;
    RecordingSeams mSeams;
};

TEST_F(SubProjectsTest, ExistsAsksContentSyncForItsFoldersAndLooksInTheResources)
{
    // A name needs its trailing separator, of either kind, and its case is ignored: "b/" finds B,
    // while "Ep3" without one finds nothing. Ep2 is refused because the manager does not know it;
    // Ep3 lies in the resources and needs no such check.
    EXPECT_TRUE(GameEngine::SubProjectExists("b/"));
    EXPECT_FALSE(GameEngine::SubProjectExists("Ep2\\"));
    EXPECT_TRUE(GameEngine::SubProjectExists("EP3/"));
    EXPECT_FALSE(GameEngine::SubProjectExists("Ep3"));
    EXPECT_FALSE(GameEngine::SubProjectExists("Nowhere\\"));
    // Content sync hears only of the folders that match, by their bare names.
    EXPECT_EQ(mSeams.Calls(),
              (std::vector<std::string>{"SyncFs::Manager::Exists(\"B\")", "SyncFs::Manager::Exists(\"Ep2\")"}));
}

TEST_F(SubProjectsTest, SelectionStoresThePositionInTheJoinedListingAndKeepsTheOtherBits)
{
    const uint32_t others = OtherBits();
    struct Case {
        const char* mpName;
        uint32_t mIndex;
    };
    // Content sync first (A, B, Ep2), then the resources (Ep3, X), case and
    // separators ignored; no content-sync check here.
    for (const Case& c : {Case{"Ep2\\", 3}, Case{"a/", 1}, Case{"EP3\\", 4}, Case{"x/", 5}}) {
        GameEngine::SetSubProject(c.mpName);
        EXPECT_EQ(Index(), c.mIndex) << c.mpName;
        EXPECT_EQ(OtherBits(), others);
    }
    EXPECT_TRUE(mCapture.Lines().empty());
}

TEST_F(SubProjectsTest, ANameFoundNowhereChangesNothing)
{
    // Starts from a real selection, so a failed call that cleared the position would be noticed.
    GameEngine::SetSubProject("B\\");
    const uint32_t before = GameEngine::GetResetFlags();
    // "Ep2" exists but lacks its separator, so it fails like a name that is nowhere. The message
    // repeats the name as it was given.
    for (const char* name : {"Ep2", "Nowhere\\"}) {
        mCapture.Clear();
        GameEngine::SetSubProject(name);
        EXPECT_EQ(mCapture.Text(), "Failed to find subproject \"" + std::string(name) + "\"\n");
        EXPECT_EQ(GameEngine::GetResetFlags(), before);
    }
}

TEST_F(SubProjectsTest, AnEntryPastTheFifteenthIsRefused)
{
    // Two-digit numbers keep the names in numeric order: A is 1, B is 2, C10 is 3, and so C22 is
    // 15, the last that fits.
    for (int i = 0; i < 14; ++i)
        PosixFileSystem::CreateFolders(mDir / ("sync/C" + std::to_string(10 + i)));
    // Sync: A, B, C10..C23, Ep2 (17 entries); the resources follow.
    GameEngine::SetSubProject("C22\\");
    EXPECT_EQ(Index(), 15u);
    const uint32_t before = GameEngine::GetResetFlags();
    mCapture.Clear();
    // Ep3 follows the 17 sync entries as number 18. It is refused outright, and C22 stays
    // selected.
    GameEngine::SetSubProject("Ep3\\");
    EXPECT_EQ(GameEngine::GetResetFlags(), before);
    EXPECT_EQ(mCapture.Text(), "Cannot select subproject \"Ep3\\\": it is entry 18 and only 15 fit.\n");
}

TEST_F(SubProjectsTest, WithoutTheFoldersNothingIsFound)
{
    FileSysBase::GetRoot()->SetLocation(FileSysBase::eSyncFsLocation, nullptr);
    // Clears the resource folder's location too, so neither listing is there to search.
    FileSysBase::GetRoot()->SetLocation(FileSysBase::eProjectLocation, nullptr);
    EXPECT_FALSE(GameEngine::SubProjectExists("B\\"));
    GameEngine::SetSubProject("B\\");
    EXPECT_EQ(mCapture.Text(), "Failed to find subproject \"B\\\"\n");
}

TEST_F(PrefsTest, TheProjectNameIsThePreferenceCutToTheBuffer)
{
    EXPECT_STREQ(GameEngine::GetProjectName(), "");
    Prefs().SetKeyValue<String>(Symbol("Project Name"), String("Velmora Sample"), true);
    EXPECT_STREQ(GameEngine::GetProjectName(), "Velmora Sample");
    const std::string longName(70, 'n');
    Prefs().SetKeyValue<String>(Symbol("Project Name"), String(longName), true);
    // 55 characters are kept from the 70. The preference is read again on each call, so changes
    // show without running the callbacks.
    EXPECT_EQ(std::string(GameEngine::GetProjectName()), longName.substr(0, 55));
    Prefs().RemoveKey(Symbol("Project Name"));
    EXPECT_STREQ(GameEngine::GetProjectName(), "");
}
