// Walking agents as the agent count grows: 10, 100, 1 000 and 10 000 agents
// in one scene, each walking a path of 20 segments over walk boxes of 10 000
// triangles (an open grid of 100 x 50 cells): a zigzag from one side of the
// grid to the other and back, ten times. Each agent starts a walk of its own
// (a short search) and is then given a copy of the zigzag, laid out by hand
// (a search that long through the grid is not what a frame costs), starting
// on one of its crossings. The walks outlast the run, so every agent walks
// in every frame. A frame
// is what the engine's frame does for them: the controllers, every mover, the
// periodic pass (the path movers). Counters: µs per frame, ns per agent, heap
// allocations per frame after a warm-up (0 wanted; -1 where the sanitizers
// keep the allocator), the triangles and the segments of an agent's path.
// After the table: the cost per agent of each decade over the one below (1
// is linear).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "animation/controllers/PlaybackController.h"
#include "BenchAgents.h"
#include "core/thread/Thread.h"
#include "FixedFrames.h"
#include "Install/EngineInstall.h"
#include "MallocCounter.h"
#include "navigation/movers/Mover.h"
#include "navigation/paths/Path.h"
#include "navigation/paths/PathMover.h"
#include "navigation/paths/PathSegment.h"
#include "navigation/walkboxes/WalkBoxes.h"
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
constexpr int kColumns = 100;
constexpr int kRows = 50;
constexpr int kSegments = 20;

WalkBoxes* BuildGrid()
{
    auto* boxes = static_cast<WalkBoxes*>(GetMetaClassDescription<WalkBoxes>()->New());
    for (int z = 0; z <= kRows; ++z)
        for (int x = 0; x <= kColumns; ++x)
            boxes->mVerts.AddDefault()->mPos = Vector3(float(x), 0.0f, float(z));
    for (int z = 0; z < kRows; ++z)
        for (int x = 0; x < kColumns; ++x) {
            const int32_t a = z * (kColumns + 1) + x, b = a + 1, c = a + kColumns + 1, d = c + 1;
            boxes->mTris.AddDefault()->mVerts = {{a, b, c}};
            boxes->mTris.AddDefault()->mVerts = {{d, c, b}};
        }
    boxes->UpdateTopology();
    return boxes;
}

struct World {
    World()
    {
        Thread::RecordMainThread();
        static EngineInstallWithTypes<EngineLibrary::eNavigation> sEngine;
        WalkBoxes* boxes = BuildGrid();
        mTriangles = boxes->mTris.GetSize();
        mpScene = std::make_unique<Scene>();
        mpScene->SetName("PathWalkers.scene");
        mpScene->Initialize();
        mpScene->SetWalkBoxes(Handle<WalkBoxes>(mCache.AddObject<WalkBoxes>(String("grid.wbox"), boxes)));
        // Across the grid and back, climbing 2.4 cells a crossing.
        for (int i = 0; i < kSegments; ++i) {
            const Vector3 from(i % 2 == 0 ? 0.5f : float(kColumns) - 0.5f, 0.0f, 0.5f + 2.4f * float(i));
            const Vector3 to(i % 2 == 0 ? float(kColumns) - 0.5f : 0.5f, 0.0f, 0.5f + 2.4f * float(i + 1));
            mWholeWalk.mSegments.Insert(nullptr, new PathSegment(from, to));
        }
    }

    static constexpr Vector3 kStart{0.5f, 0.0f, 0.5f};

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
            agent->GetNode()->SetLocalPosition(kStart);
            PathMover* mover = PathMover::Find(*agent, true);
            mover->SetAgent(agent);
            mWalks.push_back(mover->PathToPos(kStart + Vector3(1.0f, 0.0f, 0.0f)));
            Path* path = mover->GetPath();
            if (!path)
                continue;
            path->Clear();
            for (PathBase* piece = mWholeWalk.mSegments.GetHead(); piece; piece = mWholeWalk.mSegments.Next(piece)) {
                Vector3 from, to;
                piece->GetStart(from);
                piece->GetEnd(to);
                path->mSegments.Insert(nullptr, new PathSegment(from, to));
            }
            mSegments = path->mSegments.GetCount();
            // Spread along the zigzag, each on a crossing of its own, and
            // slowed a thousandfold: the longest run (a million frames of
            // 1/30 s) must not bring an agent to its end.
            mover->mDistanceAlongPath = float(a % kSegments) * path->GetLength() / float(kSegments);
            mover->mScale = 1e-3f;
        }
    }

    void Frame()
    {
        mFrames.Step();
        PlaybackController::UpdateAll(kDelta, kDelta);
        Mover::UpdateAll(kDelta);
        Periodic::UpdateAll();
    }

    FixedFrames mFrames;
    ObjCacheMgr mCache;
    std::unique_ptr<Scene> mpScene;
    std::vector<Ptr<Agent>> mAgents;
    std::vector<Ptr<PlaybackController>> mWalks;
    Path mWholeWalk;
    int mTriangles = 0;
    int mSegments = 0;
};

void BM_PathWalkers(benchmark::State& state)
{
    World& world = World::Get();
    if (!MeasureAgentFrames(state, world))
        return;
    int walking = 0;
    for (const Ptr<Agent>& agent : world.mAgents)
        if (PathMover* mover = PathMover::Find(*agent, false); mover && mover->IsPathing())
            ++walking;
    state.counters["walking"] = double(walking);
    state.counters["triangles"] = double(world.mTriangles);
    state.counters["segments"] = double(world.mSegments);
}

} // namespace

BENCHMARK(BM_PathWalkers)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return TimeRecordingReporter::RunAndPrintDecadeCosts(argc, argv, "BM_PathWalkers");
}
