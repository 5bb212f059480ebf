// Animation's frame work as the agent count grows: 10, 100, 1 000 and 10 000
// agents, each with a skeleton of 20 bones playing one looping chore twice,
// cross-fading from one playback to the other (a long fade, running through
// every measured frame). The chore plays a pose animation (a keyed rotation
// per bone) and a float property key. A frame is what the engine's frame and
// renderer do for them: the controllers, the chores' curves, the managers'
// mixing (every route but the mover's) and each skeleton's update. Counters:
// µs per frame, ns per agent, heap allocations per frame after a warm-up (0
// wanted; -1 where the sanitizers keep the allocator). After the table: the
// cost per agent of each decade over the one below (1 is linear).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "animation/chores/Chore.h"
#include "animation/controllers/PlaybackController.h"
#include "animation/manager/AnimationManager.h"
#include "animation/playback/ChoreInst.h"
#include "animation/resource/Animation.h"
#include "animation/skeleton/SkeletonInstance.h"
#include "animvalues/AnimationValueInterfaceBase.h"
#include "Authoring/AnimationText.h"
#include "Authoring/ChoreText.h"
#include "Authoring/SkeletonText.h"
#include "BenchAgents.h"
#include "core/thread/Thread.h"
#include "Install/EngineInstall.h"
#include "MallocCounter.h"
#include "resource/ObjCacheMgr.h"
#include "scene/agents/Agent.h"
#include "scene/Scene.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"
#include "TimeRecordingReporter.h"
#include "typedesc/skeleton/Skeleton.h"

namespace {

constexpr int kBones = 20;
constexpr float kDelta = 1.0f / 30.0f;
const char* const kKey = "BenchWeight";

// A chain of 20 bones, and an animation turning each about its own axis
// while the agent's float key "BenchWeight" (a value of kind 5) rises and
// falls.
std::string SkeletonText()
{
    std::string text;
    for (int b = 0; b < kBones; ++b)
        text += "joint bone" + std::to_string(b) + (b > 0 ? " bone" + std::to_string(b - 1) : "") + "\npos 0 0.1 0\n";
    return text;
}

std::string AnimationText()
{
    std::string text = "name pose\nlength 2\n";
    for (int b = 0; b < kBones; ++b) {
        text += "value bone" + std::to_string(b) + " 3 Transform\n";
        text += "key 0 smooth 0 0 0 1 0 0.1 0\nkey 1 smooth 0 0 0.2588 0.9659 0 0.1 0\n"
                "key 2 smooth 0 0 0 1 0 0.1 0\n";
    }
    return text + "value " + kKey + " 5 float\nkey 0 smooth 0\nkey 1 smooth 1\nkey 2 smooth 0\n";
}

const char* const kChoreText = "length 2\n"
                               "resource pose.anm\nlength 2\nblock 0 2 loop\n"
                               "value time 1 float\nkey 0 knot 0\nkey 2 knot 1\n"
                               "value contribution 2 float\nkey 0 stepped 1\n"
                               "agent bench\nuses pose.anm\n";

struct World {
    World()
    {
        Thread::RecordMainThread();
        static EngineInstallWithTypes<EngineLibrary::eAnimation> sEngine;
        std::string error;
        auto* skeleton = static_cast<Skeleton*>(GetMetaClassDescription<Skeleton>()->New());
        if (!BuildSkeletonFromText(SkeletonText(), *skeleton, error))
            std::fprintf(stderr, "skeleton: %s\n", error.c_str());
        skeleton->ComputeHomogeneousInfo();
        mhSkeleton = Handle<Skeleton>(mCache.AddObject<Skeleton>(String("bench.skl"), skeleton));

        auto* animation = static_cast<Animation*>(GetMetaClassDescription<Animation>()->New());
        if (!BuildAnimationFromText(AnimationText(), *animation, error))
            std::fprintf(stderr, "animation: %s\n", error.c_str());
        mCache.AddObject<Animation>(String("pose.anm"), animation);

        mpChore = static_cast<Chore*>(GetMetaClassDescription<Chore>()->New());
        mpChore->mName = "scale.chore";
        mCache.AddObject<Chore>(String("scale.chore"), mpChore);
        if (!BuildChoreFromText(kChoreText, *mpChore, error))
            std::fprintf(stderr, "chore: %s\n", error.c_str());

        mpScene = std::make_unique<Scene>();
        mpScene->SetName("Scale.scene");
        mpScene->Initialize();
    }

    // One world for the process, grown from one count to the next: the
    // agents and controllers of a smaller count stay and play on, so the
    // engine never has to take a world apart between counts.
    static World& Get()
    {
        static World* sWorld = new World();
        return *sWorld;
    }

    // Adds agents, each playing, up to `agents`.
    void GrowTo(int agents)
    {
        const int first = int(mAgents.size());
        for (int a = first; a < agents; ++a)
            AddAgent(a);
        Agent::SetupPendingAgents();
        PropertySet::UpdateAllPendingCallbacks();
        for (int a = first; a < agents; ++a)
            Play(*mpChore, a);
    }

    void AddAgent(int index)
    {
        Ptr<Agent> agent = AddBenchAgent(mCache, *mpScene, "Agent" + std::to_string(index), kKey);
        mInstances.push_back(
            SkeletonInstance::BuildNodes(*mhSkeleton.GetObject(), agent, Ptr<Node>(agent->GetNode()), mhSkeleton));
        mAgents.push_back(agent);
    }

    // Two looping playbacks of the chore on the agent, the second half a
    // loop ahead, fading in over the first as it fades out.
    void Play(Chore& chore, int index)
    {
        Map<String, String> remap;
        remap[String("bench")] = String(("Agent" + std::to_string(index)).c_str());
        for (int p = 0; p < 2; ++p) {
            Ptr<PlaybackController> controller(PlaybackController::Create());
            if (!controller || !chore.CreatePlayback(100, &remap, controller, true))
                continue;
            controller->mFlags |= PlaybackController::eLooping;
            controller->Play();
            controller->SetTime(p == 0 ? 0.0f : 1.0f);
            controller->FadeTo(1.0e6f, p == 0 ? 1.0f : 0.0f, p == 0 ? 0.0f : 1.0f, false,
                               PlaybackController::eFadeLinear);
            mControllers.push_back(controller);
        }
    }

    // What the engine's frame does for animation, and the renderer's
    // skeleton updates.
    void Frame()
    {
        GameEngine::GetFrameTimer().Update();
        PlaybackController::UpdateAll(kDelta, kDelta);
        ChoreInst::UpdateAll();
        AnimationManager::UpdateAll(~uint32_t(AnimationManager::eRouteMover));
        for (SkeletonInstance* instance : mInstances)
            if (instance)
                instance->Update();
    }

    ObjCacheMgr mCache;
    Handle<Skeleton> mhSkeleton;
    Chore* mpChore = nullptr;
    std::unique_ptr<Scene> mpScene;
    std::vector<Ptr<Agent>> mAgents;
    std::vector<SkeletonInstance*> mInstances;
    std::vector<Ptr<PlaybackController>> mControllers;
};

void BM_AnimationScale(benchmark::State& state)
{
    if (!MeasureAgentFrames(state, World::Get()))
        return;
    state.counters["controllers"] = double(PlaybackController::GetCount());
}

} // namespace

BENCHMARK(BM_AnimationScale)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return TimeRecordingReporter::RunAndPrintDecadeCosts(argc, argv, "BM_AnimationScale");
}
