/*
 * Drives a whole run of the game: module start, access check, command text, main loop and the end
 * of the window. A platform stub ends the loop by raising the quit flag after a set number of
 * passes, and a window stub notes when it is shown and destroyed. Engine frames are counted from
 * the recorded calls, apart from the passes, because a pass can go by without a frame. Much of
 * this state is static, so the fixture sets it before each test and puts it back after.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "shell/GameEngine.h"
#include "shell/platform/Platform.h"
#include "shell/platform/Platform_Linux.h"
#include "shell/seams/RecordingSeams.h"
#include "shell/startup/CommandBuilder.h"
#include "shell/startup/StartupNames.h"
#include "shell/tests/ShellTestSupport.h"
#include "shell/window/GameWindow.h"

namespace {

using Calls = std::vector<std::string>;

struct Box {
    std::string caption;
    std::string text;
};

// RecordBox gets no context argument, so the boxes it collects are kept in a global that SetUp
// empties.
std::vector<Box> gBoxes;

void RecordBox(const char* caption, const char* text, SystemMessageBox::Icon)
{
    gBoxes.push_back({caption, text});
}

// A visible game window that notes when it is shown and destroyed.
class RunWindow : public shell_test::StubWindow {
public:
    void* GetHWND() override { return this; }
    bool IsActive() override { return sbActive; }
    bool IsWindowVisible() override { return true; }
    void Show(bool show) override { sEvents.push_back(show ? "shown" : "hidden"); }
    // The window deletes itself, so it must be created with new and not touched after this call.
    void Destroy() override
    {
        sEvents.push_back("destroyed");
        delete this;
    }

    static inline bool sbActive = true;
    // Static, because the "destroyed" entry has to be readable after the window itself is gone.
    static inline std::vector<std::string> sEvents;
};

// Ends the main loop after a number of passes (its hook runs once a pass)
// and may refuse the user.
class RunPlatform : public Platform {
public:
    bool VerifyGameAccess() override { return mbAccess; }
    // The hook runs before the count is checked. With mQuitAfter = 3, passes one and two go on and
    // the third raises the quit flag. The count is not reset here, so a test that loops again must
    // set mPasses back to 0 itself.
    void PerFrameUpdate() override
    {
        if (mOnPass)
            mOnPass();
        if (++mPasses >= mQuitAfter)
            GameEngine::SetQuitFlag(true);
    }

    bool mbAccess = true;
    int mPasses = 0;
    int mQuitAfter = 1;
    std::function<void()> mOnPass;
};

class RunTest : public shell_test::EngineTest {
protected:
    void SetUp() override
    {
        shell_test::EngineTest::SetUp();
        // The previous hooks are kept so TearDown can put them back; from here on message boxes go
        // to RecordBox.
        mPreviousHooks = Platform_Linux::SetHooks({nullptr, &RecordBox, nullptr});
        gBoxes.clear();
        RunWindow::sEvents.clear();
        RunWindow::sbActive = true;
        GameEngine::SetInactiveWaitTimeout(1);
    }

    void TearDown() override
    {
        // Removes a window the test left behind, as after a restart or a refused user.
        // GetWindowObject is used because a closed window is no longer the instance but still
        // exists; deleting null does nothing.
        delete GameWindow::GetWindowObject();
        // A module left started would make the next test's StartModule skip the access check.
        GameEngine::StopModule();
        GameEngine::ClearRestart();
        GameEngine::SetSuspended(false);
        ObjCacheMgr::sFrameRenderHold = 0;
        GameEngine::SetQuitFlag(false);
        GameEngine::SetInactiveWaitTimeout(100);
        Platform_Linux::SetHooks(mPreviousHooks);
        shell_test::EngineTest::TearDown();
    }

    // How many engine frames ran (each advances the playback controllers once).
    int Frames() const
    {
        // Matched by prefix, since the recorded text goes on with the call's arguments.
        return int(std::count_if(mSeams.Calls().begin(), mSeams.Calls().end(), [](const std::string& call) {
            return call.rfind("PlaybackController::UpdateAll", 0) == 0;
        }));
    }

    bool Called(const std::string& call) const
    {
        return std::find(mSeams.Calls().begin(), mSeams.Calls().end(), call) != mSeams.Calls().end();
    }

    RecordingSeams mSeams;
    RunPlatform mPlatform;
    Platform_Linux::Hooks mPreviousHooks;
};

TEST_F(RunTest, APlainRunShowsTheWindowLoopsThenRemovesScenesAndDestroysTheWindow)
{
    new RunWindow;
    mPlatform.mQuitAfter = 3;
    // Set beforehand to show that the run leaves it false.
    mpEngine->mbCommandRunning = true;
    EXPECT_EQ(GameEngine::Run(), 0);
    EXPECT_EQ(Frames(), 3);
    EXPECT_EQ(RunWindow::sEvents, (std::vector<std::string>{"shown", "destroyed"}));
    EXPECT_EQ(GameWindow::GetInstance(), nullptr);
    EXPECT_TRUE(Called("Scene::RemoveAll"));
    EXPECT_FALSE(mpEngine->mbCommandRunning);
    EXPECT_TRUE(gBoxes.empty());
}

// A close takes the window's modes and its singleton away at once; the
// object itself is still deleted when the run ends.
TEST_F(RunTest, AWindowThePlayerClosedIsDeletedWhenTheRunEnds)
{
    GameWindow* window = new RunWindow;
    // Far more passes than the test expects, so the count cannot be what ends the loop.
    mPlatform.mQuitAfter = 1000;
    mPlatform.mOnPass = [window] {
        // What the window's close message does.
        window->DestroyModes();
        GameEngine::SetQuitFlag(true);
    };
    EXPECT_EQ(GameEngine::Run(), 0);
    EXPECT_EQ(mPlatform.mPasses, 1);
    EXPECT_EQ(RunWindow::sEvents, (std::vector<std::string>{"shown", "destroyed"}));
    EXPECT_EQ(GameWindow::GetInstance(), nullptr);
    EXPECT_EQ(GameWindow::GetWindowObject(), nullptr);
}

TEST_F(RunTest, APendingRestartEndsTheLoopAfterOneFrameAndKeepsTheWindow)
{
    GameWindow* window = new RunWindow;
    mPlatform.mQuitAfter = 1000;
    GameEngine::RequestRestart();
    EXPECT_EQ(GameEngine::Run(), 0);
    EXPECT_EQ(Frames(), 1);
    EXPECT_EQ(mPlatform.mPasses, 1);
    // The scenes are removed as in a normal end, but the same window object stays as the instance
    // and no "destroyed" is noted.
    EXPECT_EQ(GameWindow::GetInstance(), window);
    EXPECT_EQ(RunWindow::sEvents, std::vector<std::string>{"shown"});
    EXPECT_TRUE(Called("Scene::RemoveAll"));
}

TEST_F(RunTest, AFrameWithoutAVisibleWindowEndsTheLoop)
{
    mPlatform.mQuitAfter = 1000;
    EXPECT_EQ(GameEngine::Run(), 0);
    // The missing window is noticed only after the first frame, so one frame and one pass still
    // happen.
    EXPECT_EQ(Frames(), 1);
    EXPECT_EQ(mPlatform.mPasses, 1);
}

TEST_F(RunTest, ARefusedUserGetsTheBoxAndCodeOneWithoutALoop)
{
    new RunWindow;
    mPlatform.mbAccess = false;
    EXPECT_EQ(GameEngine::Run(), 1);
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_EQ(gBoxes[0].caption, "Corvane Games");
    EXPECT_EQ(gBoxes[0].text, "The application failed to intialize.");
    EXPECT_EQ(Frames(), 0);
    EXPECT_FALSE(GameEngine::IsModuleStarted());
    // The run ends before the window is shown, and it does not destroy it either; TearDown deletes
    // it.
    EXPECT_TRUE(RunWindow::sEvents.empty());
}

TEST_F(RunTest, TheCommandTextDecidesBetweenShowingTheWindowAndRunningACommand)
{
    CommandBuilder::RegisterAll();
    struct Case {
        const char* text;
        std::vector<std::string> events;
        std::vector<std::string> boxes;
    };
    // A failed command shows a box with its text, but Run still returns 0. "Run" is taken as a
    // command, while "Run " with a space after it starts the game in the plain way.
    const Case cases[] = {
        {nullptr, {"shown", "destroyed"}, {}},
        {"", {"shown", "destroyed"}, {}},
        {"x", {"shown", "destroyed"}, {}},
        {"Run ", {"shown", "destroyed"}, {}},
        // A command runs instead; the window stays hidden.
        {"Unknown a b", {"destroyed"}, {}},
        {"LoadScript", {"destroyed"}, {"Command Line Error: LoadScript"}},
        // "Run" runs the game inside the command: the window is shown and
        // destroyed there; the run's own loop then finds no window.
        {"Run", {"shown", "destroyed"}, {}},
    };
    for (const Case& c : cases) {
        // A run normally destroys its window, so each case needs a new one, and its events are
        // cleared before the run.
        new RunWindow;
        RunWindow::sEvents.clear();
        gBoxes.clear();
        mPlatform.mPasses = 0;
        mpEngine->mpCommandText = c.text;
        EXPECT_EQ(GameEngine::Run(), 0) << (c.text ? c.text : "null");
        EXPECT_EQ(RunWindow::sEvents, c.events) << (c.text ? c.text : "null");
        std::vector<std::string> boxes;
        for (const Box& box : gBoxes)
            boxes.push_back(box.caption + ": " + box.text);
        EXPECT_EQ(boxes, c.boxes) << (c.text ? c.text : "null");
        delete GameWindow::GetWindowObject();
    }
    CommandBuilder::DeleteAll();
}

TEST_F(RunTest, LoadScriptQueuesTheScriptAndRunsTheGame)
{
    CommandBuilder::RegisterAll();
    new RunWindow;
    mpEngine->mpCommandText = "LoadScript scripts/start.lua";
    EXPECT_EQ(GameEngine::Run(), 0);
    // The slash in the command text reaches the script manager as a backslash.
    EXPECT_TRUE(Called("ScriptManager::RequestLoad(\"scripts\\start.lua\", false)"));
    EXPECT_EQ(RunWindow::sEvents, (std::vector<std::string>{"shown", "destroyed"}));
    // The run uses the text up, so another Run would not repeat the command.
    EXPECT_EQ(mpEngine->mpCommandText, nullptr);
    CommandBuilder::DeleteAll();
}

TEST_F(RunTest, NoFrameRunsWhileSuspended)
{
    new RunWindow;
    mPlatform.mQuitAfter = 3;
    GameEngine::SetSuspended(true);
    // Passes go on while suspended, which lets the platform's hook still end the loop; only the
    // engine frames are left out.
    GameEngine::MainLoop();
    EXPECT_EQ(mPlatform.mPasses, 3);
    EXPECT_EQ(Frames(), 0);
    GameEngine::SetSuspended(false);
    // Without this the count would go from 3 to 4 on the next pass, which is already past
    // mQuitAfter, and the loop would end after one frame instead of three.
    mPlatform.mPasses = 0;
    GameEngine::MainLoop();
    EXPECT_EQ(Frames(), 3);
}

TEST_F(RunTest, TheSystemCursorFollowsTheWindowsWishOnlyOverItsActiveView)
{
    // The cursor is shown when the window wants it, when the window is inactive, or when the
    // position lies outside 0 to 1 on either axis. The edges belong to the view: (0, 1) and (1, 0)
    // hide it, while x = 1.5 or y = -0.1 shows it.
    GameWindow* window = new RunWindow;
    struct Case {
        bool active;
        float x;
        float y;
        bool wish;
        bool shown;
    };
    // Each case starts from the state the one before left.
    const Case cases[] = {
        {true, 0.5f, 0.5f, false, false}, {true, 1.5f, 0.5f, false, true},  {true, 0.0f, 1.0f, false, false},
        {true, 0.5f, -0.1f, false, true}, {true, 1.0f, 0.0f, false, false}, {false, 0.5f, 0.5f, false, true},
        {true, 0.5f, 0.5f, true, true},
    };
    for (const Case& c : cases) {
        RunWindow::sbActive = c.active;
        mSeams.mInput.mCursorX = c.x;
        mSeams.mInput.mCursorY = c.y;
        window->SetSystemCursorWanted(c.wish);
        // mQuitAfter is 1 here, so with the count back at 0 each case runs a single pass.
        mPlatform.mPasses = 0;
        GameEngine::MainLoop();
        EXPECT_EQ(GameEngine::IsSystemCursorShown(), c.shown) << c.active << " " << c.x << "," << c.y << " " << c.wish;
    }
}

TEST_F(RunTest, TheModuleStartsOnceAndStopsOnce)
{
    GameEngine::SetQuitFlag(true);
    ASSERT_TRUE(GameEngine::StartModule());
    EXPECT_TRUE(GameEngine::IsModuleStarted());
    EXPECT_FALSE(GameEngine::GetQuitFlag());
    // Started again: only the quit flag is cleared; no second access check.
    mPlatform.mbAccess = false;
    // Access is refused by now, so the start below succeeds only because a started module does not
    // ask again.
    GameEngine::SetQuitFlag(true);
    EXPECT_TRUE(GameEngine::StartModule());
    EXPECT_FALSE(GameEngine::GetQuitFlag());

    mSeams.Clear();
    GameEngine::StopModule();
    GameEngine::StopModule();
    // Two stops, one recorded call: the second finds the module already stopped and does nothing.
    EXPECT_EQ(mSeams.Calls(), Calls{"SetEngineActiveFlag(false)"});
    EXPECT_FALSE(GameEngine::IsModuleStarted());
    // After a stop the access check is made again, and this time the refusal counts.
    EXPECT_FALSE(GameEngine::StartModule());
}

} // namespace
