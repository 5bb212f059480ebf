// Loading a 1 MB enciphered script through the engine's loader (deciphered
// in the main thread's scratch block) beside loading the same text, already
// in memory, with luaL_loadbuffer, in one run, on the engine's main state.
// Per load, "mallocs" counts system allocations (most are the compiler's) and
// "big" those of 512 KiB or more, the size of a file buffer (neither in
// sanitizer builds, whose runtime owns malloc): the engine loader with scratch
// room, the same loader while the scratch block is held (its buffer comes from
// the main heap), and luaL_loadbuffer. The decipher pass alone is measured
// too.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/memory/TempHeap.h"
#include "core/thread/Thread.h"
#include "filesys/DirectoryPosix.h"
#include "filesys/FileSysBase.h"
#include "lauxlib.h"
#include "lua.h"
#include "Platform/os/PosixFileSystem.h"
#include "script/loading/ScriptCipher.h"
#include "script/ScriptManager.h"
#include "TimeRecordingReporter.h"

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define VELMORA_COUNT_MALLOCS 1
namespace {
std::atomic<long> sMallocs{0};
std::atomic<long> sBigMallocs{0};
constexpr size_t kBig = 512 * 1024;
void Count(size_t size)
{
    sMallocs.fetch_add(1, std::memory_order_relaxed);
    if (size >= kBig)
        sBigMallocs.fetch_add(1, std::memory_order_relaxed);
}
} // namespace
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* malloc(size_t size)
{
    Count(size);
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size)
{
    Count(count * size);
    return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size)
{
    Count(size);
    return __libc_realloc(block, size);
}
}
#endif

namespace {

long Mallocs(bool big)
{
#ifdef VELMORA_COUNT_MALLOCS
    return (big ? sBigMallocs : sMallocs).load(std::memory_order_relaxed);
#else
    (void)big;
    return 0;
#endif
}

// About 1 MB of small functions.
const std::string& ScriptText()
{
    static const std::string text = [] {
        std::string out;
        char line[160];
        for (int i = 0; out.size() < (1u << 20); ++i) {
            std::snprintf(line, sizeof line,
                          "function f%d(a, b) local x = a + b * %d if x > 10 then return x end return 'v%d' end\n", i,
                          i, i);
            out += line;
        }
        return out;
    }();
    return text;
}

// A temporary game-data folder holding "big.lenc" and "plain.lua", mounted on
// a file-system root, and the engine's main state.
class LoadFixture {
public:
    LoadFixture()
    {
        setenv("VELMORA_KEY_FILE", VELMORA_SOURCE_DIR "/tests/data/test.key", 0);
        Thread::RecordMainThread();
        char folder[] = "/tmp/velmora-load-bench-XXXXXX";
        mFolder = mkdtemp(folder);
        std::string stored = ScriptText();
        ScriptCipher::Encipher(stored.data(), stored.size());
        std::ofstream(mFolder + "/big.lenc", std::ios::binary) << stored;
        std::ofstream(mFolder + "/plain.lua", std::ios::binary) << ScriptText();
        mpDirectory = new DirectoryPosix;
        mpDirectory->Init(String(PosixFileSystem::ToEngineFolder(mFolder).c_str()), false, 0);
        mFileSys.AddDirectory(mpDirectory, false);
        mFileSys.SetLocation(FileSysBase::eGameDataLocation, mpDirectory);
        ScriptManager::Initialize();
    }
    ~LoadFixture()
    {
        ScriptManager::Shutdown();
        mFileSys.RemoveDirectory(mpDirectory);
        delete mpDirectory;
        std::remove((mFolder + "/big.lenc").c_str());
        std::remove((mFolder + "/plain.lua").c_str());
        rmdir(mFolder.c_str());
    }

private:
    std::string mFolder;
    FileSysBase mFileSys;
    DirectoryPosix* mpDirectory = nullptr;
};

LoadFixture& Fixture()
{
    static LoadFixture fixture;
    return fixture;
}

template <class Load>
void RunLoads(benchmark::State& state, Load load)
{
    Fixture();
    lua_State* L = ScriptManager::GetState();
    long mallocs = 0;
    long big = 0;
    for (auto _ : state) {
        const long before = Mallocs(false);
        const long bigBefore = Mallocs(true);
        if (load(L) != 0)
            state.SkipWithError(lua_tostring(L, -1));
        mallocs += Mallocs(false) - before;
        big += Mallocs(true) - bigBefore;
        lua_settop(L, 0);
        state.PauseTiming();
        lua_gc(L, LUA_GCCOLLECT, 0);
        state.ResumeTiming();
    }
    state.counters["mallocs"] = benchmark::Counter(static_cast<double>(mallocs), benchmark::Counter::kAvgIterations);
    state.counters["big"] = benchmark::Counter(static_cast<double>(big), benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ScriptText().size()));
}

void BM_EngineLoadEnciphered(benchmark::State& state)
{
    RunLoads(state, [](lua_State* L) { return luaL_loadfile(L, "big.lua"); });
}
BENCHMARK(BM_EngineLoadEnciphered)->Unit(benchmark::kMillisecond);

void BM_EngineLoadEncipheredScratchHeld(benchmark::State& state)
{
    RunLoads(state, [](lua_State* L) {
        TempHeap::LockRemaining();
        const int status = luaL_loadfile(L, "big.lua");
        TempHeap::Unlock();
        return status;
    });
}
BENCHMARK(BM_EngineLoadEncipheredScratchHeld)->Unit(benchmark::kMillisecond);

void BM_EngineLoadPlain(benchmark::State& state)
{
    RunLoads(state, [](lua_State* L) { return luaL_loadfile(L, "plain.lua"); });
}
BENCHMARK(BM_EngineLoadPlain)->Unit(benchmark::kMillisecond);

// The decipher pass over the stored bytes, keying included.
void BM_DecipherOnly(benchmark::State& state)
{
    std::string stored = ScriptText();
    for (auto _ : state) {
        ScriptCipher::Decipher(stored.data(), stored.size());
        benchmark::DoNotOptimize(stored.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stored.size()));
}
BENCHMARK(BM_DecipherOnly)->Unit(benchmark::kMillisecond);

void BM_LuaLoadBuffer(benchmark::State& state)
{
    RunLoads(state, [](lua_State* L) {
        const std::string& text = ScriptText();
        return luaL_loadbuffer(L, text.data(), text.size(), "big.lua");
    });
}
BENCHMARK(BM_LuaLoadBuffer)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return TimeRecordingReporter::RunAndPrintRatios(
        argc, argv,
        {
            {"BM_EngineLoadEnciphered", "BM_LuaLoadBuffer", "deciphered load of 1 MB / luaL_loadbuffer of the text"},
            {"BM_EngineLoadEnciphered", "BM_EngineLoadPlain", "deciphered load of 1 MB / plain file load"},
            {"BM_EngineLoadPlain", "BM_LuaLoadBuffer", "plain file load of 1 MB / luaL_loadbuffer of the text"},
            {"BM_DecipherOnly", "BM_LuaLoadBuffer", "decipher pass alone / luaL_loadbuffer of the text"},
        });
}
