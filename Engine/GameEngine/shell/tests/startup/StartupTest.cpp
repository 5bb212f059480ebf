/*
 * Drives the engine through whole lives (start-up, main loop, restart, shutdown) against recording
 * seams, then checks the order of the logged calls and the traces left in preferences, settings,
 * message boxes and exit codes. Some tests call GameEngine::Initialize and Shutdown themselves and
 * read the log afterwards. Others call GameEngine::Main, which returns only when the run is over,
 * so they steer it from a callback on the log. The fixture supplies a temporary game folder and
 * clears the process-wide records before each test; a test that provokes several failures in a row
 * has to clear them again between rounds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/thread/ThreadPool.h"
#include "filesys/FileSysBase.h"
#include "shell/clock/FrameTimer.h"
#include "shell/EnginePrefKeys.h"
#include "shell/window/GameWindow.h"
#include "StartupTestSupport.h"

using namespace startup_test;

TEST_F(StartupTest, StartsAndShutsDownInOrder)
{
    ASSERT_TRUE(GameEngine::Initialize(nullptr));
    // The mark reads "true" while a start is unfinished and "false" once it completes. The next
    // test shows the other side: a start that stops early leaves it at "true".
    EXPECT_EQ(InitializationInProgress(), "false");
    ASSERT_NE(GameWindow::GetInstance(), nullptr);
    const std::vector<std::string> startup = mSeams.Calls();
    const std::vector<std::string> expectedStartup = {
        "HttpFetch::GlobalInit",
        "DlgForgetSystem20Enabled",
        "SetEngineActiveFlag(true)",
        "Z6RenderStateBlock::InitFieldTable",
        "Z6SamplerStateBlock::InitFieldTable",
        "ResetUnitWeights",
        "DirectInput::Initialize",
        "RawInput::Initialize",
        "PlatformInputMapper::Initialize",
        "SyncFs::Initialize",
        "AgentModules::InitializeModuleKeys",
        "Cursor::EnsurePrimaryCursor",
        "GameLogic::Initialize",
        "RenderDevice::CreateDevice(handle)",
        "FmodAudio::Initialize",
        "DlgIsSystem20Enabled",
        "ScriptManager::Startup",
        "DlgIsSystem20Enabled",
        "InitDialogLogicProps",
        "InitializeDialogSystem",
        "GetGameLanguageDatabase",
    };
    // Only the steps' own calls, in order; preference callbacks may add others between.
    size_t at = 0;
    // Checks for an ordered subsequence. `at` is one past the last match, so a name listed twice
    // needs two separate calls: if the first DlgIsSystem20Enabled matches at index 15, the second
    // is searched from 16. A missing call makes std::find return the end, so `found` equals the
    // size and the assertion stops the test before `at` can run past the list.
    for (const std::string& call : expectedStartup) {
        const size_t found = size_t(std::find(startup.begin() + long(at), startup.end(), call) - startup.begin());
        ASSERT_LT(found, startup.size()) << "missing or out of order: " << call;
        at = found + 1;
    }

    // Empties the log so that names both phases share, such as GetGameLanguageDatabase, can only
    // be matched by calls the shutdown makes.
    mSeams.Clear();
    GameEngine::Shutdown();
    EXPECT_EQ(GameEngine::GetEngine(), nullptr);
    EXPECT_EQ(GameWindow::GetInstance(), nullptr);
    EXPECT_EQ(Platform::GetInstance(), nullptr);
    // PlaybackController::DeleteUnreferenced is listed twice on purpose: one call has to follow
    // GameLogic::Shutdown and another has to follow Cursor::DeleteAll.
    const std::vector<std::string> expectedShutdown = {
        // Requests still running end first: nothing answers into a runtime
        // that is going.
        "HttpRequestRunner::Shutdown(false)",
        "LUAFunction::Call",
        "LUAFunction::ReleaseAll",
        "Scene::RemoveAll",
        "GetGameLanguageDatabase",
        "InputMapper::DeactivateAll",
        "PlaybackController::EndAll",
        "Cursor::ReleaseAll",
        "DlgIsSystem20Enabled",
        "DialogManager::Reset",
        "ScriptManager::Shutdown",
        "ClearActingRuntimeState",
        "DialogUI::ClearPending",
        "ReleaseDialogLogicProps",
        "DeleteGlobalDialogProps",
        "DlgManager::Shutdown",
        "GameLogic::Shutdown",
        "PlaybackController::DeleteUnreferenced",
        "LanguageDatabase::SetGameDatabase(\"\")",
        "ProjectionCameras::Clear",
        "AgentModules::ReleaseAll",
        "SaveGame::ClearAllRuntimeProperties",
        "Cursor::DeleteAll",
        "PlaybackController::DeleteUnreferenced",
        "Z6EffectSkinningInterface::ShutdownCache",
        "SyncFs::Manager::Clear",
        "RenderDevice::Shutdown",
        "FmodAudio::Shutdown",
        "NoteCategory::ClearCategories",
        // No run started the module, so stopping it does nothing.
        "HttpFetch::GlobalShutdown",
        "SetEngineActiveFlag(false)",
    };
    const std::vector<std::string>& shutdown = mSeams.Calls();
    // The index belongs to the list being searched, so it starts over for the shutdown log.
    at = 0;
    for (const std::string& call : expectedShutdown) {
        const size_t found = size_t(std::find(shutdown.begin() + long(at), shutdown.end(), call) - shutdown.begin());
        ASSERT_LT(found, shutdown.size()) << "missing or out of order: " << call;
        at = found + 1;
    }
    // The fixture seeds both counts with 0 in the pack's preferences. They are read here from the
    // user's file on disk after the engine is gone, so this also shows that the shutdown's own
    // increment was saved.
    EXPECT_EQ(UserKey<int>("Usage Launch Count"), 1);
    EXPECT_EQ(UserKey<int>("Usage Shutdown Count"), 1);
}

TEST_F(StartupTest, WithoutResourceFolderFailsShutsDownAndNextStartIsFresh)
{
    // The pointer is not kept: the test relies on construction alone to make this the platform
    // that Main uses, and expects below that no platform instance is left afterwards.
    new NoResourcePlatform;
    GameEngine::Main(nullptr);
    // No run: the start-up stopped before the window, the boot script was not
    // queued, and the whole shutdown still ran.
    const std::vector<std::string>& calls = mSeams.Calls();
    // IndexOf answers the list's size for a call that was not made. Equality with the size
    // therefore means "absent", and less than the size means "present".
    EXPECT_EQ(IndexOf(calls, "RenderDevice::CreateDevice(handle)"), calls.size());
    EXPECT_EQ(IndexOf(calls, "ScriptManager::RequestLoad(\"_boot.lua\", false)"), calls.size());
    EXPECT_LT(IndexOf(calls, "ScriptManager::Shutdown"), calls.size());
    EXPECT_LT(IndexOf(calls, "SetEngineActiveFlag(false)"), calls.size());
    EXPECT_EQ(GameEngine::GetEngine(), nullptr);
    EXPECT_EQ(Platform::GetInstance(), nullptr);
    EXPECT_EQ(InitializationInProgress(), "true");
    // Exactly one exit is recorded, with code 0 and no box, unlike the failures further down that
    // end with code 1 and two boxes.
    EXPECT_EQ(gExitCodes, std::vector<int>{0});
    EXPECT_TRUE(gBoxes.empty());

    // The unfinished start makes the next one windowed, with fresh preferences.
    ASSERT_TRUE(GameEngine::Initialize(nullptr));
    EXPECT_TRUE(GameEngine::IsWindowedStart());
    // The backup file is the visible trace of a preferences reset; a later test uses its absence
    // to show that no reset took place.
    EXPECT_TRUE(PosixFileSystem::Exists(UserFile("prefs.prop.bak")));
    EXPECT_TRUE(UserKey<bool>("Windowed"));
    EXPECT_EQ(InitializationInProgress(), "false");
}

// A restart whose start-up fails ends the process as a failed start does:
// once, with code 0, instead of trying (and resetting the preferences) again.
TEST_F(StartupTest, AFailedStartUpDuringARestartEndsTheProcess)
{
    int startups = 0;
    // The callback captures locals by reference and runs inside Main for each logged call, so it
    // is taken off again as soon as Main returns. The first start succeeds, because the script
    // result is switched to failure only in the first frame.
    mSeams.mLog.mOnCall = [&](const std::string& call) {
        if (call == "ScriptManager::Update") {
            // The first frame asks for a restart whose start-up then fails.
            mSeams.mScript.mbStartupResult = false;
            GameEngine::RequestRestart();
        } else if (call == "ScriptManager::Startup" && ++startups == 5) {
            GameEngine::ClearRestart(); // the old loop would go on for good
        }
    };
    GameEngine::Main(nullptr);
    mSeams.mLog.mOnCall = nullptr;
    // One normal start plus one failed restart make two. The guard that clears the restart at the
    // fifth start only bounds the test if the loop does not end by itself.
    EXPECT_EQ(startups, 2);
    EXPECT_FALSE(GameEngine::IsRestarting());
    EXPECT_EQ(gExitCodes, std::vector<int>{0});
}

// Without its key nothing of the game's data reads: the start ends as it
// does without a data folder, with a box that says why and code 1.
TEST_F(StartupTest, AMissingEmptyOrWrongKeyFileEndsTheStart)
{
    mDir.WriteFile("empty.key", "");
    mDir.WriteFile("short.key", "not a key");
    // Four ways to have no usable key: no file, an empty file, a file with the wrong content, and
    // a path that names a folder instead of a file.
    const std::string keys[] = {mDir / "missing.key", mDir / "empty.key", mDir / "short.key", mDir.path()};
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        mEnv.Set("VELMORA_KEY_FILE", key.c_str());
        // The fixture has already pointed the engine at a working key, so the key state is reset
        // after the variable changes and each round depends on its own path.
        EngineKey::Reset();
        gBoxes.clear();
        gExitCodes.clear();
        // The fatal state is static and outlives a round. Clearing it together with the two
        // records lets each round count its own boxes and exit codes from nothing.
        Platform_Linux::ResetFatalState();
        GameEngine::Initialize(nullptr);
        // This is an assertion and not an expectation because the next line indexes the first box.
        ASSERT_EQ(gBoxes.size(), 2u);
        EXPECT_EQ(gBoxes[0].text, Platform_Linux::kFatalTexts[3]);
        EXPECT_EQ(gExitCodes, std::vector<int>{1});
        // The shutdown runs even though the start failed, so the next round does not begin on top
        // of a half-built engine.
        GameEngine::Shutdown();
    }
}

// A start-up mark the settings cannot take cannot be cleared either: it
// makes no start a reset.
TEST_F(StartupTest, AnUnfinishedMarkThatCannotBeClearedIsNotTrusted)
{
    // A complete first run leaves a preferences file behind, so the missing backup at the end
    // means that the file was not set aside, and not merely that there was nothing to back up.
    ASSERT_TRUE(GameEngine::Initialize(nullptr));
    GameEngine::Shutdown();
    // Plants the mark that an unfinished start would have left, while the settings file can still
    // be written.
    ASSERT_TRUE(RegistryWriteString(String(SettingsStore::kRootKey) + "\\" + StartupNames::kSection,
                                    StartupNames::kInitializationInProgress, "true"));
    // Every write of the settings file fails from now on.
    PosixFileSystem::CreateFolders(mDir / "config/Corvane Games/.settings.prop.tmp");
    ASSERT_TRUE(GameEngine::Initialize(nullptr));
    EXPECT_FALSE(GameEngine::IsWindowedStart());
    EXPECT_FALSE(PosixFileSystem::Exists(UserFile("prefs.prop.bak")));
}

TEST_F(StartupTest, SoundOrDeviceFailureEndsWithTheFatalBoxesAndCodeOne)
{
    struct Case {
        bool sound;
        bool device;
        const char* firstText;
    };
    // Exactly one of the two subsystems fails in each row, so the text of the first box tells
    // which failure was reported.
    const Case cases[] = {
        {false, true, Platform_Linux::kFatalTexts[1]},
        {true, false, Platform_Linux::kFatalTexts[0]},
    };
    for (const Case& c : cases) {
        gBoxes.clear();
        gExitCodes.clear();
        Platform_Linux::ResetFatalState();
        // Both results are set in every round, because the seams keep their values: without this
        // the sound failure of the first round would still be in force in the second.
        mSeams.mSound.mbInitializeResult = c.sound;
        mSeams.mRender.mbCreateDeviceResult = c.device;
        GameEngine::Initialize(nullptr);
        ASSERT_EQ(gBoxes.size(), 2u);
        EXPECT_EQ(gBoxes[0].caption, "Error");
        EXPECT_EQ(gBoxes[0].text, c.firstText);
        EXPECT_EQ(gBoxes[1].text, Platform_Linux::kFatalSecondText);
        EXPECT_EQ(gExitCodes, std::vector<int>{1});
        GameEngine::Shutdown();
    }
}

// The first frame remembers the window and thread pool, sets a reset code and asks for a restart.
// The second frame checks that both objects survived and that the code is gone, then posts the
// quit that lets Main return.
TEST_F(StartupTest, RestartKeepsTheWindowAndRunsTheBootScriptTwice)
{
    int updates = 0;
    int bootRequests = 0;
    int otherRequests = 0;
    // Per start-up: key callbacks run between the sound system's start and the
    // script runtime's.
    std::vector<int> callbacksAfterSound;
    bool afterSound = false;
    void* firstWindow = nullptr;
    ThreadPool* firstPool = nullptr;
    uint32_t resetSeenAtRestart = 0;
    mSeams.mLog.mOnCall = [&](const std::string& call) {
        if (call == "ScriptManager::RequestLoad(\"_boot.lua\", false)")
            ++bootRequests;
        else if (call.rfind("ScriptManager::RequestLoad", 0) == 0)
            ++otherRequests;
        // With `updates` at 1 the first frame has run and the second has not, so this sound start
        // belongs to the restart. It catches the reset code while the restart can still see it; by
        // the second frame the code has to be 0.
        if (call == "FmodAudio::Initialize" && updates == 1)
            resetSeenAtRestart = GameEngine::GetResetFlags() & GameEngine::kResetCodeMask;
        if (call == "FmodAudio::Initialize") {
            afterSound = true;
            // Opens a new counter for this start-up. `afterSound` becomes true only together with
            // this push, so back() below has an element to count into.
            callbacksAfterSound.push_back(0);
        } else if (call == "ScriptManager::Startup") {
            afterSound = false;
        } else if (afterSound && call.rfind("RenderDevice::SetScaledFrameBuffer", 0) == 0) {
            ++callbacksAfterSound.back();
        }
        if (call != "ScriptManager::Update")
            return;
        ++updates;
        if (updates == 1) {
            firstWindow = GameWindow::GetInstance()->GetHWND();
            firstPool = ThreadPool::GetDefault();
            GameEngine::SetResetCode(0x20, true);
            GameEngine::RequestRestart();
        } else if (updates == 2) {
            EXPECT_EQ(GameWindow::GetInstance()->GetHWND(), firstWindow);
            EXPECT_EQ(ThreadPool::GetDefault(), firstPool);
            EXPECT_EQ(GameEngine::GetResetFlags() & GameEngine::kResetCodeMask, 0u);
            GameWindow::PostQuit();
        }
    };
    // Turns the scaled frame buffer on in the pack's preferences before the run, so that its
    // preference callback leaves a RenderDevice::SetScaledFrameBuffer call to count.
    PrefsFiles::WriteKeys<bool>(mDir / "game/Pack/prefs_render.prop", {{"Scaled Frame Buffer Enabled", true}});
    // The command line is never acted on: both runs are plain ones.
    GameEngine::Main("LoadScript other.lua");
    mSeams.mLog.mOnCall = nullptr;
    EXPECT_EQ(gExitCodes, std::vector<int>{0});
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(bootRequests, 2);
    EXPECT_EQ(otherRequests, 0);
    // One entry per start-up: no such call falls between sound and script start the first time,
    // and exactly one does on the restart.
    EXPECT_EQ(callbacksAfterSound, (std::vector<int>{0, 1}));
    EXPECT_TRUE(gBoxes.empty());
    EXPECT_EQ(resetSeenAtRestart, 0x20u);
    EXPECT_EQ(GameWindow::GetInstance(), nullptr);
    // Without this check the comparison of the pools in the second frame would also hold for two
    // null pointers.
    EXPECT_NE(firstPool, nullptr);
    EXPECT_EQ(ThreadPool::GetDefault(), nullptr);
    // The restart counts as a second launch but not as a shutdown, so the two counts differ by
    // one.
    EXPECT_EQ(UserKey<int>("Usage Launch Count"), 2);
    EXPECT_EQ(UserKey<int>("Usage Shutdown Count"), 1);
}

TEST_F(StartupTest, OnlyAnExecutableNamedAutorunSkipsContentSync)
{
    for (const char* name : {"autorun.exe", "Autorun.exe", "autorun"}) {
        GameEngine::SetExecutablePath((mDir / ("game/" + std::string(name))).c_str());
        // Drops the previous round's calls; otherwise an earlier SyncFs::Initialize would make a
        // round that skipped it look synced.
        mSeams.Clear();
        ASSERT_TRUE(GameEngine::Initialize(nullptr)) << name;
        const bool synced = IndexOf(mSeams.Calls(), "SyncFs::Initialize") < mSeams.Calls().size();
        // The match is on the exact file name, case and extension included: "autorun.exe" skips
        // the sync, while "Autorun.exe" and "autorun" do not.
        EXPECT_EQ(synced, std::string(name) != "autorun.exe") << name;
        GameEngine::Shutdown();
    }
}
