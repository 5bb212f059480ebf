// The game window's messages: SDL events translated into them, the frame's
// own message map, and the pump the main loop runs.
#include <SDL.h>

#include <algorithm>

#include "meta/MathTypeDescriptions.h"
#include "propertyset/PropertySet.h"
#include "shell/GameEngine.h"
#include "shell/platform/SdlVirtualKeys.h"
#include "shell/seams/InputSeam.h"
#include "shell/seams/RenderSeam.h"
#include "shell/window/GameWindow_SDL.h"

namespace {

// Windows virtual-key codes, the numbering mVirtualKey is compared in.
constexpr int kVirtualKeyReturn = 0x0D;
constexpr int kVirtualKeyAlt = 0x12;
constexpr int kVirtualKeyF4 = 0x73;
constexpr int kVirtualKeyF10 = 0x79;

WindowMessage Message(WindowMessageType type)
{
    WindowMessage message;
    message.mType = type;
    return message;
}

// Keys pressed with Alt (and not Ctrl), Alt itself and F10 are the system's:
// the frame consumes them and no window mode sees them.
bool IsSystemKey(const SDL_KeyboardEvent& key, int virtualKey)
{
    const Uint16 modifiers = key.keysym.mod;
    // Tested first, so Ctrl wins: Ctrl+F10 and Ctrl+Alt+Return are ordinary keys, and so is AltGr
    // where the layout reports it as Ctrl with Alt.
    if (modifiers & KMOD_CTRL)
        return false;
    // Alt is also tested as the key itself, because its release arrives with the modifier already
    // cleared.
    return (modifiers & KMOD_ALT) != 0 || virtualKey == kVirtualKeyAlt || virtualKey == kVirtualKeyF10;
}

// Clicks counted 1, 2, 3, 4 give down, double, down, double. A release is a plain button-up
// whatever the count, and a button other than these three gives eWinMsgNone.
WindowMessageType ButtonMessage(Uint8 button, bool down, int clicks)
{
    // Every second click of a quick series is a double click.
    const bool doubleClick = down && clicks > 1 && clicks % 2 == 0;
    switch (button) {
    case SDL_BUTTON_LEFT:
        return doubleClick ? eWinMsgLeftButtonDoubleClick : down ? eWinMsgLeftButtonDown : eWinMsgLeftButtonUp;
    case SDL_BUTTON_RIGHT:
        return doubleClick ? eWinMsgRightButtonDoubleClick : down ? eWinMsgRightButtonDown : eWinMsgRightButtonUp;
    case SDL_BUTTON_MIDDLE:
        return doubleClick ? eWinMsgMiddleButtonDoubleClick : down ? eWinMsgMiddleButtonDown : eWinMsgMiddleButtonUp;
    default: return eWinMsgNone;
    }
}

} // namespace

void GameWindow_SDL::Dispatch(const WindowMessage& message)
{
    // Only whether the message was handled matters here; the result number is dropped.
    intptr_t result = 0;
    if (ProcessWindowMessage(message, result))
        return;
    // The default processing of a close destroys the window.
    if (message.mType == eWinMsgClose)
        DestroySystemWindow();
}

// Goes straight to Dispatch and not through HandleEvent, so a size sent from here never counts as
// the user's and no exit-size-move message follows from it.
void GameWindow_SDL::SendSize()
{
    if (!mpWindow)
        return;
    WindowMessage size = Message(eWinMsgSize);
    SDL_GetWindowSize(mpWindow, &size.mX, &size.mY);
    Dispatch(size);
}

