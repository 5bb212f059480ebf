// Look-ats and eyes as the agent count grows: 10, 100, 1 000 and 10 000
// agents, each with a skeleton (neck, head, two eyes) and its own chore of a
// procedural look-at (its head toward a target agent that circles the crowd,
// through its private node) and procedural eyes (toward the camera). A frame
// is what the engine's frame does for them: the controllers, the chores'
// curves, then each agent's pose (every look-at and eye value computed and
// mixed). Counters: µs per frame, ns per agent, heap allocations per frame
// after a warm-up (0 wanted; -1 where the sanitizers keep the allocator).
// After the table: the cost per agent of each decade over the one below (1
// is linear).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "animation/chores/Chore.h"
#include "animation/controllers/PlaybackController.h"
#include "animation/manager/AnimationManager.h"
#include "animation/playback/ChoreInst.h"
#include "animation/skeleton/SkeletonInstance.h"
#include "animvalues/keyframes/KeyframedValue.h"
#include "Authoring/SkeletonText.h"
#include "BenchAgents.h"
#include "core/thread/Thread.h"
#include "FixedFrames.h"
#include "Install/EngineInstall.h"
#include "MallocCounter.h"
#include "meta/ContainerDescriptions.h"
#include "meta/MathTypeDescriptions.h"
#include "procedural/lookat/Procedural_LookAt.h"
#include "procedural/lookat/ProceduralEyes.h"
#include "resource/HandleObjectInfo.h"
#include "resource/ObjCacheMgr.h"
#include "scene/agents/Agent.h"
#include "scene/nodes/Node.h"
#include "scene/Scene.h"
#include "scene/tests/NeutralCamera.h"
#include "TimeRecordingReporter.h"

namespace {

constexpr float kDelta = 1.0f / 30.0f;

// A camera that only names its agent: the eyes ask for nothing else.
class AgentCamera : public scene_test::NeutralCamera {
public:
    explicit AgentCamera(Agent* agent) : mAgent(agent) {}
    Ptr<Agent> GetAgent() const override { return Ptr<Agent>(mAgent.get()); }

    WeakPointer<Agent> mAgent;
};

// The resource "look"/"eyes" of the chore on `agent`, its object a new T
// stored in the chore, its contribution 1.
template <class T>
ChoreResource& AddStored(Chore& chore, int agent, const char* name)
{
    const int index = chore.CreateResource(String(name), 0);
    chore.GetAgent(agent)->AddResourceIndex(index);
    ChoreResource& resource = *chore.GetResource(index);
    Ptr<AnimationValueInterfaceBase> curve =
        resource.mControlAnimation.FindValue(Symbol("contribution"), GetMetaClassDescription<float>());
    if (KeyframedValue<float>* contribution = KeyframedValue<float>::FromValue(curve.get())) {
        KeyframedValue<float>::Sample key;
        key.mValue = 1.0f;
        contribution->mSamples.Add(key);
        contribution->RecomputeRecipTimes();
    }
    auto* object = static_cast<T*>(GetMetaClassDescription<T>()->New());
    HandleObjectInfo* record =
        HandleObjectInfo::Create(String(name), GetMetaClassDescription<Animation>(), static_cast<Animation*>(object));
    record->mFlags |= HandleObjectInfo::eLoaded;
    record->SetNonPurgeable(true);
    resource.ReleaseObject();
    resource.mhObject.Clear();
    resource.mhObject.SetObjectInfo(record);
    resource.mbEmbedded = true;
    return resource;
}

struct World {
    World()
    {
        Thread::RecordMainThread();
        static EngineInstallWithTypes<EngineLibrary::eProcedural> sEngine;
        auto* skeleton = static_cast<Skeleton*>(GetMetaClassDescription<Skeleton>()->New());
        std::string error;
        BuildSkeletonFromText("joint root\njoint neck root\npos 0 1 0\njoint head neck\npos 0 0.5 0\n"
                              "joint Eye_L head\npos -0.1 0.1 0.1\njoint Eye_R head\npos 0.1 0.1 0.1\n",
                              *skeleton, error);
        skeleton->ComputeHomogeneousInfo();
        mhSkeleton = Handle<Skeleton>(mCache.AddObject<Skeleton>(String("body.skl"), skeleton));
        mpScene = std::make_unique<Scene>();
        mpScene->SetName("LookAt.scene");
        mpScene->Initialize();
        GrowBenchAgents(mMarks, 2, mCache, *mpScene, "Mark", "BenchWeight");
        mpCamera = std::make_unique<AgentCamera>(mMarks[1].get());
        mpScene->PushCamera(mpCamera.get());
        mMarks[1]->GetNode()->SetLocalPosition(Vector3(50.0f, 3.0f, -20.0f));
    }

