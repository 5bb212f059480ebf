#pragma once

#include <cstdint>

// One input of one mouse: relative motion, where the system pointer is in
// the window's client area, the button transitions and the wheel.
struct RawMouseInput {
    // Button transitions, any number at once.
    enum ButtonFlags : uint16_t {
        eLeftDown = 0x0001,
        eLeftUp = 0x0002,
        eRightDown = 0x0004,
        eRightUp = 0x0008,
        eMiddleDown = 0x0010,
        eMiddleUp = 0x0020,
        eButton4Down = 0x0040,
        eButton4Up = 0x0080,
        eButton5Down = 0x0100,
        eButton5Up = 0x0200,
        eWheel = 0x0400,
    };
    static constexpr int kWheelNotch = 120;

    uint32_t mDevice = 0;
    int mDeltaX = 0;
    int mDeltaY = 0;
    int mPointerX = 0;
    int mPointerY = 0;
    uint16_t mButtonFlags = 0;
    // Notches times kWheelNotch, forward positive.
    int16_t mWheelDelta = 0;
};

// What raw input does to the system pointer. Tests put their own in place.
class RawMouseSystem {
public:
    virtual ~RawMouseSystem() = default;
    // Hidden: the pointer is parked and only relative motion moves the game's
    // cursors.
    virtual void SetPointerHidden(bool hidden) = 0;
    // Client-area pixels of the window with the mouse.
    virtual void ParkPointer(int x, int y) = 0;
    virtual void PlacePointer(int x, int y) = 0;
    // The desktop's left-handed setting.
    virtual bool AreButtonsSwapped() = 0;
};

// Raw mouse input over SDL2. SDL merges every mouse into one, so the game
// sees a single device here; several devices are only ever injected.
class RawMouseSource : public RawMouseSystem {
public:
    // An SDL mouse event (motion, button, wheel) as one input; false for any
    // other event and for touches SDL passes on as a mouse.
    static bool Translate(const void* sdlEvent, RawMouseInput& out);

    // Start-up (false while SDL has no video: the pointer is left alone until
    // it has) and end: the pointer is shown and free after Stop.
    bool Start();
    void Stop();
    bool IsStarted() const { return mbStarted; }

    // Relative mode where the driver has it, else the pointer only hidden.
    void SetPointerHidden(bool hidden) override;
    // Relative mode parks the pointer itself; a warp would come back as motion.
    void ParkPointer(int x, int y) override;
    void PlacePointer(int x, int y) override;
    // SDL does not tell the setting on this platform: off.
    bool AreButtonsSwapped() override { return false; }

private:
    bool mbStarted = false;
    bool mbHidden = false;
    bool mbRelative = false;
};
