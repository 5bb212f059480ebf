/*
 * Runs single engine frames with every seam recorded and checks which steps happen, in what order
 * and with what times. LoopTest adds a watched property that changes on each recorded call, so
 * flushes of pending property callbacks show up in the same log. The tests cover a normal frame, a
 * frame without time, the optional script call, the windowed preference, window visibility, frame
 * counting and the priority of file requests.
 */
#include <string>
#include <vector>

#include "filesys/AsyncFileRequest.h"
#include "shell/messages/PendingSystemMessages.h"
#include "shell/Periodic.h"
#include "shell/testing/RecordingSeams.h"
#include "shell/window/GameWindow.h"
#include "ShellTestSupport.h"

using shell_test::EngineTest;
using shell_test::FakeClock;

namespace {

using Calls = std::vector<std::string>;

// Both the line OnWatchedKey logs and the text the hook compares with, so the two cannot drift
// apart.
const char* const kFlush = "PropertySet::UpdateAllPendingCallbacks";

// Records the frame's calls. Every recorded call changes a watched key, so
// the log shows "PropertySet::UpdateAllPendingCallbacks" wherever a flush
// finds a change made since the one before.
class LoopTest : public EngineTest, public KeyCallbackTarget {
protected:
    // The seams are members and so already installed when EngineTest::SetUp runs. The hook is set
    // last, after the watched key has its callback.
    void SetUp() override
    {
        EngineTest::SetUp();
        spLog = &mSeams.mLog;
        mWatched.AddKeyCallback(kWatchedKey, this, &LoopTest::OnWatchedKey);
        mSeams.mLog.mOnCall = [this](const std::string& call) {
            // The flush's own line must not change the key. Otherwise each flush would leave a new
            // change behind, and the next one would be logged even with no call in between.
            if (call != kFlush)
                mWatched.SetKeyValue(kWatchedKey, ++mChanges, true);
        };
    }

    void TearDown() override
    {
        // The hook goes first so that nothing marks the key as changed again. The flush then
        // delivers the last pending change while the log and this object still exist.
        mSeams.mLog.mOnCall = nullptr;
        PropertySet::UpdateAllPendingCallbacks();
        spLog = nullptr;
        EngineTest::TearDown();
    }

    // Runs when pending callbacks are flushed, not when the key is set, so its place in the log is
    // the place of the flush. Several changes before one flush appear as one line.
    void OnWatchedKey(int) { mSeams.mLog.Note(kFlush); }

    static void NoteSystemMessage()
    {
        if (spLog)
            spLog->Note("PendingSystemMessages::Process");
    }

