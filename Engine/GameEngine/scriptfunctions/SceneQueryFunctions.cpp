// Script functions that show, hide, find and list the scenes.

#include "lua.h"
#include "scene/Scene.h"
#include "scene/SceneFromLuaArg.h"
#include "script/ScriptBindingGroups.h"
#include "script/ScriptManager.h"

namespace {

// Shows the pattern of these functions: read the arguments, clear the stack, push results, and
// return the height as the result count. Reading after lua_settop would find nothing. Here nothing
// is pushed, so the script gets no result.
int SceneHide(lua_State* L)
{
    lua_checkstack(L, 2);
    const Ptr<Scene> scene = GetSceneFromLuaArg(L, 1);
    // A missing second argument reads as false, so calling with the scene alone shows it.
    const bool hidden = lua_toboolean(L, 2);
    lua_settop(L, 0);
    if (scene)
        scene->SetHidden(hidden);
    return lua_gettop(L);
}

// Nil means that no such scene was found, which a script can tell apart from false for a visible
// one.
int SceneIsHidden(lua_State* L)
{
    lua_checkstack(L, 2);
    const Ptr<Scene> scene = GetSceneFromLuaArg(L, 1);
    lua_settop(L, 0);
    if (scene)
        lua_pushboolean(L, scene->IsHidden());
    else
        lua_pushnil(L);
    return lua_gettop(L);
}

int SceneIsActive(lua_State* L)
{
    lua_checkstack(L, 2);
    const Ptr<Scene> scene = GetSceneFromLuaArg(L, 1);
    lua_settop(L, 0);
    // Unlike SceneIsHidden, an unknown scene gives false here and not nil.
    lua_pushboolean(L, scene && Scene::IsActive(scene->GetName()));
    return lua_gettop(L);
}

// A scene without a cache record gives no result at all.
void PushSceneHandle(lua_State* L, const Ptr<Scene>& scene)
{
    if (scene)
        ScriptManager::PushHandle(L, scene->GetHandle());
    else
        lua_pushnil(L);
}

int SceneFind(lua_State* L)
{
    lua_checkstack(L, 2);
    const Ptr<Scene> scene = GetSceneFromLuaArg(L, 1);
    lua_settop(L, 0);
    PushSceneHandle(L, scene);
    return lua_gettop(L);
}

int SceneGetBottomScene(lua_State* L)
{
    lua_checkstack(L, 2);
    lua_settop(L, 0);
    PushSceneHandle(L, Scene::GetBottomScene());
    return lua_gettop(L);
}

// Returns an array with one entry for each scene in the list, from the head on. With three scenes,
// a true argument gives their three names, and false or no argument gives the bottom scene's name
// three times. No scenes give an empty table.
int SceneGetActiveSceneNames(lua_State* L)
{
    lua_checkstack(L, 3);
    const bool useSceneNames = lua_toboolean(L, 1);
    lua_settop(L, 0);
    // Without scene names every entry repeats the bottom scene's name.
    const String bottomName = useSceneNames ? String() : Scene::GetBottomSceneName();
    lua_createtable(L, 0, 0);
    int index = 0;
    for (Scene* scene = gSceneList.GetHead(); scene; scene = Scene::SceneList::Next(scene)) {
        const String& name = useSceneNames ? scene->GetName() : bottomName;
        lua_pushlstring(L, name.data(), name.size());
        // The index is raised before use, so entries start at 1 as Lua arrays do. The call pops
        // the name and leaves the table on top.
        lua_rawseti(L, -2, ++index);
    }
    return lua_gettop(L);
}

// Must stay above the entries: objects in one file are initialised in the order of their
// definition, and each entry takes this group in its constructor.
ScriptBindingGroup& sGroup = GetScriptBindingGroup(eScriptGroupScene);
ScriptBindingEntry sSceneHide(sGroup, &SceneHide, "SceneHide");
ScriptBindingEntry sSceneIsHidden(sGroup, &SceneIsHidden, "SceneIsHidden");
ScriptBindingEntry sSceneIsActive(sGroup, &SceneIsActive, "SceneIsActive");
ScriptBindingEntry sSceneFind(sGroup, &SceneFind, "SceneFind");
ScriptBindingEntry sSceneGetBottomScene(sGroup, &SceneGetBottomScene, "SceneGetBottomScene");
ScriptBindingEntry sSceneGetActiveSceneNames(sGroup, &SceneGetActiveSceneNames, "SceneGetActiveSceneNames");

} // namespace
