// Mood idles at run time: 50 agents with four idle slots each, every agent
// asked for a new mood once a second (on one of its slots in turn, the mood
// alternating), so about 200 looping idles play and a few cross-fade at any
// time. A frame is what the engine's frame does for them: the controllers,
// the animation managers' mixing (the idles drive a float key) and the
// periodic objects (the statuses and the monitor that deletes finished
// ones). Two schedules: the requests spread over the second (one or two a
// frame) and all 50 in the second's first frame. The reference plays the
// same idles and cross-fades by hand on the same agents, without statuses.
// Counters: µs per frame, requests per frame, statuses and controllers
// alive, heap allocations per frame and per frame between requests (0
// wanted; -1 where the sanitizers keep the allocator).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "acting/guides/StyleGuide.h"
#include "acting/idles/MoodIdleChains.h"
#include "acting/idles/PaletteClassStatus.h"
#include "animation/controllers/PlaybackController.h"
#include "animation/manager/AnimationManager.h"
#include "animation/resource/Animation.h"
#include "Authoring/AnimationText.h"
#include "BenchAgents.h"
#include "core/thread/Thread.h"
#include "Install/EngineInstall.h"
#include "MallocCounter.h"
#include "resource/ObjCacheMgr.h"
#include "scene/agents/Agent.h"
#include "scene/Scene.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"
#include "shell/Periodic.h"
#include "TimeRecordingReporter.h"

namespace {

constexpr int kAgents = 50;
constexpr int kSlots = 4;
constexpr int kFramesPerSecond = 30;
constexpr float kDelta = 1.0f / kFramesPerSecond;
const char* const kKey = "IdleBreath";

enum Schedule { eSpread = 0, eBurst = 1 };

std::string IdleText(const char* name, float length)
{
    const std::string l = std::to_string(length);
    return std::string("name ") + name + "\nlength " + l + "\nvalue " + kKey +
           " 5 float\nkey 0 smooth 0\nkey 1 smooth 1\nkey " + l + " smooth 0\n";
}

struct World {
    World()
    {
        Thread::RecordMainThread();
        static EngineInstallWithTypes<EngineLibrary::eActing> sEngine;
        std::string error;
        for (const auto& [name, length] : {std::pair{"calm.anm", 2.0f}, std::pair{"happy.anm", 3.0f}}) {
            auto* animation = static_cast<Animation*>(GetMetaClassDescription<Animation>()->New());
            if (!BuildAnimationFromText(IdleText(name, length), *animation, error))
                std::fprintf(stderr, "animation: %s\n", error.c_str());
            mCache.AddObject<Animation>(String(name), animation);
        }
        mpCalm = mGuide.AddPaletteClass(true);
        mpCalm->mName = "Calm";
        mpCalm->GetDefaultPaletteGroup()->mIdle.SetName("calm.anm");
        mpHappy = mGuide.AddPaletteClass(false);
        mpHappy->mName = "Happy";
        mpHappy->GetDefaultPaletteGroup()->mIdle.SetName("happy.anm");

        mpScene = std::make_unique<Scene>();
        mpScene->SetName("Moods.scene");
        mpScene->Initialize();
        for (int a = 0; a < kAgents; ++a)
            AddAgent(a);
        Agent::SetupPendingAgents();
        PropertySet::UpdateAllPendingCallbacks();
    }

    static World& Get()
    {
        static World* sWorld = new World();
        return *sWorld;
    }

    void AddAgent(int index)
    {
        const std::string name = "Agent" + std::to_string(index);
        mAgents.push_back(AddBenchAgent(mCache, *mpScene, name, kKey));
        mNames.emplace_back(name.c_str());
    }

    // Nothing left playing from the benchmark before.
    void Reset()
    {
        ClearActingRuntimeState();
        mLoops.assign(size_t(kAgents * kSlots), Ptr<PlaybackController>());
        PlaybackController::EndAll();
        mFrame = 0;
    }

    // The requests of this frame (each agent once a second, on its slots in
    // turn, the mood alternating); how many there were.
    template <class Request>
    int Requests(Schedule schedule, Request&& request)
    {
        const int second = mFrame / kFramesPerSecond;
        const int inSecond = mFrame % kFramesPerSecond;
        int count = 0;
        for (int a = 0; a < kAgents; ++a) {
            if (schedule == eSpread ? a % kFramesPerSecond != inSecond : inSecond != 0)
                continue;
            const int slot = (second + a) % kSlots;
            ActingPaletteClass* mood = ((second + a) / kSlots) % 2 ? mpHappy : mpCalm;
            request(a, slot, mood);
            ++count;
        }
        return count;
    }