    // Static because NoteSystemMessage is handed over as a plain function and has no fixture to
    // reach. It is null outside a running test.
    static inline SeamRecorder* spLog = nullptr;
    static inline const Symbol kWatchedKey{"Watched"};
    RecordingSeams mSeams;
    PropertySet mWatched;
    int mChanges = 0;
};

// Logs its name on each update. Creating one is enough for the frame to update it. The name
// pointer is kept, not copied, so it must outlive the object; the tests pass literals.
class NotingPeriodic : public Periodic {
public:
    NotingPeriodic(SeamRecorder& log, const char* name) : mLog(log), mpName(name) {}
    void Update() override { mLog.Note(mpName); }
    SeamRecorder& mLog;
    const char* mpName;
};

TEST_F(LoopTest, AFrameWithTimeRunsEveryStepInOrder)
{
    Frame(100); // the first frame shows the splash; measure a later one
    mSeams.Clear();
    NotingPeriodic older(mSeams.mLog, "Periodic::Update older");
    NotingPeriodic newer(mSeams.mLog, "Periodic::Update newer");
    // Queued once, so its line must appear once, at the end of the frame.
    PendingSystemMessages::GetInstance().Add(&NoteSystemMessage);
    GameEngine::SetDoPostUpdateScriptCall(true);
    mSeams.mScript.mFunctions.insert("EnginePostUpdate");

    EXPECT_FALSE(Frame(100)); // no game window
    // The switch belongs to GameEngine, not to the fixture, so it is turned off again before the
    // comparison.
    GameEngine::SetDoPostUpdateScriptCall(false);
    // The whole log is compared, so an extra, missing or moved call fails. A flush line stands
    // only where a call was recorded since the flush before. The frame lasts 100 ms, hence the 0.1
    // arguments, and the newer Periodic is updated before the older one.
    EXPECT_EQ(mSeams.Calls(), (Calls{
                                  "PlaybackController::UpdateAll(0.1, 0.1)",
                                  "FmodAudio::Update",
                                  kFlush,
                                  "InputMapper::DispatchEvents",
                                  kFlush,
                                  "Scene::ProcessPendingOpens",
                                  "Agent::SetupPendingAgents",
                                  "SaveGame::RestoreFromSave",
                                  "ScriptManager::Update",
                                  kFlush,
                                  "DialogManager::Update",
                                  kFlush,
                                  "ChoreInst::UpdateAll",
                                  "AnimationManager::UpdateAll(-2)",
                                  kFlush,
                                  "NavCam::PeriodicCall",
                                  "Mover::UpdateAll(0.1)",
                                  "Trigger::UpdateAll",
                                  "Periodic::Update newer",
                                  "Periodic::Update older",
                                  "MoviePlayer::UpdateAll",
                                  "WalkAnimator::UpdateAllAgents(0.1)",
                                  "ScriptManager::FunctionExists(\"EnginePostUpdate\")",
                                  "ScriptManager::CallFunctionNoThread(\"EnginePostUpdate\")",
                                  kFlush,
                                  "SyncFs::Manager::Update",
                                  "SteamUpdate",
                                  // The render; without a game window nothing is drawn.
                                  "RenderDevice::ResetFrameStats",
                                  "Scene::PrepareToRender",
                                  "PendingSystemMessages::Process",
                              }));
}

// A frame whose game time is zero skips audio, scripts, periodics and the render, but still stamps
// the object cache and handles queued system messages.
TEST_F(LoopTest, AFrameWithoutTimeOnlyAdvancesControllersAndTheEndOfFrameSteps)
{
    Frame(100);
    mSeams.Clear();
    NotingPeriodic periodic(mSeams.mLog, "Periodic::Update");
    PendingSystemMessages::GetInstance().Add(&NoteSystemMessage);
    const uint32_t stamp = ObjCacheMgr::GetCurrentFrame();

    Frame(6000); // a stall
    // The controllers get 0 as the first time and the full 6 seconds as the second: the stall is
    // dropped from one and kept in the other.
    EXPECT_EQ(mSeams.Calls(), (Calls{"PlaybackController::UpdateAll(0, 6)", "PendingSystemMessages::Process"}));
    EXPECT_EQ(ObjCacheMgr::GetCurrentFrame(), stamp + 1);
    // The queue is empty afterwards, so a message is handled even in a frame without time and does
    // not wait for the next.
    EXPECT_EQ(PendingSystemMessages::GetInstance().GetCount(), 0);
}

TEST_F(LoopTest, EnginePostUpdateRunsOnlyWhenSwitchedOnAndDefined)
{
    // The first case expects no line at all: with the switch off, the engine does not even ask
    // whether the function exists.
    const struct {
        bool on;
        bool defined;
        Calls calls;
    } cases[] = {
        {false, true, {}},
        {true, false, {"ScriptManager::FunctionExists(\"EnginePostUpdate\")"}},
        {true,
         true,
         {"ScriptManager::FunctionExists(\"EnginePostUpdate\")",
          "ScriptManager::CallFunctionNoThread(\"EnginePostUpdate\")"}},
    };
    for (const auto& c : cases) {
        mSeams.mScript.mFunctions.clear();
        if (c.defined)
            mSeams.mScript.mFunctions.insert("EnginePostUpdate");
        GameEngine::SetDoPostUpdateScriptCall(c.on);
        mSeams.Clear();
        Frame(50);
        Calls scriptCalls;
        // Only lines that mention EnginePostUpdate are compared; the other steps of the frame are
        // left to the order test.
        for (const std::string& call : mSeams.Calls())
            if (call.find("EnginePostUpdate") != std::string::npos)
                scriptCalls.push_back(call);
        EXPECT_EQ(scriptCalls, c.calls) << c.on << c.defined;
    }
    GameEngine::SetDoPostUpdateScriptCall(false);
}

// The rows cover a missing preference, which counts as windowed, and both stored values.
TEST_F(LoopTest, TheWindowedPreferenceIsAppliedOnTheThirdFrameOnly)
{
    const struct {
        bool present;
        bool value;
        const char* call;
    } cases[] = {{false, false, "RenderDevice::SetWindowed(true)"},
                 {true, false, "RenderDevice::SetWindowed(false)"},
                 {true, true, "RenderDevice::SetWindowed(true)"}};
    for (const auto& c : cases) {
        // A fresh timer starts the frame count again, so each case gets its own third frame within
        // the same engine.
        GameEngine::GetFrameTimer() = FrameTimer();
        mpPrefs->RemoveKey("Windowed");
        if (c.present)
            mpPrefs->SetKeyValue<bool>("Windowed", c.value, true);
        mSeams.Clear();
        // Frame 4 gets 0 ms, so a frame without time is also among those that must not apply the
        // preference again.
        for (int frame = 1; frame <= 5; ++frame)
            Frame(frame == 4 ? 0 : 20);
        Calls windowed;
        for (const std::string& call : mSeams.Calls())
            if (call.rfind("RenderDevice::SetWindowed", 0) == 0)
                windowed.push_back(call);
        // Exactly one call is expected over the five frames, with the case's value.
        EXPECT_EQ(windowed, Calls{c.call});
    }
}

TEST_F(LoopTest, WithoutLoadedPreferencesTheWindowedStepIsLeftOut)
{
    // With the handle cleared the engine finds no loaded preferences. Four frames run, so the one
    // that would apply the setting is included.
    mpEngine->mhPrefs.Clear();
    for (int frame = 1; frame <= 4; ++frame)
        Frame(20);
    for (const std::string& call : mSeams.Calls())
        EXPECT_EQ(call.rfind("RenderDevice::SetWindowed", 0), std::string::npos);
}

class TestWindow : public shell_test::StubWindow {
public:
    // The object's own address serves as a non-null handle.
    void* GetHWND() override { return mbHasHandle ? this : nullptr; }
    bool IsWindowVisible() override { return mbVisible; }
    bool mbHasHandle = true;
    bool mbVisible = true;
};

TEST_F(LoopTest, TheFrameReportsWhetherTheGameWindowIsVisible)
{
    // No window exists yet, which counts as not visible. Creating the TestWindow below is enough
    // for the engine to find it.
    EXPECT_FALSE(Frame(20));
    TestWindow window;
    EXPECT_TRUE(Frame(20));
    EXPECT_TRUE(Frame(0)); // also a frame without time
    window.mbVisible = false;
    EXPECT_FALSE(Frame(20));
    window.mbVisible = true;
    // A window without a handle counts as not visible, even though mbVisible is true again.
    window.mbHasHandle = false;
    EXPECT_FALSE(Frame(20));
}

TEST_F(LoopTest, EveryFrameStampsTheCacheAndCountsItself)
{
    const uint32_t stamp = ObjCacheMgr::GetCurrentFrame();
    // An ordinary frame, one without time, a stall of 7 seconds and another ordinary one: each
    // adds exactly 1 to the cache's stamp and to the frame number.
    for (uint32_t ms : {20u, 0u, 7000u, 20u})
        Frame(ms);
    EXPECT_EQ(ObjCacheMgr::GetCurrentFrame(), stamp + 4);
    EXPECT_EQ(GameEngine::GetFrameTimer().GetFrameNumber(), 4);
}

TEST_F(LoopTest, FileRequestsAreOrderedByTheFrameClock)
{
    Frame(100);
    Frame(100);
    // Two frames of 100 ms add up to 0.2 seconds; the float comparison allows for rounding in the
    // sum.
    EXPECT_FLOAT_EQ(GameEngine::GetEngineTime(), 0.2f);
    // A new result takes its priority from the engine time plus 1, here 0.2 + 1 = 1.2, so the
    // value grows with the frame clock.
    EXPECT_FLOAT_EQ(AsyncFileResult().mPriority, 1.2f);
}

} // namespace
