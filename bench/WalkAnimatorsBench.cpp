// Walk animators as the agent count grows: 10, 100, 1 000 and 10 000 agents,
// each with a walk animator playing a walk cycle whose root moves 1 unit a
// second; every other agent walks (its node moves on each frame), the rest
// stand. A frame is what the engine's frame does for them: the controllers,
// then every walk animator (the speed of its node, the cycle's fade and time).
// Counters: µs per frame, ns per agent, heap allocations per frame after a
// warm-up (0 wanted; -1 where the sanitizers keep the allocator). After the
// table: the cost per agent of each decade over the one below (1 is linear).
// Every agent has footsteps on two foot nodes; a walking agent's feet rise
// and fall in turn, a step a foot each second, each step a new controller.
// The sound system is a stand-in whose sounds load and play nothing: the
// bench measures the walk, not the mixer.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "animation/controllers/PlaybackController.h"
#include "animation/resource/Animation.h"
#include "animvalues/keyframes/KeyframedValue.h"
#include "BenchAgents.h"
#include "core/seams/Seam.h"
#include "core/thread/Thread.h"
#include "FixedFrames.h"
#include "Install/EngineInstall.h"
#include "MallocCounter.h"
#include "media/sound/SoundResources.h"
#include "meta/MathTypeDescriptions.h"
#include "procedural/footsteps/FootSteps.h"
#include "procedural/walk/WalkAnimator.h"
#include "resource/ObjCacheMgr.h"
#include "scene/agents/Agent.h"
#include "scene/nodes/Node.h"
#include "scene/Scene.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"
#include "shell/Periodic.h"
#include "TimeRecordingReporter.h"

namespace {

constexpr float kDelta = 1.0f / 30.0f;

// Step sounds that load, last 0.3 s and play nothing.
class SilentSounds : public SoundResources {
public:
    bool LoadSound(const HandleBase& sound) override { return sound.GetHandleObjectInfo() != nullptr; }
    bool PreloadSound(const HandleBase& sound) override { return LoadSound(sound); }
    float GetSoundLength(const HandleBase&) override { return 0.3f; }
    bool AttachSoundToController(const HandleBase&, PlaybackController&) override { return true; }
};

struct World {
    World()
    {
        Thread::RecordMainThread();
        static EngineInstallWithTypes<EngineLibrary::eProcedural> sEngine;
        static SilentSounds sSounds;
        static ScopedSwap<SoundResources> sInstallSounds(&sSounds);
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
        mFootNames.Add(String("footL"));
        mFootNames.Add(String("footR"));
        for (const char* name : {"step1.wav", "step2.wav"}) {
            HandleBase sound;
            sound.SetObject(String(name), GetMetaClassDescription<Animation>());
            mSounds.Add(sound);
        }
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
            for (int f = 0; f < 2; ++f) {
                Ptr<Node> foot = Node::Create();
                foot->mName = Symbol(f == 0 ? "footL" : "footR");
                foot->SetAgent(agent.get());
                foot->AttachToParent(agent->GetNode(), false);
                mFeet.push_back(foot);
            }
            auto* steps = agent->GetNode()->GetObjData<FootSteps>(Symbol(), true);
            steps->SetAgent(agent);
            steps->SetFootNodes(mFootNames);
            steps->SetSoundFiles(mSounds);
        }
    }

    void Frame()
    {
        mFrames.Step();
        PlaybackController::UpdateAll(kDelta, kDelta);
        // Every other agent walks on at about a unit a second, its feet
        // lifted in turn, each for half a second of every second.
        ++mFrameCount;
        for (size_t a = 0; a < mAgents.size(); a += 2) {
            Node* node = mAgents[a]->GetNode();
            node->SetLocalPosition(node->GetLocalTransform().mTrans + Vector3(0.0f, 0.0f, kDelta));
            const int phase = (mFrameCount + int(a)) % 30;
            mFeet[2 * a]->SetLocalPosition(Vector3(0.1f, phase < 15 ? 0.1f : 0.0f, 0.0f));
            mFeet[2 * a + 1]->SetLocalPosition(Vector3(-0.1f, phase < 15 ? 0.0f : 0.1f, 0.0f));
        }
        WalkAnimator::UpdateAll(kDelta);
        Periodic::UpdateAll();
    }

    FixedFrames mFrames;
    ObjCacheMgr mCache;
    AnimOrChore mWalk;
    std::unique_ptr<Scene> mpScene;
    std::vector<Ptr<Agent>> mAgents;
    std::vector<Ptr<Node>> mFeet;
    DCArray<String> mFootNames;
    DCArray<HandleBase> mSounds;
    int mFrameCount = 0;
};

void BM_WalkAnimators(benchmark::State& state)
{
    if (!MeasureAgentFrames(state, World::Get()))
        return;
    state.counters["animators"] = double(WalkAnimator::GetCount());
    state.counters["footsteps"] = double(FootSteps::GetCount());
    state.counters["controllers"] = double(PlaybackController::GetCount());
}

} // namespace

BENCHMARK(BM_WalkAnimators)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return TimeRecordingReporter::RunAndPrintDecadeCosts(argc, argv, "BM_WalkAnimators");
}
