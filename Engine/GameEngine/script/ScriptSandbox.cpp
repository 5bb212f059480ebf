#include <string>

#include "lauxlib.h"
#include "lua.h"
#include "script/ScriptConsole.h"
#include "script/ScriptManager.h"

// Scripts may come from downloaded content: they run no programs, load no
// native code and reach no memory of the engine. The rest of io and os stays;
// of the debug library only traceback, which reads and changes nothing.

namespace {

void ReportInert(const char* function)
{
    ScriptConsoleWrite(0, "ScriptError", std::string(function) + " is not available to scripts.\n");
}

// As when no command can run: -1 (0 when asked whether a shell exists).
int InertExecute(lua_State* L)
{
    ReportInert("os.execute");
    lua_pushinteger(L, lua_isnoneornil(L, 1) ? 0 : -1);
    return 1;
}

// As a failed popen: nil and a message.
int InertPopen(lua_State* L)
{
    ReportInert("io.popen");
    lua_pushnil(L);
    lua_pushliteral(L, "io.popen is not available to scripts");
    return 2;
}

// As a platform without dynamic libraries: nil, a message and "absent".
int InertLoadLib(lua_State* L)
{
    ReportInert("package.loadlib");
    lua_pushnil(L);
    lua_pushliteral(L, "package.loadlib is not available to scripts");
    lua_pushliteral(L, "absent");
    return 3;
}

// Any other function of a library: nothing happens, the result is nil.
int InertFunction(lua_State* L)
{
    ReportInert(lua_tostring(L, lua_upvalueindex(1)));
    return 0;
}

void PushInert(lua_State* L, const char* name)
{
    lua_pushstring(L, name);
    lua_pushcclosure(L, &InertFunction, 1);
}

// The debug library hands out the registry, metatables of userdata, upvalues
// and hooks: with them a script forges the engine's userdata or stops every
// thread. A table of inert functions takes its place (in package.loaded too,
// so require finds no other).
void ReplaceDebugLibrary(lua_State* L)
{
    lua_getfield(L, LUA_GLOBALSINDEX, "debug");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    const int original = lua_gettop(L);
    lua_newtable(L);
    const int replacement = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, original) != 0) {
        lua_pop(L, 1);
        if (lua_type(L, -1) != LUA_TSTRING)
            continue;
        const std::string key = lua_tostring(L, -1);
        lua_pushvalue(L, -1);
        if (key == "traceback")
            lua_getfield(L, original, "traceback");
        else
            PushInert(L, ("debug." + key).c_str());
        lua_rawset(L, replacement);
    }
    lua_pushvalue(L, replacement);
    lua_setfield(L, LUA_GLOBALSINDEX, "debug");
    lua_getfield(L, LUA_GLOBALSINDEX, "package");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "loaded");
        if (lua_istable(L, -1)) {
            lua_pushvalue(L, replacement);
            lua_setfield(L, -2, "debug");
        }
        lua_pop(L, 1);
    }
    lua_settop(L, original - 1);
}

// require's searcher for Lua modules: "a.b" is the script "a/b.lua", read
// through the engine's loader like dofile.
int SearchEngineScripts(lua_State* L)
{
    const char* module = luaL_checkstring(L, 1);
    const char* path = luaL_gsub(L, module, ".", "/");
    lua_pushfstring(L, "%s.lua", path);
    const char* name = lua_tostring(L, -1);
    const int status = ScriptManager::LoadScriptFile(L, name);
    if (status == 0)
        return 1;
    if (status == LUA_ERRFILE) {
        lua_pushfstring(L, "\n\tno script '%s'", name);
        return 1;
    }
    return luaL_error(L, "error loading module '%s' from script '%s':\n\t%s", module, name, lua_tostring(L, -1));
}

void SetField(lua_State* L, const char* table, const char* name, lua_CFunction function)
{
    lua_getfield(L, LUA_GLOBALSINDEX, table);
    if (lua_istable(L, -1)) {
        lua_pushcclosure(L, function, 0);
        lua_setfield(L, -2, name);
    }
    lua_pop(L, 1);
}

} // namespace

void ScriptManager::InstallSandbox(lua_State* L)
{
    SetField(L, "os", "execute", &InertExecute);
    SetField(L, "io", "popen", &InertPopen);
    SetField(L, "package", "loadlib", &InertLoadLib);
    // newproxy(u) gives a new userdata the metatable of any other, the file
    // handles' included.
    PushInert(L, "newproxy");
    lua_setfield(L, LUA_GLOBALSINDEX, "newproxy");
    ReplaceDebugLibrary(L);

    // Keep the preload searcher; the native-library searchers go.
    lua_getfield(L, LUA_GLOBALSINDEX, "package");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "loaders");
        if (lua_istable(L, -1)) {
            lua_rawgeti(L, -1, 1);
            lua_newtable(L);
            lua_insert(L, -2);
            lua_rawseti(L, -2, 1);
            lua_pushcclosure(L, &SearchEngineScripts, 0);
            lua_rawseti(L, -2, 2);
            lua_setfield(L, -3, "loaders");
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}
