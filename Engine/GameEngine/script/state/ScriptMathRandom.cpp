#include "script/state/ScriptMathRandom.h"

#include <cmath>

#include "core/math/RandomNumbers.h"
#include "core/math/SaturatingConversion.h"
#include "lauxlib.h"
#include "lua.h"

namespace {

int CheckInt(lua_State* L, int index)
{
    return SaturatingToInt(luaL_checknumber(L, index));
}

// Lua's own math.random over the engine generator, with its range of
// 0..32767 (so a draw of 32767 gives 0, as the remainder in Lua's formula does).
int MathRandom(lua_State* L)
{
    const lua_Number r = static_cast<lua_Number>(RandomNumbers::Draw() % RandomNumbers::kMax) /
                         static_cast<lua_Number>(RandomNumbers::kMax);
    switch (lua_gettop(L)) {
    case 0: lua_pushnumber(L, r); break;
    case 1: {
        const int u = CheckInt(L, 1);
        luaL_argcheck(L, 1 <= u, 1, "interval is empty");
        lua_pushnumber(L, std::floor(r * static_cast<lua_Number>(u)) + 1);
        break;
    }
    case 2: {
        const int l = CheckInt(L, 1);
        const int u = CheckInt(L, 2);
        luaL_argcheck(L, l <= u, 2, "interval is empty");
        // In double: u - l + 1 overflows an int for the widest intervals.
        const double span = static_cast<double>(u) - static_cast<double>(l) + 1.0;
        lua_pushnumber(L, static_cast<lua_Number>(std::floor(r * span) + l));
        break;
    }
    default: return luaL_error(L, "wrong number of arguments");
    }
    return 1;
}

int MathRandomSeed(lua_State* L)
{
    RandomNumbers::Seed(static_cast<uint32_t>(CheckInt(L, 1)));
    return 0;
}

} // namespace

void InstallEngineRandom(lua_State* L)
{
    lua_getfield(L, LUA_GLOBALSINDEX, "math");
    if (lua_istable(L, -1)) {
        lua_pushcclosure(L, &MathRandom, 0);
        lua_setfield(L, -2, "random");
        lua_pushcclosure(L, &MathRandomSeed, 0);
        lua_setfield(L, -2, "randomseed");
    }
    lua_pop(L, 1);
}
