// Walk animators as the agent count grows: 10, 100, 1 000 and 10 000 agents,
// each with a walk animator playing a walk cycle whose root moves 1 unit a
// second; every other agent walks (its node moves on each frame), the rest
// stand. A frame is what the engine's frame does for them: the controllers,
// then every walk animator (the speed of its node, the cycle's fade and time).
// Counters: µs per frame, ns per agent, heap allocations per frame after a
// warm-up (0 wanted; -1 where the sanitizers keep the allocator). After the
// table: the cost per agent of each decade over the one below (1 is linear).
// Footsteps are not built yet, so no agent has any.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "animation/controllers/PlaybackController.h"
#include "animation/resource/Animation.h"
#include "animvalues/keyframes/KeyframedValue.h"
#include "BenchAgents.h"
#include "core/thread/Thread.h"
#include "FixedFrames.h"
#include "Install/EngineInstall.h"
#include "MallocCounter.h"
#include "meta/MathTypeDescriptions.h"
#include "procedural/walk/WalkAnimator.h"
#include "resource/ObjCacheMgr.h"
#include "scene/agents/Agent.h"
#include "scene/nodes/Node.h"
#include "scene/Scene.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"
#include "TimeRecordingReporter.h"

namespace {

constexpr float kDelta = 1.0f / 30.0f;

struct World {
    World()
    {
        Thread::RecordMainThread();
        static EngineInstall<EngineLibrary::eProcedural> sEngine;
        auto* walk = static_cast<Animation*>(GetMetaClassDescription<Animation>()->New());
        walk->mLength = 1.0f;
        auto* root = new KeyframedValue<Transform>();
        for (const float time : {0.0f, 1.0f}) {
            KeyframedValue<Transform>::Sample sample;
            sample.mTime = time;
            sample.mValue = Transform(Quaternion(), Vector3(0, 0, 1));
            root->mSamples.Add(sample);
        }
        root->RecomputeRecipTimes();
        root->mName = Symbol("relativeNode");
        root->SetValueKind(4);
        walk->mValues.Add(Ptr<AnimationValueInterfaceBase>(root));
        mCache.AddObject<Animation>(String("walk.anm"), walk);
        mWalk.SetName(String("walk.anm"));
        mpScene = std::make_unique<Scene>();
        mpScene->SetName("WalkAnimators.scene");
        mpScene->Initialize();
    }

    static World& Get()
    {
        static World* sWorld = new World();
        return *sWorld;
    }

    void GrowTo(int agents)
    {
        const int first = GrowBenchAgents(mAgents, agents, mCache, *mpScene, "Walker", "BenchWeight");
        for (int a = first; a < agents; ++a) {
            const Ptr<Agent>& agent = mAgents[size_t(a)];
            agent->GetNode()->SetLocalPosition(Vector3(float(a % 100), 0.0f, float(a / 100)));
            auto* animator = agent->GetNode()->GetObjData<WalkAnimator>(Symbol(), true);
            animator->Refresh(agent);
            animator->SetForward(mWalk);
        }
    }

    void Frame()
    {
        mFrames.Step();
        PlaybackController::UpdateAll(kDelta, kDelta);
        // Every other agent walks on at about a unit a second.
        for (size_t a = 0; a < mAgents.size(); a += 2) {
            Node* node = mAgents[a]->GetNode();
            node->SetLocalPosition(node->GetLocalTransform().mTrans + Vector3(0.0f, 0.0f, kDelta));
        }
        WalkAnimator::UpdateAll(kDelta);
    }

    FixedFrames mFrames;
    ObjCacheMgr mCache;
    AnimOrChore mWalk;
    std::unique_ptr<Scene> mpScene;
    std::vector<Ptr<Agent>> mAgents;
};

void BM_WalkAnimators(benchmark::State& state)
{
    if (!MeasureAgentFrames(state, World::Get()))
        return;
    state.counters["animators"] = double(WalkAnimator::GetCount());
}

} // namespace

BENCHMARK(BM_WalkAnimators)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return TimeRecordingReporter::RunAndPrintDecadeCosts(argc, argv, "BM_WalkAnimators");
}
