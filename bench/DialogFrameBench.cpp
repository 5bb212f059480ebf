// The classic dialogs' frame step as the frame takes it: the dialog
// manager's update over 1, 10, 100 and 1 000 solo-item runs, each playing an
// item whose one exchange plays a chore that loops its animation on the
// keeper for an hour, beside one interactive dialog waiting on its two
// choices. Only the manager's update is timed (the monotonic clock, whose
// read costs nanoseconds where the thread's CPU clock costs a system call,
// more than a small step; less the clock's own cost; with repetitions the
// fastest run is kept) over a fixed count of frames; the controllers, the animation managers and the periodic
// objects step between the timed updates, as the frame steps them.
// Counters: the runs running when the measure starts and when it ends (the
// solo items and the dialog, wanted N + 1 both), ns per run, heap allocations of the
// manager's step and of the whole frame after warm-up (0 wanted; -1 where
// the sanitizers keep the allocator). After the table: the step at each
// decade over the one below it (10 means linear).
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "animation/chores/Chore.h"
#include "animation/controllers/PlaybackController.h"
#include "animation/manager/AnimationManager.h"
#include "animation/resource/Animation.h"
#include "Authoring/AnimationText.h"
#include "Authoring/ChoreText.h"
#include "BenchAgents.h"
#include "core/thread/Thread.h"
#include "dialog/elements/DialogBranch.h"
#include "dialog/elements/DialogDialog.h"
#include "dialog/elements/DialogExchange.h"
#include "dialog/elements/DialogItem.h"
#include "dialog/elements/DialogLine.h"
#include "dialog/resource/DialogResource.h"
#include "dialog/run/DialogManager.h"
#include "Install/EngineInstall.h"
#include "MallocCounter.h"
#include "resource/ObjCacheMgr.h"
#include "scene/Scene.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"
#include "shell/Periodic.h"
#include "TimeRecordingReporter.h"

namespace {

constexpr float kDelta = 1.0f / 30.0f;
constexpr int kWarmUpFrames = 5;
constexpr int kMeasuredFrames = 20000;
const char* const kKey = "DialogBreath";

double Seconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// What reading the clock twice costs: the least of many tries, taken off
// each step.
double ClockCost()
{
    double least = 1.0;
    for (int i = 0; i < 1000; ++i) {
        const double start = Seconds();
        const double cost = Seconds() - start;
        least = cost < least ? cost : least;
    }
    return least;
}

// The keeper, his looping chore and the dialog resource, made once.
struct World {
    World()
    {
        Thread::RecordMainThread();
        static EngineInstallWithTypes<EngineLibrary::eDialog> sEngine;
        std::string error;
        auto* animation = static_cast<Animation*>(GetMetaClassDescription<Animation>()->New());
        if (!BuildAnimationFromText(std::string("name loop\nlength 2\nvalue ") + kKey +
                                        " 5 float\nkey 0 smooth 0\nkey 1 smooth 1\nkey 2 smooth 0\n",
                                    *animation, error))
            std::fprintf(stderr, "animation: %s\n", error.c_str());
        mCache.AddObject<Animation>(String("loop.anm"), animation);
        auto* chore = static_cast<Chore*>(GetMetaClassDescription<Chore>()->New());
        if (!BuildChoreFromText("length 3600\nresource loop.anm\nlength 3600\nblock 0 3600 loop\n"
                                "agent Keeper\nuses loop.anm\n",
                                *chore, error))
            std::fprintf(stderr, "chore: %s\n", error.c_str());
        mCache.AddObject<Chore>(String("loop.chore"), chore);

        mpScene = std::make_unique<Scene>();
        mpScene->SetName("Hall.scene");
        mpScene->Initialize();
        mKeeper = AddBenchAgent(mCache, *mpScene, "Keeper", kKey);
        Agent::SetupPendingAgents();
        PropertySet::UpdateAllPendingCallbacks();

        auto* resource = static_cast<DialogResource*>(GetMetaClassDescription<DialogResource>()->New());
        resource->mName = "bench.dlg";
        BuildDialogs(*resource);
        mCache.AddObject<DialogResource>(String("bench.dlg"), resource);
    }

    static World& Get()
    {
        static World* sWorld = new World();
        return *sWorld;
    }

    // "talk": its start branch offers "ask" and "leave", two items of one
    // exchange without a chore; "loop": a solo item whose exchange plays the
    // looping chore.
    void BuildDialogs(DialogResource& resource)
    {
        Ptr<DialogDialog> dialog;
        resource.mDialogs.Add(resource.NewDialog(&dialog));
        dialog->mName = "talk";
        Identify(*dialog);
        Ptr<DialogBranch> branch;
        dialog->mBranches.Add(resource.NewBranch(Ptr<DialogBranch>(), &branch));
        branch->mName = "start";
        Identify(*branch);
        branch->mParentUID = dialog->mUID;
        for (const char* name : {"ask", "leave"}) {
            Ptr<DialogItem> item;
            branch->mItems.Add(resource.NewItem(Ptr<DialogItem>(), &item));
            item->mName = name;
            Identify(*item);
            item->mParentUID = branch->mUID;
            AddExchange(resource, *item, nullptr);
        }
        Ptr<DialogItem> solo;
        resource.mSoloItems.Add(resource.NewSoloItem(&solo, String("loop")));
        Identify(*solo);
        AddExchange(resource, *solo, "loop.chore");
    }

