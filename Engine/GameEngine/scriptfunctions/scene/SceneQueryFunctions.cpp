// Script functions that show, hide, find and list the scenes.

#include "scene/requests/SceneFromLuaArg.h"
#include "scene/Scene.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "scriptfunctions/ScriptFunctionHelpers.h"

namespace {

// One function both hides and shows: argument 2 is the new hidden state, not a toggle.
int SceneHide(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Scene> scene = GetSceneFromLuaArg(L, 1);
    const bool hidden = frame.Bool(2);
    frame.Clear();
    if (scene)
        scene->SetHidden(hidden);
    return frame.Return();
}

// Nil means that there is no such scene and false that it is shown. Both fail a Lua condition, so
// a script that cares has to compare with nil.
int SceneIsHidden(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Scene> scene = GetSceneFromLuaArg(L, 1);
    frame.Clear();
    if (scene)
        lua_pushboolean(L, scene->IsHidden());
    else
        lua_pushnil(L);
    return frame.Return();
}

int SceneIsActive(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Scene> scene = GetSceneFromLuaArg(L, 1);
    frame.Clear();
    // Here a missing scene counts as not active and gives false, not nil. The question goes to the
    // static IsActive by name, and the scene test before it keeps GetName off a null pointer.
    lua_pushboolean(L, scene && Scene::IsActive(scene->GetName()));
    return frame.Return();
}

// A scene without a cache record gives no result at all.
void PushSceneHandle(lua_State* L, const Ptr<Scene>& scene)
{
    if (scene)
        PushHandleToLua(L, scene->GetHandle());
    else
        lua_pushnil(L);
}

// Whatever form of argument names the scene, the script gets back its handle, or nil when none is
// found.
int SceneFind(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Scene> scene = GetSceneFromLuaArg(L, 1);
    frame.Clear();
    PushSceneHandle(L, scene);
    return frame.Return();
}

int SceneGetBottomScene(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    // No argument is read, but any the script passed must still go, or they would stand among the
    // results.
    frame.Clear();
    PushSceneHandle(L, Scene::GetBottomScene());
    return frame.Return();
}

int SceneGetActiveSceneNames(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const bool useSceneNames = frame.Bool(1);
    frame.Clear();
    // Without scene names every entry repeats the bottom scene's name.
    const String bottomName = useSceneNames ? String() : Scene::GetBottomSceneName();
    lua_createtable(L, 0, 0);
    int index = 0;
    // The table has one entry for each scene in the list either way. With scenes A and B in that
    // order and A at the bottom, true gives A, B and false gives A, A.
    for (Scene* scene = Scene::GetSceneList().GetHead(); scene; scene = Scene::SceneList::Next(scene)) {
        const String& name = useSceneNames ? scene->GetName() : bottomName;
        lua_pushlstring(L, name.data(), name.size());
        lua_rawseti(L, -2, ++index);
    }
    return frame.Return();
}

ScriptBindingGroup& sGroup = GetScriptBindingGroup(eScriptGroupScene);
ScriptBindingEntry sSceneHide(sGroup, &SceneHide, "SceneHide");
ScriptBindingEntry sSceneIsHidden(sGroup, &SceneIsHidden, "SceneIsHidden");
ScriptBindingEntry sSceneIsActive(sGroup, &SceneIsActive, "SceneIsActive");
ScriptBindingEntry sSceneFind(sGroup, &SceneFind, "SceneFind");
ScriptBindingEntry sSceneGetBottomScene(sGroup, &SceneGetBottomScene, "SceneGetBottomScene");
ScriptBindingEntry sSceneGetActiveSceneNames(sGroup, &SceneGetActiveSceneNames, "SceneGetActiveSceneNames");

} // namespace
