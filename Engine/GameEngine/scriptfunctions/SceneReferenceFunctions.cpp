// Script functions over the scenes a scene borrows agents from.

#include "lua.h"
#include "meta/GetMetaClassDescription.h"
#include "scene/Scene.h"
#include "scene/SceneFromLuaArg.h"
#include "script/ScriptBindingGroups.h"
#include "script/ScriptManager.h"
#include "script/values/HandleFromLuaArg.h"
#include "scriptfunctions/SceneArguments.h"

namespace {

using namespace scenefn;

int SceneAddReference(lua_State* L)
{
    lua_checkstack(L, 2);
    const Ptr<Scene> scene = GetSceneFromLuaArg(L, 1);
    // Both arguments are read before the stack is cleared, and the handle is kept by value beyond
    // that.
    const Handle<Scene> referenced = GetHandleFromLuaArg<Scene>(L, 2);
    lua_settop(L, 0);
    // A reference is added only if its scene can be had now; otherwise the call does nothing and
    // the script gets no result.
    if (scene && referenced.GetObject())
        scene->AddReferenceScene(referenced);
    return lua_gettop(L);
}

// The scene itself as a script object, not the handle of its record.
int SceneGetReferencedScene(lua_State* L)
{
    // Taken before the stack is cleared, so a missing index can be told from one that was given.
    const int argCount = lua_gettop(L);
    lua_checkstack(L, 2);
    const Ptr<Scene> scene = GetSceneFromLuaArg(L, 1);
    // Indices count from 0, and without one the first reference is meant. A fraction is cut, so
    // 1.7 asks for index 1.
    const int index = argCount >= 2 ? GetIntFromLuaArg(L, 2) : 0;
    lua_settop(L, 0);
    // The null test stands first because the size is read through scene. With three references, 0
    // to 2 pass and 3 gives nil.
    if (!scene || index < 0 || index >= scene->GetReferencedScenes().GetSize()) {
        lua_pushnil(L);
        return lua_gettop(L);
    }
    // When the reference has no object nothing is pushed, so the script gets no result at all,
    // whereas a bad index gives nil.
    if (Scene* referenced = scene->GetReferencedScenes()[index].GetObject())
        if (const Ptr<ScriptObject> object =
                ScriptManager::GetOrCreateScriptObject(referenced, GetMetaClassDescription<Scene>()))
            object->PushToLua(L, false);
    return lua_gettop(L);
}

ScriptBindingGroup& sGroup = GetScriptBindingGroup(eScriptGroupScene);
ScriptBindingEntry sSceneAddReference(sGroup, &SceneAddReference, "SceneAddReference");
ScriptBindingEntry sSceneGetReferencedScene(sGroup, &SceneGetReferencedScene, "SceneGetReferencedScene");

} // namespace
