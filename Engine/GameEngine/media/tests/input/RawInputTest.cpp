/*
 * Drives RawInput with hand-made mouse packets and checks what comes out at both ends. FakeSystem
 * stands in for the window system and logs each pointer call as text, while a mapper bound to the
 * mouse codes logs each event through Record. Events reach that log when
 * InputMapper::DispatchEvents runs, so the tests send packets, call Dispatched() and compare
 * strings. A mouse must be captured by a packet whose pointer is inside the 800 x 600 window
 * before its deltas count.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/input/InputCodes.h"
#include "media/input/RawInput.h"
#include "media/tests/input/InputDispatchTestSupport.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The pointer effects, recorded.
class FakeSystem : public RawMouseSystem {
public:
    void SetPointerHidden(bool hidden) override { mCalls.push_back(hidden ? "hide" : "show"); }
    void ParkPointer(int x, int y) override { mCalls.push_back("park " + Point(x, y)); }
    void PlacePointer(int x, int y) override { mCalls.push_back("place " + Point(x, y)); }
    bool AreButtonsSwapped() override { return mbSwapped; }

    static std::string Point(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

    std::vector<std::string> mCalls;
    bool mbSwapped = false;
};

// Global because Record is registered as a plain function with a null context; it outlives a test,
// so SetUp empties it.
std::vector<std::string> gEvents;

// Writes "key/type cController x y". Positions arrive as fractions of the window, so they are
// scaled by 800 x 600, and the added 0.5 keeps a product such as 94.99999 from being cut to 94.
void Record(const InputMapper::RawEvent& event, void*)
{
    gEvents.push_back(std::to_string(event.mKey) + "/" + std::to_string(event.mType) + " c" +
                      std::to_string(event.mController) + " " + std::to_string(int(event.mX * 800.0f + 0.5f)) + " " +
                      std::to_string(int(event.mY * 600.0f + 0.5f)));
}

// The pointer place matters while nothing is captured; after that the cursor follows the deltas,
// so captured packets can leave px and py at 0.
RawMouseInput Input(uint32_t device, int dx, int dy, uint16_t flags = 0, int px = 0, int py = 0, int16_t wheel = 0)
{
    RawMouseInput input;
    input.mDevice = device;
    input.mDeltaX = dx;
    input.mDeltaY = dy;
    input.mButtonFlags = flags;
    input.mPointerX = px;
    input.mPointerY = py;
    input.mWheelDelta = wheel;
    return input;
}

// Several cursors over an 800 x 600 window; a mapper hears every mouse code.
class RawInputTest : public input_test::PickedInputTestBase {
protected:
    void SetUp() override
    {
        PickedInputTestBase::SetUp();
        RawInput::Initialize(&mSystem);
        Cursor::SetMultipleEnabled(true);
        gEvents.clear();
        const int codes[] = {InputCode::kMouseLeftButton, InputCode::kMouseRightButton, InputCode::kMouseMiddleButton,
                             InputCode::kMouseXButton,    InputCode::kMouseMove,        InputCode::kMouseWheelUp,
                             InputCode::kMouseWheelDown};
        for (int code : codes)
            for (int type : {0, 1})
                mMapper.AddNativeMapping(code, type, {&Record, nullptr});
        mMapper.SetActive(true);
        InputMapper::DispatchEvents();
    }
    void TearDown() override
    {
        // RawInput was given the address of mSystem, so it is shut down before the fixture and
        // that member go away.
        RawInput::Shutdown();
        PickedInputTestBase::TearDown();
    }

    // Captures with mouse `device` at the pointer's place.
    void Capture(uint32_t device, int x, int y)
    {
        RawInput::HandleInput(Input(device, 0, 0, 0, x, y));
        // A failed ASSERT returns from this helper alone; the calling test still runs on.
        ASSERT_TRUE(RawInput::IsCaptured());
    }

    // Hands over the events since the last call and empties the log, so each check sees just its
    // own packets.
    std::vector<std::string> Dispatched()
    {
        InputMapper::DispatchEvents();
        std::vector<std::string> events = gEvents;
        gEvents.clear();
        return events;
    }

    // An index with no mouse gives "0 0", which is also what x and y start as.
    static std::string Position(int mouse)
    {
        float x = 0.0f, y = 0.0f;
        RawInput::GetMousePosition(mouse, x, y);
        return FakeSystem::Point(int(x), int(y));
    }

    FakeSystem mSystem;
    InputMapper mMapper;
};

TEST_F(RawInputTest, EachMouseMovesItsOwnCursor)
{
    Capture(7, 100, 120);
    EXPECT_THAT(mSystem.mCalls, ElementsAre("hide", "park 400 300"));
    RawInput::HandleInput(Input(9, 0, 0));
    EXPECT_EQ(RawInput::GetMouseCount(), 2);
    EXPECT_EQ(Cursor::GetCursorCount(), 2) << "the second mouse made cursor 1";
    EXPECT_EQ(RawInput::GetMouseCursorIndex(0), 0);
    EXPECT_EQ(RawInput::GetMouseCursorIndex(1), 1);
    EXPECT_EQ(RawInput::GetMouseCursorIndex(2), -1);
    EXPECT_EQ(Position(1), "400 300") << "born at the centre";
    EXPECT_THAT(Dispatched(), ElementsAre("784/0 c0 100 120")) << "no move for a mouse just born";

    // Moves add up per cursor until the dispatch: mouse 9 goes 400 + 30 + 10 = 440 and 300 - 20 =
    // 280 and gives one event, not two. Cursor 0 is reported first although mouse 9 moved first.
    RawInput::HandleInput(Input(9, 30, -20));
    RawInput::HandleInput(Input(7, -5, 5));
    RawInput::HandleInput(Input(9, 10, 0));
    EXPECT_EQ(Position(0), "95 125");
    EXPECT_EQ(Position(1), "440 280");
    EXPECT_THAT(Dispatched(), ElementsAre("784/0 c0 95 125", "784/0 c1 440 280"));
    EXPECT_THAT(Dispatched(), IsEmpty()) << "nothing moved since";

    RawInput::SetMousePosition(1, 900.0f, -4.0f);
    EXPECT_EQ(Position(1), "800 0") << "set positions are clamped";
    EXPECT_EQ(Position(5), "0 0");
}

TEST_F(RawInputTest, ButtonsAndTheWheelGiveTheirCodesWithTheCursorAsController)
{
    Capture(7, 200, 150);
    RawInput::HandleInput(Input(9, 0, 0));
    // Drops the move event left by the capture, so the first case starts with an empty log.
    Dispatched();
    // Each row is one packet from cursor 1, at rest in the centre. Events come out in a fixed
    // button order, not the order the flags are written: middle (770) precedes right (769). With
    // the buttons swapped, left down gives 769. Buttons 4 and 5 share 771, so both going down in
    // one packet give a single event.
    const struct {
        uint16_t mFlags;
        int16_t mWheel;
        bool mbSwapped;
        std::vector<std::string> mEvents;
    } kCases[] = {
        {RawMouseInput::eLeftDown | RawMouseInput::eLeftUp, 0, false, {"768/0 c1 400 300", "768/1 c1 400 300"}},
        {RawMouseInput::eRightDown | RawMouseInput::eMiddleDown, 0, false, {"770/0 c1 400 300", "769/0 c1 400 300"}},
        {RawMouseInput::eLeftDown | RawMouseInput::eRightUp, 0, true, {"769/0 c1 400 300", "768/1 c1 400 300"}},
        {RawMouseInput::eButton4Down | RawMouseInput::eButton5Down, 0, false, {"771/0 c1 400 300"}},
        {RawMouseInput::eButton5Up, 0, false, {"771/1 c1 400 300"}},
        {RawMouseInput::eWheel, 120, false, {"801/1 c1 400 300"}},
        {RawMouseInput::eWheel, -120, false, {"802/1 c1 400 300"}},
    };
    for (const auto& c : kCases) {
        // Changed after Initialize, so the swap has to be asked for while packets are handled, not
        // once at the start.
        mSystem.mbSwapped = c.mbSwapped;
        RawInput::HandleInput(Input(9, 0, 0, c.mFlags, 0, 0, c.mWheel));
        EXPECT_EQ(Dispatched(), c.mEvents) << c.mFlags;
    }
}

TEST_F(RawInputTest, LeavingTheWindowReleasesTheCaptureWithoutButtonEvents)
{
    RawInput::HandleInput(Input(7, 0, 0, RawMouseInput::eLeftDown, 900, 100));
    EXPECT_FALSE(RawInput::IsCaptured()) << "a pointer outside the window takes nothing";
    EXPECT_EQ(RawInput::GetMouseCount(), 0);

    Capture(7, 790, 100);
    mSystem.mCalls.clear();
    Dispatched();
    // 790 + 25 = 815 is past the right edge. The system pointer is placed at the unclamped 815
    // 103, outside the window, before it is shown, while the cursor stops at 800. The left press
    // in the same packet is dropped.
    RawInput::HandleInput(Input(7, 25, 3, RawMouseInput::eLeftDown));
    EXPECT_FALSE(RawInput::IsCaptured());
    EXPECT_THAT(mSystem.mCalls, ElementsAre("place 815 103", "show"));
    EXPECT_EQ(Position(0), "800 103") << "clamped to the right edge";
    EXPECT_THAT(Dispatched(), ElementsAre("784/0 c0 800 103"));

    // Back inside, the pointer's place captures again.
    RawInput::HandleInput(Input(7, 0, 0, RawMouseInput::eLeftUp, 700, 50));
    EXPECT_TRUE(RawInput::IsCaptured());
    // The capturing packet also delivers its button, ahead of the move and already at the new
    // place.
    EXPECT_THAT(Dispatched(), ElementsAre("768/1 c0 700 50", "784/0 c0 700 50"));
}

} // namespace
