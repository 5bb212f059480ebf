#pragma once

#include "lua.h"
#include "Platform/input/VirtualPad.h"

// The runner's own input devices, which test scripts drive through functions
// of the runner (none of them is an engine function):
//   TestPadButton(name, down)  a button of the virtual pad, by SDL's name
//                              ("a", "b", "x", "y", "dpup", "leftshoulder"...)
//   TestPadAxis(name, value)   an axis ("leftx", "lefty", "righttrigger"...),
//                              -32768..32767 (triggers 0..32767)
//   TestPadUnplug(), TestPadPlug()
//   TestKey(name, down)        an SDL key event, by SDL's key name ("Right")
//   TestClick(x, y)            the pointer moved to (x, y) of the window's
//                              client area (0..1, as the screen positions of
//                              script functions), then the left button
//                              pressed and released there
// Each returns true when it did what it says. The pad functions exist only
// with --virtual-pad, whose pad is plugged in before the engine starts.
class TestDevices {
public:
    // SDL's game controller subsystem and a plugged-in Xbox pad.
    bool PlugVirtualPad();
    void Shutdown();
    // The functions, into the script state.
    void Register(lua_State* L);

private:
    static int PadButton(lua_State* L);
    static int PadAxis(lua_State* L);
    static int PadUnplug(lua_State* L);
    static int PadPlug(lua_State* L);
    static int Key(lua_State* L);
    static int Click(lua_State* L);

    static VirtualPad* spPad;
    VirtualPad mPad;
    bool mbSubsystem = false;
};
