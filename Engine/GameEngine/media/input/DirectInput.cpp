/*
 * Turns the state of one game pad into queued input events, once per Poll. All state sits in a
 * single PadGlobals reached through Pad(): the device source, the settings, and the last values
 * seen, which new readings are compared with so that only changes are queued. Poll first checks
 * that the device answers, then handles trigger, sticks, buttons and hat in that order. Buttons
 * and hat go through the platform mapper, apart from a double press, which joins the stick and
 * trigger events in the raw queue. Until Initialize has opened a source, Poll returns at once.
 */
#include "media/input/DirectInput.h"

#include <algorithm>
#include <iterator>

#include "core/console/ConsoleBase.h"
#include "media/input/Cursor.h"
#include "media/input/InputCodes.h"
#include "media/input/InputMapper.h"
#include "media/input/PlatformInputMapper.h"
#include "media/input/RawInput.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"
#include "shell/window/GameWindow.h"

namespace {

// A pad that stays away gets this many tries a frame, none of them waiting.
constexpr int kAcquireAttempts = 2;

struct Stick {
    float mX = 0.0f;
    float mY = 0.0f;
    bool operator!=(const Stick& other) const { return mX != other.mX || mY != other.mY; }
};

// Initialize and Shutdown reset everything by assigning a fresh PadGlobals, so each field's
// initializer is also its value after a reset.
struct PadGlobals {
    PadSource* mpSource = nullptr;
    bool mbPresent = false;
    bool mbXbox = false;
    bool mbLogitech = false;
    PadState mPrevious;
    bool mbJoystickMode = true;
    float mLeftDeadZone = DirectInput::kDefaultDeadZone;
    float mRightDeadZone = DirectInput::kDefaultDeadZone;
    float mMinX = 0.0f;
    float mMinY = 0.0f;
    float mMaxX = 1280.0f;
    float mMaxY = 960.0f;
    Stick mLastCursorEvent;
    Stick mLastLeft;
    Stick mLastRight;
    float mLastTrigger = 0.0f;
    // Negative means no earlier press is waiting to be paired.
    float mLastAPress = -1.0f;
    // Set while a loss has been reported: one line per loss, not per frame.
    bool mbLossReported = false;
    PadClock* mpClock = nullptr;
};

PadGlobals& Pad()
{
    static PadGlobals sPad;
    return sPad;
}

float Now()
{
    if (PadClock* clock = Pad().mpClock)
        return clock->Now();
    return GameEngine::GetFrameTimer().GetTotalTime();
}

// An axis shifted to 0..255, then to -1..1.
float Normalize(int32_t axis)
{
    // 0 gives -1 and 65535 gives 1, but the midpoint 32768 becomes 128 and gives about 0.004, so a
    // centred stick reads as exactly 0 only through the dead zone.
    return (float(axis >> 8) / 255.0f - 0.5f) * 2.0f;
}

// The position is a fraction of the window, 0..1 inside it, not pixels.
struct CursorTarget {
    float mX = 0.0f;
    float mY = 0.0f;
    Agent* mpAgent = nullptr;
};

CursorTarget UnderCursor0()
{
    CursorTarget target;
    Cursor::GetCursorPosition(0, target.mX, target.mY);
    target.mpAgent = GameWindow::PickSelectableUnderCursor(0, true);
    return target;
}

void QueueButton(const PadState& state, int index, int platformCode)
{
    PadGlobals& pad = Pad();
    const uint8_t now = state.mButtons[index];
    if (now == pad.mPrevious.mButtons[index])
        return;
    // Stored before the double press can return early; otherwise the same held button would count
    // as a change again on the next poll.
    pad.mPrevious.mButtons[index] = now;
    const bool pressed = (now & PadState::kPressed) != 0;
    const CursorTarget at = UnderCursor0();
    if (platformCode == InputCode::kXboxA && pressed) {
        const float time = Now();
        // With presses at 10.0, 10.3 and 10.5 seconds, the second is 0.3 after the first and
        // becomes the double press. The reset to -1 then makes the third an ordinary press that
        // starts a new pair.
        if (pad.mLastAPress >= 0.0f && time - pad.mLastAPress <= DirectInput::kDoublePressSeconds) {
            InputMapper::QueueRawEvent(InputCode::kMouseDoubleLeftButton, 1, at.mX, at.mY, at.mpAgent, -1);
            pad.mLastAPress = -1.0f;
            return;
        }
        pad.mLastAPress = time;
    }
    // Type 0 is a press and type 1 a release, here and for the hat.
    PlatformInputMapper::QueuePlatformEvent(platformCode, pressed ? 0 : 1, at.mX, at.mY, at.mpAgent, -1, nullptr);
}

// The hat's angles at which a direction is held.
using Angles = uint32_t[3];

bool Holds(uint32_t pov, const Angles& angles)
{
    return std::find(std::begin(angles), std::end(angles), pov) != std::end(angles);
}

// Compares each direction before and after, so a diagonal holds two at once. Going from 0 to 4500
// keeps 0x110E held and queues only a press of 0x110D; going on to 9000 releases 0x110E. An angle
// that is in no row holds nothing and releases whatever was held.
void QueueDPad(uint32_t pov)
{
    PadGlobals& pad = Pad();
    const uint32_t before = pad.mPrevious.mPov;
    if (pov == before)
        return;
    static constexpr struct {
        Angles mAngles;
        int mCode;
    } kDirections[] = {
        {{0, 4500, 31500}, 0x110E},
        {{18000, 13500, 22500}, 0x110F},
        {{9000, 4500, 13500}, 0x110D},
        {{27000, 22500, 31500}, 0x110C},
    };
    for (const auto& direction : kDirections) {
        const bool was = Holds(before, direction.mAngles);
        const bool is = Holds(pov, direction.mAngles);
        if (was == is)
            continue;
        const CursorTarget at = UnderCursor0();
        PlatformInputMapper::QueuePlatformEvent(direction.mCode, is ? 0 : 1, at.mX, at.mY, at.mpAgent, -1, nullptr);
    }
    pad.mPrevious.mPov = pov;
}

// Step 1 of the poll: false when the pad is not there this frame.
bool PollDevice(PadSource& source)
{
    PadGlobals& pad = Pad();
    const PadSource::PollResult result = source.Poll();
    if (result == PadSource::eOk) {
        pad.mbLossReported = false;
        return true;
    }
    if (!pad.mbLossReported) {
        const char* line = result == PadSource::eInputLost        ? "DIERR_INPUTLOST\n"
                           : result == PadSource::eNotAcquired    ? "DIERR_NOTACQUIRED\n"
                           : result == PadSource::eNotInitialized ? "DIERR_NOTINITIALIZED\n"
                                                                  : nullptr;
        if (line)
            ConsolePrintf(0, nullptr, "%s", line);
        // Set even for a result that has no text, so the choice of line is made once per loss.
        pad.mbLossReported = true;
    }
    PadSource::PollResult acquired = source.Acquire();
    // Only eInputLost is worth another try; any other result ends the loop.
    for (int i = 1; i < kAcquireAttempts && acquired == PadSource::eInputLost; ++i)
        acquired = source.Acquire();
    // Whatever was held while it was away is no change.
    PadState state;
    if (source.GetState(state)) {
        pad.mPrevious = state;
        pad.mbLossReported = false;
    }
    // False even when the pad has just come back: this frame only sets the baseline, and events
    // resume with the next poll that succeeds.
    return false;
}

} // namespace

