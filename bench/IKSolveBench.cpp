// Inverse kinematics as the agent count grows: 10, 100 and 1 000 agents, each
// with a skeleton of eight arms (four bones each) that plays a looping pose
// of every arm bone, and 1, 2 or 8 inverse-kinematics chains of 4 bones
// (InverseKinematicsAttach, one arm each) reaching for nodes of the agent
// that swing every frame. The reference is the same agents with the pose
// alone: the skeleton update without IK. A frame is what the engine's frame
// does for them: the controllers, the chores' curves, then each agent's pose
// (with IK: the values, the solve and the second pass). Counters: the time
// per instance per frame (ns_per_agent), the solver's mean and largest
// iterations per instance per frame (10 at most), heap allocations per frame after a warm-up (0 wanted; -1 where the
// sanitizers keep the allocator). After the table: each IK frame's time over
// the reference's at the same count, and the cost per agent of each decade
// over the one below (1 is linear).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "animation/chores/Chore.h"
#include "animation/controllers/PlaybackController.h"
#include "animation/manager/AnimationManager.h"
#include "animation/playback/ChoreInst.h"
#include "animation/skeleton/SkeletonInstance.h"
#include "animvalues/keyframes/KeyframedValue.h"
#include "Authoring/AnimationText.h"
#include "Authoring/SkeletonText.h"
#include "BenchAgents.h"
#include "core/thread/Thread.h"
#include "FixedFrames.h"
#include "Install/EngineInstall.h"
#include "MallocCounter.h"
#include "procedural/ik/IKSkeleton_DLS.h"
#include "procedural/ik/InverseKinematicsAttach.h"
#include "resource/HandleObjectInfo.h"
#include "resource/ObjCacheMgr.h"
#include "scene/agents/Agent.h"
#include "scene/nodes/Node.h"
#include "scene/Scene.h"
#include "TimeRecordingReporter.h"

namespace {

constexpr float kDelta = 1.0f / 30.0f;
constexpr int kArms = 8;

std::string Bone(int arm, int bone)
{
    return "a" + std::to_string(arm) + "_" + std::to_string(bone);
}

// Eight arms around the root at shoulder height, each of four bones.
std::string SkeletonText()
{
    std::string text = "joint root\n";
    for (int arm = 0; arm < kArms; ++arm) {
        const float a = float(arm) * 0.7853982f;
        text += "joint " + Bone(arm, 0) + " root\npos " + std::to_string(0.3f * std::cos(a)) + " 1.5 " +
                std::to_string(0.3f * std::sin(a)) + "\nrot 0 " + std::to_string(-std::sin(a * 0.5f)) + " 0 " +
                std::to_string(std::cos(a * 0.5f)) + "\n";
        text += "joint " + Bone(arm, 1) + " " + Bone(arm, 0) + "\npos 0.4 0 0\n";
        text += "joint " + Bone(arm, 2) + " " + Bone(arm, 1) + "\npos 0.4 0 0\n";
        text += "joint " + Bone(arm, 3) + " " + Bone(arm, 2) + "\npos 0.3 0 0\n";
    }
    return text;
}

// Every arm bone swings a little about z over two seconds; values are
// homogeneous, as the IK values are, so both mix on the same bones.
std::string PoseText()
{
    std::string text = "length 2\n";
    for (int arm = 0; arm < kArms; ++arm)
        for (int bone = 0; bone < 3; ++bone) {
            text += "value " + Bone(arm, bone) + " 3 Transform\n";
            text += "key 0 smooth 0 0 0 1 0 0 0\nkey 1 smooth 0 0 0.2588190 0.9659258 0 0 0\n"
                    "key 2 smooth 0 0 0 1 0 0 0\n";
        }
    return text;
}

struct World {
    explicit World(int chains) : mChains(chains)
    {
        Thread::RecordMainThread();
        static EngineInstallWithTypes<EngineLibrary::eProcedural> sEngine;
        auto* skeleton = static_cast<Skeleton*>(GetMetaClassDescription<Skeleton>()->New());
        std::string error;
        BuildSkeletonFromText(SkeletonText(), *skeleton, error);
        skeleton->ComputeHomogeneousInfo();
        const std::string tag = std::to_string(chains);
        mhSkeleton = Handle<Skeleton>(mCache.AddObject<Skeleton>(String(("body" + tag + ".skl").c_str()), skeleton));
        auto* pose = static_cast<Animation*>(GetMetaClassDescription<Animation>()->New());
        BuildAnimationFromText(PoseText(), *pose, error);
        for (Ptr<AnimationValueInterfaceBase>& value : pose->mValues)
            value->mFlags |= AnimationValueInterfaceBase::eValue_NotCollected;
        mPoseName = "arms" + tag + ".anm";
        mCache.AddObject<Animation>(String(mPoseName.c_str()), pose);
        mpScene = std::make_unique<Scene>();
        mpScene->SetName(("IK" + tag + ".scene").c_str());
        mpScene->Initialize();
    }

