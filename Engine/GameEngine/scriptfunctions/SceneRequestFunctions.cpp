// Script functions that ask for scenes to be opened, added and removed in the
// next frame's scene step, or act on the open scenes at once.

#include "lua.h"
#include "scene/requests/SceneRequests.h"
#include "scene/Scene.h"
#include "script/ScriptBindingGroups.h"
#include "scriptfunctions/SceneArguments.h"
#include "scriptfunctions/SceneCallbackText.h"

namespace {

using namespace scenefn;

// Argument `index` as text when it is a string (or number), else null. The
// text lives on the Lua stack: copy it before the stack is cleared.
const char* OptionalText(lua_State* L, int argCount, int index)
{
    return argCount >= index && lua_isstring(L, index) ? lua_tostring(L, index) : nullptr;
}

int SceneOpen(lua_State* L)
{
    const int argCount = lua_gettop(L);
    lua_checkstack(L, 2);
    const String fileName = GetSceneFileNameFromLuaArg(L, 1);
    const String callback =
        BuildSceneOpenCallback(fileName, argCount, OptionalText(L, argCount, 2), OptionalText(L, argCount, 3));
    lua_settop(L, 0);
    RunEngineOnScenePreOpen();
    SetPendingSceneOpen(fileName, callback);
    return lua_gettop(L);
}

int SceneAdd(lua_State* L)
{
    const int argCount = lua_gettop(L);
    lua_checkstack(L, 2);
    const String fileName = GetSceneFileNameFromLuaArg(L, 1);
    const String callback = BuildSceneAddCallback(argCount, OptionalText(L, argCount, 2), OptionalText(L, argCount, 3));
    lua_settop(L, 0);
    QueueSceneAdd(fileName, callback);
    return lua_gettop(L);
}

int SceneRemove(lua_State* L)
{
    lua_checkstack(L, 2);
    const String fileName = GetSceneFileNameFromLuaArg(L, 1);
    lua_settop(L, 0);
    QueueSceneRemoval(fileName);
    return lua_gettop(L);
}

int SceneRemoveAll(lua_State* L)
{
    lua_checkstack(L, 2);
    lua_settop(L, 0);
    Scene::RemoveAll();
    return lua_gettop(L);
}

int ScenePrepareToRender(lua_State* L)
{
    lua_checkstack(L, 2);
    const String fileName = GetSceneFileNameFromLuaArg(L, 1);
    lua_settop(L, 0);
    if (const Ptr<Scene> scene = Scene::FindByName(fileName))
        scene->PrepareToRender();
    return lua_gettop(L);
}

ScriptBindingGroup& sGroup = GetScriptBindingGroup(eScriptGroupScene);
ScriptBindingEntry sSceneOpen(sGroup, &SceneOpen, "SceneOpen");
ScriptBindingEntry sSceneAdd(sGroup, &SceneAdd, "SceneAdd");
ScriptBindingEntry sSceneRemove(sGroup, &SceneRemove, "SceneRemove");
ScriptBindingEntry sSceneRemoveAll(sGroup, &SceneRemoveAll, "SceneRemoveAll");
ScriptBindingEntry sScenePrepareToRender(sGroup, &ScenePrepareToRender, "ScenePrepareToRender");

} // namespace
