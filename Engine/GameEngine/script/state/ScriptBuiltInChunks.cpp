#include "lauxlib.h"
#include "lua.h"
#include "script/ScriptManager.h"

namespace {

// The engine's own Lua, run into every new state in this order.
constexpr const char* kChunks[] = {
    "function kvCreateCoroutine(func) return coroutine.create(func) end",
    "function kvResumeCoroutine(func, ...) return coroutine.resume(func, ...) end",
    "_kvbCollectGlobals = true",
    "function kvSetErrorOnGlobalCreation() _kvbCollectGlobals = false end",
    "function kvDoSystemFile(file) _kvbCollectGlobals = true dofile(file) end",
    // Rewrites Lua 5.0's "for k, v in t do" into "for k, v in pairs( t ) do".
    "function kvFixupLua50Script(t) "
    "return (string.gsub(t, \"%f[%w]for ([ %w,_]+) in +([%w_.]+) +do%f[%W]\", \"for %1 in pairs( %2 ) do\")) end",
};

} // namespace

// A chunk that fails to compile or to run is skipped without a message.
void ScriptManager::RunBuiltInChunks(lua_State* L)
{
    for (const char* chunk : kChunks) {
        if (luaL_loadstring(L, chunk) != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0)
            lua_pop(L, 1);
    }
}
