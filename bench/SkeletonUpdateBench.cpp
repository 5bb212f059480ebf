// A frame of skeleton instances: 50 instances of an 80-bone skeleton (made
// from text), each with three whole-skeleton contributions (pose values of 30
// keys, the last additive at the lowest priority), updated once (pose mixed,
// applied to the bone nodes) and asked for their skinning transforms and
// matrices. The reference mixes the same poses into scratch poses without
// touching nodes or skinning. Counters: µs per frame, heap allocations per
// frame after a warm-up (0 wanted; -1 where the sanitizers keep the
// allocator). After the table: the frame's time over the reference's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "animation/controllers/PlaybackController.h"
#include "animation/mixing/AnimationMixer.h"
#include "animation/pose/PoseScratch.h"
#include "animation/skeleton/SkeletonInstance.h"
#include "animvalues/keyframes/TangentMode.h"
#include "animvalues/pose/SkeletonPose.h"
#include "animvalues/pose/SkeletonPoseValue.h"
#include "Authoring/SkeletonText.h"
#include "BenchRandom.h"
#include "core/thread/Thread.h"
#include "Install/EngineInstall.h"
#include "MallocCounter.h"
#include "meta/UnitWeights.h"
#include "RandomPoseKeys.h"
#include "resource/ObjCacheMgr.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"
#include "TimeRecordingReporter.h"

namespace {

using namespace bench_random;
using PC = PlaybackController;

constexpr int kAgents = 50;
constexpr int kBones = 80;
constexpr int kFastBones = 40;
constexpr int kKeys = 30;
constexpr int kContributions = 3;

// A whole-skeleton value, as an animation hands it to an instance.
SkeletonPoseValue* NewPoseValue(uint32_t& state, bool additive)
{
    SkeletonPoseValue* value = NewRandomPoseValue(state, additive, kBones, kFastBones, kKeys);
    value->SetValueKind(8);
    return value;
}

struct Frame {
    Frame()
    {
        Thread::RecordMainThread();
        static EngineInstallWithTypes<EngineLibrary::eAnimation> sEngine;
        std::string text;
        for (int b = 0; b < kBones; ++b)
            text += "joint bone" + std::to_string(b) + (b > 0 ? " bone" + std::to_string((b - 1) / 2) : "") +
                    "\npos 0 0.25 0\n";
        auto* skeleton = static_cast<Skeleton*>(GetMetaClassDescription<Skeleton>()->New());
        std::string error;
        if (!BuildSkeletonFromText(text, *skeleton, error))
            std::fprintf(stderr, "skeleton: %s\n", error.c_str());
        skeleton->ComputeHomogeneousInfo();
        mhSkeleton = Handle<Skeleton>(mCache.AddObject<Skeleton>(String("bench.skl"), skeleton));

        uint32_t state = 94u;
        for (int a = 0; a < kAgents; ++a) {
            mParents.push_back(Node::Create());
            mInstances.emplace_back(SkeletonInstance::BuildNodes(*skeleton, Ptr<Agent>(), mParents.back(), mhSkeleton));
            mReference.emplace_back(AnimationMixer<SkeletonPose>::Create());
            for (int i = 0; i < kContributions; ++i) {
                const bool additive = i == kContributions - 1;
                PC* c = PC::Create();
                c->SetLength(1.0f);
                c->SetPriority(additive ? 0 : 2 - i);
                c->SetContribution(0.5f);
                c->Play();
                c->SetTime(0.115f + 0.07f * float(i));
                mControllers.emplace_back(c);
                mInstances.back()->AddValue(c, NewPoseValue(state, additive));
                mReference.back()->AddValue(c, NewPoseValue(state, additive), GetUnitWeights(), 0);
            }
        }
        mTransforms.resize(kBones);
        mMatrices.resize(kBones);
    }
    ~Frame()
    {
        mInstances.clear();
        mReference.clear();
        mControllers.clear();
        PC::EndAll();
    }

    void Update()
    {
        GameEngine::GetFrameTimer().Update();
        for (auto& instance : mInstances) {
            instance->Update();
            instance->ComputeSkinningTransforms(mTransforms.data(), mMatrices.data());
        }
        benchmark::DoNotOptimize(mMatrices.back());
    }

    void MixOnly()
    {
        GameEngine::GetFrameTimer().Update();
        for (auto& mixer : mReference) {
            PoseScratch scratch;
            SkeletonPose pose(mhSkeleton.GetObject());
            scratch.AllocatePose(pose, true);
            mixer->ComputeValue(&pose, 0.0f, GetUnitWeights());
            benchmark::DoNotOptimize(pose.mpTransforms[kBones - 1]);
        }
    }

    ObjCacheMgr mCache;
    Handle<Skeleton> mhSkeleton;
    std::vector<Ptr<Node>> mParents;
    std::vector<std::unique_ptr<SkeletonInstance, SkeletonInstance::Deleter>> mInstances;
    std::vector<std::unique_ptr<AnimationMixer<SkeletonPose>>> mReference;
    std::vector<Ptr<PC>> mControllers;
    std::vector<Transform> mTransforms;
    std::vector<Matrix4> mMatrices;
};

void BM_SkeletonUpdate(benchmark::State& state)
{
    Frame frame;
    MeasureFrames(state, [&] { frame.Update(); });
}

void BM_PoseMixOnly(benchmark::State& state)
{
    Frame frame;
    MeasureFrames(state, [&] { frame.MixOnly(); });
}

} // namespace

BENCHMARK(BM_SkeletonUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PoseMixOnly)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // CPU time: the machine is shared.
    TimeRecordingReporter reporter(true, true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ratio = reporter.Ratio("BM_SkeletonUpdate", "BM_PoseMixOnly");
    if (ratio >= 0)
        std::printf("\nupdate with nodes and skinning over mixing alone: %.2f\n", ratio);
    benchmark::Shutdown();
    return 0;
}
