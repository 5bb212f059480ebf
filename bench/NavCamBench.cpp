// The navigation camera's frame work. BM_NavCamTrack: one camera tracking a
// standing target along a compressed camera animation (bit-packed keys at
// 30 Hz, 3 Hz for the longest) of 1, 10, 100 and 1000 seconds. The best framing time is scanned
// once (0.1 s steps, then three refinements) and kept while the target, the
// animation and the view stay as they were, so the frame should cost the
// same for every length: µs per frame, and after the table each length over
// the one below (1 wanted) and the longest over ten cameras looking at the
// target. BM_NavCamTrackWalking: the same camera while the target walks a
// little each frame, so the scan runs every frame and its cost grows with
// the length (a curve, not a per-item cost), 1000 s among them: a long
// animation costs its scan but ends. BM_NavCamScene: ten navigation
// cameras looking at the target, one of them the scene's active camera, the
// others skipped: µs per frame of the cameras' pass and the movers that
// place them. Counters: heap allocations per frame after a warm-up (0
// wanted; -1 where the sanitizers keep the allocator) and the framing scan's
// samples in the last frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "animation/chores/AnimOrChore.h"
#include "animation/controllers/PlaybackController.h"
#include "animation/resource/Animation.h"
#include "animvalues/packed/CompressedTransformKeys.h"
#include "animvalues/tests/support/PackedKeyEncoder.h"
#include "BenchWindow.h"
#include "core/thread/Thread.h"
#include "Install/EngineInstall.h"
#include "MallocCounter.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaStreamMemory.h"
#include "navigation/cameras/NavCam.h"
#include "navigation/movers/Mover.h"
#include "resource/ObjCacheMgr.h"
#include "scene/agents/Agent.h"
#include "scene/modules/AgentModules.h"
#include "scene/Scene.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"
#include "TimeRecordingReporter.h"

namespace {

using namespace animvalues_test;

constexpr float kDelta = 1.0f / 30.0f;
constexpr int kBlockKeys = 25;

// A compressed "absoluteNode" track: the camera slides along x from -8 to 8
// and back, turning a little, keyed at 30 Hz (at most 3001 keys: a longer
// track is keyed more sparsely, its streams being limited to 64 KiB each).
struct Track {
    explicit Track(float seconds)
    {
        std::vector<float> times;
        std::vector<Transform> keys;
        const float step = std::max(kDelta, seconds / 3000.0f);
        const int count = int(std::lround(seconds / step)) + 1;
        for (int i = 0; i < count; ++i) {
            const float t = float(i) * step;
            const float phase = t / seconds * 6.2831853f;
            times.push_back(t);
            keys.push_back(Transform(Quaternion(Vector3(0.0f, 1.0f, 0.0f), 0.3f * std::sin(phase)),
                                     Vector3(-8.0f * std::cos(phase), 1.5f, -6.0f)));
        }
        std::vector<ValueBlock> blocks;
        std::vector<TimeBlock> timeBlocks;
        for (int k = 0; k < count; k += kBlockKeys) {
            const int n = std::min(kBlockKeys, count - k);
            blocks.push_back({n, false, std::vector<uint32_t>(7, 14), 10.0f, 2u});
            // A block's steps reach up to its scale.
            timeBlocks.push_back({n, false, 10, std::max(0.1f, 2.0f * step)});
        }
        const Bytes values = EncodeValues(keys, blocks);
        const Bytes timeBits = EncodeTimes(times, timeBlocks);
        mBytes = PackedValueBytes(values, timeBits);
        mArena.resize(mBytes.size() + 8);
        MetaStreamMemory stream(mBytes.data(), mBytes.size());
        AnimationValueSerializeContext context;
        context.mpStream = &stream;
        context.mpArena = mArena.data();
        context.mArenaSize = int32_t(mArena.size());
        mpCurve = new CompressedTransformKeys();
        mpCurve->Serialize(&context, 0);
        mpCurve->mName = Symbol("absoluteNode");
        mpCurve->SetValueKind(4);
        mpCurve->mFlags |= AnimationValueInterfaceBase::eValue_NotOwnedByAnimation;
        mpAnimation = static_cast<Animation*>(GetMetaClassDescription<Animation>()->New());
        mpAnimation->mLength = times.back();
        mpAnimation->mValues.Add(Ptr<AnimationValueInterfaceBase>(mpCurve));
    }

    Bytes mBytes;
    std::vector<uint8_t> mArena;
    CompressedTransformKeys* mpCurve = nullptr; // lives with the process
    Animation* mpAnimation = nullptr;
};

struct World {
    World()
    {
        Thread::RecordMainThread();
        static EngineInstallWithTypes<EngineLibrary::eNavigation> sEngine;
        auto* camera = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
        camera->SetKeyValue(Symbol("Field of View"), 60.0f, true);
        camera->SetKeyValue(Symbol("Clip Plane - Near"), 0.1f, true);
        camera->SetKeyValue(Symbol("Clip Plane - Far"), 100.0f, true);
        mCache.AddObject<PropertySet>(String(AgentModules::GetModuleFileName(AgentModules::eCamera)), camera);
        auto* navCam = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
        mCache.AddObject<PropertySet>(String(AgentModules::GetModuleFileName(AgentModules::eNavCam)), navCam);
        AgentModules::InitializeModuleKeys();

        mpScene = std::make_unique<Scene>();
        mpScene->SetName("NavCam.scene");
        mpScene->Initialize();
        mHero = NewAgent("hero", {});
        for (int i = 0; i < 10; ++i)
            mCameras.push_back(NewAgent(
                "cam" + std::to_string(i),
                {AgentModules::GetHandle(AgentModules::eCamera), AgentModules::GetHandle(AgentModules::eNavCam)},
                i == 0));
        Agent::SetupPendingAgents();
        PropertySet::UpdateAllPendingCallbacks();
        for (size_t i = 0; i < mCameras.size(); ++i) {
            mCameras[i]->GetNode()->SetLocalPosition(Vector3(float(i), 2.0f, -8.0f));
            SetKey(*mCameras[i], "NavCam - Target Agent", String("hero"));
        }
        for (float seconds : {1.0f, 10.0f, 100.0f, 1000.0f}) {
            auto track = std::make_unique<Track>(seconds);
            const String name = String(("track" + std::to_string(int(seconds)) + ".anm").c_str());
            mCache.AddObject<Animation>(name, track->mpAnimation);
            mTracks.push_back(std::move(track));
        }
    }