bool GameWindow_SDL::ProcessWindowMessage(const WindowMessage& message, intptr_t& result)
{
    // The result for messages the frame consumes itself; the cases that answer 0 or ask the
    // current mode set it again. Returning true keeps Dispatch from its default processing.
    result = 1;
    switch (message.mType) {
    case eWinMsgCreate: SetWindowName(); return true;
    case eWinMsgDestroy: DestroyModes(); return true;
    case eWinMsgClose:
        DestroyModes();
        GameEngine::SetQuitFlag(true);
        result = 0;
        // No mode is left to take it: the default processing destroys the window.
        return OfferToCurrentMode(message, result);
    case eWinMsgMove: return true;
    case eWinMsgSize:
        UpdateCameraProjections();
        SetClientRect(Rect{0, 0, message.mX, message.mY});
        return true;
    case eWinMsgSetCursor:
        // Full screen shows the game's own cursor only.
        if (!RenderSeam::Get().IsWindowed()) {
            // Made at the first need and kept. With both the data and the mask bit 0 the single
            // pixel is transparent. If creation fails the pointer stays null and the next pointer
            // move tries again.
            if (!mpBlankCursor) {
                const Uint8 none = 0;
                mpBlankCursor = SDL_CreateCursor(&none, &none, 1, 1, 0, 0);
            }
            if (mpBlankCursor)
                SDL_SetCursor(mpBlankCursor);
        }
        return true;
    case eWinMsgExitSizeMove:
        OnExitSizeMove();
        result = 0;
        return true;
    case eWinMsgSysKeyDown: OnSysKeyDown(message.mVirtualKey); return true;
    case eWinMsgActivateApp: OnActivateApp(message.mbActive); return true;
    case eWinMsgPowerBroadcast: OnPowerBroadcast(message.mPowerEvent); return true;
    // Unlike eWinMsgActivateApp this is passed on: the frame notes the state for IsActive and the
    // current mode still gets the message.
    case eWinMsgActivate:
        mbActive = message.mbActive;
        result = 0;
        return OfferToCurrentMode(message, result);
    default: result = 0; return OfferToCurrentMode(message, result);
    }
}

// Return or F4 gets here only with Alt held and Ctrl up, as IsSystemKey lets no other press of
// them through. Any other system key is consumed without effect.
void GameWindow_SDL::OnSysKeyDown(int virtualKey)
{
    if (virtualKey == kVirtualKeyReturn)
        RenderSeam::Get().ToggleWindowed(true);
    else if (virtualKey == kVirtualKeyF4)
        PostQuit();
}

void GameWindow_SDL::OnActivateApp(bool active)
{
    GameEngine::SetApplicationActive(active);
    GameEngine::SetSuspended(!active);
}

// Sets the same suspended state as OnActivateApp; power events other than these two change
// nothing.
void GameWindow_SDL::OnPowerBroadcast(int powerEvent)
{
    if (powerEvent == kPowerSuspending)
        GameEngine::SetSuspended(true);
    else if (powerEvent == kPowerResumed)
        GameEngine::SetSuspended(false);
}

// Runs once the user's move or size has ended. Without loaded preferences there is nowhere to
// store anything, so even the client rectangle is left alone.
void GameWindow_SDL::OnExitSizeMove()
{
    PropertySet* prefs = GameEngine::GetLoadedPrefs();
    if (!prefs || !mpWindow)
        return;
    SaveWindowPosition();
    int width = 0, height = 0;
    SDL_GetWindowSize(mpWindow, &width, &height);
    SetClientRect(Rect{0, 0, width, height});
    Vector2 stored;
    prefs->GetKeyValue<Vector2>(kWindowSizeKey, stored, 1);
    // Only a changed size goes to the render device. With 800 by 450 stored, dragging the window
    // ends at the saved position, while pulling it to 1024 by 576 also calls SetWindowSize.
    if (float(width) != stored.x || float(height) != stored.y)
        RenderSeam::Get().SetWindowSize(Vector2(float(width), float(height)));
}