void DirectInput::Initialize(PadSource* source)
{
    // A clock a test put in place stays.
    PadClock* keptClock = Pad().mpClock;
    // Dead zones, cursor limits and joystick mode set before this call are lost, so set them
    // afterwards.
    Pad() = PadGlobals();
    PadGlobals& pad = Pad();
    pad.mpClock = keptClock;
    pad.mpSource = source;
    const PadKind kind = source ? source->Open() : PadKind::eNone;
    // The source stays stored, but mbPresent is still false and keeps Poll from using it.
    if (kind == PadKind::eNone)
        return;
    pad.mbXbox = kind == PadKind::eXbox;
    pad.mbLogitech = kind == PadKind::eLogitech;
    pad.mbPresent = true;
    ConsolePrintf(0, nullptr, "DirectInput - Found gamepad controller\n");
    SetCursorPosition(kJoystickAxisScaleX, kJoystickAxisScaleY);
}

void DirectInput::Shutdown()
{
    PadClock* keptClock = Pad().mpClock;
    // The source is only forgotten here, neither closed nor deleted.
    Pad() = PadGlobals();
    Pad().mpClock = keptClock;
}

bool DirectInput::IsPresent()
{
    return Pad().mbPresent;
}

bool DirectInput::IsXboxPad()
{
    return Pad().mbPresent && Pad().mbXbox;
}

bool DirectInput::IsLogitechPad()
{
    return Pad().mbPresent && Pad().mbLogitech;
}

void DirectInput::SetJoystickEnabled(bool enabled)
{
    Pad().mbJoystickMode = enabled;
}

bool DirectInput::IsJoystickEnabled()
{
    return Pad().mbJoystickMode;
}

void DirectInput::SetDeadZones(float left, float right)
{
    // A dead zone of 1 silences the stick, since no normalized value lies beyond it.
    Pad().mLeftDeadZone = std::clamp(left, 0.0f, 1.0f);
    Pad().mRightDeadZone = std::clamp(right, 0.0f, 1.0f);
}

void DirectInput::SetCursorLimits(float minX, float minY, float maxX, float maxY)
{
    // Takes effect at the next poll with joystick mode off; the cursor is not moved here.
    PadGlobals& pad = Pad();
    pad.mMinX = minX;
    pad.mMinY = minY;
    pad.mMaxX = maxX;
    pad.mMaxY = maxY;
}

void DirectInput::GetCursorPosition(float& x, float& y)
{
    RawInput::GetCursorPosition(x, y);
}

