// The engine's start-up to its first frame and its shutdown, headless (SDL's
// dummy video driver) with the stand-in seams, beside building and deleting
// a bare engine object; and the heap the process keeps after each of ten
// start-up and shutdown cycles (a restart's cost must not grow).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/thread/Thread.h"
#include "filesys/FileSysBase.h"
#include "Platform/PosixFileSystem.h"
#include "shell/GameEngine.h"
#include "shell/platform/Platform_Linux.h"
#include "TimeRecordingReporter.h"

namespace {

std::string gRoot;

// A game folder with its pack folder, and a home of its own.
void MakeGameFolder()
{
    char pattern[] = "/tmp/velmora-startup-bench-XXXXXX";
    gRoot = ::mkdtemp(pattern);
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"})
        setenv(name, (gRoot + "/" + name).c_str(), 1);
    PosixFileSystem::CreateFolders(gRoot + "/game/Pack");
    Platform_Linux::SetWorkingDirectoryOverride(String(gRoot + "/game"));
    GameEngine::SetExecutablePath((gRoot + "/game/Velmora").c_str());
}

void StartFrameAndShutDown()
{
    if (GameEngine::Initialize(nullptr))
        GameEngine::Loop();
    GameEngine::Shutdown();
}

void BM_StartupFirstFrameShutdown(benchmark::State& state)
{
    StartFrameAndShutDown(); // the first start creates the preferences
    for (auto _ : state)
        StartFrameAndShutDown();
}
BENCHMARK(BM_StartupFirstFrameShutdown)->Unit(benchmark::kMillisecond);

void BM_BareEngineObject(benchmark::State& state)
{
    for (auto _ : state) {
        auto* engine = new GameEngine;
        engine->mpFileSys = new FileSysBase;
        delete engine;
    }
}
BENCHMARK(BM_BareEngineObject)->Unit(benchmark::kMillisecond);

size_t HeapInUse()
{
    malloc_trim(0);
    return mallinfo2().uordblks;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("VELMORA_KEY_FILE", VELMORA_SOURCE_DIR "/tests/data/test.key", 0);
    Thread::RecordMainThread();
    MakeGameFolder();
    benchmark::Initialize(&argc, argv);
    TimeRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_StartupFirstFrameShutdown", "BM_BareEngineObject",
                           "start-up, first frame and shutdown / bare engine object"}});

    StartFrameAndShutDown();
    const size_t baseline = HeapInUse();
    std::printf("heap in use after a cycle: %zu bytes\n", baseline);
    for (int cycle = 1; cycle <= 10; ++cycle) {
        StartFrameAndShutDown();
        std::printf("after cycle %d: %+lld bytes\n", cycle, (long long)HeapInUse() - (long long)baseline);
    }
    benchmark::Shutdown();
    return 0;
}