void GameWindow_SDL::HandleEvent(const SDL_Event& event)
{
    if (!mpWindow)
        return;
    // Input without a focus window names none; there is only this one.
    auto mine = [this](Uint32 windowId) { return windowId == mWindowId || windowId == 0; };
    switch (event.type) {
    case SDL_WINDOWEVENT:
        // Stricter than `mine`: a window event must carry this window's id, and 0 is not accepted.
        if (event.window.windowID != mWindowId)
            return;
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: Dispatch(Message(eWinMsgClose)); break;
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            // A move carries no coordinates, since the frame's case for it does nothing but
            // consume it.
            WindowMessage message = Message(eWinMsgMove);
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                message = Message(eWinMsgSize);
                message.mX = event.window.data1;
                message.mY = event.window.data2;
            }
            Dispatch(message);
            // SDL tells no end of a move: it ends with the events waiting.
            // Full screen moves the window but is no move of the user's, and
            // neither is a size or place the engine gave the window itself.
            const bool isSize = event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED;
            // With (30, 30) noted as the engine's place, a move event to (30, 30) is ignored here
            // and one to (200, 100) is the user's. Forgetting the noted geometry then makes a drag
            // back to (30, 30) count as the user's too.
            if (!IsFullscreen() && !IsOwnGeometry(isSize, event.window.data1, event.window.data2)) {
                mbSizeMoveEnding = true;
                mbOwnGeometryKnown = false;
            }
            break;
        }
        // The application comes first, so the engine is active and no longer suspended when the
        // current mode hears of the activation. Losing the focus runs the other way round: the
        // mode hears of it before the engine is suspended.
        case SDL_WINDOWEVENT_FOCUS_GAINED: {
            WindowMessage message = Message(eWinMsgActivateApp);
            message.mbActive = true;
            Dispatch(message);
            message.mType = eWinMsgActivate;
            Dispatch(message);
            break;
        }
        case SDL_WINDOWEVENT_FOCUS_LOST: {
            WindowMessage message = Message(eWinMsgActivate);
            message.mbActive = false;
            Dispatch(message);
            message.mType = eWinMsgActivateApp;
            Dispatch(message);
            break;
        }
        case SDL_WINDOWEVENT_LEAVE:
            if (mbMouseLeaveWanted) {
                // One request buys one message. It is cleared before the dispatch, so a
                // TrackMouseLeave call made while the message is handled holds for the next leave.
                mbMouseLeaveWanted = false;
                Dispatch(Message(eWinMsgMouseLeave));
            }
            break;
        default: break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        if (!mine(event.key.windowID))
            return;
        const bool down = event.type == SDL_KEYDOWN;
        WindowMessage message;
        message.mVirtualKey = VirtualKeyFromKeysym(event.key.keysym);
        // PumpMessages drops repeats before they get here, so this is true only for a caller that
        // hands the event over directly.
        message.mbRepeat = down && event.key.repeat != 0;
        const bool system = IsSystemKey(event.key, message.mVirtualKey);
        message.mType =
            down ? (system ? eWinMsgSysKeyDown : eWinMsgKeyDown) : (system ? eWinMsgSysKeyUp : eWinMsgKeyUp);
        Dispatch(message);
        break;
    }
    case SDL_MOUSEMOTION: {
        if (!mine(event.motion.windowID))
            return;
        // The cursor position and the raw input go first, so a mode handling the move below finds
        // the position already up to date.
        PassMouseEvent(event, event.motion.x, event.motion.y);
        Dispatch(Message(eWinMsgSetCursor));
        WindowMessage message = Message(eWinMsgMouseMove);
        message.mX = event.motion.x;
        message.mY = event.motion.y;
        Dispatch(message);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (!mine(event.button.windowID))
            return;
        PassMouseEvent(event, event.button.x, event.button.y);
        WindowMessage message =
            Message(ButtonMessage(event.button.button, event.type == SDL_MOUSEBUTTONDOWN, event.button.clicks));
        // Other buttons, such as the side ones, have no message of their own, but their raw input
        // has been passed on by now.
        if (message.mType == eWinMsgNone)
            return;
        message.mX = event.button.x;
        message.mY = event.button.y;
        Dispatch(message);
        break;
    }
    case SDL_MOUSEWHEEL: {
        if (!mine(event.wheel.windowID))
            return;
        // Not PassMouseEvent: the x and y of a wheel event are scroll amounts, not a pointer
        // position.
        PassRawInput(event);
        // A flipped wheel reports the opposite sign; turning it back keeps positive as forward. A
        // flipped y of -1 becomes 1 notch, a delta of 120.
        const int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        if (notches == 0)
            return; // sideways only
        WindowMessage message = Message(eWinMsgMouseWheel);
        // The delta travels as a 16-bit number.
        message.mWheelDelta = std::clamp(notches, -32768 / kWheelDelta, 32767 / kWheelDelta) * kWheelDelta;
        Dispatch(message);
        break;
    }
    // These events concern the whole application and name no window, so there is no id to check.
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERFOREGROUND: {
        WindowMessage message = Message(eWinMsgPowerBroadcast);
        message.mPowerEvent = event.type == SDL_APP_WILLENTERBACKGROUND ? kPowerSuspending : kPowerResumed;
        Dispatch(message);
        break;
    }
    default: break;
    }
}

