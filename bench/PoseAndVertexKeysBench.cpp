// The whole-skeleton and vertex animation values as playback samples them.
// A 100-bone pose value (50 fast bones, 50 with mixed tangent modes) of 200
// keys sampled into a pose at random times, in µs per call, with the mallocs
// counted while sampling (want 0: scratch comes from the scratch heap);
// beside it the reference of 100 Transform key curves of 200 keys sampled at
// the same times. Then 5000-vertex position keys (as many keys as a curve's
// 64 KB stream holds: a first key of 8-bit fields, later keys of 3-bit
// deltas) played forward at 60 Hz, per sample, beside the reference of
// copying and blending the same 60 KB of vertices by hand. After the run the
// ratios are printed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "animvalues/keyframes/KeyframedValue.h"
#include "animvalues/keyframes/TangentMode.h"
#include "animvalues/packed/CompressedVertexPositionKeys.h"
#include "animvalues/pose/SkeletonPose.h"
#include "animvalues/pose/SkeletonPoseValue.h"
#include "animvalues/tests/support/VertexKeyEncoder.h"
#include "BenchRandom.h"
#include "core/memory/TempHeap.h"
#include "core/thread/Thread.h"
#include "Install/EngineInstall.h"
#include "MallocCounter.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaStreamMemory.h"
#include "RandomPoseKeys.h"
#include "TimeRecordingReporter.h"
#include "typedesc/skeleton/Skeleton.h"

