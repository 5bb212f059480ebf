// The game pad on SDL virtual controllers of each kind: buttons through the
// platform mapper, the A double press, sticks and dead zones, the D-pad, the
// pad cursor, and a pad unplugged and plugged in again.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "media/input/DirectInput.h"
#include "media/input/InputCodes.h"
#include "media/input/PlatformInputMapper.h"
#include "media/input/RawInput.h"
#include "media/tests/input/InputDispatchTestSupport.h"
#include "Platform/input/PadDevice.h"
#include "Platform/input/VirtualPad.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Global because RecordPadEvent is registered as a plain function with null user data. SetUp
// empties it and Dispatched drains it.
std::vector<std::string> gPadEvents;

// Upper case without a prefix, so 0x20A reads "20A" in the expected lines.
std::string PadCodeHex(int code)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%X", code);
    return text;
}

// Code/type, then x and y to three places for sticks, triggers and the pad
// cursor.
void RecordPadEvent(const InputMapper::RawEvent& event, void*)
{
    std::string line = PadCodeHex(event.mKey) + "/" + std::to_string(event.mType);
    // Button codes lie below kMouseMove, so one comparison keeps their lines bare, as in "200/0".
    // Rollover lies above it and has to be excluded by name.
    if (event.mKey >= InputCode::kMouseMove && event.mKey != InputCode::kMouseRollover) {
        char position[64];
        std::snprintf(position, sizeof(position), " %.3f %.3f", event.mX, event.mY);
        line += position;
    }
    gPadEvents.push_back(line);
}

// Time stands still until a test moves it, so the outcome of a double press depends on the test's
// numbers and not on how fast it runs.
float gPadNow = 0.0f;

class TestClock : public PadClock {
public:
    float Now() override { return gPadNow; }
};

// Counts the attempts to get a lost pad back.
class CountingSource : public PadSource {
public:
    // Holds a reference and passes each call on to the device, which therefore has to outlive this
    // object.
    explicit CountingSource(PadDevice& device) : mDevice(device) {}
    PadKind Open() override { return mDevice.Open(); }
    PollResult Poll() override { return mDevice.Poll(); }
    PollResult Acquire() override
    {
        ++mAcquires;
        return mDevice.Acquire();
    }
    bool GetState(PadState& out) override { return mDevice.GetState(out); }

    PadDevice& mDevice;
    int mAcquires = 0;
};

// Runs each test once for each pad kind. A test changes the virtual pad, dispatches one frame and
// compares the recorded lines, so an expected list holds just what that frame changed.
class PadTest : public input_test::PickedInputTestBase, public testing::WithParamInterface<PadKind> {
protected:
    void SetUp() override
    {
        PickedInputTestBase::SetUp();
        // The device is started and the pad plugged in before DirectInput gets its source, since
        // opening a device that was not started finds no pad.
        ASSERT_TRUE(mDevice.Start()) << SDL_GetError();
        ASSERT_TRUE(mPad.Plug(GetParam())) << SDL_GetError();
        PlatformInputMapper::Initialize();
        gPadNow = 0.0f;
        DirectInput::SetClock(&mClock);
        DirectInput::Initialize(&mSource);
        gPadEvents.clear();
        // Relies on the pad codes from button 0 to D-pad left being contiguous, 0x200 to 0x20F.
        for (int code = InputCode::kPadButton0; code <= InputCode::kPadDPadLeft; ++code)
            Listen(code);
        for (int code :
             {InputCode::kMouseLeftButton, InputCode::kMouseRightButton, InputCode::kMouseDoubleLeftButton,
              InputCode::kMouseMove, InputCode::kLeftStickMove, InputCode::kRightStickMove, InputCode::kTriggerMove})
            Listen(code);
        mMapper.SetActive(true);
        // The first poll reports the trigger at rest, which is not 0.
        Dispatched();
    }
    void TearDown() override
    {
        // DirectInput was handed pointers to this fixture's source and clock, so it lets go of
        // both before the pad is unplugged and the device stopped.
        DirectInput::Shutdown();
        DirectInput::SetClock(nullptr);
        PlatformInputMapper::Shutdown();
        mPad.Unplug();
        mDevice.Stop();
        PickedInputTestBase::TearDown();
    }

