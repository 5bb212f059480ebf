// The animation managers' per-frame work on property keys: 200 animated float
// keys of a run-time set, each mixed from two contributions (constant values
// at 0.5 on their own playing controllers), laid over the key's value and
// written when it changed. The values alternate every frame, so every key is
// written every frame (the "moving" case), or stay put, so only the mixing
// and the comparison run (the "steady" case). The reference mixes the same
// contributions into a computed value without reading or writing any key.
// Counters: heap allocations per frame after a warm-up (0 wanted; -1 where
// the sanitizers keep the allocator). After the table: each case's time over
// the reference's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "animation/controllers/PlaybackController.h"
#include "animation/manager/AnimatedPropertyValue.h"
#include "animation/mixing/AnimationMixerBase.h"
#include "animvalues/AnimatedValueInterface.h"
#include "animvalues/ComputedValue.h"
#include "core/thread/Thread.h"
#include "Install/EngineInstall.h"
#include "MallocCounter.h"
#include "propertyset/PropertySet.h"
#include "TimeRecordingReporter.h"

namespace {

using PC = PlaybackController;

constexpr int kKeys = 200;
constexpr int kContributions = 2;

// A constant the bench moves between frames.
class BenchValue : public AnimatedValueInterface<float> {
public:
    void ComputeValue(void* output, float, const float* weight) override
    {
        auto& record = *static_cast<ComputedValue<float>*>(output);
        record.mValue = mSample;
        record.SetContribution(*weight);
    }
    float mSample = 0.0f;
};

struct Keys {
    Keys()
    {
        Thread::RecordMainThread();
        static EngineInstallWithTypes<EngineLibrary::eAnimation> sEngine;
        mpSet = std::make_unique<PropertySet>();
        mpSet->mPropertyFlags.Set(PropertySet::eRunTimeSet, true);
        for (int c = 0; c < kContributions; ++c) {
            PC* controller = PC::Create();
            controller->SetLength(1.0f);
            controller->SetContribution(0.5f);
            controller->Play();
            mControllers.emplace_back(controller);
        }
        for (int k = 0; k < kKeys; ++k) {
            const Symbol key(("key" + std::to_string(k)).c_str());
            mpSet->SetKeyValue(key, 0.0f, true);
            AnimatedPropertyValue* entry = AnimatedPropertyValue::Create(key, GetMetaClassDescription<float>(), *mpSet);
            mKeys.insert_unique(*entry);
            for (const Ptr<PC>& controller : mControllers) {
                mValues.emplace_back(new BenchValue);
                entry->AddValue(controller.get(), mValues.back().get());
            }
        }
    }
    ~Keys()
    {
        AnimatedPropertyValue::DeleteAll(mKeys);
        mValues.clear();
        mControllers.clear();
        PC::EndAll();
        mpSet.reset();
    }

    void Move(bool moving)
    {
        if (!moving)
            return;
        mFlip = !mFlip;
        for (auto& value : mValues)
            value->mSample = mFlip ? 1.0f : 2.0f;
    }

    void Update(bool moving)
    {
        Move(moving);
        for (AnimatedPropertyValue& entry : mKeys)
            entry.Update(*mpSet, *mpSet);
    }

    void MixOnly(bool moving)
    {
        Move(moving);
        for (AnimatedPropertyValue& entry : mKeys) {
            ComputedValue<float> record;
            entry.mpMixer->ComputeValue(&record, 0.0f, nullptr);
            benchmark::DoNotOptimize(record.mValue);
        }
    }

    std::unique_ptr<PropertySet> mpSet;
    std::vector<Ptr<PC>> mControllers;
    std::vector<std::unique_ptr<BenchValue>> mValues;
    AnimatedPropertyValue::KeySet mKeys;
    bool mFlip = false;
};

void BM_KeysMoving(benchmark::State& state)
{
    Keys keys;
    MeasureFrames(state, [&] { keys.Update(true); });
}

void BM_KeysSteady(benchmark::State& state)
{
    Keys keys;
    MeasureFrames(state, [&] { keys.Update(false); });
}

void BM_MixOnly(benchmark::State& state)
{
    Keys keys;
    MeasureFrames(state, [&] { keys.MixOnly(true); });
}

} // namespace

BENCHMARK(BM_KeysMoving)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeysSteady)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MixOnly)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // CPU time: the machine is shared.
    TimeRecordingReporter reporter(true, true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* name : {"BM_KeysMoving", "BM_KeysSteady"}) {
        const double ratio = reporter.Ratio(name, "BM_MixOnly");
        if (ratio >= 0)
            std::printf("\n%s over mixing alone: %.2f", name, ratio);
    }
    std::printf("\n");
    benchmark::Shutdown();
    return 0;
}
