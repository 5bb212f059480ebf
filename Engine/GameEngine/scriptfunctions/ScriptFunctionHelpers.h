#pragma once

#include "core/text/Symbol.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"
#include "resource/HandleBase.h"
#include "resource/Ptr.h"
#include "script/objects/ScriptObject.h"
#include "script/values/HandleFromLuaArg.h"
#include "script/values/PushToLua.h"

struct lua_State;
class Agent;
class PlaybackController;
class Scene;

// The argument readers and result pushers the script functions share. None
// raises a Lua error; readers leave the stack height as they found it. The
// pointers they give are valid for the call only. Main thread only.
//
// Resource arguments: GetHandleFromLuaArg<T>(L, index) (script/values/
// HandleFromLuaArg.h) forces T's own extension on a name; the sound
// starters pass theirs with GetHandleFromLuaArg<T>(L, index, "wav").
// Symbols: PushSymbolToLua (script/values/PushToLua.h). Scenes named by an
// argument: GetSceneFromLuaArg (scene/requests/SceneFromLuaArg.h). Scene removal:
// QueueSceneRemoval (scene/requests/SceneRequests.h).

// A name (a number is taken as its text) looks the agent up in every scene;
// an agent's table gives the agent; a handle object whose resource is an
// agent gives that (loaded on demand). Null otherwise: silently for an
// unknown name, nil or another engine object; the script-object reader's
// line for other values; ": ScriptObject is not of requested type." for a
// handle of another resource type.
Ptr<Agent> GetAgentFromLuaArg(lua_State* L, int index);

// Pushes the twin of the handle's record and returns the new top; pushes
// nothing and returns 0 for an empty handle. Nothing is loaded.
int PushHandleToLua(lua_State* L, const HandleBase& handle);
// The agent's table, or nil for null; exactly one value.
void PushAgentToLua(lua_State* L, const Ptr<Agent>& agent);
// The scene's own twin (not its handle's), made on first use.
Ptr<ScriptObject> GetSceneScriptObject(const Ptr<Scene>& scene);
// The set's handle object (loading the set), or nil when the handle is empty
// or the set cannot be loaded; exactly one value.
void PushPropertySetHandleToLua(lua_State* L, const Handle<PropertySet>& handle);
// The controller's table, or nil for null; exactly one value.
void PushControllerToLua(lua_State* L, PlaybackController* controller);
