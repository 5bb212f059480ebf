#pragma once

#include "core/text/String.h"

struct lua_State;

// Argument readers the scene functions share. Main thread only; none raises
// a Lua error or changes the stack height.

// A scene file name argument: its text (empty for anything but a string or
// number) with the extension "scene" put in place of any it has.
String GetSceneFileNameFromLuaArg(lua_State* L, int index);

// An agent named by an argument, for a record lookup: a string or number is
// the name (whether or not such an agent exists); an agent's table or the
// handle object of an agent resource gives that agent's name. False for
// anything else, after the wrong-type line for the handle of another
// resource and the script-object reader's line for a value that is no table.
bool GetAgentNameFromLuaArg(lua_State* L, int index, String& name);
