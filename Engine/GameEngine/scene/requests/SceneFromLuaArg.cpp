/*
 * Resolves a Lua argument to a scene by testing for nil, then text, then a script object, whose
 * type description decides how its untyped pointer is cast.
 */
#include "scene/requests/SceneFromLuaArg.h"

#include "lua.h"
#include "scene/agents/Agent.h"
#include "scene/Scene.h"
#include "script/ScriptManager.h"
#include "script/values/HandleFromLuaArg.h"
#include "shell/seams/SceneSeam.h"

Ptr<Scene> GetSceneFromLuaArg(lua_State* L, int index)
{
    if (lua_type(L, index) == LUA_TNIL)
        return {};
    // lua_isstring also accepts numbers, so a number is looked up as a scene name too.
    if (lua_isstring(L, index))
        return Ptr<Scene>(GetHandleFromLuaArg<Scene>(L, index).GetObject());
    const Ptr<ScriptObject> object = ScriptManager::GetScriptObjectParam(L, index, false);
    if (!object || object->GetKind() != ScriptObject::eKindObject || !object->GetObject())
        return {};
    MetaClassDescription* type = object->GetObjectDescription();
    if (type == GetMetaClassDescription<HandleObjectInfo>()) {
        auto* record = static_cast<HandleObjectInfo*>(object->GetObject());
        // The handle of another resource names no scene.
        if (record->mpObjectDescription != GetMetaClassDescription<Scene>())
            return {};
        return Ptr<Scene>(Handle<Scene>(record).GetObject());
    }
    // Without the null test, two null descriptions would compare equal and an object of unknown
    // type would be cast to Agent.
    if (type && type == SceneSeam::Get().GetAgentDescription())
        return static_cast<Agent*>(object->GetObject())->mpScene;
    return {};
}
