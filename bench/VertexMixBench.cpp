// The vertex mixer on a 20 000-vertex animation with three contributions in
// two levels (two halves over one full contribution, so every sample is
// read), beside memcpy of the same bytes (240 000): once with constant
// samples (the mixer's own passes only) and once with two-key curves sampled
// between their keys (each contribution also blends its keys, in place in
// its scratch record). Counter: heap allocations per evaluation after a
// warm-up (they must read 0; -1 where the sanitizers keep the allocator).
// A second reference copies each of three distinct 240 000-byte blocks into
// one output: the least a mix of three samples must read, and like the mix's
// reads not all in the second-level cache, where plain memcpy's are.
// After the table: each mix's time over each memcpy's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "animation/controllers/PlaybackController.h"
#include "animation/mixing/VertexMixers.h"
#include "animvalues/AnimatedValueInterface.h"
#include "animvalues/ComputedValue.h"
#include "animvalues/keyframes/KeyframedValue.h"
#include "Install/EngineInstall.h"
#include "MallocCounter.h"
#include "meta/UnitWeights.h"
#include "TimeRecordingReporter.h"

namespace {

using PC = PlaybackController;

constexpr int32_t kVertices = 20000;
constexpr size_t kBytes = size_t(kVertices) * 12;

void Install()
{
    static EngineInstallWithTypes<EngineLibrary::eAnimation> sEngine;
}

VertexPositions MakePositions(float offset)
{
    VertexPositions sample;
    Z6VertexSampleDataBase* data = sample.MakeWritable();
    data->Resize(kVertices);
    for (int32_t v = 0; v < kVertices; ++v) {
        float* p = data->GetVertex(v);
        p[0] = offset + float(v % 97);
        p[1] = offset - float(v % 13);
        p[2] = offset * 0.5f;
    }
    return sample;
}

// A constant sample: the cheapest value the mixer can read.
class ConstantPositions : public AnimatedValueInterface<VertexPositions> {
public:
    explicit ConstantPositions(const VertexPositions& sample) : mSample(sample)
    {
        mFlags = AnimationMixerBase::eValueOwnedByMixer;
    }
    void ComputeValue(void* output, float, const float* weight) override
    {
        auto& record = *static_cast<ComputedValue<VertexPositions>*>(output);
        record.mValue = mSample;
        record.SetContribution(*weight);
    }
    VertexPositions mSample;
};

// A curve of two knot keys one second apart.
AnimationValueInterfaceBase* TwoKeyCurve(float offset)
{
    auto* curve = new KeyframedValue<VertexPositions>();
    curve->mFlags = AnimationMixerBase::eValueOwnedByMixer;
    for (int k = 0; k < 2; ++k) {
        KeyframedValue<VertexPositions>::Sample key;
        key.mTime = float(k);
        key.mValue = MakePositions(offset + float(k));
        key.mTangentMode = eTangentKnot;
        curve->mSamples.Add(key);
    }
    curve->RecomputeRecipTimes();
    return curve;
}

// Priorities 2, 2 and 1 at contributions 0.5, 0.5 and 1: two levels.
struct Mix {
    std::vector<Ptr<PC>> mControllers;
    std::unique_ptr<AnimationMixer<VertexPositions>> mMixer{AnimationMixer<VertexPositions>::Create()};

    explicit Mix(bool curves)
    {
        const int32_t priorities[] = {2, 2, 1};
        const float contributions[] = {0.5f, 0.5f, 1.0f};
        for (int i = 0; i < 3; ++i) {
            PC* c = PC::Create();
            c->SetLength(10.0f);
            c->SetPriority(priorities[i]);
            c->SetContribution(contributions[i]);
            c->Play();
            mControllers.emplace_back(c);
            AnimationValueInterfaceBase* value =
                curves ? TwoKeyCurve(float(i)) : new ConstantPositions(MakePositions(float(i)));
            mMixer->AddValue(c, value, GetUnitWeights(), 0);
        }
        // Between the keys.
        PC::UpdateAll(0.0f, 0.0f);
        PC::UpdateAll(0.4f, 0.4f);
    }
    ~Mix()
    {
        mMixer.reset();
        mControllers.clear();
        PC::EndAll();
    }
};

void BM_VertexMix(benchmark::State& state)
{
    Install();
    Mix mix(state.range(0) != 0);
    ComputedValue<VertexPositions> out;
    mix.mMixer->ComputeValue(&out, 0.0f, nullptr);
    if (out.mValue.GetVertexCount() != kVertices)
        state.SkipWithError("the mix lost its vertices");
    const uint64_t before = gMallocs.load();
    for (auto _ : state) {
        mix.mMixer->ComputeValue(&out, 0.0f, nullptr);
        benchmark::DoNotOptimize(out.mValue.GetData()->GetData());
    }
    state.counters["allocs_per_eval"] =
        kCountsMallocs ? double(gMallocs.load() - before) / double(state.iterations()) : -1.0;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

void BM_Memcpy(benchmark::State& state)
{
    std::vector<uint8_t> from(kBytes, 1), to(kBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

void BM_MemcpyThreeSamples(benchmark::State& state)
{
    std::vector<uint8_t> from[3] = {std::vector<uint8_t>(kBytes, 1), std::vector<uint8_t>(kBytes, 2),
                                    std::vector<uint8_t>(kBytes, 3)};
    std::vector<uint8_t> to(kBytes);
    for (auto _ : state) {
        for (const std::vector<uint8_t>& sample : from) {
            std::memcpy(to.data(), sample.data(), kBytes);
            benchmark::DoNotOptimize(to.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes) * 3);
}

} // namespace

BENCHMARK(BM_VertexMix)->Arg(0)->Arg(1);
BENCHMARK(BM_Memcpy);
BENCHMARK(BM_MemcpyThreeSamples);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // CPU time, the fastest of repeated runs: the machine is shared.
    TimeRecordingReporter reporter(true, true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nmix over memcpy of the same bytes:\n");
    reporter.PrintRatios({
        {"BM_VertexMix/0", "BM_Memcpy", "  constant samples"},
        {"BM_VertexMix/1", "BM_Memcpy", "  two-key curves"},
    });
    std::printf("\nmix over memcpy of three samples' bytes into one output:\n");
    reporter.PrintRatios({
        {"BM_VertexMix/0", "BM_MemcpyThreeSamples", "  constant samples"},
        {"BM_VertexMix/1", "BM_MemcpyThreeSamples", "  two-key curves"},
    });
    benchmark::Shutdown();
    return 0;
}