    void Listen(int code)
    {
        // Type 0 is the press and type 1 the release; a code mapped for just one of them would
        // hide the other from the expected lists.
        for (int type : {0, 1})
            mMapper.AddNativeMapping(code, type, {&RecordPadEvent, nullptr});
    }

    // Dispatching also polls the pad, so one call stands for one frame. The record is emptied
    // afterwards, and a second call without a change returns an empty list.
    std::vector<std::string> Dispatched()
    {
        InputMapper::DispatchEvents();
        std::vector<std::string> events = gPadEvents;
        gPadEvents.clear();
        return events;
    }

    // An unknown button name or a failed change is reported here, since the event list alone might
    // look like a legitimate silence.
    std::vector<std::string> Button(const char* name, bool down)
    {
        EXPECT_TRUE(mPad.SetButton(VirtualPad::ButtonFromName(name), down)) << name;
        return Dispatched();
    }

    std::vector<std::string> Axis(const char* name, int value)
    {
        EXPECT_TRUE(mPad.SetAxis(VirtualPad::AxisFromName(name), value)) << name;
        return Dispatched();
    }

    TestClock mClock;
    PadDevice mDevice;
    // Declared after mDevice, which it refers to, so it is also destroyed first.
    CountingSource mSource{mDevice};
    VirtualPad mPad;
    InputMapper mMapper;
};

TEST_P(PadTest, TheKindIsTheControllers)
{
    EXPECT_TRUE(DirectInput::IsPresent());
    EXPECT_EQ(DirectInput::IsXboxPad(), GetParam() == PadKind::eXbox);
    EXPECT_EQ(DirectInput::IsLogitechPad(), GetParam() == PadKind::eLogitech);
    EXPECT_EQ(mDevice.GetKind(), GetParam());
    float x = 0.0f, y = 0.0f;
    DirectInput::GetCursorPosition(x, y);
    // The pad cursor's position before any limits or stick movement.
    EXPECT_EQ(x, 640.0f);
    EXPECT_EQ(y, 480.0f);
}

// Each kind lays the buttons out its own way; through its own table they
// give the same engine codes, in the platform mapper's order.
TEST_P(PadTest, ButtonsGiveTheirCodesThroughThePlatformMapper)
{
    const struct {
        const char* mButton;
        std::vector<std::string> mDown;
    } kButtons[] = {
        {"a", {"200/0", "300/0"}},   {"b", {"201/0", "301/0"}},    {"x", {"202/0"}},    {"y", {"203/0"}},
        {"leftshoulder", {"204/0"}}, {"rightshoulder", {"205/0"}}, {"back", {"206/0"}}, {"start", {"207/0"}},
        {"leftstick", {"20A/0"}},    {"rightstick", {"20B/0"}},
    };
    for (const auto& button : kButtons) {
        // A full step per button keeps the presses well apart, beyond the 0.35 that still counts
        // as a double press.
        gPadNow += 1.0f;
        EXPECT_EQ(Button(button.mButton, true), button.mDown) << button.mButton;
        // The release lines are the press lines with the type at the end changed, "200/0" to
        // "200/1". This works because button lines carry no position after the type.
        std::vector<std::string> up = button.mDown;
        for (std::string& line : up)
            line.back() = '1';
        EXPECT_EQ(Button(button.mButton, false), up) << button.mButton;
    }
    // The triggers are buttons too, and the Xbox kind's also move its one axis.
    const std::vector<std::string> left = Axis("lefttrigger", 32767);
    // The left trigger is still held here. On the Xbox kind both pull the same axis in opposite
    // directions, so it returns from -1.000 to its rest value of -0.004.
    const std::vector<std::string> right = Axis("righttrigger", 32767);
    if (GetParam() == PadKind::eXbox) {
        EXPECT_THAT(left, ElementsAre("402/0 -1.000 0.000", "208/0"));
        EXPECT_THAT(right, ElementsAre("402/0 -0.004 0.000", "209/0")) << "both pulled: the axis at rest";
    } else {
        EXPECT_THAT(left, ElementsAre("208/0"));
        EXPECT_THAT(right, ElementsAre("209/0"));
    }
    EXPECT_THAT(Dispatched(), IsEmpty()) << "nothing changed";
}

