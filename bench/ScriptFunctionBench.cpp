// The script function frame beside a bare C function, in one run on the
// engine's own state: 10^6 calls from a Lua loop of a registered no-op
// ("LuaSetTrace": count, clear, return) and of a registered reader
// ("GetFrameNumber"), beside bare lua_CFunctions doing the same Lua work.

#include <benchmark/benchmark.h>

#include <string>

#include "lauxlib.h"
#include "lua.h"
#include "script/ScriptManager.h"
#include "TimeRecordingReporter.h"

namespace {

constexpr int kCallsPerLoop = 1000;
constexpr int64_t kLoops = 1000; // 10^6 calls

int BareNoOp(lua_State*)
{
    return 0;
}

int BarePushNumber(lua_State* L)
{
    lua_pushinteger(L, 7);
    return 1;
}

// Compiles a loop that calls the global `function` kCallsPerLoop times.
int CompileLoop(lua_State* L, const char* function)
{
    const std::string chunk =
        std::string("local f = ") + function + "\nfor i = 1, " + std::to_string(kCallsPerLoop) + " do f() end";
    luaL_loadstring(L, chunk.c_str());
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

void RunLoops(benchmark::State& state, const char* function)
{
    ScriptManager::Initialize();
    lua_State* L = ScriptManager::GetState();
    lua_register(L, "BareNoOp", &BareNoOp);
    lua_register(L, "BarePushNumber", &BarePushNumber);
    const int loop = CompileLoop(L, function);
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
        lua_call(L, 0, 0);
    }
    luaL_unref(L, LUA_REGISTRYINDEX, loop);
    ScriptManager::Shutdown();
}

void BM_RegisteredNoOp(benchmark::State& state)
{
    RunLoops(state, "LuaSetTrace");
}
BENCHMARK(BM_RegisteredNoOp)->Iterations(kLoops);

void BM_BareNoOp(benchmark::State& state)
{
    RunLoops(state, "BareNoOp");
}
BENCHMARK(BM_BareNoOp)->Iterations(kLoops);

void BM_RegisteredFrameNumber(benchmark::State& state)
{
    RunLoops(state, "GetFrameNumber");
}
BENCHMARK(BM_RegisteredFrameNumber)->Iterations(kLoops);

void BM_BarePushNumber(benchmark::State& state)
{
    RunLoops(state, "BarePushNumber");
}
BENCHMARK(BM_BarePushNumber)->Iterations(kLoops);

} // namespace

int main(int argc, char** argv)
{
    return TimeRecordingReporter::RunAndPrintRatios(
        argc, argv,
        {
            {"BM_RegisteredNoOp/iterations:1000", "BM_BareNoOp/iterations:1000",
             "registered no-op through the frame / bare C function (aim < 1.5)"},
            {"BM_RegisteredFrameNumber/iterations:1000", "BM_BarePushNumber/iterations:1000",
             "GetFrameNumber through the frame / bare push of a number"},
        });
}
