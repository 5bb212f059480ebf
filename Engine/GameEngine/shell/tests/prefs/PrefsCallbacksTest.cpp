/*
 * Tests that stored preferences, and later changes to them, reach the engine through its
 * preference callbacks. A test first writes ".prop" files into the temporary pack folder, then
 * calls Load, which mounts the folders and reads them, and then installs the callbacks. That order
 * matters, since a file written after Load is not part of what was loaded. Results show up either
 * in engine getters, such as the audio levels, or as calls in the recorded seams. A change made
 * after the install is delivered by a flush of the pending callbacks.
 */
#include "core/math/Vector2.h"
#include "meta/MathTypeDescriptions.h"
#include "PrefsTestSupport.h"
#include "shell/testing/RecordingSeams.h"

using prefs_test::PrefsTest;

namespace {

const Symbol kVolumeVoice("Volume Voice");
const Symbol kAudioMixAmbient("Audio Mix Ambient");
const Symbol kEnableSubtitles("Enable Subtitles");
const Symbol kFullscreenSize("Fullscreen Size");

} // namespace

class PrefsCallbacksTest : public PrefsTest {
protected:
    // Brings the engine to the point just before the callbacks are installed. ASSERT_TRUE in a
    // helper leaves only the helper, so a failed load is reported but the calling test goes on.
    void Load()
    {
        // A test may have written its own game window file before calling Load; the default is
        // shipped only when there is none, so the test's keys are kept.
        if (!PosixFileSystem::Exists(mPlatform.mPack + "/prefs_gamewindow.prop"))
            ShipGameWindowPrefs();
        MountFolders();
        ASSERT_TRUE(GameEngine::LoadPreferences());
        // Mounting and loading may record calls and console lines of their own. Emptying both here
        // lets the tests compare the whole call list with what the install alone causes.
        mSeams.Clear();
        mCapture.Clear();
    }

    // The fixture's TearDown flushes pending callbacks once more; gtest runs it before destroying
    // the fixture, so the recorder still exists then.
    RecordingSeams mSeams;
};

TEST_F(PrefsCallbacksTest, EveryCallbackRunsOnceInTableOrderWithTheChainsValues)
{
    WriteKeys<float>(mPlatform.mPack + "/prefs_general.prop",
                     {{"Volume Voice", 0.5f}, {"Audio Mix Ambient", 0.25f}, {"Scaled Frame Buffer Factor", 0.5f}});
    // WriteKeys takes one value type per file. This file mixes bools, a string and a handle, so
    // the set is filled by hand and written with WriteSetFile.
    PropertySet dialogs;
    dialogs.SetKeyValue<bool>(Symbol("Enable Dialog System 2.0"), true, true);
    dialogs.SetKeyValue<String>(Symbol("Game Language"), String("german"), true);
    dialogs.SetKeyValue<bool>(Symbol("Chore Agent Group Filter Includes Nonskeleton"), false, true);
    dialogs.SetKeyValue<Handle<PropertySet>>(Symbol("Choice Presentation Properties"),
                                             Handle<PropertySet>(String("choices.prop")), true);
    dialogs.SetKeyValue<bool>(Symbol("Dialog Debugging Mode"), true, true);
    WriteSetFile(mPlatform.mPack + "/prefs_dlg.prop", dialogs);
    mPlatform.mLanguage = "";
    Load();

    GameEngine::InstallPrefsCallbacks(false);
    // Audio levels and the chore filter are plain engine values: they are read back here and do
    // not appear in the call list below. The master volume has no key in the files, so it stays at
    // 1.0.
    EXPECT_EQ(GameEngine::GetAudioLevel(GameEngine::eVolumeVoice), 0.5f);
    EXPECT_EQ(GameEngine::GetAudioLevel(GameEngine::eAudioMixAmbient), 0.25f);
    EXPECT_EQ(GameEngine::GetAudioLevel(GameEngine::eVolumeMaster), 1.0f);
    EXPECT_FALSE(GameEngine::GetChoreFilterIncludesNonskeleton());
    // The language choice asks the dialogs first; then each key with a value
    // calls its functions, "Game Language" reaching localization before the
    // dialogs' databases.
    EXPECT_EQ(mSeams.Calls(), (std::vector<std::string>{
                                  "DlgIsSystem20Enabled",
                                  "RenderDevice::SetScaledFrameBufferFactor(0.5)",
                                  "EnableLocalizedDirectory(\"german\")",
                                  "Dlg::RefreshAllSharedLanguageDBs(\"german\")",
                                  "DlgEnable20System(true)",
                                  "OnChoicePresentationPropsChanged(\"choices.prop\")",
                                  "DlgSetDebuggingMode(true)",
                              }));
}

