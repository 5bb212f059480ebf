// The movers' and the physics movements' frame work as the agent count grows:
// 10, 100, 1 000 and 10 000 agents, each with a mover mixing an absolute
// value (at half weight) and a relative value of one playing controller, and
// a physics movement bouncing on the ground forever. A frame is what the
// engine's frame does for them: the controllers, every mover, the periodic
// pass (the states, then the physics manager). Counters: µs per frame, ns per
// agent, heap allocations per frame after a warm-up (0 wanted; -1 where the
// sanitizers keep the allocator). After the table: the cost per agent of each
// decade over the one below (1 is linear).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "animation/controllers/PlaybackController.h"
#include "animvalues/keyframes/KeyframedValue.h"
#include "BenchAgents.h"
#include "core/thread/Thread.h"
#include "Install/EngineInstall.h"
#include "MallocCounter.h"
#include "meta/MathTypeDescriptions.h"
#include "navigation/movers/Mover.h"
#include "navigation/physics/Physics.h"
#include "resource/ObjCacheMgr.h"
#include "scene/agents/Agent.h"
#include "scene/Scene.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"
#include "shell/Periodic.h"
#include "TimeRecordingReporter.h"

namespace {

constexpr float kDelta = 1.0f / 30.0f;

// A placement value holding one transform.
KeyframedValue<Transform>* Placement(const char* name, const Transform& value)
{
    auto* curve = new KeyframedValue<Transform>();
    KeyframedValue<Transform>::Sample sample;
    sample.mValue = value;
    curve->mSamples.Add(sample);
    curve->RecomputeRecipTimes();
    curve->mName = Symbol(name);
    curve->SetValueKind(4);
    return curve;
}

struct World {
    World()
    {
        Thread::RecordMainThread();
        static EngineInstallWithTypes<EngineLibrary::eNavigation> sEngine;
        mpAbsolute.reset(Placement("absoluteNode", Transform(Quaternion(), Vector3(0, 0, 5))));
        mpRelative.reset(Placement("relativeNode", Transform(Quaternion(), Vector3(0, 0, 1))));
        mpScene = std::make_unique<Scene>();
        mpScene->SetName("Movers.scene");
        mpScene->Initialize();
    }

    // One world for the process, grown from one count to the next.
    static World& Get()
    {
        static World* sWorld = new World();
        return *sWorld;
    }

    void GrowTo(int agents)
    {
        const int first = GrowBenchAgents(mAgents, agents, mCache, *mpScene, "Agent", "BenchWeight");
        for (int a = first; a < agents; ++a) {
            const Ptr<Agent>& agent = mAgents[size_t(a)];
            Ptr<PlaybackController> controller(PlaybackController::Create());
            controller->SetLength(10.0f);
            controller->mFlags |= PlaybackController::eLooping;
            controller->SetContribution(0.5f);
            controller->Play();
            Mover* mover = Mover::FindOrCreate(agent);
            mover->AddController(controller);
            mover->AddValue(controller.get(), mpAbsolute.get());
            mover->AddValue(controller.get(), mpRelative.get());
            mControllers.push_back(controller);
            agent->GetNode()->SetLocalPosition(Vector3(float(a % 100), 1.0f, float(a / 100)));
            Physics::MoveAgent(agent, Vector3(1, 3, 0), Vector3(0, -9.8f, 0), true, 2, 0.0f, true, 0.5f);
        }
    }

    void Frame()
    {
        GameEngine::GetFrameTimer().Update();
        PlaybackController::UpdateAll(kDelta, kDelta);
        Mover::UpdateAll(kDelta);
        Periodic::UpdateAll();
    }

    struct ValueDeleter {
        void operator()(AnimationValueInterfaceBase* value) const { delete value; }
    };

    ObjCacheMgr mCache;
    std::unique_ptr<AnimationValueInterfaceBase, ValueDeleter> mpAbsolute;
    std::unique_ptr<AnimationValueInterfaceBase, ValueDeleter> mpRelative;
    std::unique_ptr<Scene> mpScene;
    std::vector<Ptr<Agent>> mAgents;
    std::vector<Ptr<PlaybackController>> mControllers;
};

void BM_Movers(benchmark::State& state)
{
    if (!MeasureAgentFrames(state, World::Get()))
        return;
    state.counters["moving"] = double(Physics::GetMovingAgents().GetSize());
}

} // namespace

BENCHMARK(BM_Movers)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return TimeRecordingReporter::RunAndPrintDecadeCosts(argc, argv, "BM_Movers");
}
