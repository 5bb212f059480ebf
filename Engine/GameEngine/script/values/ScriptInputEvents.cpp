// Input events handed to the game's input handlers: one event table per
// call, as the handler's argument or after the handler's own table.

#include "lua.h"
#include "script/ScriptManager.h"
#include "shell/seams/SceneSeam.h"

namespace {

void SetNumber(lua_State* L, ScriptManager::KeyRef key, lua_Number value)
{
    ScriptManager::PushInternedKey(L, key);
    lua_pushnumber(L, value);
    lua_settable(L, -3);
}

// Pushes the event table, its keys in their fixed order.
void PushEventTable(lua_State* L, int inputCode, int event, float x, float y, Agent* agent, int controller)
{
    lua_checkstack(L, 4);
    // Sized for its seven keys: no rehash while it is filled.
    lua_createtable(L, 0, 7);
    SetNumber(L, ScriptManager::eKeyCode, inputCode);
    SetNumber(L, ScriptManager::eKeyType, event);
    SetNumber(L, ScriptManager::eKeyX, x);
    SetNumber(L, ScriptManager::eKeyY, y);
    SetNumber(L, ScriptManager::eKeyController, controller);

    ScriptManager::PushInternedKey(L, ScriptManager::eKeyAgent);
    const Ptr<ScriptObject> twin = agent ? ScriptManager::GetAgentScriptObject(agent) : Ptr<ScriptObject>();
    if (!twin || twin->PushToLua(L, false) == 0)
        lua_pushnil(L);
    lua_settable(L, -3);

    ScriptManager::PushInternedKey(L, ScriptManager::eKeyAgentName);
    const String name = agent ? SceneSeam::Get().AgentGetName(agent) : String();
    lua_pushlstring(L, name.data(), name.size());
    lua_settable(L, -3);
}

} // namespace

void ScriptManager::CallInputEventFunction(lua_State* L, int functionRef, int inputCode, int event, float x, float y,
                                           Ptr<Agent> agent, int controller)
{
    lua_checkstack(L, 2);
    lua_rawgeti(L, LUA_GLOBALSINDEX, functionRef);
    const int function = lua_gettop(L);
    PushEventTable(L, inputCode, event, x, y, agent.get(), controller);
    ExecuteCall(L, function);
}

void ScriptManager::CallInputEventMethod(lua_State* L, int inputCode, int event, float x, float y, Ptr<Agent> agent,
                                         int controller, int tableRef, const String& methodName)
{
    lua_checkstack(L, 4);
    lua_rawgeti(L, LUA_GLOBALSINDEX, tableRef);
    const int table = lua_gettop(L);
    PushField(L, table, methodName.c_str());
    const int method = lua_gettop(L);
    lua_pushvalue(L, table);
    PushEventTable(L, inputCode, event, x, y, agent.get(), controller);
    ExecuteCall(L, method);
    lua_remove(L, table);
}
