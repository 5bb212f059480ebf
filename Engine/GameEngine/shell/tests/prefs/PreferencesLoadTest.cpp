/*
 * Checks how GameEngine::LoadPreferences finds, creates, resets or rejects the user's prefs.prop,
 * and how it links the sets. The engine's set has game_prefs.prop as its parent, which holds the
 * user's file and in turn has the shipped prefs_*.prop area files as parents, so a lookup falls
 * from the user's values to the defaults. Tests put files and start options in place first, then
 * mount the folders, then load. Results are read from the sets, the files on disk and the captured
 * console lines.
 */
#include <sys/stat.h>

#include "core/math/Vector2.h"
#include "meta/MathTypeDescriptions.h"
#include "PrefsTestSupport.h"
#include "shell/EnginePrefKeys.h"
#include "shell/platform/Platform_Linux.h"

using prefs_test::PrefsTest;
using velmora_test::TempDir;

namespace {

const Symbol kWindowed("Windowed");
const Symbol kEnableSubtitles("Enable Subtitles");
const Symbol kVolumeMusic("Volume Music");

// Lists the direct parents in their stored order, which is also what the chain tests compare.
// Grandparents are not included.
std::vector<std::string> ParentNames(PropertySet& set)
{
    std::vector<std::string> names;
    for (const Handle<PropertySet>& parent : set.GetParentList())
        names.push_back(parent.GetObjectName().ToStdString());
    return names;
}

bool BoolKey(PropertySet& set, const Symbol& key)
{
    // A missing key fails the test and yields false. Mode 1 lets the lookup reach parent sets, so
    // a value seen through the engine's set may come from further down the chain.
    bool value = false;
    EXPECT_TRUE(set.GetKeyValue<bool>(key, value, 1));
    return value;
}

} // namespace

TEST_F(PrefsTest, FirstStartCreatesTheTwoKeysSubtitlesFollowingTheInstallerLanguage)
{
    struct Case {
        const char* mpLanguage; // null: no "Language" value
        bool mbSubtitles;
    };
    // The comparison is exact: "english" leaves subtitles off, but "English" with a capital counts
    // as another language and turns them on. No value at all behaves like "english".
    for (const Case& c : {Case{nullptr, false}, Case{"english", false}, Case{"English", true}, Case{"german", true}}) {
        SCOPED_TRACE(c.mpLanguage ? c.mpLanguage : "(none)");
        // Each case has to look like a first start, so the engine is stopped before the user
        // folder and the settings are removed.
        StopEngine();
        PosixFileSystem::RemoveTree(mPlatform.mUser);
        // The store belongs to the process, not to the engine. Without the reset, one case's
        // "Language" could still be seen by the next.
        SettingsStore::ResetProcessStore();
        PosixFileSystem::RemoveTree(mDir / "config");
        if (c.mpLanguage) {
            ASSERT_TRUE(RegistryWriteString(Platform_Linux::GetInstallerKeyPath(), "Language", c.mpLanguage));
        }
        StartEngine();
        MountFolders();
        mCapture.Clear();

        ASSERT_TRUE(GameEngine::LoadPreferences());
        EXPECT_EQ(CountLines("Creating preferences!"), 1) << mCapture.Text();
        auto file = ReadSetFile(mPlatform.mUser + "/prefs.prop");
        ASSERT_TRUE(file);
        // With false, inherited keys are not counted, so the file itself must hold exactly the two
        // created keys.
        EXPECT_EQ(file->GetNumKeys(false), 2);
        EXPECT_FALSE(BoolKey(*file, kWindowed));
        EXPECT_EQ(BoolKey(*file, kEnableSubtitles), c.mbSubtitles);
        // The user's set is what the file holds, under the engine's set.
        ASSERT_NE(GamePrefs(), nullptr);
        EXPECT_EQ(GamePrefs()->GetNumKeys(false), 2);
        EXPECT_EQ(BoolKey(Prefs(), kEnableSubtitles), c.mbSubtitles);
        EXPECT_EQ(ParentNames(Prefs()), std::vector<std::string>{"game_prefs.prop"});
        EXPECT_EQ(GameEngine::GetBusyCount(), 0);
        // Each time the busy display was switched on it must have been switched off again, however
        // often that happened.
        EXPECT_EQ(mPlatform.mBusyOn, mPlatform.mBusyOff);
    }
}

