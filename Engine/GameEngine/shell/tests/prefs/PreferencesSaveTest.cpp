/*
 * Checks GameEngine::SavePreferences, which carries values from the engine's run-time set into the
 * user's set and writes that one to prefs.prop. The fixture ships defaults, writes a user file and
 * loads both, so every test starts from a linked chain. Tests then change the engine's set, save,
 * and read the file back from disk. The failure tests rely on a save being all or nothing: either
 * the new file is complete or the old one is unchanged.
 */
#include "Platform/PosixFaults.h"
#include "PrefsTestSupport.h"
#include "support/WriteFaults.h"

using prefs_test::PrefsTest;
using velmora_test::TempDir;

namespace {

const Symbol kVolumeMusic("Volume Music");
const Symbol kVolumeVoice("Volume Voice");
// Neither the defaults nor the user's file has this key, so a save must leave it out.
const Symbol kUnknown("Only In The Engine Set");

} // namespace

class PrefsSaveTest : public PrefsTest {
protected:
    void SetUp() override
    {
        PrefsTest::SetUp();
        // "Volume Music" is known only through the shipped defaults, "Volume
        // Voice" through the user's own file.
        ShipGameWindowPrefs();
        // Written before the folders are mounted and loaded, so that both files are part of the
        // chain from the start.
        WriteKeys<float>(mPlatform.mPack + "/prefs_general.prop", {{"Volume Music", 1.0f}});
        WriteKeys<float>(UserFile(), {{"Volume Voice", 0.5f}});
        MountFolders();
        ASSERT_TRUE(GameEngine::LoadPreferences());
        // Removes the lines printed by the load, so the counts in the tests concern the save
        // alone.
        mCapture.Clear();
    }

    std::string UserFile() const { return mPlatform.mUser + "/prefs.prop"; }

    float FileValue(const Symbol& key)
    {
        auto file = ReadSetFile(UserFile());
        // Returned when the file or the key is missing, and unlike any volume used here. Mode 0
        // asks for the file's own keys, so an inherited default does not pass for a saved value.
        float value = -1.0f;
        EXPECT_TRUE(file && file->GetKeyValue<float>(key, value, 0));
        return value;
    }
};

TEST_F(PrefsSaveTest, WritesTheKeysTheUserChainKnowsMakingInheritedOnesLocal)
{
    // The user's file lacks this key, but its chain knows it with 1.0, so the save has to add 0.3
    // to the file as a local key.
    Prefs().SetKeyValue<float>(kVolumeMusic, 0.3f, true);
    Prefs().SetKeyValue<float>(kVolumeVoice, 0.7f, true);
    Prefs().SetKeyValue<int>(kUnknown, 5, true);

    ASSERT_TRUE(GameEngine::SavePreferences());
    EXPECT_EQ(FileValue(kVolumeMusic), 0.3f);
    EXPECT_EQ(FileValue(kVolumeVoice), 0.7f);
    auto file = ReadSetFile(UserFile());
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->ExistKey(kUnknown, false));
    // "Volume Voice" was there before and "Volume Music" has been made local, which gives two; the
    // unknown key would have made three.
    EXPECT_EQ(file->GetNumKeys(false), 2);
    // The platform sees the user's set just before it is written.
    ASSERT_EQ(mPlatform.mSavedSets.size(), 1u);
    EXPECT_EQ(mPlatform.mSavedSets[0], GamePrefs());
    EXPECT_EQ(GameEngine::GetBusyCount(), 0);
}

TEST_F(PrefsSaveTest, NeverCreatesTheFile)
{
    // The user's set is still loaded, so the missing file on disk is the one thing that stops the
    // save.
    ASSERT_TRUE(PosixFileSystem::DeleteFile(UserFile()));
    Prefs().SetKeyValue<float>(kVolumeVoice, 0.7f, true);
    EXPECT_FALSE(GameEngine::SavePreferences());
    EXPECT_FALSE(PosixFileSystem::Exists(UserFile()));
    EXPECT_EQ(GameEngine::GetBusyCount(), 0);
}

TEST_F(PrefsSaveTest, AFailedWriteLeavesTheOldFileWhole)
{
    const std::string before = TempDir::ReadFile(UserFile());
    Prefs().SetKeyValue<float>(kVolumeVoice, 0.7f, true);
    // Breaks one rename. The second save then succeeds with 0.7, which shows that the failed one
    // did not lose the change.
    PosixFaults::FailNextRename();
    EXPECT_FALSE(GameEngine::SavePreferences());
    EXPECT_EQ(TempDir::ReadFile(UserFile()), before);
    EXPECT_TRUE(GameEngine::SavePreferences());
    EXPECT_EQ(FileValue(kVolumeVoice), 0.7f);
}

TEST_F(PrefsSaveTest, EveryFailingStepOfTheWriteLeavesTheOldFileWhole)
{
    const std::string before = TempDir::ReadFile(UserFile());
    Prefs().SetKeyValue<float>(kVolumeVoice, 0.7f, true);
    for (const auto& fault : velmora_test::AllWriteFaults(int64_t(before.size()) / 2)) {
        SCOPED_TRACE(fault.name);
        {
            // Armed for the inner scope alone, so the checks that follow run with normal file
            // access.
            velmora_test::ScopedWriteFault armed(fault);
            EXPECT_FALSE(GameEngine::SavePreferences());
        }
        EXPECT_EQ(TempDir::ReadFile(UserFile()), before);
        // The old file must also be the only one left: a failed write may not leave a temporary
        // file or a backup in the folder.
        EXPECT_EQ(velmora_test::FolderNames(mPlatform.mUser), std::vector<std::string>{"prefs.prop"});
    }
    EXPECT_TRUE(GameEngine::SavePreferences());
    EXPECT_EQ(FileValue(kVolumeVoice), 0.7f);
}

TEST_F(PrefsSaveTest, TheCacheQuickSaveOfTheEngineSetSavesThePreferences)
{
    Prefs().SetKeyValue<float>(kVolumeVoice, 0.9f, true);
    // Saving through the handle must take the same route as SavePreferences, so the value arrives
    // in the user's file.
    ASSERT_TRUE(mpEngine->mhPrefs.QuickSave());
    EXPECT_EQ(FileValue(kVolumeVoice), 0.9f);
    // Saved the engine's way: the run-time set itself is never serialized.
    // The line names the file as the system spells its path.
    EXPECT_EQ(CountLines("HandleObjectInfo::QuickSave: Saved to \"" + UserFile() + "\"."), 1) << mCapture.Text();
    EXPECT_EQ(UserFile().find('\\'), std::string::npos);
    EXPECT_EQ(CountLines("Cannot serialize \"prefs.prop\"."), 0);
}

TEST_F(PrefsSaveTest, WithoutTheUserSetInTheCacheNothingIsSaved)
{
    // A fresh engine with folders mounted but LoadPreferences not called: the file exists on disk,
    // yet there is no user set to carry the values.
    StopEngine();
    StartEngine();
    MountFolders();
    EXPECT_FALSE(GameEngine::SavePreferences());
}
