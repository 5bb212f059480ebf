/*
 * Checks how the game window turns window messages into queued input events, converts positions,
 * picks agents and switches modes, with no real window system behind it. A test sets state on a
 * fake window or on the recording seams, offers a message to the window's current mode, then
 * compares the queued events and logged seam calls with exact lists. Static window calls go
 * through one current instance, which a newly built window takes over, so the order of building
 * and destroying windows matters. The fixture starts from a play-mode window of 800 by 400 and an
 * emptied log; the last test lays its own input seam over the recording one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "shell/testing/RecordingSeams.h"
#include "shell/window/GameWindow.h"
#include "shell/window/GameWindow_GameMode.h"
#include "shell/window/GameWindow_PlayMode.h"

namespace {

// Stands for agents: the window only passes their addresses on.
alignas(8) char gAgentA;
alignas(8) char gAgentB;
// Only the address has meaning: there is no Agent object behind it, so code under test must
// compare or forward these pointers and never dereference them.
Agent* const kAgentA = reinterpret_cast<Agent*>(&gAgentA);
Agent* const kAgentB = reinterpret_cast<Agent*>(&gAgentB);

using RawEvent = RecordingInput::RawEvent;

// A window without a window system: a client area, a cursor and a focus the
// test sets.
class FakeWindow : public GameWindow {
public:
    FakeWindow(int width, int height) { SetClientRect(Rect{0, 0, width, height}); }

    bool IsActive() override { return mbActive; }
    int GetMouseCount() override { return int(mMouseIds.size()); }
    void GetCursorPixelPosition(WindowPoint& out, int cursorIndex) override
    {
        // Only cursor 0 can be placed by a test; another index gets a default-constructed point.
        out = cursorIndex == 0 ? mCursor : WindowPoint();
    }
    // The index is not checked, so it must lie from 0 to GetMouseCount() - 1.
    int GetMouseId(int index) override { return mMouseIds[size_t(index)]; }
    void SetCapture() override { mbCaptured = true; }
    void ReleaseCapture() override { mbCaptured = false; }
    void TrackMouseLeave() override { ++mLeaveRequests; }

    // Offers a message to the current mode; the result when handled, -1 when not.
    intptr_t Send(const WindowMessage& message)
    {
        // -1 doubles as the mark for "not handled", so a mode that handled a message with result
        // -1 could not be told apart here.
        intptr_t result = 0;
        return OfferToCurrentMode(message, result) ? result : -1;
    }
    // Coordinates go into the message only. Button tests leave them at 0 and set mCursor instead,
    // because button events take their position from the cursor.
    intptr_t Send(WindowMessageType type, int x = 0, int y = 0)
    {
        WindowMessage message;
        message.mType = type;
        message.mX = x;
        message.mY = y;
        return Send(message);
    }
    intptr_t Key(WindowMessageType type, int virtualKey, bool repeat = false)
    {
        WindowMessage message;
        message.mType = type;
        message.mVirtualKey = virtualKey;
        message.mbRepeat = repeat;
        return Send(message);
    }
    // The delta is passed on as given; reading it as a 16-bit value is left to the mode.
    intptr_t Wheel(int delta)
    {
        WindowMessage message;
        message.mType = eWinMsgMouseWheel;
        message.mWheelDelta = delta;
        return Send(message);
    }

    bool mbActive = true;
    WindowPoint mCursor;
    std::vector<int> mMouseIds{0};
    bool mbCaptured = false;
    // A count rather than a flag, so a test can show that a later move made no second request.
    int mLeaveRequests = 0;
};

// Builds a fresh window over fresh seams for each test. Expected positions follow from its 800 by
// 400 client area, for example pixel (200, 100) becomes (0.25, 0.25).
class GameWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mpWindow = std::make_unique<FakeWindow>(800, 400);
        // Building the window already logs a SetInputEnabled call; without this, exact comparisons
        // of the log would have to include it.
        mSeams.Clear();
    }

    std::vector<RawEvent>& Events() { return mSeams.mInput.mEvents; }

    // Declared before the window so that it is built first and destroyed last: the window can
    // still call the seams from its destructor.
    RecordingSeams mSeams;
    std::unique_ptr<FakeWindow> mpWindow;
};

// Expected in the device field of each event the window queues itself; the call log shows its
// value as -1.
constexpr int kDevice = GameWindow_PlayMode::kWindowDevice;

} // namespace

TEST(GameWindowConversionTest, NormalizedAndPixelPositionsFollowTheClientArea)
{
    // No window exists yet at this point, so both conversions fall back to zero.
    EXPECT_EQ(GameWindow::NormalizedToClient(Vector2(0.5f, 0.5f)), (WindowPoint{0, 0}));
    EXPECT_EQ(GameWindow::ClientToNormalized(WindowPoint{400, 225}), Vector2(0.0f, 0.0f));
    RecordingSeams seams;
    FakeWindow window(801, 451);
    // Odd sizes show the rounding: 0.5 * 801 = 400.5 and 0.5 * 451 = 225.5 lose their fraction.
    // Below zero it is cut toward zero too, so -400.5 gives -400 and not -401.
    EXPECT_EQ(GameWindow::NormalizedToClient(Vector2(0.5f, 0.5f)), (WindowPoint{400, 225}));
    EXPECT_EQ(GameWindow::DeviceToViewport(Vector2(0.5f, 0.5f)), (WindowPoint{400, 225}));
    EXPECT_EQ(GameWindow::NormalizedToClient(Vector2(-0.5f, 1.0f)), (WindowPoint{-400, 451}));
    EXPECT_EQ(GameWindow::ClientToNormalized(WindowPoint{801, 0}), Vector2(1.0f, 0.0f));
    // This conversion keeps fractions: 200.25 is divided by the width as it is, not truncated to a
    // pixel first.
    EXPECT_EQ(GameWindow::ViewportToScreen(Vector2(200.25f, 451.0f)), Vector2(200.25f / 801.0f, 1.0f));
    window.mCursor = WindowPoint{801, 451};
    EXPECT_EQ(GameWindow::GetCursorNormalizedPosition(0), Vector2(1.0f, 1.0f));

    // A script's absurd position stays a pixel; NaN is 0.
    const WindowPoint far = GameWindow::NormalizedToClient(Vector2(1e30f, -1e30f));
    // 1e30 times the width is far beyond an int, and converting such a float directly is undefined
    // in C++, so the result has to be limited to the int range first. The bounds here only ask for
    // a large value of the right sign.
    EXPECT_GT(far.x, 2000000000);
    EXPECT_LT(far.y, -2000000000);
    EXPECT_EQ(GameWindow::TruncateToPixel(__builtin_nanf("")), 0);

    // A minimized window has no client area: 0, not a division by zero.
    FakeWindow minimized(0, 0);
    EXPECT_EQ(GameWindow::ClientToNormalized(WindowPoint{10, 10}), Vector2(0.0f, 0.0f));
}

TEST_F(GameWindowTest, ThePlayModeIsActiveFromTheStart)
{
    // The fixture's window goes before the log is cleared, so that the log holds just what
    // building the new window calls.
    mpWindow.reset();
    mSeams.Clear();
    mpWindow = std::make_unique<FakeWindow>(800, 400);
    EXPECT_EQ(mSeams.Calls(), std::vector<std::string>{"InputMapper::SetInputEnabled(true)"});
    EXPECT_FALSE(mpWindow->IsSystemCursorWanted());
    EXPECT_EQ(GameWindow::GetInstance(), mpWindow.get());
    // The current mode is the root game mode itself; play is a sub mode inside it, not a mode that
    // replaces it.
    auto* root = dynamic_cast<GameWindow_GameMode*>(mpWindow->GetCurrentMode());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root, mpWindow->GetRootMode());
    EXPECT_EQ(root->GetSubMode(), GameWindow_GameMode::eSubModePlay);
    EXPECT_EQ(root->GetSubModeObject(GameWindow_GameMode::eSubModeNone), nullptr);
}

// In the expected events the second field is 0 for a press and 1 for a release. Eight messages
// give five events, since the repeat and the two system keys return -1 and queue nothing. A code
// need not equal its virtual key: 0xDF goes out as 0xC0.
TEST_F(GameWindowTest, KeysBecomePressAndReleaseEventsAndRepeatsAreDropped)
{
    EXPECT_EQ(mpWindow->Key(eWinMsgKeyDown, 'A'), 1);
    EXPECT_EQ(mpWindow->Key(eWinMsgKeyDown, 'A', true), -1);
    EXPECT_EQ(mpWindow->Key(eWinMsgKeyUp, 'A'), 1);
    mpWindow->Key(eWinMsgKeyDown, 0x0D);
    mpWindow->Key(eWinMsgKeyUp, 0xDF);
    // Keys without an input code go out as code 0, "no key".
    mpWindow->Key(eWinMsgKeyDown, 0x7C);
    // System keys belong to the frame; the mode leaves them alone.
    EXPECT_EQ(mpWindow->Key(eWinMsgSysKeyDown, 'A'), -1);
    EXPECT_EQ(mpWindow->Key(eWinMsgSysKeyUp, 'A'), -1);
    EXPECT_EQ(Events(), (std::vector<RawEvent>{{'A', 0, 0, 0, nullptr, kDevice},
                                               {'A', 1, 0, 0, nullptr, kDevice},
                                               {0x0D, 0, 0, 0, nullptr, kDevice},
                                               {0xC0, 1, 0, 0, nullptr, kDevice},
                                               {0, 0, 0, 0, nullptr, kDevice}}));
}

// Follows capture, position and picked agent through each button. The left press takes its
// position from the input seam's cursor, (0.25, 0.75), while the other events use the window's
// pixel cursor, (200, 100) over 800 by 400, giving (0.25, 0.25). The two sources differ in y on
// purpose of the check, so mixing them up fails.
TEST_F(GameWindowTest, MouseButtonsCarryTheAgentUnderTheCursor)
{
    mSeams.mInput.mCursorX = 0.25f;
    mSeams.mInput.mCursorY = 0.75f;
    mpWindow->mCursor = WindowPoint{200, 100};
    mSeams.mScenes.mpPicked = kAgentA;

    EXPECT_EQ(mpWindow->Send(eWinMsgLeftButtonDown), 1);
    EXPECT_TRUE(mpWindow->mbCaptured);
    // The order matters: the agent is picked before the event is queued, because the event carries
    // it. The log prints an agent just as "handle", so which agent it was is checked through
    // Events() below.
    EXPECT_EQ(mSeams.Calls(), (std::vector<std::string>{
                                  "Cursor::GetCursorPosition(0)",
                                  "Selectable::Pick(200, 100, true, null)",
                                  "InputMapper::QueueRawEvent(768, 0, 0.25, 0.75, handle, -1, null)",
                              }));
    // Changing the pick between press and release shows that the release picks anew and does not
    // reuse the agent of the press.
    mSeams.mScenes.mpPicked = kAgentB;
    EXPECT_EQ(mpWindow->Send(eWinMsgLeftButtonUp), 1);
    EXPECT_FALSE(mpWindow->mbCaptured);
    // A double click captures the mouse again and queues its own code, 772, with 1 in the event
    // field, not a second press of 768.
    EXPECT_EQ(mpWindow->Send(eWinMsgLeftButtonDoubleClick), 1);
    EXPECT_TRUE(mpWindow->mbCaptured);
    mpWindow->Send(eWinMsgRightButtonDown);
    mpWindow->Send(eWinMsgRightButtonUp);
    mpWindow->Send(eWinMsgMiddleButtonDown);
    mpWindow->Send(eWinMsgMiddleButtonUp);
    // Right and middle double clicks are not the mode's: only their releases count.
    EXPECT_EQ(mpWindow->Send(eWinMsgRightButtonDoubleClick), -1);
    EXPECT_EQ(mpWindow->Send(eWinMsgMiddleButtonDoubleClick), -1);

    const float x = 0.25f, y = 0.25f; // cursor 0's pixel position over 800 x 400
    EXPECT_EQ(Events(), (std::vector<RawEvent>{{768, 0, 0.25f, 0.75f, kAgentA, kDevice},
                                               {768, 1, x, y, kAgentB, kDevice},
                                               {772, 1, x, y, kAgentB, kDevice},
                                               {769, 0, x, y, kAgentB, kDevice},
                                               {769, 1, x, y, kAgentB, kDevice},
                                               {770, 0, x, y, kAgentB, kDevice},
                                               {770, 1, x, y, kAgentB, kDevice}}));
}

TEST_F(GameWindowTest, TheWheelGivesItsDirectionWhateverTheNotchCount)
{
    // Covers both sides of the boundary: 0 and 1 count as forward, while -32768 reads as 32768 and
    // so is backward, as is 32767 itself.
    for (int delta : {kWheelDelta, 3 * kWheelDelta, 1, 0, -kWheelDelta, -5 * kWheelDelta, 32767, -32768})
        EXPECT_EQ(mpWindow->Wheel(delta), 1);
    std::vector<int> codes;
    for (const RawEvent& e : Events()) {
        EXPECT_EQ(e.mEvent, 1);
        codes.push_back(e.mInputCode);
    }
    // The 16-bit delta read unsigned: below 32767 is forward.
    EXPECT_EQ(codes, (std::vector<int>{801, 801, 801, 801, 802, 802, 802, 802}));
}

// A move takes its position from the message: (200, 300) over 800 by 400 is (0.25, 0.75). Leaving
// queues the same code, 784, with event 1 at (0, 0). While inactive a move is refused outright,
// with no event, no leave request and no change of cursor.
TEST_F(GameWindowTest, MovesQueueOnlyWhileActiveAndLeavingShowsTheSystemCursor)
{
    mpWindow->SetSystemCursorWanted(true);
    EXPECT_EQ(mpWindow->Send(eWinMsgMouseMove, 200, 300), 1);
    EXPECT_EQ(mpWindow->mLeaveRequests, 1);
    EXPECT_FALSE(mpWindow->IsSystemCursorWanted());
    EXPECT_EQ(mpWindow->Send(eWinMsgMouseLeave), 1);
    EXPECT_TRUE(mpWindow->IsSystemCursorWanted());

    mpWindow->mbActive = false;
    EXPECT_EQ(mpWindow->Send(eWinMsgMouseMove, 10, 10), -1);
    EXPECT_EQ(mpWindow->mLeaveRequests, 1);
    EXPECT_TRUE(mpWindow->IsSystemCursorWanted());
    // Buttons still count in the background, but nothing is picked there.
    mSeams.mScenes.mpPicked = kAgentA;
    mpWindow->Send(eWinMsgRightButtonDown);

    EXPECT_EQ(Events(), (std::vector<RawEvent>{{784, 0, 0.25f, 0.75f, nullptr, kDevice},
                                               {784, 1, 0.0f, 0.0f, nullptr, kDevice},
                                               {769, 0, 0.0f, 0.0f, nullptr, kDevice}}));
}

// The mode reacts to activation yet reports it as unhandled, so -1 is expected both times.
// Deactivation leaves the system cursor setting as it was.
TEST_F(GameWindowTest, ActivationHidesTheSystemCursorAndStaysUnhandled)
{
    mpWindow->SetSystemCursorWanted(true);
    WindowMessage activate;
    activate.mType = eWinMsgActivate;
    activate.mbActive = false;
    EXPECT_EQ(mpWindow->Send(activate), -1);
    EXPECT_TRUE(mpWindow->IsSystemCursorWanted());
    activate.mbActive = true;
    EXPECT_EQ(mpWindow->Send(activate), -1);
    EXPECT_FALSE(mpWindow->IsSystemCursorWanted());
    EXPECT_TRUE(Events().empty());
}

TEST_F(GameWindowTest, WithSeveralCursorsTheRawInputQueuesInstead)
{
    mSeams.mInput.mbMultipleCursors = true;
    // These messages are answered with 1 but have no effect. The log compared below holds the raw
    // input call alone, so none of them picked an agent or asked for a cursor position.
    for (WindowMessageType type : {eWinMsgLeftButtonDown, eWinMsgLeftButtonUp, eWinMsgLeftButtonDoubleClick,
                                   eWinMsgRightButtonUp, eWinMsgMouseWheel, eWinMsgMouseMove, eWinMsgMouseLeave})
        EXPECT_EQ(mpWindow->Send(type), 1) << type;
    EXPECT_FALSE(mpWindow->mbCaptured);
    // Just something to point at: the test needs a non-null address to see handed on.
    int rawInput = 0;
    WindowMessage raw;
    raw.mType = eWinMsgRawInput;
    raw.mpRawInput = &rawInput;
    EXPECT_EQ(mpWindow->Send(raw), 1);
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(mSeams.Calls(), std::vector<std::string>{"RawInput::HandleInput(handle)"});

    // Keys still go through the mode.
    mpWindow->Key(eWinMsgKeyDown, 'B');
    EXPECT_EQ(Events().size(), 1u);
}

TEST_F(GameWindowTest, OnlyTheMainMessageMapIsHandled)
{
    WindowMessage key;
    key.mType = eWinMsgKeyDown;
    key.mVirtualKey = 'A';
    intptr_t result = 0;
    // The last argument selects the message map. With 1, the same 'A' press that is handled
    // elsewhere returns false and queues nothing.
    EXPECT_FALSE(mpWindow->GetCurrentMode()->ProcessWindowMessage(key, result, 1));
    EXPECT_TRUE(Events().empty());
}

TEST_F(GameWindowTest, PicksAreNullWhileTheWindowIsInactive)
{
    mSeams.mScenes.mpPicked = kAgentA;
    mSeams.mScenes.mpUnderPoint = kAgentB;
    mSeams.mInput.mbCursorExists = true;
    mSeams.mInput.mDeviceX = 30;
    mSeams.mInput.mDeviceY = 40;

    EXPECT_EQ(GameWindow::PickSelectable(1, 2, false, nullptr), kAgentA);
    EXPECT_EQ(GameWindow::PickSelectableUnderCursor(0, true), kAgentA);
    mpWindow->mbActive = false;
    // Empties the log but keeps the values set above; the hit tests below still rely on the agent,
    // cursor and device position.
    mSeams.Clear();
    EXPECT_EQ(GameWindow::PickSelectable(1, 2, false, nullptr), nullptr);
    EXPECT_EQ(GameWindow::PickSelectableUnderCursor(0, true), nullptr);
    // The agent test needs no active window.
    EXPECT_TRUE(GameWindow::IsAgentUnderCursor(kAgentB, 0));
    EXPECT_FALSE(GameWindow::IsAgentUnderCursor(kAgentA, 0));
    EXPECT_TRUE(GameWindow::IsAgentAtPosition(kAgentB, WindowPoint{5, 6}));
    EXPECT_FALSE(GameWindow::IsAgentAtPosition(nullptr, WindowPoint{5, 6}));
    // The inactive pick under the cursor still looks up the cursor and its position before giving
    // up, while the pick at a point makes no call. The null agent is answered without a hit test,
    // so (5, 6) appears once.
    EXPECT_EQ(mSeams.Calls(), (std::vector<std::string>{
                                  "Cursor::GetCursor(0)",
                                  "Cursor::GetDevicePosition(0)",
                                  "Cursor::GetCursor(0)",
                                  "Cursor::GetDevicePosition(0)",
                                  "Selectable::HitTest(handle, 30, 40)",
                                  "Cursor::GetCursor(0)",
                                  "Cursor::GetDevicePosition(0)",
                                  "Selectable::HitTest(handle, 30, 40)",
                                  "Selectable::HitTest(handle, 5, 6)",
                              }));

    // Without the cursor there is nothing under it.
    mpWindow->mbActive = true;
    mSeams.mInput.mbCursorExists = false;
    EXPECT_EQ(GameWindow::PickSelectableUnderCursor(0, true), nullptr);
    EXPECT_FALSE(GameWindow::IsAgentUnderCursor(kAgentB, 0));
}

// Switching to this sub mode logs the disabling call twice, and switching back logs the enabling
// call twice. In between, a key release is answered with 1 but queues nothing, while presses are
// left unhandled.
TEST_F(GameWindowTest, TheSystemMessageModeTurnsInputOff)
{
    auto* root = static_cast<GameWindow_GameMode*>(mpWindow->GetRootMode());
    root->SetSubMode(GameWindow_GameMode::eSubModeSystemMessage);
    EXPECT_EQ(mSeams.Calls(),
              (std::vector<std::string>{"InputMapper::SetInputEnabled(false)", "InputMapper::SetInputEnabled(false)"}));
    EXPECT_TRUE(mpWindow->IsSystemCursorWanted());
    EXPECT_EQ(mpWindow->Key(eWinMsgKeyUp, 'A'), 1);
    EXPECT_EQ(mpWindow->Key(eWinMsgKeyDown, 'A'), -1);
    EXPECT_EQ(mpWindow->Send(eWinMsgLeftButtonDown), -1);
    EXPECT_TRUE(Events().empty());
    mSeams.Clear();
    mpWindow->OnRender();
    EXPECT_TRUE(mSeams.Calls().empty());

    // Choosing the current sub mode again, or an index outside the valid ones such as 7 or -1,
    // must change nothing and log nothing.
    root->SetSubMode(GameWindow_GameMode::eSubModeSystemMessage);
    root->SetSubMode(7);
    root->SetSubMode(-1);
    EXPECT_TRUE(mSeams.Calls().empty());
    root->SetSubMode(GameWindow_GameMode::eSubModePlay);
    EXPECT_EQ(mSeams.Calls(),
              (std::vector<std::string>{"InputMapper::SetInputEnabled(true)", "InputMapper::SetInputEnabled(true)"}));
    EXPECT_FALSE(mpWindow->IsSystemCursorWanted());

    // The empty slot takes no message and draws nothing.
    root->SetSubMode(GameWindow_GameMode::eSubModeNone);
    // The same release returned 1 in the system message mode, so the -1 shows that no sub mode is
    // there to answer.
    EXPECT_EQ(mpWindow->Key(eWinMsgKeyUp, 'A'), -1);
}

TEST_F(GameWindowTest, RenderHooksReachThePlayModeExceptTheSceneHook)
{
    mpWindow->OnRender();
    mpWindow->OnSceneRender();
    mpWindow->OnPostRender();
    // Three hooks run but a single cursor draw is expected, so another hook that also drew would
    // fail here.
    EXPECT_EQ(mSeams.Calls(), std::vector<std::string>{"RenderDevice::RenderCursor"});
}

// DestroyModes withdraws the window as the current instance while the object itself lives on.
// Static calls must then return zero or null, and messages and rendering must cope with having no
// mode.
TEST_F(GameWindowTest, AfterDestroyModesNothingIsLeftToAnswer)
{
    // A pick and a cursor are made available so that the null results below can only come from the
    // missing window.
    mSeams.mScenes.mpPicked = kAgentA;
    mSeams.mInput.mbCursorExists = true;
    mpWindow->DestroyModes();
    EXPECT_EQ(GameWindow::GetInstance(), nullptr);
    EXPECT_EQ(mpWindow->GetCurrentMode(), nullptr);
    EXPECT_EQ(GameWindow::NormalizedToClient(Vector2(0.5f, 0.5f)), (WindowPoint{0, 0}));
    EXPECT_EQ(GameWindow::ClientToNormalized(WindowPoint{400, 200}), Vector2(0.0f, 0.0f));
    EXPECT_EQ(GameWindow::ViewportToScreen(Vector2(400.0f, 200.0f)), Vector2(0.0f, 0.0f));
    EXPECT_EQ(GameWindow::GetCursorNormalizedPosition(0), Vector2(0.0f, 0.0f));
    EXPECT_EQ(GameWindow::PickSelectable(1, 2, true, nullptr), nullptr);
    EXPECT_EQ(GameWindow::PickSelectableUnderCursor(0, true), nullptr);
    EXPECT_EQ(mpWindow->Key(eWinMsgKeyDown, 'A'), -1);
    mpWindow->OnRender();
    // A second call must be harmless, since the modes are already gone.
    mpWindow->DestroyModes();
    EXPECT_TRUE(Events().empty());

    // A new window is the singleton; the old object going does not clear it.
    FakeWindow next(10, 10);
    EXPECT_EQ(GameWindow::GetInstance(), &next);
    mpWindow.reset();
    EXPECT_EQ(GameWindow::GetInstance(), &next);
}

TEST_F(GameWindowTest, TheBaseCursorMoveIsAMoveEventAndMiceAreFoundById)
{
    // The position is given in pixels and queued normalized: 200 / 800 and 100 / 400 are both
    // 0.25.
    mpWindow->SetCursorPosition(0, 200.0f, 100.0f);
    EXPECT_EQ(Events(), (std::vector<RawEvent>{{784, 0, 0.25f, 0.25f, nullptr, kDevice}}));
    mpWindow->mMouseIds = {5, 9, 9};
    // With a duplicate id the first match wins, so 9 gives index 1 and not 2; an unknown id gives
    // -1.
    EXPECT_EQ(mpWindow->FindMouseIndex(9), 1);
    EXPECT_EQ(mpWindow->FindMouseIndex(5), 0);
    EXPECT_EQ(mpWindow->FindMouseIndex(7), -1);
}

namespace {

// Cursors the test places, over the recording seams; each logs its
// rollover calls and the textures asked of it.
class TestCursors : public InputSeam {
public:
    struct Cursor {
        int x, y;
        bool hidden;
        float size, offsetX, offsetY;
        const char* texture;
    };
    int CursorGetCursorCount() override { return int(mCursors.size()); }
    bool CursorIsHidden(int i) override { return mCursors[size_t(i)].hidden; }
    void CursorGetDevicePosition(int i, int& x, int& y) override
    {
        x = mCursors[size_t(i)].x;
        y = mCursors[size_t(i)].y;
    }
    float CursorGetSize(int i) override { return mCursors[size_t(i)].size; }
    void CursorGetOffset(int i, float& x, float& y) override
    {
        x = mCursors[size_t(i)].offsetX;
        y = mCursors[size_t(i)].offsetY;
    }
    // Red carries the cursor's index, so a picture can be traced back to the cursor it was made
    // from.
    Color CursorGetColor(int i) override { return Color(float(i), 1.0f, 1.0f, 1.0f); }
    // Names the cursor asked for; the handle itself stays as it is.
    bool CursorGetTexture(int i, HandleBase&) override
    {
        mRollovers.push_back("texture " + std::to_string(i));
        // False tells the caller that this cursor has no texture of its own.
        return mCursors[size_t(i)].texture != nullptr;
    }
    void CursorRollOffAgent(int i) override { mRollovers.push_back("off " + std::to_string(i)); }
    void CursorRollOnAgent(int i, Agent*) override { mRollovers.push_back("on " + std::to_string(i)); }

    std::vector<Cursor> mCursors;
    std::vector<std::string> mRollovers;
    // Declared last, so it is built after the vectors and destroyed before them: the seam is in
    // place only while the data it reads exists.
    ScopedSeam<InputSeam> mInstall{this};
};

} // namespace

// Hidden cursors are skipped entirely, without a rollover or a texture query. A cursor lacking its
// own texture still gets a picture, and positions outside the 800 by 400 client area, such as 1280
// or -40, are passed on unclipped.
TEST_F(GameWindowTest, ThePlayModeHandsOverEachShownCursorAfterItsRollover)
{
    TestCursors cursors;
    // A hidden one; one without a texture of its own.
    cursors.mCursors = {{1280, 720, false, 32.0f, 0.0f, 5.0f, "arrow.d3dtx"},
                        {10, 10, true, 32.0f, 0.0f, 0.0f, "hand.d3dtx"},
                        {-40, 100, false, 16.0f, 2.0f, 0.0f, nullptr}};
    std::vector<CursorPicture> pictures;

    // The system cursor shown: nothing handed over, no rollover.
    mpWindow->SetSystemCursorWanted(true);
    GameWindow_PlayMode::GatherCursorPictures(pictures);
    EXPECT_TRUE(pictures.empty());
    EXPECT_TRUE(cursors.mRollovers.empty());

    mpWindow->SetSystemCursorWanted(false);
    GameWindow_PlayMode::GatherCursorPictures(pictures);
    // Each cursor's texture and the primary cursor's, after its rollover.
    EXPECT_EQ(cursors.mRollovers,
              (std::vector<std::string>{"off 0", "texture 0", "texture 0", "off 2", "texture 2", "texture 0"}));
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0].mX, 1280);
    EXPECT_EQ(pictures[0].mY, 720);
    EXPECT_EQ(pictures[0].mSize, 32.0f);
    EXPECT_EQ(pictures[0].mOffsetY, 5.0f);
    EXPECT_EQ(pictures[0].mColor.r, 0.0f);
    // Pictures are packed without gaps: cursor 1 is hidden, so cursor 2 lands at index 1, as its
    // red value of 2 confirms.
    EXPECT_EQ(pictures[1].mX, -40);
    EXPECT_EQ(pictures[1].mOffsetX, 2.0f);
    EXPECT_EQ(pictures[1].mColor.r, 2.0f);

    // Gathered afresh each time.
    cursors.mCursors.resize(1);
    GameWindow_PlayMode::GatherCursorPictures(pictures);
    // The vector still held two pictures from before; appending to it would have given three.
    EXPECT_EQ(pictures.size(), 1u);
}