    static World& Get()
    {
        static World* sWorld = new World();
        return *sWorld;
    }

    Ptr<Agent> NewAgent(const std::string& name, const std::vector<Handle<PropertySet>>& parents, bool push = false)
    {
        auto* runtime = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
        runtime->mPropertyFlags.Set(PropertySet::eRunTimeSet, true);
        for (const Handle<PropertySet>& parent : parents)
            runtime->AddParent(parent, false);
        if (push)
            runtime->SetKeyValue(Symbol("Camera Push"), true, true);
        Handle<PropertySet> runtimeHandle(mCache.AddObject<PropertySet>(String((name + " runtime").c_str()), runtime));
        Handle<PropertySet> props = Agent::CreateAgentProperties(String(name.c_str()));
        props->AddParent(runtimeHandle, false);
        Ptr<Agent> agent = Agent::Create(String(name.c_str()), Ptr<Scene>(mpScene.get()));
        agent->SetProps(props, runtimeHandle);
        return agent;
    }

    template <class T>
    static void SetKey(Agent& agent, const char* key, const T& value)
    {
        agent.GetAgentProps()->SetKeyValue(Symbol(key), value, true);
        PropertySet::UpdateAllPendingCallbacks();
    }

    void SetMode(int mode)
    {
        NavCamEnumMode value;
        value.mVal = mode;
        for (const Ptr<Agent>& camera : mCameras)
            SetKey(*camera, "NavCam - Mode", value);
    }

    // The target stands, or walks back and forth along x.
    void Frame()
    {
        ++mFrame;
        if (mbWalking)
            mHero->GetNode()->SetLocalPosition(Vector3(6.0f * std::sin(float(mFrame) * 0.01f), 0.0f, 2.0f));
        GameEngine::GetFrameTimer().Update();
        NavCam::PeriodicCall();
        Mover::UpdateAll(kDelta);
    }

    BenchWindow mWindow{1280, 720};
    ObjCacheMgr mCache;
    std::unique_ptr<Scene> mpScene;
    Ptr<Agent> mHero;
    std::vector<Ptr<Agent>> mCameras;
    std::vector<std::unique_ptr<Track>> mTracks;
    int mFrame = 0;
    bool mbWalking = false;
};

// Past the one-off work (the first scans, the movers' mixers), then counted.
void MeasureNavCamFrames(benchmark::State& state, World& world)
{
    for (int i = 0; i < 30; ++i)
        world.Frame();
    MeasureFrames(state, [&world] { world.Frame(); });
}

void MeasureTracking(benchmark::State& state, bool walking)
{
    World& world = World::Get();
    world.mbWalking = walking;
    world.SetMode(NavCamEnumMode::eAnimation_Track);
    AnimOrChore track;
    track.SetAnimation(Handle<Animation>(String(("track" + std::to_string(state.range(0)) + ".anm").c_str())));
    World::SetKey(*world.mCameras[0], "NavCam - Animation", track);
    MeasureNavCamFrames(state, world);
    const NavCam& camera = *NavCam::Find(*world.mCameras[0]);
    state.counters["framing_time"] = double(camera.mAnimationTime);
    state.counters["samples"] = double(camera.GetFramingSampleCount());
}

void BM_NavCamTrack(benchmark::State& state)
{
    MeasureTracking(state, false);
}

void BM_NavCamTrackWalking(benchmark::State& state)
{
    MeasureTracking(state, true);
}

void BM_NavCamScene(benchmark::State& state)
{
    World& world = World::Get();
    world.mbWalking = true;
    world.SetMode(NavCamEnumMode::eLookAt);
    World::SetKey(*world.mCameras[0], "NavCam - Animation", AnimOrChore());
    MeasureNavCamFrames(state, world);
    state.counters["cameras"] = double(NavCam::GetList().GetCount());
}

} // namespace

BENCHMARK(BM_NavCamTrack)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NavCamTrackWalking)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NavCamScene)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return TimeRecordingReporter::RunAndPrintRatios(
        argc, argv,
        {
            {"BM_NavCamTrack/10", "BM_NavCamTrack/1", "tracking a standing target, a 10 s animation / a 1 s one"},
            {"BM_NavCamTrack/100", "BM_NavCamTrack/10", "tracking a standing target, 100 s / 10 s"},
            {"BM_NavCamTrack/1000", "BM_NavCamTrack/100", "tracking a standing target, 1000 s / 100 s"},
            {"BM_NavCamTrack/1000", "BM_NavCamScene",
             "tracking a standing target along 1000 s / ten cameras, one active, looking at the target"},
            {"BM_NavCamTrackWalking/10", "BM_NavCamTrackWalking/1", "tracking a walking target, 10 s / 1 s"},
            {"BM_NavCamTrackWalking/100", "BM_NavCamTrackWalking/10", "tracking a walking target, 100 s / 10 s"},
            {"BM_NavCamTrackWalking/1000", "BM_NavCamTrackWalking/100", "tracking a walking target, 1000 s / 100 s"},
        });
}