    static World& Get()
    {
        static World* sWorld = new World();
        return *sWorld;
    }

    void GrowTo(int agents)
    {
        const int first = GrowBenchAgents(mAgents, agents, mCache, *mpScene, "Looker", "BenchWeight");
        for (int a = first; a < agents; ++a) {
            const Ptr<Agent>& agent = mAgents[size_t(a)];
            agent->GetNode()->SetLocalPosition(Vector3(float(a % 100), 0.0f, float(a / 100)));
            SkeletonInstance::BuildNodes(*mhSkeleton.GetObject(), agent, Ptr<Node>(agent->GetNode()), mhSkeleton);
            const std::string name = "look" + std::to_string(a) + ".chore";
            auto* chore = static_cast<Chore*>(GetMetaClassDescription<Chore>()->New());
            chore->mName = name.c_str();
            chore->mLength = 10.0f;
            Handle<Chore> handle(mCache.AddObject<Chore>(String(name.c_str()), chore));
            const int choreAgent = chore->AddAgent(agent->GetName());
            PropertySet& look = AddStored<Procedural_LookAt>(*chore, choreAgent, "look").mResourceProperties;
            look.SetKeyValue(Symbol("Target Agent"), String("Mark0"), true);
            look.SetKeyValue(Symbol("Target Agent Node"), String(), true);
            look.SetKeyValue(Symbol("Host Agent Node"), String("head"), true);
            DCArray<Procedural_LookAt::Constraint> constraints;
            constraints.Add(Procedural_LookAt::Constraint{30.0f, -30.0f, 35.0f, -20.0f, 0.0f, 0.0f});
            look.SetKeyValue(Symbol("Constraints"), constraints, true);
            AddStored<ProceduralEyes>(*chore, choreAgent, "eyes");
            Ptr<PlaybackController> controller(PlaybackController::Create());
            controller->mFlags |= PlaybackController::eLooping;
            chore->CreatePlayback(100, nullptr, controller, false);
            controller->Play();
            mControllers.push_back(controller);
            mChores.push_back(handle);
        }
    }

    void Frame()
    {
        mFrames.Step();
        ++mFrame;
        // The target circles the crowd.
        const float turn = float(mFrame) * 0.05f;
        mMarks[0]->GetNode()->SetLocalPosition(
            Vector3(50.0f + 80.0f * std::cos(turn), 1.5f, 50.0f + 80.0f * std::sin(turn)));
        PlaybackController::UpdateAll(kDelta, kDelta);
        ChoreInst::UpdateAll();
        for (const Ptr<Agent>& agent : mAgents)
            if (AnimationManager* manager = agent->GetNode()->GetObjData<AnimationManager>(Symbol(), false))
                manager->Update(AnimationManager::eRouteSkeleton);
    }

    FixedFrames mFrames;
    int mFrame = 0;
    ObjCacheMgr mCache;
    Handle<Skeleton> mhSkeleton;
    std::unique_ptr<Scene> mpScene;
    std::unique_ptr<AgentCamera> mpCamera;
    std::vector<Ptr<Agent>> mMarks;
    std::vector<Ptr<Agent>> mAgents;
    std::vector<Handle<Chore>> mChores;
    std::vector<Ptr<PlaybackController>> mControllers;
};

void BM_LookAt(benchmark::State& state)
{
    MeasureAgentFrames(state, World::Get());
}

} // namespace

BENCHMARK(BM_LookAt)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return TimeRecordingReporter::RunAndPrintDecadeCosts(argc, argv, "BM_LookAt");
}