    void GrowTo(int agents)
    {
        const std::string tag = std::to_string(mChains);
        const int first = GrowBenchAgents(mAgents, agents, mCache, *mpScene, "Reacher" + tag + "_", "BenchWeight");
        for (int a = first; a < agents; ++a) {
            const Ptr<Agent>& agent = mAgents[size_t(a)];
            Node* node = agent->GetNode();
            node->SetLocalPosition(Vector3(float(a % 100) * 3.0f, 0.0f, float(a / 100) * 3.0f));
            SkeletonInstance::BuildNodes(*mhSkeleton.GetObject(), agent, Ptr<Node>(node), mhSkeleton);
            // The targets: one node per arm on a swinging node of the agent.
            Ptr<Node> orbit = Node::Create();
            orbit->mName = Symbol("orbit");
            orbit->AttachToParent(node, false);
            for (int arm = 0; arm < kArms; ++arm) {
                const float angle = float(arm) * 0.7853982f;
                Ptr<Node> target = Node::Create();
                target->mName = Symbol(("t" + std::to_string(arm)).c_str());
                target->SetLocalPosition(Vector3(0.9f * std::cos(angle), 1.8f, 0.9f * std::sin(angle)));
                target->AttachToParent(orbit.get(), false);
                mNodes.push_back(target);
            }
            mOrbits.push_back(orbit);

            const std::string name = "reach" + tag + "_" + std::to_string(a) + ".chore";
            auto* chore = static_cast<Chore*>(GetMetaClassDescription<Chore>()->New());
            chore->mName = name.c_str();
            chore->mLength = 2.0f;
            Handle<Chore> handle(mCache.AddObject<Chore>(String(name.c_str()), chore));
            const int choreAgent = chore->AddAgent(agent->GetName());
            chore->GetAgent(choreAgent)->AddResourceIndex(chore->CreateResource(String(mPoseName.c_str()), 0));
            for (int arm = 0; arm < mChains; ++arm)
                AddReach(*chore, choreAgent, arm);
            Ptr<PlaybackController> controller(PlaybackController::Create());
            controller->mFlags |= PlaybackController::eLooping;
            chore->CreatePlayback(100, nullptr, controller, false);
            controller->Play();
            mControllers.push_back(controller);
            mChores.push_back(handle);
        }
    }

    static void AddReach(Chore& chore, int agent, int arm)
    {
        const std::string name = "reach" + std::to_string(arm);
        const int index = chore.CreateResource(String(name.c_str()), 0);
        chore.GetAgent(agent)->AddResourceIndex(index);
        ChoreResource& resource = *chore.GetResource(index);
        resource.mPriority = 10;
        Ptr<AnimationValueInterfaceBase> curve =
            resource.mControlAnimation.FindValue(Symbol("contribution"), GetMetaClassDescription<float>());
        if (KeyframedValue<float>* contribution = KeyframedValue<float>::FromValue(curve.get())) {
            KeyframedValue<float>::Sample key;
            key.mValue = 1.0f;
            contribution->mSamples.Add(key);
            contribution->RecomputeRecipTimes();
        }
        MetaClassDescription* type = GetMetaClassDescription<InverseKinematicsAttach>();
        auto* ik = static_cast<InverseKinematicsAttach*>(type->New());
        HandleObjectInfo* record = HandleObjectInfo::Create(String(name.c_str()), type, ik);
        record->mFlags |= HandleObjectInfo::eLoaded;
        record->SetNonPurgeable(true);
        resource.ReleaseObject();
        resource.mhObject.Clear();
        resource.mhObject.SetObjectInfo(record);
        resource.mbEmbedded = true;
        PropertySet& keys = resource.mResourceProperties;
        keys.SetKeyValue(Symbol("Target Node"), Symbol(Bone(arm, 3).c_str()), true);
        keys.SetKeyValue(Symbol("Chain Length"), int32_t(4), true);
        keys.SetKeyValue(Symbol("Attach Agent"), Symbol("default"), true);
        keys.SetKeyValue(Symbol("Attach Node"), Symbol(("t" + std::to_string(arm)).c_str()), true);
    }

