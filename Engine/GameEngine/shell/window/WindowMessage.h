#pragma once

#include <cstdint>

// A message to the game window, in the engine's own terms rather than any
// window system's: the SDL window translates its events into these, and the
// window modes are tested with them directly.
enum WindowMessageType : int {
    eWinMsgNone,
    eWinMsgCreate,
    eWinMsgDestroy,
    eWinMsgClose,
    eWinMsgMove,
    eWinMsgSize,         // mX, mY: the new client width and height
    eWinMsgSetCursor,    // the pointer moved over the client area
    eWinMsgExitSizeMove, // the user finished moving or sizing the window
    eWinMsgKeyDown,      // mVirtualKey, mbRepeat
    eWinMsgKeyUp,
    eWinMsgSysKeyDown, // with Alt held, or F10
    eWinMsgSysKeyUp,
    eWinMsgActivateApp,    // mbActive
    eWinMsgActivate,       // mbActive
    eWinMsgPowerBroadcast, // mPowerEvent
    eWinMsgLeftButtonDown, // mouse messages: mX, mY in client pixels
    eWinMsgLeftButtonUp,
    eWinMsgLeftButtonDoubleClick,
    eWinMsgRightButtonDown,
    eWinMsgRightButtonUp,
    eWinMsgRightButtonDoubleClick,
    eWinMsgMiddleButtonDown,
    eWinMsgMiddleButtonUp,
    eWinMsgMiddleButtonDoubleClick,
    eWinMsgMouseWheel, // mWheelDelta
    eWinMsgMouseMove,
    eWinMsgMouseLeave, // only after the window asked for it (GameWindow::TrackMouseLeave)
    eWinMsgRawInput,   // mpRawInput
};

// Power events of eWinMsgPowerBroadcast.
enum : int {
    kPowerSuspending = 4,
    kPowerResumed = 7,
};

// One wheel notch, forward.
constexpr int kWheelDelta = 120;

struct WindowMessage {
    WindowMessageType mType = eWinMsgNone;
    int mVirtualKey = 0;
    // A key-down of a key that was already down (an automatic repeat).
    bool mbRepeat = false;
    int mX = 0;
    int mY = 0;
    // Signed, kWheelDelta per notch; positive is forward (away from the user).
    int mWheelDelta = 0;
    bool mbActive = false;
    int mPowerEvent = 0;
    const void* mpRawInput = nullptr;
};
