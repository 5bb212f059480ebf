/*
 * Turns Lua stack arguments into names, agents and integers, and pushes an agent back as its
 * script object. Text is read first, and the scene file name and the agent lookups build on it. An
 * agent given as a table goes through one shared helper, which accepts either an agent or the
 * handle record of an agent resource. Bad input comes back as an empty, null, false or clamped
 * value, so callers test the result.
 */
#include "scriptfunctions/SceneArguments.h"

#include <climits>
#include <cmath>

#include "lua.h"
#include "meta/GetMetaClassDescription.h"
#include "resource/Handle.h"
#include "resource/HandleObjectInfo.h"
#include "scene/agents/Agent.h"
#include "script/objects/ScriptObject.h"
#include "script/ScriptManager.h"

namespace scenefn {

String GetTextFromLuaArg(lua_State* L, int index)
{
    size_t length = 0;
    // lua_isstring also accepts numbers, and lua_tolstring then converts the stack slot itself:
    // after reading 5, the argument is the string "5". Code that depends on the argument's Lua
    // type must look at it before this call.
    const char* text = lua_isstring(L, index) ? lua_tolstring(L, index, &length) : nullptr;
    return text ? String(text, length) : String();
}

String GetSceneFileNameFromLuaArg(lua_State* L, int index)
{
    String name = GetTextFromLuaArg(L, index);
    name.SetExtension("scene");
    return name;
}

namespace {

// The agent bound to a script object, directly or through the handle of an
// agent resource.
Agent* AgentOfScriptObject(const Ptr<ScriptObject>& object)
{
    if (!object || object->GetKind() != ScriptObject::eKindObject || !object->GetObject())
        return nullptr;
    MetaClassDescription* type = object->GetObjectDescription();
    if (type == GetMetaClassDescription<Agent>())
        return static_cast<Agent*>(object->GetObject());
    if (type == GetMetaClassDescription<HandleObjectInfo>()) {
        auto* record = static_cast<HandleObjectInfo*>(object->GetObject());
        // The record of any resource type arrives under the same description, so the type it holds
        // is checked before the typed handle is built on it.
        if (record->mpObjectDescription != GetMetaClassDescription<Agent>()) {
            ScriptObject::ReportWrongType();
            return nullptr;
        }
        return Handle<Agent>(record).GetObject();
    }
    return nullptr;
}

} // namespace

bool GetAgentNameFromLuaArg(lua_State* L, int index, String& name)
{
    // The text is taken as it is, without looking for such an agent. When the function returns
    // false, name keeps what the caller had in it.
    if (lua_isstring(L, index)) {
        name = GetTextFromLuaArg(L, index);
        return true;
    }
    Agent* agent = AgentOfScriptObject(ScriptManager::GetScriptObjectParam(L, index, false));
    if (!agent)
        return false;
    name = agent->GetName();
    return true;
}

Ptr<Agent> GetAgentArgument(lua_State* L, int index)
{
    if (ScriptManager::IsStringParam(L, index))
        return Agent::FindAgent(Symbol(GetTextFromLuaArg(L, index)));
    return Ptr<Agent>(AgentOfScriptObject(ScriptManager::GetScriptObjectParam(L, index, false)));
}

int GetIntFromLuaArg(lua_State* L, int index)
{
    // lua_tonumber gives 0 for a value that is no number. The tests come before the cast because
    // casting NaN or an out-of-range double to int is undefined: 2.9 gives 2, -2.9 gives -2 and
    // 1e12 gives INT_MAX.
    const double value = lua_tonumber(L, index);
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

void PushAgentToLua(lua_State* L, const Ptr<Agent>& agent)
{
    if (!agent) {
        lua_pushnil(L);
        return;
    }
    ScriptManager::PushMetaValue(L, agent.get(), GetMetaClassDescription<Agent>());
}

} // namespace scenefn