TEST_F(PrefsTest, AnExistingFileIsLoadedNotCreated)
{
    WriteKeys<float>(mPlatform.mUser + "/prefs.prop", {{"Volume Music", 0.25f}});
    MountFolders();
    mCapture.Clear();
    ASSERT_TRUE(GameEngine::LoadPreferences());
    EXPECT_EQ(CountLines("Creating preferences!"), 0);
    float volume = 0.0f;
    EXPECT_TRUE(Prefs().GetKeyValue<float>(kVolumeMusic, volume, 1));
    EXPECT_EQ(volume, 0.25f);
    // Reading a file without trouble makes no backup; that is kept for files about to be replaced
    // or not readable.
    EXPECT_FALSE(PosixFileSystem::Exists(mPlatform.mUser + "/prefs.prop.bak"));
}

TEST_F(PrefsTest, AreaFilesChainInNameOrderOnceAcrossLoadsAndRestarts)
{
    // Listed where "prefs_gamewindow.prop" is, in case-folded name order; a
    // file that is no property set is skipped.
    for (const char* name : {"prefs_zeta.prop", "prefs_gamewindow.prop", "prefs_B.prop", "prefs_a.prop"})
        WriteKeys<int>(mPlatform.mPack + "/" + name, {{name, 1}});
    // Matches the name pattern but cannot be read, so it must be missing from the expected parents
    // without stopping the load.
    mDir.WriteFile("pack/prefs_broken.prop", "not a stream");
    MountFolders();
    // "prefs_B.prop" comes back in lower case and sorts after "prefs_a.prop". A plain byte order
    // would put it first, since 'B' (0x42) is less than 'a' (0x61).
    const std::vector<std::string> expected = {"prefs_a.prop", "prefs_b.prop", "prefs_gamewindow.prop",
                                               "prefs_zeta.prop"};

    ASSERT_TRUE(GameEngine::LoadPreferences());
    ASSERT_NE(GamePrefs(), nullptr);
    EXPECT_EQ(ParentNames(*GamePrefs()), expected);
    // Loading again in the same engine must not link the area files a second time.
    ASSERT_TRUE(GameEngine::LoadPreferences());
    EXPECT_EQ(ParentNames(*GamePrefs()), expected);
    EXPECT_EQ(ParentNames(Prefs()), std::vector<std::string>{"game_prefs.prop"});

    // The saved file names its parents; the next start reads them from it and
    // adds none twice.
    ASSERT_TRUE(GameEngine::SavePreferences());
    // A restart empties the run-time state, so the parents now come from the saved file and meet
    // the same area files found in the folder.
    StopEngine();
    StartEngine();
    MountFolders();
    ASSERT_TRUE(GameEngine::LoadPreferences());
    EXPECT_EQ(ParentNames(*GamePrefs()), expected);
}

TEST_F(PrefsTest, WindowedStartRecreatesTheFileAndKeepsTheOldOneAsBackup)
{
    const std::string path = mPlatform.mUser + "/prefs.prop";
    WriteKeys<float>(path, {{"Volume Music", 0.25f}, {"Volume Voice", 0.5f}});
    const std::string old = TempDir::ReadFile(path);
    ::chmod(path.c_str(), 0444);
    // Has to be set before the load, which then resets the preferences. The existing file is
    // read-only at this point, and the reset must still replace it.
    GameEngine::SetWindowedStart(true);
    MountFolders();
    mCapture.Clear();

    ASSERT_TRUE(GameEngine::LoadPreferences());
    EXPECT_EQ(CountLines("Creating preferences!"), 1);
    auto file = ReadSetFile(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetNumKeys(false), 2);
    EXPECT_TRUE(BoolKey(*file, kWindowed));
    EXPECT_TRUE(BoolKey(Prefs(), kWindowed));
    // Searches the parents too, so the old volume is gone from the whole chain and not just from
    // the engine's own set.
    EXPECT_FALSE(Prefs().ExistKey(kVolumeMusic, true));
    // The backup must match the old file byte for byte.
    EXPECT_EQ(TempDir::ReadFile(path + ".bak"), old);
}

