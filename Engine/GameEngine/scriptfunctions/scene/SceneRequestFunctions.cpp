// Script functions that ask for scenes to be opened, added and removed in the
// next frame's scene step, or act on the open scenes at once.

#include "scene/requests/SceneRequests.h"
#include "scene/Scene.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "scriptfunctions/scene/SceneArguments.h"
#include "scriptfunctions/scene/SceneCallbackText.h"
#include "scriptfunctions/ScriptFunctionFrame.h"

namespace {

// Argument `index` as text when the call brings a string (or number) there,
// else null. The text lives on the Lua stack: it is used before Clear.
const char* OptionalText(const ScriptFunctionFrame& frame, int index)
{
    return frame.Has(index) && lua_isstring(frame.L(), index) ? lua_tostring(frame.L(), index) : nullptr;
}

int SceneOpen(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const String fileName = GetSceneFileNameFromLuaArg(L, 1);
    const String callback =
        BuildSceneOpenCallback(fileName, frame.ArgCount(), OptionalText(frame, 2), OptionalText(frame, 3));
    frame.Clear();
    RunEngineOnScenePreOpen();
    SetPendingSceneOpen(fileName, callback);
    return frame.Return();
}

int SceneAdd(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const String fileName = GetSceneFileNameFromLuaArg(L, 1);
    const String callback = BuildSceneAddCallback(frame.ArgCount(), OptionalText(frame, 2), OptionalText(frame, 3));
    frame.Clear();
    QueueSceneAdd(fileName, callback);
    return frame.Return();
}

int SceneRemove(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const String fileName = GetSceneFileNameFromLuaArg(L, 1);
    frame.Clear();
    QueueSceneRemoval(fileName);
    return frame.Return();
}

int SceneRemoveAll(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    Scene::RemoveAll();
    return frame.Return();
}

int ScenePrepareToRender(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const String fileName = GetSceneFileNameFromLuaArg(L, 1);
    frame.Clear();
    if (const Ptr<Scene> scene = Scene::FindByName(fileName))
        scene->PrepareToRender();
    return frame.Return();
}

ScriptBindingGroup& sGroup = GetScriptBindingGroup(eScriptGroupScene);
ScriptBindingEntry sSceneOpen(sGroup, &SceneOpen, "SceneOpen");
ScriptBindingEntry sSceneAdd(sGroup, &SceneAdd, "SceneAdd");
ScriptBindingEntry sSceneRemove(sGroup, &SceneRemove, "SceneRemove");
ScriptBindingEntry sSceneRemoveAll(sGroup, &SceneRemoveAll, "SceneRemoveAll");
ScriptBindingEntry sScenePrepareToRender(sGroup, &ScenePrepareToRender, "ScenePrepareToRender");

} // namespace
