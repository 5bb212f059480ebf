#pragma once

#include "animation/controllers/PlaybackController.h"
#include "scriptfunctions/controller/ControllerFunctions.h"
#include "scriptfunctions/ScriptFunctionFrame.h"

// The frame of a function that does one thing to its controller (argument
// 1), given the number of argument 2 or its flag; without a controller it
// does nothing and returns nothing.
template <class Operation>
int WithController(lua_State* L, Operation operation)
{
    ScriptFunctionFrame frame(L);
    PlaybackController* controller = GetControllerFromLuaArg(L, 1);
    frame.Clear();
    if (controller)
        operation(*controller);
    return frame.Return();
}

// Argument 2 is stored: held to `range` (the frame's rule), so a number that
// is not finite or out of range changes nothing.
template <class Operation>
int WithControllerAndNumber(lua_State* L, ScriptNumberRange range, Operation operation)
{
    ScriptFunctionFrame frame(L);
    PlaybackController* controller = GetControllerFromLuaArg(L, 1);
    const float number = frame.StoredNumber(2, range);
    frame.Clear();
    if (controller && !frame.Refused())
        operation(*controller, number);
    return frame.Return();
}

// Argument 2 true sets the bits, false or absent clears them.
inline int SetControllerFlag(lua_State* L, uint32_t bits)
{
    ScriptFunctionFrame frame(L);
    PlaybackController* controller = GetControllerFromLuaArg(L, 1);
    const bool on = frame.Bool(2);
    frame.Clear();
    if (controller)
        controller->mFlags = on ? controller->mFlags | bits : controller->mFlags & ~bits;
    return frame.Return();
}