TEST_F(PrefsCallbacksTest, ChangesReachTheEngineAtTheNextFlush)
{
    Load();
    GameEngine::InstallPrefsCallbacks(false);
    Prefs().SetKeyValue<float>(kVolumeVoice, 0.2f, true);
    Prefs().SetKeyValue<bool>(Symbol("Lang Respect Volume Contribution"), true, true);
    // Setting a key only queues its callback. The level still reads 1.0 here and becomes 0.2 once
    // the flush has run.
    EXPECT_EQ(GameEngine::GetAudioLevel(GameEngine::eVolumeVoice), 1.0f);
    PropertySet::UpdateAllPendingCallbacks();
    EXPECT_EQ(GameEngine::GetAudioLevel(GameEngine::eVolumeVoice), 0.2f);
    EXPECT_TRUE(GameEngine::GetLangRespectVolumeContribution());
}

TEST_F(PrefsCallbacksTest, InstallingTwiceCallsEachFunctionOnce)
{
    Load();
    GameEngine::InstallPrefsCallbacks(false);
    GameEngine::InstallPrefsCallbacks(false);
    // Drops what the two installs recorded, so the list below holds only the effect of the one
    // change. A callback registered twice would show up as a second entry.
    mSeams.Clear();
    Prefs().SetKeyValue<float>(Symbol("Scaled Frame Buffer Factor"), 2.0f, true);
    PropertySet::UpdateAllPendingCallbacks();
    EXPECT_EQ(mSeams.Calls(), std::vector<std::string>{"RenderDevice::SetScaledFrameBufferFactor(2)"});
}

TEST_F(PrefsCallbacksTest, AreaDefaultsAreSetButTheUsersValuesWin)
{
    WriteKeys<bool>(mPlatform.mPack + "/prefs_general.prop", {{"Enable Subtitles", true}});
    // The file has no "Fullscreen Size" key, so the 1024 by 768 read below can only come from the
    // install.
    WriteKeys<int>(mPlatform.mPack + "/prefs_gamewindow.prop", {{"Other", 1}});
    Load();
    GameEngine::InstallPrefsCallbacks(false);
    Handle<PropertySet> general(String("prefs_general.prop"));
    Handle<PropertySet> gameWindow(String("prefs_gamewindow.prop"));
    // Starts as true, the value stored in the file, so the false read next shows that the install
    // replaced it in the area's set.
    bool subtitles = true;
    ASSERT_TRUE(general.GetObject()->GetKeyValue<bool>(kEnableSubtitles, subtitles, 0));
    EXPECT_FALSE(subtitles);
    Vector2 size;
    ASSERT_TRUE(gameWindow.GetObject()->GetKeyValue<Vector2>(kFullscreenSize, size, 0));
    EXPECT_EQ(size.x, 1024.0f);
    EXPECT_EQ(size.y, 768.0f);
    // The user's file was created with subtitles off: so is the engine's view.
    EXPECT_TRUE(Prefs().GetKeyValue<bool>(kEnableSubtitles, subtitles, 1));
    EXPECT_FALSE(subtitles);
    // The user's set wins over the area's false, and the lookup through the run-time preferences
    // sees it at once, with no flush in between.
    GamePrefs()->SetKeyValue<bool>(kEnableSubtitles, true, true);
    EXPECT_TRUE(Prefs().GetKeyValue<bool>(kEnableSubtitles, subtitles, 1));
    EXPECT_TRUE(subtitles);
    EXPECT_TRUE(mpEngine->mObjCache.FindObject("game_prefs.prop")->HasFlag(HandleObjectInfo::eNoPurge));
}

TEST_F(PrefsCallbacksTest, AStoredDatabaseIsSelectedBeforeTheLanguageChoice)
{
    WriteKeys<String>(mPlatform.mPack + "/prefs_language.prop", {{"Game Language Database", String("french.langdb")}});
    mPlatform.mLanguage = "";
    Load();
    GameEngine::InstallPrefsCallbacks(false);
    // Two entries are needed for the checks below to mean two calls: with a single entry, the
    // first and the last would be the same one.
    ASSERT_GE(mSeams.Calls().size(), 2u);
    EXPECT_EQ(mSeams.Calls()[0], "SetGameLanguageDatabase(\"french.langdb\")");
    EXPECT_EQ(mSeams.Calls().back(), "SetGameLanguageDatabase(\"french.langdb\")");
}
