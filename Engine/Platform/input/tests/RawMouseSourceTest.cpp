/*
 * Feeds hand-built SDL events to RawMouseSource::Translate and runs the pointer calls under SDL's
 * dummy video driver, so neither a mouse nor a display is needed. The small builders fill in just
 * the event fields that Translate reads.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "Platform/input/RawMouseSource.h"

namespace {

// The default device is 3 rather than 0, so a device that was not copied would show up against
// RawMouseInput's default of 0.
SDL_Event Motion(int x, int y, int dx, int dy, Uint32 which = 3)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.which = which;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    return event;
}

SDL_Event Button(Uint8 button, bool down, Uint32 which = 3)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.which = which;
    event.button.button = button;
    event.button.x = 5;
    event.button.y = 6;
    return event;
}

// SDL marks a reversed wheel by its direction field and leaves the sign of y to the reader, which
// is why both are set here.
SDL_Event Wheel(int y, bool flipped)
{
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.which = 3;
    event.wheel.y = y;
    event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return event;
}

TEST(RawMouseSourceTest, MotionCarriesTheDeviceTheRelativeMoveAndThePointer)
{
    const SDL_Event event = Motion(10, 20, -3, 4);
    RawMouseInput input;
    ASSERT_TRUE(RawMouseSource::Translate(&event, input));
    EXPECT_EQ(input.mDevice, 3u);
    EXPECT_EQ(input.mDeltaX, -3);
    EXPECT_EQ(input.mDeltaY, 4);
    EXPECT_EQ(input.mPointerX, 10);
    EXPECT_EQ(input.mPointerY, 20);
    EXPECT_EQ(input.mButtonFlags, 0);
}

TEST(RawMouseSourceTest, ButtonsAndTheWheelBecomeTheirFlags)
{
    // The last two rows cover the special wheel cases: one flipped notch changes sign and gives
    // -120, and 1000 notches are cut to 273, the most that fits 16 bits at 120 each.
    const struct {
        SDL_Event mEvent;
        int mFlags;
        int mWheel;
    } kCases[] = {
        {Button(SDL_BUTTON_LEFT, true), RawMouseInput::eLeftDown, 0},
        {Button(SDL_BUTTON_LEFT, false), RawMouseInput::eLeftUp, 0},
        {Button(SDL_BUTTON_RIGHT, true), RawMouseInput::eRightDown, 0},
        {Button(SDL_BUTTON_MIDDLE, false), RawMouseInput::eMiddleUp, 0},
        {Button(SDL_BUTTON_X1, true), RawMouseInput::eButton4Down, 0},
        {Button(SDL_BUTTON_X2, false), RawMouseInput::eButton5Up, 0},
        {Wheel(1, false), RawMouseInput::eWheel, 120},
        {Wheel(-2, false), RawMouseInput::eWheel, -240},
        {Wheel(1, true), RawMouseInput::eWheel, -120},
        {Wheel(1000, false), RawMouseInput::eWheel, 273 * 120},
    };
    for (const auto& c : kCases) {
        RawMouseInput input;
        // The event type is printed on failure because the loop itself does not tell which row was
        // at work.
        ASSERT_TRUE(RawMouseSource::Translate(&c.mEvent, input)) << c.mEvent.type;
        EXPECT_EQ(input.mButtonFlags, c.mFlags) << c.mEvent.type;
        EXPECT_EQ(input.mWheelDelta, c.mWheel) << c.mEvent.type;
    }
}

TEST(RawMouseSourceTest, TouchesAndOtherEventsAreNoMouseInput)
{
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    // Same event type as a real motion; only the touch id makes Translate refuse it.
    const SDL_Event touch = Motion(1, 1, 1, 1, SDL_TOUCH_MOUSEID);
    RawMouseInput input;
    EXPECT_FALSE(RawMouseSource::Translate(&key, input));
    EXPECT_FALSE(RawMouseSource::Translate(&touch, input));
    EXPECT_FALSE(RawMouseSource::Translate(nullptr, input));
}

TEST(RawMouseSourceTest, UnderTheDummyDriverTheSourceStartsHidesPlacesAndStopsCleanly)
{
    RawMouseSource idle;
    idle.SetPointerHidden(true); // not started: nothing
    // SDL reads the hint while video starts, so it has to be set before the subsystem is
    // initialised.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    {
        RawMouseSource source;
        EXPECT_TRUE(source.Start());
        EXPECT_FALSE(source.AreButtonsSwapped());
        source.SetPointerHidden(true);
        source.ParkPointer(400, 300);
        source.PlacePointer(10, 10);
        source.SetPointerHidden(false);
        // Hidden once more so that Stop has a hidden pointer to give back; the checks after it
        // would otherwise pass without Stop doing anything.
        source.SetPointerHidden(true);
        source.Stop();
        EXPECT_FALSE(source.IsStarted());
        EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);
        // SDL_QUERY reads the cursor state without changing it.
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace
