/*
 * Turns Lua arguments into the names that the scene functions look up: a scene's file name, or an
 * agent's name taken from text or from the agent itself.
 */
#include "scriptfunctions/scene/SceneArguments.h"

#include "lua.h"
#include "scene/agents/Agent.h"
#include "scriptfunctions/ScriptFunctionHelpers.h"

String GetSceneFileNameFromLuaArg(lua_State* L, int index)
{
    size_t length = 0;
    const char* text = lua_isstring(L, index) ? lua_tolstring(L, index, &length) : nullptr;
    String name = text ? String(text, length) : String();
    name.SetExtension("scene");
    return name;
}

bool GetAgentNameFromLuaArg(lua_State* L, int index, String& name)
{
    if (lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER) {
        size_t length = 0;
        // Lua converts a number in its stack slot, so a later read of this index finds the string.
        const char* text = lua_tolstring(L, index, &length);
        name = String(text, length);
        return true;
    }
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, index);
    if (!agent)
        return false;
    name = agent->GetName();
    return true;
}