void GameWindow_SDL::PassMouseEvent(const SDL_Event& event, int x, int y)
{
    // Cursor 0 follows the pointer where the window saw it last.
    InputSeam::Get().RawInputSetCursorPosition(float(x), float(y));
    PassRawInput(event);
}

void GameWindow_SDL::PassRawInput(const SDL_Event& event)
{
    // The raw input of each mouse, for the several-cursor mode.
    WindowMessage raw = Message(eWinMsgRawInput);
    // Points at the caller's event, which PumpMessages overwrites with the next one, so a receiver
    // must use it during the dispatch and not keep it.
    raw.mpRawInput = &event;
    Dispatch(raw);
}

// Reads back what SDL holds now, so it has to be called after the change it is meant to cover, not
// before.
void GameWindow_SDL::NoteOwnGeometry()
{
    if (!mpWindow)
        return;
    SDL_GetWindowPosition(mpWindow, &mOwnPosition.x, &mOwnPosition.y);
    SDL_GetWindowSize(mpWindow, &mOwnSize.x, &mOwnSize.y);
    mbOwnGeometryKnown = true;
}

// For a size, x and y are the width and height. With nothing noted the answer is false, so the
// change counts as the user's.
bool GameWindow_SDL::IsOwnGeometry(bool isSize, int x, int y) const
{
    return mbOwnGeometryKnown && (isSize ? mOwnSize : mOwnPosition) == WindowPoint{x, y};
}

void GameWindow_SDL::FinishEvents()
{
    if (!mbSizeMoveEnding)
        return;
    // However many move and size events one pass brought, a single message follows. The window is
    // checked separately because a close in the same pass may have destroyed it.
    mbSizeMoveEnding = false;
    if (mpWindow)
        Dispatch(Message(eWinMsgExitSizeMove));
}

void GameWindow::PumpMessages()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            GameEngine::SetQuitFlag(true);
            // Events still queued stay unread, and FinishEvents is skipped.
            return;
        }
        // A held key gives one key-down until its release, so holding Alt+Return switches full
        // screen once and not back and forth.
        if (event.type == SDL_KEYDOWN && event.key.repeat)
            continue;
        // Looked up again for each event, so no window pointer is held across a HandleEvent call
        // that may have closed the window.
        if (GameWindow_SDL* window = GameWindow_SDL::GetInstance())
            window->HandleEvent(event);
    }
    // SDL hands out no event queued during this pass; a quit posted by one of
    // them (Alt+F4) still ends the loop now.
    if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) == 1) {
        // The peep took the quit event off the queue, so a later pump does not meet it again.
        GameEngine::SetQuitFlag(true);
        return;
    }
    if (GameWindow_SDL* window = GameWindow_SDL::GetInstance())
        window->FinishEvents();
}

// Quits through the queue, so the message being handled is finished before PumpMessages sees the
// event and sets the flag. A push that fails or is filtered out does not return 1, and then the
// flag is set here.
void GameWindow::PostQuit()
{
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_QUIT;
    event.quit.timestamp = SDL_GetTicks();
    // Without an event queue the loop still has to end.
    if (SDL_PushEvent(&event) != 1)
        GameEngine::SetQuitFlag(true);
}
