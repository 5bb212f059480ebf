// The idle manager's frame work as the group count grows: 10, 100, 1 000 and
// 10 000 idle groups (one per dialog context), each with one slot whose idle
// fades out linearly over a time longer than the run. A frame is what the
// engine's frame does for them: the controllers (the fades step), then the
// idle manager's sweep, which finds every group still active. Counters: µs
// per frame, ns per group, heap allocations per frame after a warm-up (0
// wanted; -1 where the sanitizers keep the allocator). After the table: the
// cost per group of each decade over the one below (1 is linear).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "animation/chores/Chore.h"
#include "animation/controllers/PlaybackController.h"
#include "core/thread/Thread.h"
#include "Install/EngineInstall.h"
#include "MallocCounter.h"
#include "procedural/idles/IdleGroup.h"
#include "procedural/idles/IdleInstance.h"
#include "procedural/idles/IdleManager.h"
#include "resource/ObjCacheMgr.h"
#include "TimeRecordingReporter.h"

namespace {

constexpr float kDelta = 1.0f / 30.0f;
// Longer than any run at the fastest frame (millions of frames of 1/30 s),
// yet each frame's step still moves the contribution.
constexpr float kLongFade = 1000000.0f;
constexpr const char* kName = "BM_IdleGroupsFading";

struct World {
    World()
    {
        Thread::RecordMainThread();
        static EngineInstallWithTypes<EngineLibrary::eProcedural> sEngine;
        auto* chore = static_cast<Chore*>(GetMetaClassDescription<Chore>()->New());
        chore->mName = "idle.chore";
        chore->mLength = 4.0f;
        mCache.AddObject<Chore>(String("idle.chore"), chore);
        mIdle = Handle<Chore>(String("idle.chore"));
    }

    static World& Get()
    {
        static World* sWorld = new World();
        return *sWorld;
    }

    // Exactly `groups` groups, each with one slot fading out.
    void Reset(int groups)
    {
        IdleManager& manager = *IdleManager::Get();
        manager.RemoveAllGroups();
        PlaybackController::UpdateAll(0.0f, 0.0f);
        for (int g = 0; g < groups; ++g) {
            IdleGroup* group = manager.GetGroup(Symbol(("DlgContext" + std::to_string(g + 1)).c_str()), true);
            IdleInstance* slot = group->GetInstance(2, true);
            slot->SetIdle(mIdle, 2, -1.0f);
            slot->FadeOut(3, kLongFade);
        }
    }

    static void Frame()
    {
        PlaybackController::UpdateAll(kDelta, kDelta);
        IdleManager::Get()->Update();
    }

    ObjCacheMgr mCache;
    Handle<Chore> mIdle;
};

void BM_IdleGroupsFading(benchmark::State& state)
{
    World& world = World::Get();
    const int groups = int(state.range(0));
    world.Reset(groups);
    for (int i = 0; i < 10; ++i)
        World::Frame();
    MeasureFrames(state, [] { World::Frame(); });
    if (IdleManager::Get()->GetGroupCount() != groups) {
        state.SkipWithError("a group ended during the run");
        return;
    }
    state.counters["groups"] = double(groups);
    state.counters["ns_per_group"] =
        benchmark::Counter(double(groups), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_IdleGroupsFading)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeRecordingReporter reporter(true, true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    const int counts[] = {10, 100, 1000, 10000};
    for (int i = 1; i < 4; ++i) {
        const double ratio = reporter.Ratio(std::string(kName) + "/" + std::to_string(counts[i]),
                                            std::string(kName) + "/" + std::to_string(counts[i - 1]));
        if (ratio >= 0)
            std::printf("cost per group, %d groups over %d: %.2f\n", counts[i], counts[i - 1], ratio / 10.0);
    }
    benchmark::Shutdown();
    return 0;
}
