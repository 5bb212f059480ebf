/*
 * Turns Lua arguments into agents and engine objects into Lua values for the script functions. An
 * argument is tried as a name first, then as a script object whose type description selects the
 * cast. In the other direction, an object's pointer travels to ScriptManager with its matching
 * type description, while a generic handle goes through PushHandle.
 */
#include "scriptfunctions/ScriptFunctionHelpers.h"

#include "animation/controllers/PlaybackController.h"
#include "lua.h"
#include "meta/GetMetaClassDescription.h"
#include "scene/agents/Agent.h"
#include "scene/Scene.h"
#include "script/ScriptManager.h"
#include "script/values/ScriptValueStack.h"

Ptr<Agent> GetAgentFromLuaArg(lua_State* L, int index)
{
    if (ScriptManager::IsStringParam(L, index))
        return Agent::FindAgent(Symbol(script_values::TextOf(L, index)));
    const Ptr<ScriptObject> object = ScriptManager::GetScriptObjectParam(L, index, false);
    if (!object || object->GetKind() != ScriptObject::eKindObject || !object->GetObject())
        return {};
    MetaClassDescription* type = object->GetObjectDescription();
    // Descriptions are compared by address, so the cast from an untyped object runs only on an
    // exact match.
    if (type == GetMetaClassDescription<Agent>())
        return Ptr<Agent>(static_cast<Agent*>(object->GetObject()));
    if (type == GetMetaClassDescription<HandleObjectInfo>()) {
        auto* record = static_cast<HandleObjectInfo*>(object->GetObject());
        // The record names its resource's type, so a handle of another type is turned away before
        // GetObject is called on it.
        if (record->mpObjectDescription != GetMetaClassDescription<Agent>()) {
            ScriptObject::ReportWrongType();
            return {};
        }
        return Ptr<Agent>(static_cast<Agent*>(HandleBase(record).GetObject()));
    }
    return {};
}

int PushHandleToLua(lua_State* L, const HandleBase& handle)
{
    return ScriptManager::PushHandle(L, handle);
}

void PushAgentToLua(lua_State* L, const Ptr<Agent>& agent)
{
    ScriptManager::PushMetaValue(L, agent.get(), GetMetaClassDescription<Agent>());
}

Ptr<ScriptObject> GetSceneScriptObject(const Ptr<Scene>& scene)
{
    return ScriptManager::GetOrCreateScriptObject(scene.get(), GetMetaClassDescription<Scene>());
}

void PushPropertySetHandleToLua(lua_State* L, const Handle<PropertySet>& handle)
{
    // The local copy gives a non-const address without exposing the caller's handle, and lives
    // only until this function returns.
    Handle<PropertySet> value(handle);
    ScriptManager::PushMetaValue(L, &value, GetMetaClassDescription<Handle<PropertySet>>());
}

void PushControllerToLua(lua_State* L, PlaybackController* controller)
{
    ScriptManager::PushMetaValue(L, controller, GetMetaClassDescription<PlaybackController>());
}
