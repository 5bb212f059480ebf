// The typed mixers' ComputeValue for float and Transform targets with 1, 4
// and 32 contributions in 1 to 3 priority levels, beside a hand-written
// weighted blend of the same samples (the level sums and the layering written
// out for fixed weights, no virtual calls, no lists). Every contribution
// reports 0.5, so no level covers the ones below and every value is sampled.
// Counters: heap allocations per evaluation after a warm-up (they must read
// 0; -1 where the sanitizers keep the allocator). After the table: mixer time
// over the hand-written blend's for each case.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "animation/controllers/PlaybackController.h"
#include "animation/mixing/AnimationMixer.h"
#include "animvalues/AnimatedValueInterface.h"
#include "animvalues/ComputedValue.h"
#include "Install/EngineInstall.h"
#include "MallocCounter.h"
#include "meta/UnitWeights.h"
#include "TimeRecordingReporter.h"

namespace {

using PC = PlaybackController;

constexpr int kCounts[] = {1, 4, 32};
constexpr int kLevels[] = {1, 2, 3};
constexpr float kContribution = 0.5f;

void Install()
{
    static EngineInstallWithTypes<EngineLibrary::eAnimation> sEngine;
}

// A constant: the cheapest value a mixer can sample.
template <class T>
class BenchValue : public AnimatedValueInterface<T> {
public:
    explicit BenchValue(const T& sample) : mSample(sample) { this->mFlags = AnimationMixerBase::eValueOwnedByMixer; }
    void ComputeValue(void* output, float, const float* weight) override
    {
        auto& record = *static_cast<ComputedValue<T>*>(output);
        record.mValue = mSample;
        record.SetContribution(*weight);
    }
    T mSample;
};

float Sample(float, int i)
{
    return float(i % 7);
}
Transform Sample(const Transform&, int i)
{
    return Transform(Quaternion(Vector3::Up, 0.1f * float(i)), Vector3(float(i), 1.0f, -float(i)));
}

// `count` contributions, contribution i at priority i % levels.
template <class T>
struct Scene {
    std::vector<Ptr<PC>> mControllers;
    std::unique_ptr<AnimationMixer<T>> mMixer{AnimationMixer<T>::Create()};
    std::vector<std::vector<T>> mLevelSamples; // highest priority first

    Scene(int count, int levels) : mLevelSamples(size_t(levels))
    {
        for (int i = 0; i < count; ++i) {
            PC* c = PC::Create();
            c->SetLength(10.0f);
            c->SetPriority(i % levels);
            c->SetContribution(kContribution);
            c->Play();
            mControllers.emplace_back(c);
            const T sample = Sample(T{}, i);
            mMixer->AddValue(c, new BenchValue<T>(sample), GetUnitWeights(), 0);
            mLevelSamples[size_t(levels - 1 - i % levels)].push_back(sample);
        }
    }
    ~Scene()
    {
        mMixer.reset();
        mControllers.clear();
        PC::EndAll();
    }
};

// The same blend written out: every level's samples at equal weights, the
// levels layered from the lowest up at weight 1 (all levels report the same).
float HandBlend(const std::vector<std::vector<float>>& levels)
{
    float result = 0.0f;
    for (size_t l = levels.size(); l-- > 0;) {
        const std::vector<float>& samples = levels[l];
        const float w = 1.0f / float(samples.size());
        float level = 0.0f;
        for (float v : samples)
            level += w * v;
        result = l + 1 == levels.size() ? level : result + (level - result) * 1.0f;
    }
    return result;
}

Transform HandBlend(const std::vector<std::vector<Transform>>& levels)
{
    Transform result;
    for (size_t l = levels.size(); l-- > 0;) {
        const std::vector<Transform>& samples = levels[l];
        const float w = 1.0f / float(samples.size());
        Transform level(Quaternion(0, 0, 0, 0), Vector3());
        for (const Transform& t : samples) {
            level.mTrans = level.mTrans + t.mTrans * w;
            Quaternion term = t.mRot * w;
            if (term.Dot(level.mRot) < 0.0f)
                term = -term;
            level.mRot = level.mRot + term;
        }
        if (l + 1 == levels.size()) {
            result = level;
        } else {
            result.mTrans = result.mTrans + (level.mTrans - result.mTrans) * 1.0f;
            const Quaternion from = result.mRot;
            Quaternion::Nlerp(result.mRot, from, level.mRot, 1.0f);
        }
    }
    result.mRot.Normalize();
    return result;
}

template <class T>
void BM_Mixer(benchmark::State& state)
{
    Install();
    Scene<T> scene(int(state.range(0)), int(state.range(1)));
    const float scale = 1.0f;
    ComputedValue<T> out;
    scene.mMixer->ComputeValue(&out, 0.0f, &scale);
    const uint64_t before = gMallocs.load();
    for (auto _ : state) {
        ComputedValue<T> record;
        scene.mMixer->ComputeValue(&record, 0.0f, &scale);
        benchmark::DoNotOptimize(record);
    }
    state.counters["allocs_per_eval"] =
        kCountsMallocs ? double(gMallocs.load() - before) / double(state.iterations()) : -1.0;
}

template <class T>
void BM_HandBlend(benchmark::State& state)
{
    Install();
    Scene<T> scene(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.mLevelSamples.data());
        T value = HandBlend(scene.mLevelSamples);
        benchmark::DoNotOptimize(value);
    }
}

void Cases(benchmark::internal::Benchmark* b)
{
    for (int count : kCounts)
        for (int levels : kLevels)
            if (levels <= count)
                b->Args({count, levels});
}

std::string NameOf(const char* bench, const char* type, int count, int levels)
{
    return std::string(bench) + "<" + type + ">/" + std::to_string(count) + "/" + std::to_string(levels);
}

} // namespace

BENCHMARK_TEMPLATE(BM_Mixer, float)->Apply(Cases);
BENCHMARK_TEMPLATE(BM_HandBlend, float)->Apply(Cases);
BENCHMARK_TEMPLATE(BM_Mixer, Transform)->Apply(Cases);
BENCHMARK_TEMPLATE(BM_HandBlend, Transform)->Apply(Cases);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // CPU time: the machine is shared.
    TimeRecordingReporter reporter(true, true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nmixer over the hand-written blend (contributions/levels):\n");
    for (const char* type : {"float", "Transform"}) {
        for (int count : kCounts) {
            for (int levels : kLevels) {
                if (levels > count)
                    continue;
                const double ratio = reporter.Ratio(NameOf("BM_Mixer", type, count, levels),
                                                    NameOf("BM_HandBlend", type, count, levels));
                if (ratio >= 0)
                    std::printf("  %-9s %2d/%d: %.2f\n", type, count, levels, ratio);
            }
        }
    }
    benchmark::Shutdown();
    return 0;
}
