// The script heap's allocator beside glibc, and the patched interpreter
// beside Debian's stock liblua5.1 (loaded privately with dlopen, since both
// export the same names), in one run.

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
#include "script/ScriptManager.h"
#include "script/ScriptManagerInternals.h"
#include "TimeRecordingReporter.h"

namespace {

// ---- allocator: the same mixed sequence of 16-512 byte requests ----

struct AllocStep {
    // Index into the 512 block slots of RunSteps; what a step does depends on what earlier steps
    // left in that slot.
    uint32_t mSlot;
    uint32_t mSize; // 0: free
};

// Built on the first call and then shared, so both allocators replay one identical sequence. The
// fixed seed also keeps it the same from run to run.
const std::vector<AllocStep>& Steps()
{
    static const std::vector<AllocStep> steps = [] {
        std::mt19937 random(1234);
        // The length must stay a power of two, because RunSteps wraps its index with a mask.
        std::vector<AllocStep> out(1 << 16);
        for (AllocStep& step : out) {
            step.mSlot = random() % 512;
            // About one step in four frees its slot; the others ask for 16 + (0 to 496), so 16 to
            // 512 bytes.
            step.mSize = random() % 4 == 0 ? 0 : 16 + random() % 497;
        }
        return out;
    }();
    return steps;
}

// The callable follows Lua's allocator contract: old block, old size, new size. A null block means
// a fresh allocation, and a new size of 0 frees and returns null.
template <class Realloc>
void RunSteps(benchmark::State& state, Realloc realloc)
{
    std::vector<void*> blocks(512, nullptr);
    std::vector<size_t> sizes(512, 0);
    const std::vector<AllocStep>& steps = Steps();
    size_t at = 0;
    for (auto _ : state) {
        // Step 65536 masks with 65535 to 0, so the sequence starts over with the slots still
        // filled from the last pass.
        const AllocStep& step = steps[at++ & (steps.size() - 1)];
        void*& block = blocks[step.mSlot];
        block = realloc(block, sizes[step.mSlot], step.mSize);
        // An emptied slot goes back to size 0, so its next step passes a null block with old size
        // 0.
        sizes[step.mSlot] = block ? step.mSize : 0;
        benchmark::DoNotOptimize(block);
    }
    // Frees what the last step left behind, outside the timed loop; slots already empty are passed
    // on as null.
    for (size_t i = 0; i < blocks.size(); ++i)
        realloc(blocks[i], sizes[i], 0);
}

void BM_LuaAlloc(benchmark::State& state)
{
    ScriptManagerInternals::Runtime().mLuaHeap.Initialize();
    RunSteps(state, [](void* block, size_t oldSize, size_t newSize) {
        return ScriptManager::LuaAlloc(nullptr, block, oldSize, newSize);
    });
}
BENCHMARK(BM_LuaAlloc);

void BM_GlibcMalloc(benchmark::State& state)
{
    // The old size is ignored, since malloc keeps its own. The return type is spelled out because
    // the nullptr and void* returns would not deduce to one type.
    RunSteps(state, [](void* block, size_t, size_t newSize) -> void* {
        if (newSize == 0) {
            std::free(block);
            return nullptr;
        }
        return block ? std::realloc(block, newSize) : std::malloc(newSize);
    });
}
BENCHMARK(BM_GlibcMalloc);

// ---- interpreter: table churn and string concatenation ----

constexpr const char* kScript = R"(
local t = {}
for i = 1, 2000 do t[i] = {x = i, y = i * 2} end
local s = ""
for i = 1, 300 do s = s .. "ab" .. i end
local n = 0
for i = 1, #t do n = n + t[i].x + #s end
return n
)";

// The handful of API calls the benchmark needs, from either library.
struct LuaApi {
    // The tables below fill this struct by position, so the order of the fields must match theirs.
    lua_State* (*mpNewState)();
    void (*mpOpenLibs)(lua_State*);
    int (*mpLoadString)(lua_State*, const char*);
    void (*mpPushValue)(lua_State*, int);
    int (*mpPCall)(lua_State*, int, int, int);
    void (*mpSetTop)(lua_State*, int);
    void (*mpClose)(lua_State*);
};

