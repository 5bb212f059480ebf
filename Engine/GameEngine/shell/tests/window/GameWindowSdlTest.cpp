/*
 * Tests the SDL window from the outside: synthetic SDL events are queued, GameWindow::PumpMessages
 * takes them, and the results are read from raw input events, logged seam calls, stored
 * preferences, engine flags or SDL itself. The window runs on headless drivers and is created by
 * each test, so preferences, hints and seams can be put in place beforehand. Events that the
 * driver queues are flushed before the test's own are pushed, which keeps the expected lists
 * exact. Tests that create RecordingSeams observe calls to a recorded device; those without it
 * exercise the behaviour of an engine that has no device installed.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "filesys/DirectoryPosix.h"
#include "filesys/FileSysBase.h"
#include "meta/MathTypeDescriptions.h"
#include "Platform/os/IcoFile.h"
#include "Platform/os/PosixFileSystem.h"
#include "shell/seams/RenderSeam.h"
#include "shell/testing/RecordingSeams.h"
#include "shell/tests/ShellTestSupport.h"
#include "shell/window/GameWindow_SDL.h"
#include "support/IcoBuilder.h"
#include "support/TempDir.h"

namespace {

// Only the address matters: it serves as a recognisable Agent pointer that the tests compare and
// do not dereference. The alignment keeps the cast pointer suitably aligned.
alignas(8) char gAgent;
Agent* const kAgent = reinterpret_cast<Agent*>(&gAgent);

using RawEvent = RecordingInput::RawEvent;

// SDL_PushEvent copies the event, so callers may pass a local. It answers 1 when queued, 0 when an
// event filter dropped it and a negative value on error; only 1 is accepted.
void Push(SDL_Event& event)
{
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// An event of the type with every other field zero.
SDL_Event NewEvent(Uint32 type)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    return event;
}

// The meaning of data1 and data2 depends on the type: x and y for a move, width and height for a
// size change, unused for focus, leave and close events.
void PushWindowEvent(Uint32 windowId, Uint8 type, int data1 = 0, int data2 = 0)
{
    SDL_Event event = NewEvent(SDL_WINDOWEVENT);
    event.window.windowID = windowId;
    event.window.event = type;
    event.window.data1 = data1;
    event.window.data2 = data2;
    Push(event);
}

// The modifiers travel inside the event. Pushing it does not change SDL's own keyboard state, so a
// window that asked SDL for the current modifiers would not see them.
void PushKey(Uint32 windowId, bool down, SDL_Scancode scancode, SDL_Keycode key, Uint16 modifiers = KMOD_NONE,
             bool repeat = false)
{
    SDL_Event event = NewEvent(down ? SDL_KEYDOWN : SDL_KEYUP);
    event.key.windowID = windowId;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = key;
    event.key.keysym.mod = modifiers;
    Push(event);
}

// The position stays (0, 0), which shows up later as a cursor move to that point when a button
// event is pumped. `clicks` is SDL's count of successive clicks, 2 for a double click.
void PushButton(Uint32 windowId, bool down, Uint8 button, Uint8 clicks)
{
    SDL_Event event = NewEvent(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP);
    event.button.windowID = windowId;
    event.button.button = button;
    event.button.clicks = clicks;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    Push(event);
}

void PushWheel(Uint32 windowId, int x, int y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL)
{
    SDL_Event event = NewEvent(SDL_MOUSEWHEEL);
    event.wheel.windowID = windowId;
    event.wheel.x = x;
    event.wheel.y = y;
    event.wheel.direction = direction;
    Push(event);
}

void PushMotion(Uint32 windowId, int x, int y)
{
    SDL_Event event = NewEvent(SDL_MOUSEMOTION);
    event.motion.windowID = windowId;
    event.motion.x = x;
    event.motion.y = y;
    Push(event);
}

// Drops what the driver queued itself, so the test's events are the only ones.
void FlushEvents()
{
    // Pumping first moves pending driver events into SDL's queue; flushing alone would miss those
    // and they would appear among the test's events later.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

int WaitingEvents(Uint32 type)
{
    SDL_PumpEvents();
    // With a null buffer and SDL_PEEKEVENT, SDL only counts the matching events and leaves them in
    // the queue.
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, type, type);
}

// An engine with loaded preferences and an SDL window on a headless driver
// (dummy unless the test names another). The window is made by the test, so
// it can set preferences first.
class GameWindowSdlTest : public shell_test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        GameEngine::SetQuitFlag(false);
        mRenderHold = ObjCacheMgr::GetFrameRenderHold();
    }

    void TearDown() override
    {
        // The unique_ptr gives the window up before Destroy, so it does not delete the object as
        // well. This also leaves mpWindow null, ready for another MakeWindow.
        if (mpWindow)
            mpWindow.release()->Destroy();
        // Tests set this hint with override priority, and hints are process-wide, so the choice of
        // driver has to be undone for the next test.
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        GameEngine::SetSuspended(false);
        GameEngine::SetQuitFlag(false);
        GameEngine::SetApplicationActive(false);
        ObjCacheMgr::ClearFrameRenderHold();
        // Focus changes alter the hold, so it is cleared and then set to the value saved in SetUp.
        ObjCacheMgr::HoldFrameRender(mRenderHold);
        EngineTest::TearDown();
    }

    GameWindow_SDL& MakeWindow()
    {
        mpWindow = std::make_unique<GameWindow_SDL>();
        // An expectation is used because gtest's fatal assertions need a function that returns
        // void, and this one returns the window.
        EXPECT_NE(mpWindow->GetHWND(), nullptr);
        // Whatever the driver reported on creation is not the test's.
        FlushEvents();
        return *mpWindow;
    }

    SDL_Window* Sdl() { return static_cast<SDL_Window*>(mpWindow->GetHWND()); }
    Uint32 Id() { return SDL_GetWindowID(Sdl()); }
    // A user's move of the window to (x, y), as SDL reports it once it lands;
    // answers the position then stored, or none.
    std::optional<Rect> UserMovesTo(int x, int y)
    {
        // The window really moves before the event is pushed, so its actual position and the
        // event's data agree. The flush removes the driver's own report of the move, which leaves
        // exactly one move event for the pump.
        SDL_SetWindowPosition(Sdl(), x, y);
        FlushEvents();
        PushWindowEvent(Id(), SDL_WINDOWEVENT_MOVED, x, y);
        GameWindow::PumpMessages();
        Rect position;
        if (!mpPrefs->GetKeyValue<Rect>("Game Window Position", position, 0))
            return std::nullopt;
        return position;
    }
    // Asks the window and not SDL, so in full screen this is the size of the back buffer.
    WindowPoint ClientSize()
    {
        Rect rect;
        mpWindow->GetClientRect(rect);
        return WindowPoint{rect.Width(), rect.Height()};
    }

    std::unique_ptr<GameWindow_SDL> mpWindow;
    int mRenderHold = 0;
};

class GameWindowDriverTest : public GameWindowSdlTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        GameWindowSdlTest::SetUp();
        // Override priority wins over a driver named in the environment. The hint has to be in
        // place before MakeWindow, since the driver is chosen when the window is made.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, GetParam(), SDL_HINT_OVERRIDE);
    }
};

} // namespace

TEST_P(GameWindowDriverTest, TheWindowTakesItsTitleAndSizeFromThePreferences)
{
    {
        GameWindow_SDL& window = MakeWindow();
        EXPECT_STREQ(SDL_GetCurrentVideoDriver(), GetParam());
        EXPECT_STREQ(SDL_GetWindowTitle(Sdl()), "Corvane Games");
        // No "Window Size": the size it was made with.
        EXPECT_EQ(ClientSize(), (WindowPoint{800, 450}));
        EXPECT_FALSE(window.IsWindowVisible());
        window.Show(true);
        EXPECT_TRUE(window.IsWindowVisible());
        // A headless driver never gives the focus; the window counts as in front.
        EXPECT_TRUE(window.IsActive());
        // The first window goes before the preferences change, because title and size are taken
        // when a window is created.
        mpWindow.release()->Destroy();
    }
    // The fraction is cut off, not rounded: 801.9 becomes a width of 801.
    mpPrefs->SetKeyValue<Vector2>("Window Size", Vector2(801.9f, 451.0f), true);
    mpPrefs->SetKeyValue<String>("Game Window Name", String("Lakeside"), true);
    MakeWindow();
    EXPECT_STREQ(SDL_GetWindowTitle(Sdl()), "Lakeside");
    int width = 0, height = 0;
    SDL_GetWindowSize(Sdl(), &width, &height);
    EXPECT_EQ(width, 801);
    EXPECT_EQ(height, 451);
    EXPECT_EQ(ClientSize(), (WindowPoint{801, 451}));
    // Half of 801 is 400.5 and half of 451 is 225.5; both are truncated, giving (400, 225).
    EXPECT_EQ(GameWindow::NormalizedToClient(Vector2(0.5f, 0.5f)), (WindowPoint{400, 225}));
    WindowPoint corner;
    mpWindow->GetWindowPosition(corner);
    // With no stored position the corner is at the default (30, 30), which other tests here also
    // build on.
    EXPECT_EQ(corner, (WindowPoint{30, 30}));
}

// Each TEST_P of the driver fixture runs once per name, and the test itself checks that SDL really
// chose that driver.
INSTANTIATE_TEST_SUITE_P(HeadlessDrivers, GameWindowDriverTest, ::testing::Values("dummy", "offscreen"));

TEST_F(GameWindowSdlTest, WithoutPreferencesTheDefaultsHold)
{
    // Dropping the engine takes the preferences with it, so the window has to fall back on its
    // built-in title and size.
    mpEngine.reset();
    MakeWindow();
    EXPECT_STREQ(SDL_GetWindowTitle(Sdl()), "Corvane Games");
    EXPECT_EQ(ClientSize(), (WindowPoint{800, 450}));
    // Neither call has a result to check; the point is that both return when there are no
    // preferences to write or read.
    mpWindow->SaveWindowPosition();
    mpWindow->LoadWindowPosition();
    // Alt+Return still switches; there is nowhere to store the choice.
    for (bool fullScreen : {true, false}) {
        PushKey(Id(), true, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
        GameWindow::PumpMessages();
        // The first press goes to full screen and the second back to a window; SDL's flag and the
        // render seam have to agree after each.
        EXPECT_EQ((SDL_GetWindowFlags(Sdl()) & SDL_WINDOW_FULLSCREEN) != 0, fullScreen);
        EXPECT_EQ(RenderSeam::Get().IsWindowed(), !fullScreen);
    }
}

TEST_F(GameWindowSdlTest, AWindowThatCannotBeMadeHasNoHandle)
{
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "no-such-driver", SDL_HINT_OVERRIDE);
    // MakeWindow is not used because it expects a handle. The object exists even though SDL could
    // not make a window.
    auto window = std::make_unique<GameWindow_SDL>();
    EXPECT_EQ(window->GetHWND(), nullptr);
    EXPECT_FALSE(window->IsWindowVisible());
    EXPECT_FALSE(window->IsActive());
    const std::vector<velmora_test::ConsoleLine> lines = mCapture.Lines();
    ASSERT_EQ(lines.size(), 1u);
    // Only the beginning of the line is compared, as the rest varies with the reason for the
    // failure.
    EXPECT_EQ(lines[0].text.rfind("The game window cannot be made: ", 0), 0u) << lines[0].text;
    // These calls have no SDL window to act on and only have to return. Destroy still has to clear
    // the global instance.
    window->Show(true);
    window->SetClientSize(10, 10);
    window.release()->Destroy();
    EXPECT_EQ(GameWindow::GetInstance(), nullptr);
}

TEST_F(GameWindowSdlTest, AltReturnTogglesWindowedAndStoresIt)
{
    mpPrefs->SetKeyValue<Vector2>("Window Size", Vector2(640.0f, 360.0f), true);
    GameWindow_SDL& window = MakeWindow();
    // Left Alt leads into full screen here and right Alt leads back out below, so both Alt keys
    // are covered.
    PushKey(Id(), true, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    GameWindow::PumpMessages();
    bool windowed = true;
    EXPECT_TRUE(mpPrefs->GetKeyValue<bool>("Windowed", windowed, 0));
    EXPECT_FALSE(windowed);
    EXPECT_NE(SDL_GetWindowFlags(Sdl()) & SDL_WINDOW_FULLSCREEN, 0u);
    // Full screen: the client area is the back buffer, the whole display here.
    int width = 0, height = 0;
    window.GetDrawableSize(width, height);
    EXPECT_GT(width, 0);
    EXPECT_EQ(ClientSize(), (WindowPoint{width, height}));

    PushKey(Id(), true, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_RALT);
    GameWindow::PumpMessages();
    EXPECT_TRUE(mpPrefs->GetKeyValue<bool>("Windowed", windowed, 0));
    EXPECT_TRUE(windowed);
    EXPECT_EQ(SDL_GetWindowFlags(Sdl()) & SDL_WINDOW_FULLSCREEN, 0u);
    // Leaving full screen brings back the 640 by 360 of the "Window Size" preference, not the size
    // of the display.
    EXPECT_EQ(ClientSize(), (WindowPoint{640, 360}));
    EXPECT_TRUE(RenderSeam::Get().IsWindowed());
}

TEST_F(GameWindowSdlTest, SystemKeysReachNoMode)
{
    RecordingSeams seams;
    MakeWindow();
    // Removes the calls made while the window was created, so that the toggle found below can only
    // come from the pushed keys.
    seams.Clear();
    PushKey(Id(), true, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    PushKey(Id(), true, SDL_SCANCODE_X, SDLK_x, KMOD_LALT);
    PushKey(Id(), false, SDL_SCANCODE_X, SDLK_x, KMOD_LALT);
    PushKey(Id(), true, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
    PushKey(Id(), true, SDL_SCANCODE_F10, SDLK_F10);
    // Ctrl with Alt is no system key (AltGr on many layouts).
    PushKey(Id(), true, SDL_SCANCODE_Q, SDLK_q, KMOD_LALT | KMOD_LCTRL);
    GameWindow::PumpMessages();
    // Of the six events only Ctrl+Alt+Q reaches raw input. Alt+Return, both halves of Alt+X, Alt
    // itself and F10 are held back.
    EXPECT_EQ(seams.mInput.mEvents, (std::vector<RawEvent>{{'Q', 0, 0.0f, 0.0f, nullptr, -1}}));
    std::vector<std::string> toggles;
    for (const std::string& call : seams.Calls())
        if (call.find("ToggleWindowed") != std::string::npos)
            toggles.push_back(call);
    // Only the first key switches the mode. The log is filtered because the switch may come with
    // other device calls.
    EXPECT_EQ(toggles, std::vector<std::string>{"RenderDevice::ToggleWindowed(true)"});
}

TEST_F(GameWindowSdlTest, AltF4Quits)
{
    RecordingSeams seams;
    MakeWindow();
    PushKey(Id(), true, SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT);
    PushKey(Id(), true, SDL_SCANCODE_A, SDLK_a);
    GameWindow::PumpMessages();
    EXPECT_TRUE(GameEngine::GetQuitFlag());
    // The quit queued behind the key: the key was taken first.
    EXPECT_EQ(seams.mInput.mEvents, (std::vector<RawEvent>{{'A', 0, 0.0f, 0.0f, nullptr, -1}}));
    // The pump has already taken the quit event, so none stays behind to end a later loop.
    EXPECT_EQ(WaitingEvents(SDL_QUIT), 0);
}

TEST_F(GameWindowSdlTest, AQuitEventLeavesTheEventsBehindItWaiting)
{
    RecordingSeams seams;
    MakeWindow();
    // Here the quit is in front of the key, the reverse of the Alt+F4 case. The pump stops at the
    // quit, so the key stays queued until the next pump delivers it.
    GameWindow::PostQuit();
    PushKey(Id(), true, SDL_SCANCODE_A, SDLK_a);
    GameWindow::PumpMessages();
    EXPECT_TRUE(GameEngine::GetQuitFlag());
    EXPECT_EQ(WaitingEvents(SDL_KEYDOWN), 1);
    EXPECT_TRUE(seams.mInput.mEvents.empty());
    GameWindow::PumpMessages();
    EXPECT_EQ(seams.mInput.mEvents.size(), 1u);

    // Without SDL's event queue the quit is not lost.
    mpWindow.release()->Destroy();
    // The flag is cleared first so that the value checked below can only come from PostQuit, which
    // has to set it directly as no pump follows.
    GameEngine::SetQuitFlag(false);
    GameWindow::PostQuit();
    EXPECT_TRUE(GameEngine::GetQuitFlag());
}

TEST_F(GameWindowSdlTest, LosingTheFocusSuspendsAndRegainingItResumes)
{
    RecordingSeams seams;
    GameWindow_SDL& window = MakeWindow();
    seams.mScenes.mpPicked = kAgent;
    EXPECT_EQ(GameWindow::PickSelectable(1, 1, true, nullptr), kAgent);
    // Starts from no hold, so the value seen after the focus returns is the one the resume set.
    ObjCacheMgr::ClearFrameRenderHold();
    seams.Clear();

    PushWindowEvent(Id(), SDL_WINDOWEVENT_FOCUS_LOST);
    GameWindow::PumpMessages();
    EXPECT_TRUE(GameEngine::IsSuspended());
    EXPECT_FALSE(GameEngine::IsApplicationActive());
    EXPECT_FALSE(window.IsActive());
    // The seam would still pick the agent, as it did before the focus was lost; the inactive
    // window answers null instead.
    EXPECT_EQ(GameWindow::PickSelectable(1, 1, true, nullptr), nullptr);
    EXPECT_EQ(seams.Calls(), (std::vector<std::string>{"MoviePlayer::PauseAll(true)", "FmodAudio::PauseAllSounds(true)",
                                                       "FmodAudio::SetMasterMute(true)"}));
    seams.Clear();

    PushWindowEvent(Id(), SDL_WINDOWEVENT_FOCUS_GAINED);
    GameWindow::PumpMessages();
    EXPECT_FALSE(GameEngine::IsSuspended());
    EXPECT_TRUE(GameEngine::IsApplicationActive());
    EXPECT_TRUE(window.IsActive());
    EXPECT_EQ(ObjCacheMgr::GetFrameRenderHold(), GameEngine::kResumeRenderSkip);
    // Resuming is not a plain mirror of suspending: the root controllers are flagged after the
    // sounds resume and before the master mute is lifted.
    EXPECT_EQ(seams.Calls(),
              (std::vector<std::string>{"MoviePlayer::PauseAll(false)", "FmodAudio::PauseAllSounds(false)",
                                        "PlaybackController::SetFlagOnRootControllers(0x100000)",
                                        "FmodAudio::SetMasterMute(false)"}));
}

TEST_F(GameWindowSdlTest, TheEndOfAMoveOrResizeStoresThePositionAndSize)
{
    RecordingSeams seams;
    mpPrefs->SetKeyValue<Vector2>("Window Size", Vector2(800.0f, 450.0f), true);
    MakeWindow();
    seams.Clear();
    // Pumping an empty queue must store nothing; only an actual move or resize does.
    GameWindow::PumpMessages();
    EXPECT_FALSE(mpPrefs->ExistKey("Game Window Position", true));

    EXPECT_EQ(UserMovesTo(200, 120), (Rect{200, 120, 0, 0}));
    // A move without a size change leaves the device alone.
    EXPECT_TRUE(seams.Calls().empty()) << seams.Calls().front();

    // The SDL window is resized for real, its own report is flushed, and one event is pushed. The
    // pump then makes each call once, so the exact list can be compared.
    SDL_SetWindowSize(Sdl(), 640, 360);
    FlushEvents();
    PushWindowEvent(Id(), SDL_WINDOWEVENT_SIZE_CHANGED, 640, 360);
    GameWindow::PumpMessages();
    // With a device recorded, the new size goes to RenderDevice::SetWindowSize after the camera
    // projections are updated. The test without a device shows the size going to the preferences
    // instead.
    EXPECT_EQ(seams.Calls(),
              (std::vector<std::string>{"Camera::UpdateAllProjections", "RenderDevice::SetWindowSize((640, 360))"}));
    EXPECT_EQ(ClientSize(), (WindowPoint{640, 360}));
}

// SDL reports the engine's own sizing like the user's: the start-up's
// resize to "Window Size" and later programmatic sizes and moves store no
// position and touch no device; a user's move after them still does.
TEST_F(GameWindowSdlTest, TheEnginesOwnSizingIsNoMoveOfTheUsers)
{
    RecordingSeams seams;
    mpPrefs->SetKeyValue<Vector2>("Window Size", Vector2(640.0f, 360.0f), true);
    // Made here, not by MakeWindow: the events of the start-up stay waiting.
    mpWindow = std::make_unique<GameWindow_SDL>();
    ASSERT_NE(mpWindow->GetHWND(), nullptr);
    GameWindow::PumpMessages();
    // Two sizings and moves are queued before one pump, so the window has to recognise several of
    // its own changes and not just the latest.
    mpWindow->SetClientSize(700, 400);
    mpWindow->SetWindowPosition(120, 80);
    mpWindow->LoadWindowPosition();
    GameWindow::PumpMessages();
    EXPECT_FALSE(mpPrefs->ExistKey("Game Window Position", true));
    for (const std::string& call : seams.Calls())
        EXPECT_EQ(call.find("RenderDevice::SetWindowSize"), std::string::npos) << call;
    EXPECT_EQ(ClientSize(), (WindowPoint{700, 400}));

    // The real move comes last to show that ignoring the engine's changes does not swallow a later
    // one by the user.
    EXPECT_EQ(UserMovesTo(200, 120), (Rect{200, 120, 0, 0}));
}

// The shell installs no device: the render seam's own bodies read the window.
TEST_F(GameWindowSdlTest, WithoutADeviceTheBackBufferAndViewportAreTheWindows)
{
    ASSERT_TRUE(RenderSeam::IsStandIn());
    RenderSeam& render = RenderSeam::Get();
    // Starts at -1 so that the zeros below prove the function wrote its results when there was no
    // window.
    int width = -1, height = -1;
    render.GetResolution(width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);

    GameWindow_SDL& window = MakeWindow();
    int drawableWidth = 0, drawableHeight = 0;
    window.GetDrawableSize(drawableWidth, drawableHeight);
    EXPECT_GT(drawableWidth, 0);
    render.GetResolution(width, height);
    EXPECT_EQ(width, drawableWidth);
    EXPECT_EQ(height, drawableHeight);
    Rect viewport, client;
    render.GetViewportRect(viewport);
    window.GetClientRect(client);
    EXPECT_EQ(viewport, client);
    EXPECT_FALSE(render.GetForceAspect());
}

TEST_F(GameWindowSdlTest, WithoutADeviceTheNewSizeIsStoredAndFullScreenMovesAreNot)
{
    // No RecordingSeams here, so no device is installed and a new size has to be stored in "Window
    // Size".
    MakeWindow();
    SDL_SetWindowSize(Sdl(), 700, 300);
    FlushEvents();
    PushWindowEvent(Id(), SDL_WINDOWEVENT_SIZE_CHANGED, 700, 300);
    GameWindow::PumpMessages();
    Vector2 size;
    ASSERT_TRUE(mpPrefs->GetKeyValue<Vector2>("Window Size", size, 0));
    EXPECT_EQ(size, Vector2(700.0f, 300.0f));

    // Removed so that the check below can only find a position stored by the move event that
    // follows.
    mpPrefs->RemoveKey("Game Window Position");
    mpWindow->ApplyInitialWindowStyle();
    PushWindowEvent(Id(), SDL_WINDOWEVENT_MOVED, 0, 0);
    GameWindow::PumpMessages();
    EXPECT_FALSE(mpPrefs->ExistKey("Game Window Position", true));
    // Returning to the window style restores the 700 by 300 stored above, which shows that the
    // full-screen phase did not overwrite it.
    mpWindow->ApplyWindowStyle();
    EXPECT_EQ(ClientSize(), (WindowPoint{700, 300}));
}

TEST_F(GameWindowSdlTest, TheStoredPositionMovesTheWindow)
{
    MakeWindow();
    // Nothing is stored yet, so loading leaves the window at its default corner.
    mpWindow->LoadWindowPosition();
    WindowPoint corner;
    mpWindow->GetWindowPosition(corner);
    EXPECT_EQ(corner, (WindowPoint{30, 30}));
    mpPrefs->SetKeyValue<Rect>("Game Window Position", Rect{210, 140, 0, 0}, true);
    mpWindow->LoadWindowPosition();
    mpWindow->GetWindowPosition(corner);
    EXPECT_EQ(corner, (WindowPoint{210, 140}));
    Rect outer;
    mpWindow->GetWindowRect(outer);
    // The rectangle holds edges, not a size: 210 + 800 = 1010 and 140 + 450 = 590. The outer
    // rectangle equals the client area here because the headless window has no frame.
    EXPECT_EQ(outer, (Rect{210, 140, 1010, 590}));
    Rect client{0, 0, 10, 20};
    mpWindow->ClientRectToScreen(client);
    // The conversion shifts all four edges by the corner: 10 + 210 = 220 on the right and 20 + 140
    // = 160 at the bottom.
    EXPECT_EQ(client, (Rect{210, 140, 220, 160}));
}

TEST_F(GameWindowSdlTest, CloseDestroysTheWindowAndEndsTheLoop)
{
    RecordingSeams seams;
    seams.mScenes.mpPicked = kAgent;
    GameWindow_SDL& window = MakeWindow();
    window.Show(true);
    PushWindowEvent(Id(), SDL_WINDOWEVENT_CLOSE);
    // Queued behind the close to show that input arriving after it is not passed on.
    PushKey(Id(), true, SDL_SCANCODE_A, SDLK_a);
    GameWindow::PumpMessages();
    EXPECT_TRUE(GameEngine::GetQuitFlag());
    EXPECT_EQ(GameWindow::GetInstance(), nullptr);
    // The object outlives its SDL window: the reference stays valid until TearDown calls Destroy,
    // and only the handle and the global instance are gone.
    EXPECT_EQ(window.GetHWND(), nullptr);
    EXPECT_FALSE(window.IsWindowVisible());
    EXPECT_EQ(GameWindow::NormalizedToClient(Vector2(0.5f, 0.5f)), (WindowPoint{0, 0}));
    EXPECT_EQ(GameWindow::PickSelectable(1, 1, true, nullptr), nullptr);
    EXPECT_TRUE(seams.mInput.mEvents.empty());
}

TEST_F(GameWindowSdlTest, SdlInputBecomesRawEvents)
{
    RecordingSeams seams;
    // The sizes make the normalised positions exact: the raw cursor (400, 100) in 800 by 400 gives
    // (0.5, 0.25), and the motion to (200, 300) gives (0.25, 0.75).
    mpPrefs->SetKeyValue<Vector2>("Window Size", Vector2(800.0f, 400.0f), true);
    MakeWindow();
    seams.mInput.mRawX = 400.0f;
    seams.mInput.mRawY = 100.0f;
    seams.mScenes.mpPicked = kAgent;

    PushKey(Id(), true, SDL_SCANCODE_A, SDLK_a);
    PushKey(Id(), true, SDL_SCANCODE_A, SDLK_a, KMOD_NONE, true);
    PushKey(Id(), false, SDL_SCANCODE_A, SDLK_a);
    PushButton(Id(), true, SDL_BUTTON_LEFT, 1);
    PushButton(Id(), false, SDL_BUTTON_LEFT, 1);
    PushButton(Id(), true, SDL_BUTTON_LEFT, 2);
    PushButton(Id(), false, SDL_BUTTON_LEFT, 2);
    PushButton(Id(), true, SDL_BUTTON_LEFT, 3);
    PushButton(Id(), true, SDL_BUTTON_RIGHT, 2);
    PushButton(Id(), false, SDL_BUTTON_RIGHT, 2);
    PushButton(Id(), true, SDL_BUTTON_X1, 1);
    PushWheel(Id(), 0, 3);
    PushWheel(Id(), 0, 2, SDL_MOUSEWHEEL_FLIPPED);
    PushWheel(Id(), 4, 0);
    PushWindowEvent(Id(), SDL_WINDOWEVENT_LEAVE);
    PushMotion(Id(), 200, 300);
    PushWindowEvent(Id(), SDL_WINDOWEVENT_LEAVE);
    PushWindowEvent(Id(), SDL_WINDOWEVENT_LEAVE);
    // Another window's events are not this one's.
    PushKey(Id() + 1, true, SDL_SCANCODE_B, SDLK_b);
    PushWindowEvent(Id() + 1, SDL_WINDOWEVENT_CLOSE);
    GameWindow::PumpMessages();

    const float x = 0.5f, y = 0.25f;
    // Nineteen pushes give twelve events. The key repeat, the right button's double press, the X1
    // press and the sideways wheel give none. The second left press arrives as 772, while the
    // third is an ordinary 768 again. A wheel turn gives one event whatever its amount, and the
    // flipped one comes out in the opposite direction. A leave counts only after a motion, so the
    // first and the last are dropped, as are the two events for the other window.
    EXPECT_EQ(seams.mInput.mEvents, (std::vector<RawEvent>{
                                        {'A', 0, 0.0f, 0.0f, nullptr, -1},
                                        {'A', 1, 0.0f, 0.0f, nullptr, -1},
                                        {768, 0, 0.0f, 0.0f, kAgent, -1},
                                        {768, 1, x, y, kAgent, -1},
                                        {772, 1, x, y, kAgent, -1},
                                        {768, 1, x, y, kAgent, -1},
                                        {768, 0, 0.0f, 0.0f, kAgent, -1},
                                        {769, 1, x, y, kAgent, -1},
                                        {801, 1, x, y, kAgent, -1},
                                        {802, 1, x, y, kAgent, -1},
                                        {784, 0, 0.25f, 0.75f, nullptr, -1},
                                        {784, 1, 0.0f, 0.0f, nullptr, -1},
                                    }));
    // The close event named another window's id, so this window has to survive it.
    EXPECT_NE(GameWindow::GetInstance(), nullptr);
}

// The calls of the raw input the pump makes, the handled inputs as one word.
std::vector<std::string> RawInputCalls(const RecordingSeams& seams)
{
    // rfind with position 0 is a prefix test. The arguments of HandleInput are dropped, calls to
    // other seams are skipped, and the order is kept.
    std::vector<std::string> calls;
    for (const std::string& call : seams.Calls())
        if (call.rfind("RawInput::HandleInput", 0) == 0)
            calls.push_back("HandleInput");
        else if (call.rfind("RawInput::", 0) == 0)
            calls.push_back(call);
    return calls;
}

TEST_F(GameWindowSdlTest, MouseEventsMoveThePointerAndReachRawInputWithSeveralCursors)
{
    RecordingSeams seams;
    MakeWindow();
    for (bool several : {false, true}) {
        seams.mInput.mbMultipleCursors = several;
        PushMotion(Id(), 200, 300);
        PushButton(Id(), true, SDL_BUTTON_LEFT, 1);
        PushWheel(Id(), 0, 1);
        PushKey(Id(), true, SDL_SCANCODE_A, SDLK_a);
        // Cleared after the queueing and just before the pump, so the log holds only what the pump
        // does in this round.
        seams.Clear();
        GameWindow::PumpMessages();
        if (!several) {
            // The button and the wheel ask where cursor 0 is: where the
            // pointer was seen last.
            EXPECT_EQ(RawInputCalls(seams),
                      (std::vector<std::string>{"RawInput::SetCursorPosition(200, 300)",
                                                "RawInput::SetCursorPosition(0, 0)", "RawInput::GetCursorPosition",
                                                "RawInput::GetCursorPosition", "RawInput::GetCursorPosition"}));
        } else {
            // Motion and button each set the cursor and are then handed on, the button with its
            // zero position. The wheel is handed on without a cursor move, and the key press adds
            // nothing.
            EXPECT_EQ(RawInputCalls(seams),
                      (std::vector<std::string>{"RawInput::SetCursorPosition(200, 300)", "HandleInput",
                                                "RawInput::SetCursorPosition(0, 0)", "HandleInput", "HandleInput"}));
        }
    }
}

TEST_F(GameWindowSdlTest, TheCursorIsConfinedToTheWindowOrTheForcedViewport)
{
    RecordingSeams seams;
    mpPrefs->SetKeyValue<Vector2>("Window Size", Vector2(800.0f, 450.0f), true);
    MakeWindow();
    mpWindow->ClipCursorToWindow(true);
    // SDL returns a pointer to the rectangle it keeps for the window, or null when there is none,
    // so it is fetched again after each change.
    const SDL_Rect* rect = SDL_GetWindowMouseRect(Sdl());
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ((std::vector<int>{rect->x, rect->y, rect->w, rect->h}), (std::vector<int>{0, 0, 800, 450}));
    seams.mRender.mbForceAspect = true;
    seams.mRender.mViewportRect = Rect{0, 25, 800, 425};
    mpWindow->ClipCursorToWindow(true);
    rect = SDL_GetWindowMouseRect(Sdl());
    ASSERT_NE(rect, nullptr);
    // The viewport is given by its edges and SDL wants a size: from 25 to 425 is a height of 400.
    EXPECT_EQ((std::vector<int>{rect->x, rect->y, rect->w, rect->h}), (std::vector<int>{0, 25, 800, 400}));
    mpWindow->ClipCursorToWindow(false);
    EXPECT_EQ(SDL_GetWindowMouseRect(Sdl()), nullptr);
    // Screen pixels: the window's client area starts at (30, 30).
    mpWindow->ClipCursorRect(40, 50, 140, 100);
    rect = SDL_GetWindowMouseRect(Sdl());
    ASSERT_NE(rect, nullptr);
    // The edges turn into an offset inside the window and a size: 40 - 30 = 10, 50 - 30 = 20, 140
    // - 40 = 100 and 100 - 50 = 50.
    EXPECT_EQ((std::vector<int>{rect->x, rect->y, rect->w, rect->h}), (std::vector<int>{10, 20, 100, 50}));
}

TEST_F(GameWindowSdlTest, FullScreenClientAreaIsTheBackBuffer)
{
    RecordingSeams seams;
    MakeWindow();
    // The seam's windowed flag alone decides which size is reported; the SDL window itself is not
    // switched, so setting the flag back gives 800 by 450 again.
    seams.mRender.mbWindowed = false;
    seams.mRender.mResolutionWidth = 1024;
    seams.mRender.mResolutionHeight = 768;
    EXPECT_EQ(ClientSize(), (WindowPoint{1024, 768}));
    seams.mRender.mbWindowed = true;
    EXPECT_EQ(ClientSize(), (WindowPoint{800, 450}));
}

TEST_F(GameWindowSdlTest, CursorPositionsComeFromTheRawInputUnlessAPadIsOn)
{
    RecordingSeams seams;
    MakeWindow();
    seams.mInput.mRawX = 12.9f;
    seams.mInput.mRawY = -3.5f;
    WindowPoint point;
    mpWindow->GetCursorPixelPosition(point, 0);
    // Conversion cuts towards zero: 12.9 becomes 12 and -3.5 becomes -3, where rounding down would
    // give -4.
    EXPECT_EQ(point, (WindowPoint{12, -3}));
    mpWindow->GetCursorPixelPosition(point, 1);
    // Without several cursors only index 0 has a position; any leftover value in `point` has to be
    // overwritten with (0, 0).
    EXPECT_EQ(point, (WindowPoint{0, 0}));
    EXPECT_EQ(mpWindow->GetMouseCount(), 1);
    EXPECT_EQ(mpWindow->GetMouseId(0), 0);

    seams.mInput.mbMultipleCursors = true;
    seams.mInput.mRawMouseIds = {3, 8};
    EXPECT_EQ(mpWindow->GetMouseCount(), 2);
    EXPECT_EQ(mpWindow->GetMouseId(1), 8);
    seams.mInput.mbJoystickEnabled = true;
    mpWindow->GetCursorPixelPosition(point, 1);
    // With the joystick enabled, index 1 answers the same raw position that index 0 gave earlier.
    EXPECT_EQ(point, (WindowPoint{12, -3}));
    seams.Clear();
    // The first argument is a mouse id, not an index, and is looked up among {3, 8}. Id 8 is found
    // at index 1 after two looks, and id 4 is not found, so nothing moves. Id 3 is at index 0, and
    // for that mouse the shared cursor is moved as well.
    mpWindow->SetCursorPosition(8, 5.0f, 6.0f);
    mpWindow->SetCursorPosition(4, 5.0f, 6.0f);
    mpWindow->SetCursorPosition(3, 7.0f, 8.0f);
    EXPECT_EQ(seams.Calls(), (std::vector<std::string>{
                                 "RawInput::GetMouseCount",
                                 "RawInput::GetMouseButtons(0)",
                                 "RawInput::GetMouseButtons(1)",
                                 "RawInput::SetMousePosition(1, 5, 6)",
                                 "RawInput::GetMouseCount",
                                 "RawInput::GetMouseButtons(0)",
                                 "RawInput::GetMouseButtons(1)",
                                 "RawInput::GetMouseCount",
                                 "RawInput::GetMouseButtons(0)",
                                 "RawInput::SetCursorPosition(7, 8)",
                                 "RawInput::SetMousePosition(0, 7, 8)",
                             }));
}

namespace {

// A data folder mounted in the engine's file system for the test's lifetime.
class MountedFolder {
public:
    MountedFolder()
    {
        mpDirectory = new DirectoryPosix;
        // The directory is set up before it is added to the file system, so it already points at
        // the temporary folder when it becomes visible.
        mpDirectory->Init(PosixFileSystem::ToEngineFolder(mFolder.path()), false, 0);
        mFileSys.AddDirectory(mpDirectory, false);
    }
    ~MountedFolder()
    {
        // The file system was given a raw pointer, so the directory has to be taken out before it
        // is deleted.
        mFileSys.RemoveDirectory(mpDirectory);
        delete mpDirectory;
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        mFolder.WriteFile(name, std::string(bytes.begin(), bytes.end()));
        // Init runs again after each write, now with true as its second argument, so that the
        // directory takes in the file that has just been added.
        mpDirectory->Init(PosixFileSystem::ToEngineFolder(mFolder.path()), true, 0);
    }

private:
    velmora_test::TempDir mFolder{"velmora-icon"};
    FileSysBase mFileSys;
    DirectoryPosix* mpDirectory = nullptr;
};

} // namespace

TEST_F(GameWindowSdlTest, TheIconComesFromTheMountedIconFile)
{
    using velmora_test::IcoPattern;
    MountedFolder folder;
    // Two images of different sizes show which one is chosen: the 32 by 32 one. The file has to be
    // written before MakeWindow, as the window loads its icon on creation.
    folder.Write("Velmora.ico", velmora_test::BuildIco({IcoPattern(16, 16, 8), IcoPattern(32, 32, 32)}));
    MakeWindow();
    EXPECT_EQ(mpWindow->GetIconSize(), (WindowPoint{32, 32}));

    std::vector<uint8_t> truncated = velmora_test::BuildIco({IcoPattern(48, 48, 24)});
    truncated.resize(truncated.size() / 2);
    folder.Write("truncated.ico", truncated);
    std::vector<uint8_t> oversized = velmora_test::BuildIco({IcoPattern(48, 48, 24)});
    // Growing the vector pads it with zeros to one byte over the limit, so the header stays intact
    // and only the file size is wrong.
    oversized.resize(IcoFile::kMaxFileSize + 1);
    folder.Write("oversized.ico", oversized);
    folder.Write("noise.ico", std::vector<uint8_t>(300, 0xA5));
    for (const char* name : {"truncated.ico", "oversized.ico", "noise.ico"}) {
        EXPECT_FALSE(mpWindow->SetIconFromFile(name)) << name;
        // A file that is refused leaves the earlier icon in place, so the size stays at 32 by 32
        // through all three attempts.
        EXPECT_EQ(mpWindow->GetIconSize(), (WindowPoint{32, 32})) << name;
    }
    folder.Write("small.ico", velmora_test::BuildIco({IcoPattern(16, 16, 4)}));
    EXPECT_TRUE(mpWindow->SetIconFromFile("small.ico"));
    // A good file replaces the icon even when its image is smaller than the present one.
    EXPECT_EQ(mpWindow->GetIconSize(), (WindowPoint{16, 16}));
}

TEST_F(GameWindowSdlTest, WithoutAnIconFileTheWindowHasNone)
{
    MountedFolder folder;
    // An icon under another name is present, so a size of (0, 0) shows that the window looks for
    // its own file name and does not take whichever icon it finds.
    folder.Write("Other.ico", velmora_test::BuildIco({velmora_test::IcoPattern(16, 16, 8)}));
    MakeWindow();
    EXPECT_EQ(mpWindow->GetIconSize(), (WindowPoint{0, 0}));
    // A missing icon is a normal case and writes nothing to the console.
    EXPECT_EQ(mCapture.Text(), "");
}