    void Frame()
    {
        mFrames.Step();
        ++mFrame;
        const Quaternion swing(Vector3(0.0f, 1.0f, 0.0f), 0.4f * std::sin(float(mFrame) * 0.1f));
        for (const Ptr<Node>& orbit : mOrbits)
            orbit->SetLocalRotation(swing);
        PlaybackController::UpdateAll(kDelta, kDelta);
        ChoreInst::UpdateAll();
        for (const Ptr<Agent>& agent : mAgents)
            if (AnimationManager* manager = agent->GetNode()->GetObjData<AnimationManager>(Symbol(), false))
                manager->Update(AnimationManager::eRouteSkeleton);
        for (const Ptr<Agent>& agent : mAgents)
            if (SkeletonInstance* instance = SkeletonInstance::Find(*agent))
                if (auto* ik = static_cast<IKSkeleton_DLS*>(mChains ? instance->GetIKSkeleton() : nullptr)) {
                    mIterations += ik->GetLastIterations();
                    mMostIterations = std::max(mMostIterations, ik->GetLastIterations());
                }
    }

    int mChains;
    FixedFrames mFrames;
    int mFrame = 0;
    long long mIterations = 0;
    int mMostIterations = 0;
    ObjCacheMgr mCache;
    Handle<Skeleton> mhSkeleton;
    std::string mPoseName;
    std::unique_ptr<Scene> mpScene;
    std::vector<Ptr<Agent>> mAgents;
    std::vector<Ptr<Node>> mOrbits;
    std::vector<Ptr<Node>> mNodes;
    std::vector<Handle<Chore>> mChores;
    std::vector<Ptr<PlaybackController>> mControllers;
};

// The world of `chains`; the world measured before it stops playing, so its
// controllers and chores are no part of this one's frames.
World& Get(int chains)
{
    static std::map<int, World*> sWorlds;
    static World* sCurrent = nullptr;
    World*& world = sWorlds[chains];
    if (!world) {
        if (sCurrent) {
            sCurrent->mControllers.clear();
            PlaybackController::EndAll();
            PlaybackController::UpdateAll(kDelta, kDelta);
            ChoreInst::UpdateAll();
        }
        world = new World(chains);
    }
    sCurrent = world;
    return *world;
}

void Measure(benchmark::State& state, int chains)
{
    World& world = Get(chains);
    const int agents = int(state.range(0));
    if (!MeasureAgentFrames(state, world))
        return;
    // The solver's iterations over 30 more frames.
    world.mIterations = 0;
    world.mMostIterations = 0;
    for (int frame = 0; frame < 30; ++frame)
        world.Frame();
    state.counters["iterations"] = double(world.mIterations) / (30.0 * double(agents));
    state.counters["iterations_max"] = double(world.mMostIterations);
}

void BM_SkeletonOnly(benchmark::State& state)
{
    Measure(state, 0);
}

void BM_IKSolve1(benchmark::State& state)
{
    Measure(state, 1);
}

void BM_IKSolve2(benchmark::State& state)
{
    Measure(state, 2);
}

void BM_IKSolve8(benchmark::State& state)
{
    Measure(state, 8);
}

} // namespace

BENCHMARK(BM_SkeletonOnly)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IKSolve1)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IKSolve2)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IKSolve8)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeRecordingReporter reporter(true, true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    for (const char* chains : {"1", "2", "8"})
        for (const char* agents : {"10", "100", "1000"}) {
            const std::string ours = std::string("BM_IKSolve") + chains + "/" + agents;
            const double ratio = reporter.Ratio(ours, std::string("BM_SkeletonOnly/") + agents);
            if (ratio >= 0)
                std::printf("%s chains, %s agents: IK frame / skeleton-only frame %.2f\n", chains, agents, ratio);
        }
    for (const char* name : {"BM_SkeletonOnly", "BM_IKSolve1", "BM_IKSolve2", "BM_IKSolve8"})
        for (int agents : {100, 1000}) {
            const double ratio = reporter.Ratio(std::string(name) + "/" + std::to_string(agents),
                                                std::string(name) + "/" + std::to_string(agents / 10));
            if (ratio >= 0)
                std::printf("%s: %d agents per agent over %d: %.2f\n", name, agents, agents / 10, ratio / 10.0);
        }
    benchmark::Shutdown();
    return 0;
}
