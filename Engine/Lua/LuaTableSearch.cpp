// table.find and table.contains: a walk in lua_next order (array part first)
// comparing each value with lua_equal, so __eq metamethods take part.

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

namespace {

// Leaves the key of the first equal value on top and answers true, or
// answers false with the stack as it was after the walk.
bool FindValue(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_settop(L, 2); // a missing value compares as nil
    lua_pushnil(L);
    while (lua_next(L, 1) != 0) {
        if (lua_equal(L, 2, -1)) {
            lua_pop(L, 1);
            return true;
        }
        lua_pop(L, 1);
    }
    return false;
}

} // namespace

extern "C" int lua_tablefind(lua_State* L)
{
    if (!FindValue(L))
        lua_pushnil(L);
    return 1;
}

extern "C" int lua_tablecontains(lua_State* L)
{
    lua_pushboolean(L, FindValue(L));
    return 1;
}