TEST_F(PrefsTest, AFileThatDoesNotReadLeavesTheUserSetEmptyAndIsKept)
{
    const std::string path = mPlatform.mUser + "/prefs.prop";
    mDir.WriteFile("user/prefs.prop", "damaged preferences");
    WriteKeys<int>(mPlatform.mPack + "/prefs_gamewindow.prop", {{"Area", 3}});
    MountFolders();
    mCapture.Clear();

    ASSERT_TRUE(GameEngine::LoadPreferences());
    EXPECT_EQ(CountLines("Preferences \"prefs.prop\" could not be read; using the defaults."), 1) << mCapture.Text();
    ASSERT_NE(GamePrefs(), nullptr);
    // The user's set exists but is empty. It still has to be there, because the area files hang
    // below it and "Area" is found through it.
    EXPECT_EQ(GamePrefs()->GetNumKeys(false), 0);
    int area = 0;
    EXPECT_TRUE(Prefs().GetKeyValue<int>(Symbol("Area"), area, 1));
    EXPECT_EQ(area, 3);
    EXPECT_EQ(TempDir::ReadFile(path + ".bak"), "damaged preferences");
}

TEST_F(PrefsTest, AutorunLoadsCreatesAndSavesNothing)
{
    // The program's file name is what selects this mode, so it is set before the load.
    GameEngine::SetExecutablePath("/opt/games/autorun.exe");
    MountFolders();
    mCapture.Clear();

    // Skipping the preferences counts as success, unlike the save below, which reports false.
    ASSERT_TRUE(GameEngine::LoadPreferences());
    EXPECT_EQ(CountLines("Creating preferences!"), 0);
    EXPECT_FALSE(PosixFileSystem::Exists(mPlatform.mUser + "/prefs.prop"));
    // Not even an empty user set may enter the cache, and so the engine's set has no parent.
    EXPECT_FALSE(mpEngine->mObjCache.ExistObject("game_prefs.prop"));
    EXPECT_TRUE(Prefs().GetParentList().empty());
    EXPECT_FALSE(GameEngine::SavePreferences());
    EXPECT_EQ(GameEngine::GetBusyCount(), 0);
    // The load still switches the busy display on and off once, although it has nothing to read.
    EXPECT_EQ(mPlatform.mBusyOn, 1);
    EXPECT_EQ(mPlatform.mBusyOff, 1);
}

TEST_F(PrefsTest, WithoutAUserFolderNothingIsWrittenAndTheChainStillLinks)
{
    // Cleared before mounting, so no user location is available when the folders are set up.
    mPlatform.mUser.clear();
    WriteKeys<int>(mPlatform.mPack + "/prefs_general.prop", {{"Area", 3}});
    MountFolders();
    ASSERT_TRUE(GameEngine::LoadPreferences());
    // The file must not end up in the game's folder as a substitute for the missing user folder.
    EXPECT_FALSE(PosixFileSystem::Exists(mPlatform.mPack + "/prefs.prop"));
    ASSERT_NE(GamePrefs(), nullptr);
    EXPECT_EQ(GamePrefs()->GetNumKeys(false), 0);
    EXPECT_EQ(ParentNames(*GamePrefs()), std::vector<std::string>{"prefs_general.prop"});
    EXPECT_FALSE(GameEngine::SavePreferences());
}
