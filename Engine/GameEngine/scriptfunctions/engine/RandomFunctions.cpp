// Script random numbers, drawn from the engine's generator (the one Lua's
// math.random uses too).

#include <algorithm>
#include <cstdint>
#include <ctime>

#include "core/math/RandomNumbers.h"
#include "core/math/SaturatingConversion.h"
#include "lua.h"
#include "script/bindings/ScriptBindingEntry.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "scriptfunctions/ScriptFunctionFrame.h"

namespace {

// Gives scripts a seed function and two ranged draws, all on one shared generator. Both draws
// scale the fraction made here, which runs from 0 to 1 with 1 included when the draw equals kMax.
// Seeding therefore fixes the sequence for both, and each call uses up one draw.
float DrawFraction()
{
    return static_cast<float>(RandomNumbers::Draw()) / static_cast<float>(RandomNumbers::kMax);
}

int RandomSeed(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const int64_t n = frame.Has(1) ? SaturatingToInt64(lua_tonumber(L, 1)) : 0;
    frame.Clear();
    // Keeps the low 32 bits, so -1 seeds with 4294967295.
    uint32_t seed = static_cast<uint32_t>(static_cast<uint64_t>(n));
    // A missing argument, or 0, seeds from the clock, so 0 cannot be used for a repeatable
    // sequence.
    if (n == 0)
        seed = static_cast<uint32_t>(static_cast<uint64_t>(std::time(nullptr)));
    RandomNumbers::Seed(seed);
    return frame.Return();
}

int RandomFloat(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const float a = frame.Number(1);
    const float b = frame.Number(2);
    frame.Clear();
    const float r = DrawFraction();
    // The bounds may come in either order: 5 and 1 with r = 0.25 give 4.
    lua_pushnumber(L, a + (b - a) * r);
    return frame.Return();
}

int RandomInt(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const int a = frame.Int(1);
    const int b = frame.Int(2);
    frame.Clear();
    const int lo = std::min(a, b);
    const int hi = std::max(a, b);
    const float r = DrawFraction();
    // The added 1 gives hi a share equal to the others: for 1 to 6, r = 0.5 gives 1 + 6 * 0.5 = 4.
    const float x = static_cast<float>(lo) + ((static_cast<float>(hi) + 1.0f) - static_cast<float>(lo)) * r;
    // At r = 1 the same range gives 7, which the minimum brings back to 6.
    lua_pushinteger(L, std::min(SaturatingToInt(x), hi));
    return frame.Return();
}

ScriptBindingGroup& Group()
{
    return GetScriptBindingGroup(eScriptGroupEngine);
}

ScriptBindingEntry sRandomSeed(Group(), &RandomSeed, "RandomSeed");
ScriptBindingEntry sRandomInt(Group(), &RandomInt, "RandomInt");
ScriptBindingEntry sRandomFloat(Group(), &RandomFloat, "RandomFloat");

} // namespace
