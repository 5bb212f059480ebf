#pragma once

#include <string>
#include <vector>

#include "lauxlib.h"
#include "lua.h"
#include "script/ScriptManager.h"

namespace script_test {

// Runs a chunk on the main state; its error text, or "" when it ran.
inline std::string RunChunk(const std::string& chunk)
{
    lua_State* L = ScriptManager::GetState();
    std::string error;
    if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0)
        error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(no message)";
    lua_settop(L, 0);
    return error;
}

// The strings of the global array `name`, in order.
inline std::vector<std::string> GlobalStrings(const char* name)
{
    lua_State* L = ScriptManager::GetState();
    std::vector<std::string> entries;
    lua_getfield(L, LUA_GLOBALSINDEX, name);
    for (int i = 1; i <= int(lua_objlen(L, -1)); ++i) {
        lua_rawgeti(L, -1, i);
        entries.push_back(lua_tostring(L, -1));
        lua_pop(L, 1);
    }
    lua_settop(L, 0);
    return entries;
}

} // namespace script_test