namespace {

using namespace bench_random;

constexpr int kBones = 100;
constexpr int kFastBones = 50;
constexpr int kKeys = 200;
constexpr int kTimes = 1 << 12;
constexpr int kVertices = 5000;
constexpr int kVertexKeys = 9;

struct PoseFixture {
    PoseFixture()
    {
        // Scratch memory and the console belong to the main thread.
        Thread::RecordMainThread();
        static EngineInstallWithTypes<EngineLibrary::eMeta> sEngine;
        uint32_t state = 77u;
        const int modes[4] = {eTangentKnot, eTangentSmooth, eTangentFlat, eTangentStepped};
        for (int b = 0; b < kBones; ++b) {
            const Symbol name(("bone" + std::to_string(b)).c_str());
            mSkeleton.mEntries.AddDefault()->mJointName = name;
            mValue.mBones.AddDefault()->mName = name;
            mCurves.emplace_back();
        }
        mValue.mFastBoneCount = kFastBones;
        AddRandomPoseKeys(mValue, kKeys, modes, state, [&](int b, float time, const Transform& t, int mode) {
            auto* sample = mCurves[size_t(b)].mSamples.AddDefault();
            sample->mTime = time;
            sample->mValue = t;
            sample->mTangentMode = mode;
        });
        for (auto& curve : mCurves)
            curve.RecomputeRecipTimes();
        for (float& t : mTimes)
            t = RandomFloat(state, 0.0f, float(kKeys) / 30.0f);
    }
    Skeleton mSkeleton;
    SkeletonPoseValue mValue;
    std::vector<KeyframedValue<Transform>> mCurves;
    float mTimes[kTimes];
    float mWeights[kBones] = {};
};

PoseFixture& Pose()
{
    static PoseFixture fixture;
    return fixture;
}

void BM_SkeletonPoseValue(benchmark::State& state)
{
    PoseFixture& f = Pose();
    int i = 0;
    uint64_t mallocs = 0;
    for (auto _ : state) {
        const uint32_t mark = TempHeap::GetMark();
        SkeletonPose pose(&f.mSkeleton);
        pose.Allocate();
        const uint64_t before = gMallocs.load();
        f.mValue.ComputeValue(&pose, f.mTimes[i++ & (kTimes - 1)], f.mWeights);
        mallocs += gMallocs.load() - before;
        benchmark::DoNotOptimize(pose.mpTransforms[7]);
        TempHeap::SetMark(mark);
    }
    state.counters["per_call"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["mallocs"] = kCountsMallocs ? double(mallocs) : -1.0;
}

void BM_TransformCurves(benchmark::State& state)
{
    PoseFixture& f = Pose();
    int i = 0;
    ComputedValue<Transform> out;
    const float contribution = 1.0f;
    for (auto _ : state) {
        const float t = f.mTimes[i++ & (kTimes - 1)];
        for (auto& curve : f.mCurves)
            curve.ComputeValue(&out, t, &contribution);
        benchmark::DoNotOptimize(out);
    }
}

struct VertexFixture {
    VertexFixture()
    {
        Thread::RecordMainThread();
        static EngineInstallWithTypes<EngineLibrary::eMeta> sEngine;
        std::vector<std::vector<Vector3>> keys;
        std::vector<float> times;
        for (int k = 0; k < kVertexKeys; ++k) {
            times.push_back(float(k) * 0.25f);
            std::vector<Vector3> key;
            for (int v = 0; v < kVertices; ++v)
                key.push_back(Vector3(std::sin(float(v) * 0.01f + float(k) * 0.05f), float(v % 100) * 0.01f,
                                      std::cos(float(v) * 0.02f) * 0.5f));
            keys.push_back(key);
        }
        mBytes = animvalues_test::VertexKeyValueBytes(
            animvalues_test::EncodePositionKeys(keys, 8, 2.0f, 3, 0.08f), kVertexKeys, kVertices,
            animvalues_test::EncodeTimes(times, {{kVertexKeys, false, 8, 0.5f}}));
        mDuration = times.back();
    }
    animvalues_test::Bytes mBytes;
    float mDuration = 0.0f;
};

VertexFixture& Vertices()
{
    static VertexFixture fixture;
    return fixture;
}

void BM_VertexKeysAt60Hz(benchmark::State& state)
{
    VertexFixture& f = Vertices();
    MetaStreamMemory stream(f.mBytes.data(), f.mBytes.size());
    std::vector<uint8_t> arena(f.mBytes.size() + 8);
    AnimationValueSerializeContext context;
    context.mpStream = &stream;
    context.mpArena = arena.data();
    context.mArenaSize = int32_t(arena.size());
    CompressedVertexPositionKeys curve;
    if (curve.Serialize(&context, 0) != eMetaOp_Succeed) {
        state.SkipWithError("the keys did not load");
        return;
    }
    ComputedValue<CompressedVertexPositionKeys::Value> out;
    const float contribution = 1.0f;
    int64_t samples = 0;
    for (auto _ : state) {
        for (float t = 0.0f; t <= f.mDuration; t += 1.0f / 60.0f, ++samples)
            curve.ComputeValue(&out, t, &contribution);
        benchmark::DoNotOptimize(out.mValue.GetData());
    }
    state.counters["per_sample"] =
        benchmark::Counter(double(samples), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// What a sample must do at least: copy one key's vertices and blend the next in.
void BM_CopyAndBlendReference(benchmark::State& state)
{
    VertexFixture& f = Vertices();
    std::vector<float> a(3 * kVertices, 0.25f), b(3 * kVertices, 0.75f), out(3 * kVertices);
    int64_t samples = 0;
    for (auto _ : state) {
        for (float t = 0.0f; t <= f.mDuration; t += 1.0f / 60.0f, ++samples) {
            std::memcpy(out.data(), a.data(), out.size() * sizeof(float));
            const float u = t - std::floor(t);
            for (size_t k = 0; k < out.size(); ++k)
                out[k] = out[k] + u * (b[k] - out[k]);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.counters["per_sample"] =
        benchmark::Counter(double(samples), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_SkeletonPoseValue)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TransformCurves)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VertexKeysAt60Hz)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyAndBlendReference)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return TimeRecordingReporter::RunAndPrintRatios(
        argc, argv,
        {
            {"BM_SkeletonPoseValue", "BM_TransformCurves", "one 100-bone pose / 100 Transform curves"},
            {"BM_VertexKeysAt60Hz", "BM_CopyAndBlendReference", "5000-vertex keys at 60 Hz / copy and blend by hand"},
        });
}
