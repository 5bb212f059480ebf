#pragma once

#include "core/text/String.h"
#include "resource/Ptr.h"

struct lua_State;
class Agent;

namespace scenefn {

// Readers and pushers the scene functions share. Main thread only; none of
// them raises a Lua error.

// A scene file name argument: its text (empty for anything but a string or
// number) with the extension "scene" put in place of any it has.
String GetSceneFileNameFromLuaArg(lua_State* L, int index);
// An argument's text, empty for anything but a string or number.
String GetTextFromLuaArg(lua_State* L, int index);
// An agent argument: its name (string or number; whether or not such an
// agent exists), or an agent's table, or the handle object of an agent
// resource. False for anything else, after the wrong-type line for the
// handle of another resource.
bool GetAgentNameFromLuaArg(lua_State* L, int index, String& name);
// The agent an argument names: by name among every scene's agents, an
// agent's table, or the handle object of an agent resource (loaded on
// demand). Null for anything else, after the wrong-type line for the handle
// of another resource and the reader's line for a value that is no table.
Ptr<Agent> GetAgentArgument(lua_State* L, int index);
// A number argument taken toward zero; NaN gives 0 and values beyond the
// range of int stop at its ends.
int GetIntFromLuaArg(lua_State* L, int index);
// The agent's script object, or nil for none; exactly one value.
void PushAgentToLua(lua_State* L, const Ptr<Agent>& agent);

} // namespace scenefn