TEST_P(PadTest, AQuickSecondAPressIsTheDoublePressAlone)
{
    EXPECT_THAT(Button("a", true), ElementsAre("200/0", "300/0"));
    EXPECT_THAT(Button("a", false), ElementsAre("200/1", "300/1"));
    // 0.35 after the first press at 0.0, the second arrives as 304/1 in place of the two ordinary
    // presses, while its release is still the ordinary pair.
    gPadNow = 0.35f;
    EXPECT_THAT(Button("a", true), ElementsAre("304/1"));
    EXPECT_THAT(Button("a", false), ElementsAre("200/1", "300/1"));
    // Only 0.05 after the double press, yet ordinary: a double press does not serve as the first
    // half of another. This third press does, so 0.76 is measured from 0.4 and misses by being
    // 0.36 later.
    gPadNow = 0.4f;
    EXPECT_THAT(Button("a", true), ElementsAre("200/0", "300/0")) << "a third press is an ordinary one";
    EXPECT_THAT(Button("a", false), ElementsAre("200/1", "300/1"));
    gPadNow = 0.76f;
    EXPECT_THAT(Button("a", true), ElementsAre("200/0", "300/0")) << "too late for a double press";
}

TEST_P(PadTest, SticksMoveOutsideTheirDeadZoneWithYUp)
{
    // 8000 reads 0.247, inside the dead zone of 0.275; 12000 reads 0.365.
    EXPECT_THAT(Axis("leftx", 8000), IsEmpty());
    // What lies outside the zone is stretched back to the full range: (0.365 - 0.275) / (1 -
    // 0.275) is 0.124. Y is at rest, and its flipped sign prints as -0.000.
    EXPECT_THAT(Axis("leftx", 12000), ElementsAre("400/0 0.124 -0.000"));
    // An event carries both axes of its stick, so x repeats its 0.124 although only y moved.
    EXPECT_THAT(Axis("lefty", 12000), ElementsAre("400/0 0.124 -0.124")) << "down is negative";
    EXPECT_THAT(Axis("lefty", -12000), ElementsAre("400/0 0.124 0.124"));
    // Offset by 32768, the two readings are 20768 and 20767, which share the high byte 81, so no
    // change is seen.
    EXPECT_THAT(Axis("lefty", -12001), IsEmpty()) << "the same value after the shift";
    EXPECT_THAT(Axis("leftx", 0), ElementsAre("400/0 0.000 0.124"));
    EXPECT_THAT(Axis("rightx", -32768), ElementsAre("401/0 -1.000 -0.000"));
    EXPECT_THAT(Axis("righty", 32767), ElementsAre("401/0 -1.000 -1.000"));
}

TEST_P(PadTest, TheDPadQueuesOnlyTheDirectionsThatChanged)
{
    // Set without dispatching, so that both directions change within one poll and their order in
    // the result can be checked.
    mPad.SetButton(VirtualPad::ButtonFromName("dpup"), true);
    EXPECT_THAT(Button("dpright", true), ElementsAre("20C/0", "20E/0")) << "up, down, right, left";
    EXPECT_THAT(Button("dpup", false), ElementsAre("20C/1"));
    EXPECT_THAT(Button("dpdown", true), ElementsAre("20D/0"));
    mPad.SetButton(VirtualPad::ButtonFromName("dpdown"), false);
    EXPECT_THAT(Button("dpright", false), ElementsAre("20D/1", "20E/1"));
    // Left goes down unseen and right joins it before the poll, so the D-pad never shows left
    // alone.
    mPad.SetButton(VirtualPad::ButtonFromName("dpleft"), true);
    EXPECT_THAT(Button("dpright", true), IsEmpty()) << "left and right at once is no direction";
}

