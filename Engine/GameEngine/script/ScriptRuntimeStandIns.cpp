// Stand-ins for the parts of the runtime built after the state itself
// (docs/stand-ins.md): script objects and threads, commands, function
// references, deferred callbacks and the property-set metamethods.

#include "lua.h"
#include "script/LUAFunction.h"
#include "script/ScriptCallbackQueue.h"
#include "script/ScriptManager.h"

void ScriptManager::ReleaseAllScriptObjects() {}

void ScriptManager::DeleteDeadScriptObjects() {}

void ScriptManager::ClearCurrentThread() {}

DCArray<String> ScriptManager::ExecuteCommand(const String&)
{
    return {};
}

bool ScriptManager::AppendScriptObjectText(lua_State*, int, String&)
{
    return false;
}

// No properties are visible yet.
int ScriptManager::PropertySetIndex(lua_State* L)
{
    lua_pushnil(L);
    return 1;
}

int ScriptManager::PropertySetNewIndex(lua_State*)
{
    return 0;
}

int ScriptManager::SymbolEquals(lua_State* L)
{
    lua_pushboolean(L, lua_rawequal(L, 1, 2));
    return 1;
}

int ScriptManager::CollectScriptObject(lua_State*)
{
    return 0;
}

void LUAFunction::ReleaseAll() {}

void ScriptCallbackQueue::Clear() {}
