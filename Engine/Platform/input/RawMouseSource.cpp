/*
 * Turns SDL mouse events into RawMouseInput records and hides, frees or moves the system pointer
 * through SDL. Translate keeps no state and works without Start. The pointer calls do nothing
 * until Start has run and SDL has video; mbHidden and mbRelative remember what was last applied,
 * so that showing the pointer undoes just that.
 */
#include "Platform/input/RawMouseSource.h"

#include <SDL.h>

#include <algorithm>

namespace {

// Another button gives 0: Translate then still reports device and position, but no transition.
uint16_t ButtonFlag(Uint8 button, bool down)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return down ? RawMouseInput::eLeftDown : RawMouseInput::eLeftUp;
    case SDL_BUTTON_RIGHT: return down ? RawMouseInput::eRightDown : RawMouseInput::eRightUp;
    case SDL_BUTTON_MIDDLE: return down ? RawMouseInput::eMiddleDown : RawMouseInput::eMiddleUp;
    case SDL_BUTTON_X1: return down ? RawMouseInput::eButton4Down : RawMouseInput::eButton4Up;
    case SDL_BUTTON_X2: return down ? RawMouseInput::eButton5Down : RawMouseInput::eButton5Up;
    default: return 0;
    }
}

} // namespace

bool RawMouseSource::Translate(const void* sdlEvent, RawMouseInput& out)
{
    if (!sdlEvent)
        return false;
    const SDL_Event& event = *static_cast<const SDL_Event*>(sdlEvent);
    // Cleared before the type is looked at, so a refused event leaves defaults in out; only a null
    // event leaves it untouched.
    out = RawMouseInput();
    switch (event.type) {
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID)
            return false;
        out.mDevice = event.motion.which;
        out.mDeltaX = event.motion.xrel;
        out.mDeltaY = event.motion.yrel;
        out.mPointerX = event.motion.x;
        out.mPointerY = event.motion.y;
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.which == SDL_TOUCH_MOUSEID)
            return false;
        out.mDevice = event.button.which;
        out.mPointerX = event.button.x;
        out.mPointerY = event.button.y;
        out.mButtonFlags = ButtonFlag(event.button.button, event.type == SDL_MOUSEBUTTONDOWN);
        return true;
    case SDL_MOUSEWHEEL: {
        if (event.wheel.which == SDL_TOUCH_MOUSEID)
            return false;
        out.mDevice = event.wheel.which;
        // The position comes from SDL's current mouse state, not from the wheel event.
        SDL_GetMouseState(&out.mPointerX, &out.mPointerY);
        const int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        if (notches != 0) {
            out.mButtonFlags = RawMouseInput::eWheel;
            // Clamped before multiplying so that the product fits 16 bits: the limits are 273
            // notches either way, and 1000 notches become 273 * 120 = 32760.
            out.mWheelDelta =
                int16_t(std::clamp(notches, -32768 / RawMouseInput::kWheelNotch, 32767 / RawMouseInput::kWheelNotch) *
                        RawMouseInput::kWheelNotch);
        }
        return true;
    }
    default: return false;
    }
}

bool RawMouseSource::Start()
{
    // Set even without video, so the pointer calls begin to work once video is up.
    mbStarted = true;
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

void RawMouseSource::Stop()
{
    if (!mbStarted)
        return;
    // Has to come before mbStarted is cleared, or the call would return early.
    SetPointerHidden(false);
    mbStarted = false;
}

void RawMouseSource::SetPointerHidden(bool hidden)
{
    // Without video there is no pointer to hide.
    if (!mbStarted || hidden == mbHidden || !SDL_WasInit(SDL_INIT_VIDEO))
        return;
    mbHidden = hidden;
    if (hidden) {
        mbRelative = SDL_SetRelativeMouseMode(SDL_TRUE) == 0;
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    if (mbRelative)
        SDL_SetRelativeMouseMode(SDL_FALSE);
    mbRelative = false;
    SDL_ShowCursor(SDL_ENABLE);
}

void RawMouseSource::ParkPointer(int, int) {}

void RawMouseSource::PlacePointer(int x, int y)
{
    if (!mbStarted || !SDL_WasInit(SDL_INIT_VIDEO))
        return;
    // Without a window under the mouse, nothing is moved.
    if (SDL_Window* window = SDL_GetMouseFocus())
        SDL_WarpMouseInWindow(window, x, y);
}
