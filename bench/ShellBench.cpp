// The engine frame without render and present, headless, with its stand-in
// seams, 20 periodic objects and 100 agents' worth of stand-in work, beside
// that work alone; the frame clock's update; and how many allocations each
// makes (this program counts every operator new).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "core/thread/Thread.h"
#include "core/time/ClockSources.h"
#include "Install/EngineInstall.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"
#include "shell/Periodic.h"
#include "shell/seams/SceneSeam.h"
#include "TimeRecordingReporter.h"

namespace {

std::atomic<uint64_t> gAllocations{0};

} // namespace

void* operator new(size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// Out of line, so the compiler never pairs an inlined free with a new.
[[gnu::noinline]] void operator delete(void* p) noexcept
{
    std::free(p);
}

[[gnu::noinline]] void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}

namespace {

// A 60 Hz millisecond counter: every read is one frame later.
uint32_t gMilliseconds = 0;
uint32_t SteppingMilliseconds()
{
    return gMilliseconds += 16;
}

struct AgentState {
    float mPos[3] = {};
    float mVel[3] = {0.5f, 0.0f, -0.25f};
};

// What scenes would do for 100 agents in a frame, reduced to moving each.
class AgentWorkScenes : public SceneSeam {
public:
    void TriggerUpdateAll() override { Work(); }

    void Work()
    {
        for (AgentState& agent : mAgents)
            for (int i = 0; i < 3; ++i)
                agent.mPos[i] += agent.mVel[i] * 0.016f;
        benchmark::DoNotOptimize(mAgents.data());
    }

    std::vector<AgentState> mAgents = std::vector<AgentState>(100);
};

class Ticker : public Periodic {
public:
    void Update() override { benchmark::DoNotOptimize(++mTicks); }
    int mTicks = 0;
};

// The system's clocks with a millisecond counter that steps.
class SteppingClock : public ClockSources {
public:
    uint32_t ReadMilliseconds() override { return SteppingMilliseconds(); }
};

struct Frame {
    explicit Frame(int periodicCount) : mPeriodics(static_cast<size_t>(periodicCount))
    {
        GameEngine::GetFrameTimer().Start();
    }

    EngineInstallWithTypes<EngineLibrary::eShell> mInstall;
    GameEngine mEngine;
    AgentWorkScenes mScenes;
    std::vector<Ticker> mPeriodics;
    SteppingClock mClock;
    ScopedSwap<ClockSources> mInstallClock{&mClock};
    ScopedSeam<SceneSeam> mInstallScenes{&mScenes};
};

void BM_EngineLoop(benchmark::State& state)
{
    Frame frame(static_cast<int>(state.range(0)));
    GameEngine::Loop(); // the first frame's one-time work
    const uint64_t before = gAllocations.load();
    for (auto _ : state)
        benchmark::DoNotOptimize(GameEngine::Loop());
    state.counters["allocs/frame"] = double(gAllocations.load() - before) / double(state.iterations());
}
BENCHMARK(BM_EngineLoop)->Arg(1)->Arg(20)->Arg(100)->Arg(400);

void BM_StandInWorkOnly(benchmark::State& state)
{
    AgentWorkScenes scenes;
    std::vector<Ticker> periodics(20);
    for (auto _ : state) {
        scenes.Work();
        Periodic::UpdateAll();
    }
}
BENCHMARK(BM_StandInWorkOnly);

void BM_FrameTimerUpdate(benchmark::State& state)
{
    FrameTimer timer;
    timer.Start();
    const uint64_t before = gAllocations.load();
    for (auto _ : state) {
        timer.Update();
        benchmark::DoNotOptimize(timer.GetFrameTime());
    }
    state.counters["allocs/update"] = double(gAllocations.load() - before) / double(state.iterations());
}
BENCHMARK(BM_FrameTimerUpdate);

} // namespace

int main(int argc, char** argv)
{
    Thread::RecordMainThread();
    benchmark::Initialize(&argc, argv);
    TimeRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& times = reporter.Times();
    const auto loop = times.find("BM_EngineLoop/20");
    const auto work = times.find("BM_StandInWorkOnly");
    if (loop != times.end() && work != times.end())
        std::printf("frame overhead with 20 periodic objects: %.0f ns (frame %.0f ns - stand-in work %.0f ns)\n",
                    loop->second - work->second, loop->second, work->second);
    benchmark::Shutdown();
    return 0;
}
