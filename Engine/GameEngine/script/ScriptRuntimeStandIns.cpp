// Stand-ins for the parts of the runtime built after script objects and
// threads (docs/stand-ins.md): commands, function references, deferred
// callbacks and the property-set metamethods.

#include "lua.h"
#include "script/LUAFunction.h"
#include "script/ScriptCallbackQueue.h"
#include "script/ScriptManager.h"

DCArray<String> ScriptManager::ExecuteCommand(const String&)
{
    return {};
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

void LUAFunction::ReleaseAll() {}

void ScriptCallbackQueue::Clear() {}