TEST_P(PadTest, InCursorModeTheLeftStickMovesCursor0WithinTheLimits)
{
    DirectInput::SetJoystickEnabled(false);
    // The cursor starts at 640, 480. X already lies between 100 and 660, while y is pulled back
    // from 480 to 470.
    DirectInput::SetCursorLimits(100.0f, 50.0f, 660.0f, 470.0f);
    EXPECT_THAT(Dispatched(), ElementsAre("310/0 640.000 470.000")) << "clamped into the limits, in pixels";
    // Full tilt moves the cursor 8 pixels per poll for as long as it is held: 640, 648, 656, and
    // then 660 where 664 would pass the limit.
    EXPECT_THAT(Axis("leftx", 32767), ElementsAre("310/0 648.000 470.000"));
    EXPECT_THAT(Dispatched(), ElementsAre("310/0 656.000 470.000"));
    EXPECT_THAT(Dispatched(), ElementsAre("310/0 660.000 470.000"));
    EXPECT_THAT(Dispatched(), IsEmpty()) << "held at the limit";
    // The stick is still fully right, but x stays at its limit, so only y changes, from 470 to
    // 462.
    EXPECT_THAT(Axis("lefty", -32768), ElementsAre("310/0 660.000 462.000")) << "y grows downward";
    float x = 0.0f, y = 0.0f;
    DirectInput::GetCursorPosition(x, y);
    EXPECT_EQ(x, 660.0f);
    EXPECT_EQ(y, 462.0f);
    RawInput::GetCursorPosition(x, y);
    EXPECT_EQ(x, 660.0f) << "cursor 0's device is the pad cursor";
    EXPECT_EQ(y, 462.0f);
}