    void MoodRequest(int agent, int slot, ActingPaletteClass* mood)
    {
        ActingPaletteClass::SetActivePaletteClass(slot + 1, mNames[agent], Handle<StyleGuide>(), mood, -1, -1);
    }

    // The reference: the new idle faded in by hand over the old, which fades out.
    void PlainRequest(int agent, int slot, ActingPaletteClass* mood)
    {
        Ptr<PlaybackController>& loop = mLoops[size_t(agent * kSlots + slot)];
        Animation* animation = mood->GetDefaultPaletteGroup()->mIdle.mhAnim.GetObject();
        AnimationManager* manager = AnimationManager::FindOrCreate(mAgents[agent]);
        Ptr<PlaybackController> controller(PlaybackController::Create());
        controller->SetLength(animation->mLength);
        controller->SetPriority(-600 + slot);
        manager->ApplyAnimation(controller, Ptr<Animation>(animation), AnimationManager::eRouteAll);
        controller->SetName(animation->mName);
        controller->Play();
        controller->FadeIn(0.5f, PlaybackController::eFadeLinear);
        controller->mFlags |= PlaybackController::eLooping;
        if (loop)
            loop->FadeOut(0.5f, PlaybackController::eFadeLinear);
        loop = controller;
    }

    // One frame; how many requests it had.
    int Frame(Schedule schedule, bool plain)
    {
        const int requests =
            plain ? Requests(schedule, [&](int a, int s, ActingPaletteClass* m) { PlainRequest(a, s, m); })
                  : Requests(schedule, [&](int a, int s, ActingPaletteClass* m) { MoodRequest(a, s, m); });
        GameEngine::GetFrameTimer().Update();
        PlaybackController::UpdateAll(kDelta, kDelta);
        AnimationManager::UpdateAll(~uint32_t(AnimationManager::eRouteMover));
        Periodic::UpdateAll();
        ++mFrame;
        return requests;
    }

    ObjCacheMgr mCache;
    StyleGuide mGuide;
    ActingPaletteClass* mpCalm = nullptr;
    ActingPaletteClass* mpHappy = nullptr;
    std::unique_ptr<Scene> mpScene;
    std::vector<Ptr<Agent>> mAgents;
    std::vector<String> mNames;
    std::vector<Ptr<PlaybackController>> mLoops;
    int mFrame = 0;
};

void Run(benchmark::State& state, bool plain)
{
    const Schedule schedule = Schedule(state.range(0));
    World& world = World::Get();
    world.Reset();
    // Four seconds: every slot of every agent has had a request.
    for (int i = 0; i < 4 * kFramesPerSecond; ++i)
        world.Frame(schedule, plain);
    uint64_t allMallocs = 0;
    uint64_t quietMallocs = 0;
    int64_t quietFrames = 0;
    int64_t requests = 0;
    for (auto _ : state) {
        const uint64_t before = gMallocs.load();
        const int made = world.Frame(schedule, plain);
        const uint64_t taken = gMallocs.load() - before;
        allMallocs += taken;
        requests += made;
        if (made == 0) {
            quietMallocs += taken;
            ++quietFrames;
        }
    }
    const double frames = double(state.iterations());
    state.counters["requests_per_frame"] = double(requests) / frames;
    state.counters["statuses"] = double(MoodIdleChains::CountStatuses());
    state.counters["controllers"] = double(PlaybackController::GetCount());
    state.counters["allocs_per_frame"] = kCountsMallocs ? double(allMallocs) / frames : -1.0;
    state.counters["allocs_between_requests"] = !kCountsMallocs   ? -1.0
                                                : quietFrames > 0 ? double(quietMallocs) / double(quietFrames)
                                                                  : 0.0;
}

void BM_MoodIdles(benchmark::State& state)
{
    Run(state, false);
}

void BM_HandMadeCrossFades(benchmark::State& state)
{
    Run(state, true);
}

} // namespace

// Arg 0: requests spread over each second; 1: all in its first frame.
BENCHMARK(BM_MoodIdles)->Arg(eSpread)->Arg(eBurst)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandMadeCrossFades)->Arg(eSpread)->Arg(eBurst)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // CPU time: the machine is shared.
    TimeRecordingReporter reporter(true, true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.PrintRatios({
        {"BM_MoodIdles/0", "BM_HandMadeCrossFades/0", "mood idles over hand-made cross-fades, spread requests"},
        {"BM_MoodIdles/1", "BM_HandMadeCrossFades/1", "mood idles over hand-made cross-fades, burst requests"},
    });
    benchmark::Shutdown();
    return 0;
}
