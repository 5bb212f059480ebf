#pragma once

#include "Platform/input/PadDevice.h"

// A pad that exists only in SDL (a virtual game controller), for tests and
// the script test runner: its buttons and axes are set here, and it can be
// unplugged and plugged in again. Needs SDL's game controller subsystem.
class VirtualPad {
public:
    VirtualPad() = default;
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;
    ~VirtualPad();

    // Plugs in a pad of that kind (an Xbox 360 pad, or a Logitech pad
    // by its name); false when SDL refuses.
    bool Plug(PadKind kind);
    // Unplugs it; its values are forgotten.
    void Unplug();
    bool IsPlugged() const { return mpJoystick != nullptr; }

    // SDL's controller button (SDL_GameControllerButton) and axis
    // (SDL_GameControllerAxis: sticks -32768..32767, triggers 0..32767);
    // the values reach the pad at its next poll.
    bool SetButton(int sdlButton, bool down);
    bool SetAxis(int sdlAxis, int value);

    // SDL's controller button and axis of a name as SDL spells them ("a",
    // "dpup", "leftx", "righttrigger"); -1 for another name.
    static int ButtonFromName(const char* name);
    static int AxisFromName(const char* name);

private:
    void* mpJoystick = nullptr;
    int mInstanceId = -1;
};
