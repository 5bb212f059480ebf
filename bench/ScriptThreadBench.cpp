// Script threads and script objects on the engine's main state, each beside
// the bare Lua work it is made of, in one run: an update resuming 1000 ready
// threads beside 1000 plain lua_resume calls; an update counting 1000 timed
// sleepers down; pushing an object that already has its twin beside one
// address-map lookup plus one lua_rawgeti.

#include <benchmark/benchmark.h>

#include <map>
#include <vector>

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
#include "meta/GetMetaClassDescription.h"
#include "script/ScriptManager.h"
#include "TimeRecordingReporter.h"

namespace {

struct BenchObject {
    int mValue = 0;
    static const char* GetMetaTypeName() { return "Bench::Object"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d) { return d; }
};

constexpr int kThreads = 1000;

int Sleep(lua_State* L)
{
    ScriptManager::SleepForSeconds(ScriptManager::Runtime().mpCurrentThread, static_cast<float>(lua_tonumber(L, 1)));
    lua_settop(L, 0);
    return ScriptManager::YieldThread(L);
}

// Script updates over 1000 threads started from the chunk's function f.
void RunThreadUpdates(benchmark::State& state, const char* chunk)
{
    ScriptManager::Initialize();
    lua_State* L = ScriptManager::GetState();
    lua_register(L, "Yield", &ScriptManager::YieldThread);
    lua_register(L, "Sleep", &Sleep);
    luaL_dostring(L, chunk);
    for (int i = 0; i < kThreads; ++i) {
        lua_settop(L, 0);
        lua_getfield(L, LUA_GLOBALSINDEX, "f");
        ScriptManager::StartThread(L, 1);
    }
    lua_settop(L, 0);
    for (auto _ : state)
        ScriptManager::UpdateThreads(1.0f / 60.0f);
    state.counters["threads"] = static_cast<double>(ScriptObject::GetThreadsList().GetCount());
    ScriptManager::Shutdown();
}

void BM_UpdateResumesReadyThreads(benchmark::State& state)
{
    RunThreadUpdates(state, "function f() while true do Yield() end end");
}
BENCHMARK(BM_UpdateResumesReadyThreads)->Unit(benchmark::kMicrosecond);

// The floor: the same coroutines resumed straight from C.
void BM_LuaResumeCoroutines(benchmark::State& state)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_register(L, "Yield", [](lua_State* co) { return lua_yield(co, 0); });
    luaL_dostring(L, "function f() while true do Yield() end end");
    std::vector<lua_State*> coroutines;
    for (int i = 0; i < kThreads; ++i) {
        lua_State* co = lua_newthread(L);
        luaL_ref(L, LUA_REGISTRYINDEX);
        lua_getfield(co, LUA_GLOBALSINDEX, "f");
        lua_resume(co, 0);
        coroutines.push_back(co);
    }
    for (auto _ : state) {
        for (lua_State* co : coroutines)
            lua_resume(co, 0);
    }
    lua_close(L);
}
BENCHMARK(BM_LuaResumeCoroutines)->Unit(benchmark::kMicrosecond);

void BM_UpdateCountsDownTimedSleepers(benchmark::State& state)
{
    RunThreadUpdates(state, "function f() Sleep(1e30) end");
}
BENCHMARK(BM_UpdateCountsDownTimedSleepers)->Unit(benchmark::kMicrosecond);

// 1000 twins in the map; the same object pushed again and again.
void BM_PushTwinnedObject(benchmark::State& state)
{
    ScriptManager::Initialize();
    lua_State* L = ScriptManager::GetState();
    std::vector<BenchObject> objects(kThreads);
    MetaClassDescription* type = GetMetaClassDescription<BenchObject>();
    for (BenchObject& object : objects) {
        ScriptManager::GetOrCreateScriptObject(&object, type)->PushToLua(L, false);
        lua_pop(L, 1);
    }
    BenchObject* pushed = &objects[kThreads / 2];
    for (auto _ : state) {
        ScriptManager::GetOrCreateScriptObject(pushed, type)->PushToLua(L, false);
        lua_pop(L, 1);
    }
    ScriptManager::Shutdown();
}
BENCHMARK(BM_PushTwinnedObject);

// One lookup in an address map of the same size, one lua_rawgeti.
void BM_MapLookupAndRawGet(benchmark::State& state)
{
    lua_State* L = luaL_newstate();
    std::vector<BenchObject> objects(kThreads);
    std::map<void*, int> map;
    for (BenchObject& object : objects) {
        lua_newtable(L);
        map[&object] = luaL_ref(L, LUA_GLOBALSINDEX);
    }
    void* pushed = &objects[kThreads / 2];
    for (auto _ : state) {
        auto it = map.find(pushed);
        benchmark::DoNotOptimize(it);
        lua_rawgeti(L, LUA_GLOBALSINDEX, it->second);
        lua_pop(L, 1);
    }
    lua_close(L);
}
BENCHMARK(BM_MapLookupAndRawGet);

} // namespace

int main(int argc, char** argv)
{
    return TimeRecordingReporter::RunAndPrintRatios(
        argc, argv,
        {
            {"BM_UpdateResumesReadyThreads", "BM_LuaResumeCoroutines",
             "update of 1000 ready threads / 1000 lua_resume"},
            {"BM_PushTwinnedObject", "BM_MapLookupAndRawGet", "twinned push / map lookup + lua_rawgeti"},
        });
}
