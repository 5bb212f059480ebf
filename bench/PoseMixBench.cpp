// The skeleton pose mixer's ComputeValue over an 80-bone skeleton (made from
// text) with 1, 3 and 8 contributions, beside sampling one of those pose
// values alone into the same pose. Each contribution is a pose value of 30
// keys (40 fast bones, 40 on key curves) sampled between keys. With 3 and 8
// the last contribution is additive, at the lowest priority, so every level
// above it keeps the pass-through and additive bookkeeping and none hides
// the ones below: every value is sampled. The 8 sit in 4 priority levels.
// Each evaluation builds the caller's pose (AllocateWithAdditive) and gives
// its scratch back, in both. Counters: µs per evaluation, heap allocations
// per evaluation after a warm-up (0 wanted; -1 where the sanitizers keep the
// allocator), and the scratch high-water mark of one evaluation beyond the
// caller's pose, in bytes (found by filling the free part of the block with
// a pattern and looking for the last byte changed). After the table: mixer
// time over one value's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "animation/controllers/PlaybackController.h"
#include "animation/mixing/AnimationMixer.h"
#include "animvalues/keyframes/TangentMode.h"
#include "animvalues/pose/SkeletonPose.h"
#include "animvalues/pose/SkeletonPoseValue.h"
#include "Authoring/SkeletonText.h"
#include "BenchRandom.h"
#include "core/memory/TempHeap.h"
#include "core/thread/Thread.h"
#include "Install/EngineInstall.h"
#include "MallocCounter.h"
#include "meta/UnitWeights.h"
#include "RandomPoseKeys.h"
#include "TimeRecordingReporter.h"
#include "typedesc/skeleton/Skeleton.h"

namespace {

using namespace bench_random;
using PC = PlaybackController;

constexpr int kBones = 80;
constexpr int kFastBones = 40;
constexpr int kKeys = 30;
constexpr int kCounts[] = {1, 3, 8};
constexpr unsigned char kPattern = 0xA5;
// Between keys, as the contributions are: sampling right on a key is cheaper.
constexpr float kFirstTime = 0.115f;

SkeletonPoseValue* NewPoseValue(uint32_t& state, bool additive)
{
    return NewRandomPoseValue(state, additive, kBones, kFastBones, kKeys);
}

struct Fixture {
    Fixture()
    {
        // Scratch memory belongs to the main thread.
        Thread::RecordMainThread();
        static EngineInstallWithTypes<EngineLibrary::eAnimation> sEngine;
        std::string text;
        for (int b = 0; b < kBones; ++b)
            text += "joint bone" + std::to_string(b) + (b > 0 ? " bone" + std::to_string((b - 1) / 2) : "") + "\n";
        std::string error;
        if (!BuildSkeletonFromText(text, mSkeleton, error))
            std::fprintf(stderr, "skeleton: %s\n", error.c_str());
        uint32_t state = 93u;
        mAlone.reset(NewPoseValue(state, false));
    }
    Skeleton mSkeleton;
    std::unique_ptr<SkeletonPoseValue> mAlone;
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

// `count` contributions: the last additive at priority 0 (when more than
// one), the others plain over priorities count-1 down in pairs, at 0.5.
struct Mix {
    std::vector<Ptr<PC>> mControllers;
    std::unique_ptr<AnimationMixer<SkeletonPose>> mMixer{AnimationMixer<SkeletonPose>::Create()};

    explicit Mix(int count)
    {
        uint32_t state = 7u;
        for (int i = 0; i < count; ++i) {
            const bool additive = count > 1 && i == count - 1;
            PC* c = PC::Create();
            c->SetLength(1.0f);
            c->SetPriority(additive ? 0 : 1 + (count - 1 - i) / 2);
            c->SetContribution(count > 1 ? 0.5f : 1.0f);
            c->Play();
            c->SetTime(kFirstTime + 0.07f * float(i));
            mControllers.emplace_back(c);
            mMixer->AddValue(c, NewPoseValue(state, additive), GetUnitWeights(), 0);
        }
    }
    ~Mix()
    {
        mMixer.reset();
        mControllers.clear();
        PC::EndAll();
    }
};

// One evaluation into a fresh pose, as a skeleton instance makes it.
template <class Run>
void Evaluate(const Skeleton& skeleton, Run&& evaluate)
{
    const uint32_t mark = TempHeap::GetMark();
    SkeletonPose pose(&skeleton);
    pose.AllocateWithAdditive();
    evaluate(pose);
    benchmark::DoNotOptimize(pose.mpTransforms[kBones - 1]);
    TempHeap::SetMark(mark);
}

// The bytes of scratch one evaluation touches beyond the caller's pose.
template <class Run>
double ScratchPeak(const Skeleton& skeleton, Run&& run)
{
    const uint32_t mark = TempHeap::GetMark();
    SkeletonPose pose(&skeleton);
    pose.AllocateWithAdditive();
    auto* top = static_cast<unsigned char*>(TempHeap::GetTop());
    const uint32_t free = TempHeap::GetFreeSize();
    std::memset(top, kPattern, free);
    run(pose);
    uint32_t used = free;
    while (used > 0 && top[used - 1] == kPattern)
        --used;
    TempHeap::SetMark(mark);
    return double(used);
}

// Times `run` over fresh poses and sets the counters.
template <class Run>
void Measure(benchmark::State& state, const Skeleton& skeleton, Run&& run)
{
    Evaluate(skeleton, run);
    const double peak = ScratchPeak(skeleton, run);
    const uint64_t before = gMallocs.load();
    for (auto _ : state)
        Evaluate(skeleton, run);
    state.counters["allocs_per_eval"] =
        kCountsMallocs ? double(gMallocs.load() - before) / double(state.iterations()) : -1.0;
    state.counters["scratch_peak_bytes"] = peak;
}

void BM_PoseMix(benchmark::State& state)
{
    Fixture& f = Shared();
    Mix mix(int(state.range(0)));
    Measure(state, f.mSkeleton, [&](SkeletonPose& pose) { mix.mMixer->ComputeValue(&pose, 0.0f, GetUnitWeights()); });
}

void BM_PoseValueAlone(benchmark::State& state)
{
    Fixture& f = Shared();
    Measure(state, f.mSkeleton,
            [&](SkeletonPose& pose) { f.mAlone->ComputeValue(&pose, kFirstTime, GetUnitWeights()); });
}

} // namespace

BENCHMARK(BM_PoseMix)->Arg(1)->Arg(3)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PoseValueAlone)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // CPU time: the machine is shared.
    TimeRecordingReporter reporter(true, true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\npose mix over sampling one pose value alone (contributions):\n");
    for (int count : kCounts) {
        const double ratio = reporter.Ratio("BM_PoseMix/" + std::to_string(count), "BM_PoseValueAlone");
        if (ratio >= 0)
            std::printf("  %d: %.2f\n", count, ratio);
    }
    benchmark::Shutdown();
    return 0;
}
