#pragma once

#include "resource/Ptr.h"

struct lua_State;
class Scene;

// The scene a script function's argument names: a scene name (the extension
// "scene" forced on it), a scene handle script object (loading the scene on
// demand) or an agent's table (the agent's scene). Empty for nil and for
// anything else, after the script-object reader's line on "ScriptError" when
// the argument is neither text nor a script object. Never raises a Lua error;
// the stack height is unchanged. Main thread only.
Ptr<Scene> GetSceneFromLuaArg(lua_State* L, int index);
