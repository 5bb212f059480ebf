// The script maths functions from a Lua loop, 10^6 calls each: VectorAdd,
// which makes a new table per call, beside VectorAddInPlace and
// VectorSetLengthInPlace, which write into the caller's table and should take
// no heap at all, and a bare Lua loop building the same table as the
// reference. Per call, "allocs" counts the process's heap allocations and
// "luaAllocs" the blocks Lua asks its allocator for (the engine gives Lua a
// pool of its own, which the first count does not see).

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "lauxlib.h"
#include "lua.h"
#include "MallocCounter.h"
#include "script/ScriptManager.h"
#include "TimeRecordingReporter.h"

namespace {

constexpr int kCallsPerLoop = 1000;
constexpr int64_t kLoops = 1000; // 10^6 calls

struct CountingAllocator {
    lua_Alloc mInner = nullptr;
    void* mInnerData = nullptr;
    uint64_t mAllocs = 0;

    static void* Alloc(void* ud, void* block, size_t oldSize, size_t newSize)
    {
        auto* self = static_cast<CountingAllocator*>(ud);
        if (newSize > oldSize)
            ++self->mAllocs;
        return self->mInner(self->mInnerData, block, oldSize, newSize);
    }
};

// A chunk that runs `body` kCallsPerLoop times with a and b two vectors.
int CompileLoop(lua_State* L, const char* body)
{
    const std::string chunk = std::string("local a, b = {x = 1, y = 2, z = 3}, {x = 0.5, y = -1, z = 2}\n") +
                              "for i = 1, " + std::to_string(kCallsPerLoop) + " do " + body + " end";
    luaL_loadstring(L, chunk.c_str());
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

void RunLoops(benchmark::State& state, const char* body)
{
    ScriptManager::Initialize();
    lua_State* L = ScriptManager::GetState();
    const int loop = CompileLoop(L, body);
    CountingAllocator counting;
    counting.mInner = lua_getallocf(L, &counting.mInnerData);
    lua_setallocf(L, &CountingAllocator::Alloc, &counting);
    const uint64_t before = gMallocs.load();
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
        lua_call(L, 0, 0);
    }
    const double calls = double(state.iterations()) * kCallsPerLoop;
    state.counters["allocs"] = kCountsMallocs ? double(gMallocs.load() - before) / calls : -1.0;
    state.counters["luaAllocs"] = double(counting.mAllocs) / calls;
    lua_setallocf(L, counting.mInner, counting.mInnerData);
    luaL_unref(L, LUA_REGISTRYINDEX, loop);
    ScriptManager::Shutdown();
}

void BM_VectorAdd(benchmark::State& state)
{
    RunLoops(state, "local c = VectorAdd(a, b)");
}
BENCHMARK(BM_VectorAdd)->Iterations(kLoops);

void BM_VectorAddInPlace(benchmark::State& state)
{
    RunLoops(state, "VectorAddInPlace(a, b)");
}
BENCHMARK(BM_VectorAddInPlace)->Iterations(kLoops);

void BM_VectorSetLengthInPlace(benchmark::State& state)
{
    RunLoops(state, "VectorSetLengthInPlace(a, 2)");
}
BENCHMARK(BM_VectorSetLengthInPlace)->Iterations(kLoops);

// What VectorAdd's result costs Lua itself: the same table built in Lua.
void BM_LuaTableOfThree(benchmark::State& state)
{
    RunLoops(state, "local c = {x = a.x + b.x, y = a.y + b.y, z = a.z + b.z}");
}
BENCHMARK(BM_LuaTableOfThree)->Iterations(kLoops);

} // namespace

int main(int argc, char** argv)
{
    return TimeRecordingReporter::RunAndPrintRatios(
        argc, argv,
        {
            {"BM_VectorAdd/iterations:1000", "BM_LuaTableOfThree/iterations:1000",
             "VectorAdd / the same table built in Lua"},
            {"BM_VectorAddInPlace/iterations:1000", "BM_VectorAdd/iterations:1000", "VectorAddInPlace / VectorAdd"},
        });
}
