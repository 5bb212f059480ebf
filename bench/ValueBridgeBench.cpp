// The value bridge beside the bare Lua work it is made of, in one run on the
// engine's own state: 10^6 round trips of a Vector3 through PushVector3 and
// GetVector3Param, beside lua_createtable with three lua_settable and three
// lua_gettable under keys fetched the same way (from references).

#include <benchmark/benchmark.h>

#include "lauxlib.h"
#include "lua.h"
#include "script/ScriptManager.h"
#include "TimeRecordingReporter.h"

namespace {

constexpr int64_t kRoundTrips = 1000000;

void BM_Vector3PushAndRead(benchmark::State& state)
{
    ScriptManager::Initialize();
    lua_State* L = ScriptManager::GetState();
    Vector3 value(1.0f, 2.0f, 3.0f);
    for (auto _ : state) {
        ScriptManager::PushVector3(L, value);
        ScriptManager::GetVector3Param(L, -1, value);
        lua_pop(L, 1);
        value.x += 1.0f;
    }
    benchmark::DoNotOptimize(value);
    ScriptManager::Shutdown();
}
BENCHMARK(BM_Vector3PushAndRead)->Iterations(kRoundTrips);

// The floor: the same table built and read back with the bare API.
void BM_LuaTableFloor(benchmark::State& state)
{
    ScriptManager::Initialize();
    lua_State* L = ScriptManager::GetState();
    const int keys[3] = {ScriptManager::GetXKeyRef(), ScriptManager::GetYKeyRef(), ScriptManager::GetZKeyRef()};
    float value[3] = {1.0f, 2.0f, 3.0f};
    for (auto _ : state) {
        lua_createtable(L, 0, 0);
        for (int i = 0; i < 3; ++i) {
            lua_rawgeti(L, LUA_GLOBALSINDEX, keys[i]);
            lua_pushnumber(L, value[i]);
            lua_settable(L, -3);
        }
        for (int i = 0; i < 3; ++i) {
            lua_rawgeti(L, LUA_GLOBALSINDEX, keys[i]);
            lua_gettable(L, -2);
            value[i] = static_cast<float>(lua_tonumber(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        value[0] += 1.0f;
    }
    benchmark::DoNotOptimize(value);
    ScriptManager::Shutdown();
}
BENCHMARK(BM_LuaTableFloor)->Iterations(kRoundTrips);

} // namespace

int main(int argc, char** argv)
{
    return TimeRecordingReporter::RunAndPrintRatios(
        argc, argv,
        {
            {"BM_Vector3PushAndRead/iterations:1000000", "BM_LuaTableFloor/iterations:1000000",
             "Vector3 push + read / bare table floor"},
        });
}