const LuaApi* StockLua()
{
    static const LuaApi* api = []() -> const LuaApi* {
        // RTLD_LOCAL keeps the library's names out of the global scope, and RTLD_DEEPBIND makes it
        // look up its own names first. Otherwise its internal calls could land in the patched
        // interpreter. It is never closed, so the pointers stay valid.
        void* library = dlopen("liblua5.1.so.0", RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
        if (!library)
            return nullptr;
        static LuaApi stock = {
            reinterpret_cast<lua_State* (*)()>(dlsym(library, "luaL_newstate")),
            reinterpret_cast<void (*)(lua_State*)>(dlsym(library, "luaL_openlibs")),
            reinterpret_cast<int (*)(lua_State*, const char*)>(dlsym(library, "luaL_loadstring")),
            reinterpret_cast<void (*)(lua_State*, int)>(dlsym(library, "lua_pushvalue")),
            reinterpret_cast<int (*)(lua_State*, int, int, int)>(dlsym(library, "lua_pcall")),
            reinterpret_cast<void (*)(lua_State*, int)>(dlsym(library, "lua_settop")),
            reinterpret_cast<void (*)(lua_State*)>(dlsym(library, "lua_close")),
        };
        return stock.mpNewState && stock.mpClose ? &stock : nullptr;
    }();
    return api;
}

// Wraps lua_newstate to fit mpNewState, which takes no arguments, and readies the heap before the
// state's first allocation.
lua_State* NewEngineState()
{
    ScriptManagerInternals::Runtime().mLuaHeap.Initialize();
    return lua_newstate(&ScriptManager::LuaAlloc, nullptr);
}

const LuaApi kPatchedOnEngineHeap = {&NewEngineState, &luaL_openlibs, &luaL_loadstring, &lua_pushvalue,
                                     &lua_pcall,      &lua_settop,    &lua_close};
// Differs from the table above only in how the state is made, so the gap between the two runs
// comes from the allocator.
const LuaApi kPatchedOnMalloc = {&luaL_newstate, &luaL_openlibs, &luaL_loadstring, &lua_pushvalue,
                                 &lua_pcall,     &lua_settop,    &lua_close};

void RunScript(benchmark::State& state, const LuaApi* api)
{
    if (!api) {
        state.SkipWithError("liblua5.1.so.0 not found (scripts/setup installs it)");
        return;
    }
    lua_State* L = api->mpNewState();
    api->mpOpenLibs(L);
    // Compiled once, before timing; the chunk stays at stack index 1 for the whole run.
    if (api->mpLoadString(L, kScript) != 0) {
        state.SkipWithError("script does not compile");
        api->mpClose(L);
        return;
    }
    for (auto _ : state) {
        // The call consumes the function it runs, so a copy is pushed and the original kept.
        api->mpPushValue(L, 1);
        if (api->mpPCall(L, 0, 1, 0) != 0)
            state.SkipWithError("script failed");
        // Drops the result, or the error message after a failure; without this the stack would
        // grow by one value per iteration.
        api->mpSetTop(L, 1);
    }
    api->mpClose(L);
}

void BM_LuaScriptPatchedEngineHeap(benchmark::State& state)
{
    RunScript(state, &kPatchedOnEngineHeap);
}
BENCHMARK(BM_LuaScriptPatchedEngineHeap)->Unit(benchmark::kMicrosecond);

void BM_LuaScriptPatchedMalloc(benchmark::State& state)
{
    RunScript(state, &kPatchedOnMalloc);
}
BENCHMARK(BM_LuaScriptPatchedMalloc)->Unit(benchmark::kMicrosecond);

void BM_LuaScriptStock(benchmark::State& state)
{
    RunScript(state, StockLua());
}
BENCHMARK(BM_LuaScriptStock)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // The first two strings of each row must match registered benchmark names, so renaming a
    // function means changing them here too. The last two rows share the stock run as their base,
    // so they can be compared directly.
    return TimeRecordingReporter::RunAndPrintRatios(
        argc, argv,
        {
            {"BM_LuaAlloc", "BM_GlibcMalloc", "LuaAlloc / glibc"},
            {"BM_LuaScriptPatchedEngineHeap", "BM_LuaScriptStock", "patched Lua on the script heap / stock liblua5.1"},
            {"BM_LuaScriptPatchedMalloc", "BM_LuaScriptStock", "patched Lua on malloc / stock liblua5.1"},
        });
}
