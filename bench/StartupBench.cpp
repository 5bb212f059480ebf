// The sample game's start-up to its first frame, its shutdown, and a restart
// (two start-ups and shutdowns in one process), headless (SDL's dummy video
// driver), with the script runtime and the scenes installed as the executable
// installs them; beside building and deleting a bare engine object. Then the
// heap the process keeps after each of ten restarts (a restart's cost must
// not grow). First of all, in a process that has described nothing yet, the
// start-up's type registration: its pass alone and the whole of it, timed
// once (a second run builds nothing).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "core/memory/Heap.h"
#include "filesys/FileSysBase.h"
#include "Install/EngineInstall.h"
#include "meta/MetaClassDescription.h"
#include "resource/seams/ScriptRuntimeSeam.h"
#include "SampleGameHome.h"
#include "shell/GameEngine.h"
#include "shell/platform/Platform_Linux.h"
#include "shell/startup/StartupNames.h"
#include "TimeRecordingReporter.h"

namespace {

// As the process entry does: the boot script is queued for the first frame.
bool StartToFirstFrame()
{
    if (!GameEngine::Initialize(nullptr))
        return false;
    ScriptRuntimeSeam::Get().RequestLoad(StartupNames::kBootScript, false);
    GameEngine::Loop();
    return true;
}

void BM_StartupToFirstFrame(benchmark::State& state)
{
    for (auto _ : state) {
        if (!StartToFirstFrame())
            state.SkipWithError("the start-up failed");
        state.PauseTiming();
        GameEngine::Shutdown();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond);

void BM_Shutdown(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        StartToFirstFrame();
        state.ResumeTiming();
        GameEngine::Shutdown();
    }
}
BENCHMARK(BM_Shutdown)->Unit(benchmark::kMillisecond);

// Start, first frame, shutdown for a restart, start again, first frame, and
// the last shutdown: what the process entry does around a hardware reset.
void Restart()
{
    StartToFirstFrame();
    GameEngine::RequestRestart();
    GameEngine::Shutdown();
    StartToFirstFrame();
    GameEngine::Shutdown();
}

void BM_Restart(benchmark::State& state)
{
    for (auto _ : state)
        Restart();
}
BENCHMARK(BM_Restart)->Unit(benchmark::kMillisecond);

void BM_BareEngineObject(benchmark::State& state)
{
    for (auto _ : state) {
        auto* engine = new GameEngine;
        engine->mpFileSys = new FileSysBase;
        delete engine;
    }
}
BENCHMARK(BM_BareEngineObject)->Unit(benchmark::kMillisecond);

struct HeapUse {
    long long mTracked; // the engine's tracked heap
    long long mMalloc;  // everything the C library hands out
};

HeapUse HeapInUse()
{
    malloc_trim(0);
    return {(long long)Heap::GetAllocatedBytes(), (long long)mallinfo2().uordblks};
}

// Milliseconds taken by `step`.
template <class Step>
double Milliseconds(Step step)
{
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

int CountDescriptions()
{
    int count = 0;
    for (MetaClassDescription* d = MetaClassDescription::GetFirstDescription(); d; d = d->mNext)
        ++count;
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    const double pass = Milliseconds([] { MetaClassDescription::RegisterAll(); });
    const int passCount = CountDescriptions();
    const double rest = Milliseconds([] { RegisterEngineTypes<>(); });
    const int allCount = CountDescriptions();
    const double again = Milliseconds([] { RegisterEngineTypes<>(); });

    const SampleGameHome<> sampleGame("velmora-startup-bench");
    if (sampleGame.GetFolder().empty()) {
        std::perror("StartupBench: a temporary home");
        return 1;
    }
    // The first start creates the preferences; every later one reads them.
    StartToFirstFrame();
    GameEngine::Shutdown();

    benchmark::Initialize(&argc, argv);
    TimeRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({
        {"BM_StartupToFirstFrame", "BM_BareEngineObject", "start-up to the first frame / bare engine object"},
        {"BM_Shutdown", "BM_BareEngineObject", "shutdown / bare engine object"},
        {"BM_Restart", "BM_StartupToFirstFrame", "restart / start-up to the first frame"},
    });
    const auto first = reporter.Times().find("BM_StartupToFirstFrame");
    if (first != reporter.Times().end())
        std::printf("start-up to the first frame: %.1f ms (aim: under 200 ms)\n", first->second);
    std::printf("registration pass: %.3f ms for %d descriptions (aim: under 5 ms); the whole registration: "
                "%.3f ms more, %d descriptions in all; run again: %.3f ms\n",
                pass, passCount, rest, allCount, again);
    if (first != reporter.Times().end() && first->second > 0)
        std::printf("registration pass / start-up to the first frame: %.3f\n", pass / first->second);

    Restart();
    const HeapUse baseline = HeapInUse();
    std::printf("heap in use after a restart: %lld bytes tracked, %lld bytes from malloc\n", baseline.mTracked,
                baseline.mMalloc);
    for (int cycle = 1; cycle <= 10; ++cycle) {
        Restart();
        const HeapUse now = HeapInUse();
        std::printf("after restart %d: %+lld bytes tracked, %+lld bytes from malloc\n", cycle,
                    now.mTracked - baseline.mTracked, now.mMalloc - baseline.mMalloc);
    }
    benchmark::Shutdown();
    return 0;
}