    void AddExchange(DialogResource& resource, DialogItem& item, const char* chore)
    {
        Ptr<DialogExchange> exchange;
        item.mExchanges.Add(resource.NewExchange(Ptr<DialogExchange>(), &exchange));
        Identify(*exchange);
        exchange->mParentUID = item.mUID;
        if (chore)
            exchange->mhChore = Handle<Chore>(chore);
        Ptr<DialogLine> line;
        const int id = resource.NewLine(&line);
        Identify(*line);
        line->mLangResProxy.mLangID = 1;
        line->mParentUID = exchange->mUID;
        exchange->mElems.Add(DialogExchange::ExchangeElem{id, DialogExchange::ExchangeElem::eLine});
    }

    template <class T>
    void Identify(T& element)
    {
        element.mUID = ++mLastUID;
    }

    // Everything the frame steps but the manager.
    static void OtherSteps()
    {
        GameEngine::GetFrameTimer().Update();
        PlaybackController::UpdateAll(kDelta, kDelta);
        AnimationManager::UpdateAll(~uint32_t(AnimationManager::eRouteMover));
        Periodic::UpdateAll();
    }

    // Nothing left of the benchmark before.
    static void Reset()
    {
        DialogManager::Get()->Reset();
        PlaybackController::EndAll();
        OtherSteps();
    }

    ObjCacheMgr mCache;
    std::unique_ptr<Scene> mpScene;
    Ptr<Agent> mKeeper;
    uint32_t mLastUID = 0;
};

void BM_DialogFrame(benchmark::State& state)
{
    World& world = World::Get();
    World::Reset();
    DialogManager& manager = *DialogManager::Get();
    const int solos = int(state.range(0));
    const Handle<DialogResource> resource("bench.dlg");
    std::vector<int> ids;
    ids.push_back(manager.RunDialog(resource, String("talk"), String()));
    for (int i = 0; i < solos; ++i)
        ids.push_back(manager.RunDialog(resource, String("loop"), String()));
    if (std::find(ids.begin(), ids.end(), -1) != ids.end() ||
        std::any_of(ids.begin(), ids.end(), [](int id) { return id < 0; })) {
        state.SkipWithError("the manager refused a run");
        return;
    }
    for (int i = 0; i < kWarmUpFrames; ++i) {
        manager.Update();
        World::OtherSteps();
    }
    int running = 0;
    for (const int id : ids)
        running += manager.IsInstanceRunning(id) ? 1 : 0;

    const double clockCost = ClockCost();
    uint64_t stepMallocs = 0;
    double stepSeconds = 0;
    const uint64_t before = gMallocs.load();
    for (auto _ : state) {
        const uint64_t stepBefore = gMallocs.load();
        const double start = Seconds();
        manager.Update();
        const double measured = Seconds() - start;
        const double seconds = measured > clockCost ? measured - clockCost : 0.0;
        stepMallocs += gMallocs.load() - stepBefore;
        stepSeconds += seconds;
        state.SetIterationTime(seconds);
        World::OtherSteps();
    }
    // Before the counters are set: each new counter allocates.
    const uint64_t after = gMallocs.load();
    const double frames = double(state.iterations());
    int stillRunning = 0;
    for (const int id : ids)
        stillRunning += manager.IsInstanceRunning(id) ? 1 : 0;
    state.counters["running"] = double(running);
    state.counters["running_at_end"] = double(stillRunning);
    state.counters["clock_ns"] = clockCost * 1e9;
    state.counters["ns_per_run"] = stepSeconds * 1e9 / frames / double(solos + 1);
    state.counters["allocs_per_step"] = kCountsMallocs ? double(stepMallocs) / frames : -1.0;
    state.counters["allocs_per_frame"] = kCountsMallocs ? double(after - before) / frames : -1.0;
    (void)world;
    World::Reset();
}

} // namespace

// A fixed count of frames, well within the chore's hour (108 000 frames), so
// that every run still plays when the measure ends.
BENCHMARK(BM_DialogFrame)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(kMeasuredFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The manual time is the manager's step; of repeated runs the fastest.
    TimeRecordingReporter reporter(false, true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* decade : {"10", "100", "1000"}) {
        const std::string below = std::to_string(std::stoi(decade) / 10);
        const std::string tail = "/iterations:" + std::to_string(kMeasuredFrames) + "/manual_time";
        const double ratio =
            reporter.Ratio(std::string("BM_DialogFrame/") + decade + tail, "BM_DialogFrame/" + below + tail);
        if (ratio >= 0)
            std::printf("BM_DialogFrame, %s solo items / %s: %.2f\n", decade, below.c_str(), ratio);
    }
    benchmark::Shutdown();
    return 0;
}
