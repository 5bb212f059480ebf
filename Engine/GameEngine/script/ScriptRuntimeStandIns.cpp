// Stand-ins for the value bridge, built after the calls into scripts
// (docs/stand-ins.md): reflected values, function references and the
// property-set metamethods.

#include "lua.h"
#include "script/LUAFunction.h"
#include "script/ScriptManager.h"

// No reflected value converts yet: each is one nil.
Ptr<ScriptObject> ScriptManager::PushMetaValue(lua_State* L, void*, MetaClassDescription*)
{
    lua_pushnil(L);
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