void DirectInput::SetCursorPosition(float x, float y)
{
    RawInput::SetCursorPosition(x, y);
}

void DirectInput::SetClock(PadClock* clock)
{
    Pad().mpClock = clock;
}

// Rescales what lies beyond the dead zone so that output starts from 0 at its edge instead of
// jumping. With a zone of 0.2, an input of 0.6 gives 0.4 / 0.8 = 0.5. For inputs within -1..1 a
// zone of 1 never reaches the division by zero.
float DirectInputJoystick::ApplyDeadZone(float value, float deadZone)
{
    if (value > deadZone)
        return (value - deadZone) / (1.0f - deadZone);
    if (value < -deadZone)
        return (value + deadZone) / (1.0f - deadZone);
    return 0.0f;
}

void DirectInputJoystick::Poll()
{
    PadGlobals& pad = Pad();
    if (!pad.mbPresent || !pad.mpSource)
        return;
    if (!PollDevice(*pad.mpSource))
        return;
    PadState state;
    if (!pad.mpSource->GetState(state))
        return;

    Stick left{Normalize(state.lX), Normalize(state.lY)};
    Stick right;
    float trigger = 0.0f;
    if (pad.mbLogitech) {
        // This kind carries its right stick on lZ and lRz, so lZ is no trigger here and trigger
        // stays 0, which never queues an event.
        right = Stick{Normalize(state.lZ), Normalize(state.lRz)};
    } else {
        right = Stick{Normalize(state.lRx), Normalize(state.lRy)};
        // The factor -2 flips the sign: lZ at 0 gives 1 and at 65535 gives -1. No dead zone is
        // applied.
        trigger = (float(state.lZ >> 8) / 255.0f - 0.5f) * -2.0f;
    }
    left = Stick{ApplyDeadZone(left.mX, pad.mLeftDeadZone), ApplyDeadZone(left.mY, pad.mLeftDeadZone)};
    right = Stick{ApplyDeadZone(right.mX, pad.mRightDeadZone), ApplyDeadZone(right.mY, pad.mRightDeadZone)};

    if (trigger != pad.mLastTrigger) {
        InputMapper::QueueRawEvent(InputCode::kTriggerMove, 0, trigger, 0.0f, nullptr, -1);
        pad.mLastTrigger = trigger;
    }
    if (pad.mbJoystickMode) {
        if (left != pad.mLastLeft) {
            // Y is negated for the event, while the cursor branch below adds it unchanged because
            // client y grows downwards.
            InputMapper::QueueRawEvent(InputCode::kLeftStickMove, 0, left.mX, -left.mY, nullptr, -1);
            pad.mLastLeft = left;
        }
        if (right != pad.mLastRight) {
            InputMapper::QueueRawEvent(InputCode::kRightStickMove, 0, right.mX, -right.mY, nullptr, -1);
            pad.mLastRight = right;
        }
    } else {
        float x = 0.0f, y = 0.0f;
        // Starts from the cursor's current position, so a move made by the mouse since the last
        // poll is kept.
        DirectInput::GetCursorPosition(x, y);
        x += left.mX * DirectInput::kCursorPixelsPerFrame;
        y += left.mY * DirectInput::kCursorPixelsPerFrame;
        // At x = 1276 with the stick fully right, 1284 is cut to the default limit of 1280. If a
        // minimum exceeds its maximum, the maximum wins.
        x = std::min(std::max(x, pad.mMinX), pad.mMaxX);
        y = std::min(std::max(y, pad.mMinY), pad.mMaxY);
        DirectInput::SetCursorPosition(x, y);
        const Stick moved{x, y};
        if (moved != pad.mLastCursorEvent) {
            pad.mLastCursorEvent = moved;
            InputMapper::QueueRawEvent(InputCode::kMouseMove, 0, x, y, nullptr, -1);
        }
    }

    const bool logitech = pad.mbLogitech;
    const struct {
        int mLogitech;
        int mXbox;
    } kButtons[] = {
        {0x1102, 0x1100}, {0x1100, 0x1101}, {0x1101, 0x1102}, {0x1103, 0x1103}, {0x1104, 0x1104}, {0x1105, 0x1105},
        {0x1106, 0x1109}, {0x1107, 0x1108}, {0x1109, 0x110A}, {0x1108, 0x110B}, {0x110A, 0x1106}, {0x110B, 0x1107},
    };
    // Runs after the cursor move, so a press is queued with the position and agent at the cursor's
    // new place. The row is the device button and the column its code: 0x1100 comes from button 1
    // on a Logitech pad and button 0 otherwise.
    for (int i = 0; i < int(std::size(kButtons)); ++i) {
        // The Xbox kind's triggers are buttons 64 and 65.
        const int index = !logitech && i >= 10 ? 64 + (i - 10) : i;
        QueueButton(state, index, logitech ? kButtons[i].mLogitech : kButtons[i].mXbox);
    }
    QueueDPad(state.mPov);
}