TEST_P(PadTest, AnUnpluggedPadKeepsItsRecordAndComesBack)
{
    mPad.Unplug();
    EXPECT_THAT(Dispatched(), IsEmpty());
    EXPECT_TRUE(DirectInput::IsPresent());
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_THAT(Dispatched(), IsEmpty());
    EXPECT_THAT(ChannelLines(""), ElementsAre("DirectInput - Found gamepad controller", "DIERR_INPUTLOST"))
        << "once for the loss, not every frame";
    // Six frames have been dispatched since the pad went, so 12 leaves room for two tries in each.
    EXPECT_LE(mSource.mAcquires, 12) << "a few quick tries a frame, no waiting";

    // Back with a button held: that is no change.
    ASSERT_TRUE(mPad.Plug(GetParam()));
    // Pressed before the first poll after the return. The held state is taken over silently, but
    // it is remembered, so letting go later still gives 201/1 and 301/1.
    mPad.SetButton(VirtualPad::ButtonFromName("b"), true);
    EXPECT_THAT(Dispatched(), IsEmpty());
    EXPECT_THAT(Button("y", true), ElementsAre("203/0"));
    EXPECT_THAT(Button("b", false), ElementsAre("201/1", "301/1"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, PadTest, testing::Values(PadKind::eXbox, PadKind::eLogitech),
                         [](const testing::TestParamInfo<PadKind>& info) {
                             // Becomes the end of each test's name, which googletest wants unique
                             // and free of blanks and punctuation.
                             return info.param == PadKind::eXbox ? std::string("Xbox") : std::string("Logitech");
                         });

// The layout of each kind, without SDL.
TEST(PadDeviceTest, EachKindLaysOutButtonsAxesAndTheHat)
{
    // A reading with a button, a diagonal, both sticks and a trigger all set at once, so one input
    // shows where each kind puts every part.
    PadReading reading;
    reading.mButtons[SDL_CONTROLLER_BUTTON_A] = true;
    reading.mButtons[SDL_CONTROLLER_BUTTON_DPAD_DOWN] = true;
    reading.mButtons[SDL_CONTROLLER_BUTTON_DPAD_LEFT] = true;
    reading.mAxes[SDL_CONTROLLER_AXIS_LEFTY] = -32768;
    reading.mAxes[SDL_CONTROLLER_AXIS_RIGHTX] = 100;
    reading.mAxes[SDL_CONTROLLER_AXIS_RIGHTY] = 200;
    reading.mAxes[SDL_CONTROLLER_AXIS_TRIGGERLEFT] = 32767;

    PadState xbox;
    PadDevice::Translate(PadKind::eXbox, reading, xbox);
    EXPECT_EQ(xbox.mButtons[0], PadState::kPressed);
    EXPECT_EQ(xbox.mButtons[1], 0);
    EXPECT_EQ(xbox.mButtons[64], PadState::kPressed) << "the left trigger";
    // The signed axes are moved up by 32768: -32768 becomes 0 and 100 becomes 32868. The trigger
    // adds its 32767 to the centre of lZ and reaches 65535.
    EXPECT_EQ(xbox.lY, 0);
    EXPECT_EQ(xbox.lRx, 32868);
    EXPECT_EQ(xbox.lRy, 32968);
    EXPECT_EQ(xbox.lZ, 65535);
    // The hat is an angle in hundredths of a degree clockwise from up, so down and left together
    // are 225 degrees.
    EXPECT_EQ(xbox.mPov, 22500u);

    PadState logitech;
    PadDevice::Translate(PadKind::eLogitech, reading, logitech);
    EXPECT_EQ(logitech.mButtons[0], 0) << "X comes first";
    EXPECT_EQ(logitech.mButtons[1], PadState::kPressed);
    EXPECT_EQ(logitech.mButtons[6], PadState::kPressed) << "the left trigger";
    EXPECT_EQ(logitech.mButtons[64], 0);
    EXPECT_EQ(logitech.lZ, 32868) << "the right stick";
    EXPECT_EQ(logitech.lRz, 32968);
    // The triggers are plain buttons on this kind and the right stick uses lZ and lRz, which
    // leaves lRx at its centre.
    EXPECT_EQ(logitech.lRx, PadState::kAxisCentre);

    PadState none;
    // Without a kind there is no layout, so the state stays at rest although the reading has
    // buttons pressed.
    PadDevice::Translate(PadKind::eNone, reading, none);
    EXPECT_EQ(none.mButtons[0], 0);
    EXPECT_EQ(none.mPov, PadState::kPovCentred);
}

TEST(PadDeviceTest, TheKindComesFromTheTypeAndLogitechFromTheName)
{
    // An Xbox type decides by itself, so the name may be null. The Logitech pad has no telling
    // type and is known by its name, and a PS4 pad counts as neither.
    EXPECT_EQ(PadDevice::KindOf(SDL_CONTROLLER_TYPE_XBOX360, "Xbox 360 Controller"), PadKind::eXbox);
    EXPECT_EQ(PadDevice::KindOf(SDL_CONTROLLER_TYPE_XBOXONE, nullptr), PadKind::eXbox);
    EXPECT_EQ(PadDevice::KindOf(SDL_CONTROLLER_TYPE_UNKNOWN, "LOGITECH Dual Action"), PadKind::eLogitech);
    EXPECT_EQ(PadDevice::KindOf(SDL_CONTROLLER_TYPE_PS4, "PS4 Controller"), PadKind::eNone);
}

TEST(PadDeviceTest, TheDeadZoneRescalesWhatIsOutside)
{
    const float d = DirectInput::kDefaultDeadZone;
    // The edge itself still counts as inside, on both signs. Just beyond it the output starts near
    // 0 without a jump, and full tilt still reaches 1.
    EXPECT_EQ(DirectInputJoystick::ApplyDeadZone(d, d), 0.0f);
    EXPECT_EQ(DirectInputJoystick::ApplyDeadZone(-d, d), 0.0f);
    EXPECT_FLOAT_EQ(DirectInputJoystick::ApplyDeadZone(1.0f, d), 1.0f);
    EXPECT_FLOAT_EQ(DirectInputJoystick::ApplyDeadZone(-1.0f, d), -1.0f);
    EXPECT_GT(DirectInputJoystick::ApplyDeadZone(d + 0.001f, d), 0.0f);
}

// Without SDL's controllers or any pad, nothing is found and the poll does
// nothing.
TEST(PadDeviceTest, WithoutAPadNothingIsPresent)
{
    // A null source has to be accepted, and the poll below must then cope with having no pad at
    // all.
    DirectInput::Initialize(nullptr);
    EXPECT_FALSE(DirectInput::IsPresent());
    EXPECT_FALSE(DirectInput::IsXboxPad());
    DirectInputJoystick::Poll();
    PadDevice device;
    EXPECT_EQ(device.Open(), PadKind::eNone) << "not started";
    EXPECT_EQ(device.Poll(), PadSource::eNotInitialized);
    DirectInput::Shutdown();
}

} // namespace
