#pragma once

#include "core/math/Color.h"
#include "core/seams/Seam.h"
#include "resource/HandleBase.h"

class Agent;

// Input mappers, the input devices and the cursors: what the shell, its game
// window and the script runtime need of them. The stand-in has no device, no
// mapper and no cursor.
class InputSeam : public Seam<InputSeam> {
public:
    // Sends the queued raw events to the active input mappers.
    virtual void DispatchEvents() {}
    // Appends a raw event (event 0 press, 1 release; x and y normalized to
    // the client area; the picked agent or null) while input is enabled.
    virtual void QueueRawEvent(int /*inputCode*/, int /*event*/, float /*x*/, float /*y*/, Agent* /*agent*/,
                               int /*device*/, void* /*data*/)
    {
    }
    // The global switch; while it is off queued events are dropped.
    virtual void SetInputEnabled(bool /*enabled*/) {}
    virtual void DeactivateAll() {}

    // Start-up of the devices and of the platform's mapper table.
    virtual void DirectInputInitialize() {}
    virtual void RawInputInitialize() {}
    virtual void PlatformInputMapperInitialize() {}

    virtual void CursorEnsurePrimaryCursor() {}
    virtual void CursorReleaseAll() {}
    virtual void CursorDeleteAll() {}
    // Normalized window position of a cursor; (0, 0) when it does not exist.
    virtual void CursorGetCursorPosition(int /*index*/, float& x, float& y)
    {
        x = 0.0f;
        y = 0.0f;
    }
    // Whether cursor `index` exists, and its position in device pixels.
    virtual bool CursorGetCursor(int /*index*/) { return false; }
    virtual void CursorGetDevicePosition(int /*index*/, int& x, int& y)
    {
        x = 0;
        y = 0;
    }
    // One cursor per mouse, each driven by the raw input of its mouse.
    virtual bool CursorIsMultipleEnabled() { return false; }

    // ---- what the play mode hands the renderer of the cursors (CursorPicture) ----
    virtual int CursorGetCursorCount() { return 0; }
    virtual bool CursorIsHidden(int /*index*/) { return true; }
    // The drawn square's side in pixels, the image's offset (x right, y up)
    // and its tint.
    virtual float CursorGetSize(int /*index*/) { return 0.0f; }
    virtual void CursorGetOffset(int /*index*/, float& x, float& y)
    {
        x = 0.0f;
        y = 0.0f;
    }
    virtual Color CursorGetColor(int /*index*/) { return Color(1.0f, 1.0f, 1.0f, 1.0f); }
    // The cursor's texture handle (a `Handle<Z6Texture>`); false when it has none.
    virtual bool CursorGetTexture(int /*index*/, HandleBase& /*out*/) { return false; }
    // The index of the primary cursor, the first of the list.
    virtual int CursorGetPrimaryCursor() { return 0; }
    // The agent the cursor rolls over (null: none), and moving onto or off one.
    virtual Agent* CursorGetRolloverAgent(int /*index*/) { return nullptr; }
    virtual void CursorRollOnAgent(int /*index*/, Agent* /*agent*/) {}
    virtual void CursorRollOffAgent(int /*index*/) {}

    virtual bool DirectInputIsJoystickEnabled() { return false; }

    // The raw mouse input: the cursor position it keeps (client pixels) and,
    // with multiple cursors, one position and one id per mouse.
    virtual void RawInputGetCursorPosition(float& x, float& y)
    {
        x = 0.0f;
        y = 0.0f;
    }
    virtual void RawInputSetCursorPosition(float /*x*/, float /*y*/) {}
    virtual int RawInputGetMouseCount() { return 0; }
    // The value kept for mouse `index`; -1 out of range.
    virtual int RawInputGetMouseButtons(int /*index*/) { return -1; }
    virtual void RawInputGetMousePosition(int /*index*/, float& x, float& y)
    {
        x = 0.0f;
        y = 0.0f;
    }
    // Clipped to the window.
    virtual void RawInputSetMousePosition(int /*index*/, float /*x*/, float /*y*/) {}
    virtual void RawInputHandleInput(const void* /*rawInput*/) {}

    // The script runtime's shutdown: the mappers let go of their script
    // functions, the cursors of their rollover callbacks.
    virtual void InputMapperReleaseAllScriptReferences() {}
    virtual void CursorClearRolloverCallbacks() {}
};
