// The playback controllers' frame update (PlaybackController::UpdateAll)
// over 10, 100, 1 000 and 10 000 controllers. They come in groups of ten:
// a playing root with three children (one following its time, one playing
// its own, one paused), two roots fading back and forth between 0.2 and 1
// (a linear and an eased fade, the eased one with a child), a paused root, a
// stopped one and one on the real clock; all loop. Each group's controllers contribute to
// one mixer, so contribution changes reach mixer entries as in a game.
// Counters: the time per controller per frame, and heap allocations per frame after
// ten frames of warm-up (they must read 0; -1 where the sanitizers keep the
// allocator). After the table: ns per controller at each size over that at
// the size before (about 1 per decade is linear), and a frame of looping
// controllers whose step spans about a million lengths beside a plain one.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "animation/controllers/PlaybackController.h"
#include "animation/mixing/AnimationMixerBase.h"
#include "Install/EngineInstall.h"
#include "MallocCounter.h"
#include "meta/UnitWeights.h"
#include "TimeRecordingReporter.h"

namespace {

using PC = PlaybackController;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kSizes[] = {10, 100, 1000, 10000};
constexpr int kWrapCount = 1000;

class BenchMixer : public AnimationMixerBase {
public:
    MetaClassDescription* GetValueType() override { return ::GetMetaClassDescription<float>(); }
    void ComputeValue(void*, float, const float*) override { RefreshIfDirty(); }
};

class BenchValue : public AnimationValueInterfaceBase {
public:
    BenchValue() { mFlags = AnimationMixerBase::eValueOwnedByMixer; }
    MetaClassDescription* GetValueType() override { return ::GetMetaClassDescription<float>(); }
    void ComputeValue(void*, float, const float*) override {}
};

// Fades the other way whenever a fade ends.
class FadeBack : public FunctionBase {
public:
    bool IsEqual(const FunctionBase* other) const override { return other == this; }
    void Call(void* value, MetaClassDescription*) override
    {
        auto* c = static_cast<PC*>(value);
        c->FadeTo(2.0f, c->mFadeTo, c->mFadeTo > 0.5f ? 0.2f : 1.0f, false, c->mFadeCurve);
    }
};

void Install()
{
    static EngineInstallWithTypes<EngineLibrary::eAnimation> sEngine;
}

struct Controllers {
    std::vector<Ptr<PC>> mControllers;
    std::vector<std::unique_ptr<BenchMixer>> mMixers;

    PC* Add(BenchMixer& mixer, float length = 10.0f)
    {
        PC* c = PC::Create();
        c->SetLength(length);
        c->mFlags |= PC::eLooping;
        mControllers.emplace_back(c);
        mixer.AddValue(c, new BenchValue, GetUnitWeights(), 0);
        return c;
    }

    void AddGroup()
    {
        mMixers.push_back(std::make_unique<BenchMixer>());
        BenchMixer& mixer = *mMixers.back();
        PC* root = Add(mixer);
        root->Play();
        PC* synced = Add(mixer);
        synced->SetParent(Ptr<PC>(root));
        synced->SyncTimeToParent();
        PC* own = Add(mixer, 3.0f);
        own->Play();
        own->SetParent(Ptr<PC>(root));
        PC* paused = Add(mixer);
        paused->Pause();
        paused->SetParent(Ptr<PC>(root));
        PC* linear = Add(mixer);
        linear->Play();
        linear->mFadeCallbacks.Add(new FadeBack);
        linear->FadeTo(2.0f, 1.0f, 0.2f, false, PC::eFadeLinear);
        PC* eased = Add(mixer);
        eased->Play();
        eased->mFadeCallbacks.Add(new FadeBack);
        eased->FadeTo(2.0f, 0.2f, 1.0f, false, PC::eFadeEased);
        PC* easedChild = Add(mixer);
        easedChild->SetParent(Ptr<PC>(eased));
        easedChild->SyncTimeToParent();
        Add(mixer)->Pause();
        Add(mixer); // stopped
        PC* real = Add(mixer);
        real->mFlags |= PC::eNoTimeSync;
        real->Play();
    }

    // Mixers first (their entries count the controllers), then everything
    // ends, which also takes the children off their parents.
    void Clear()
    {
        mMixers.clear();
        mControllers.clear();
        PC::EndAll();
    }
};

void Measure(benchmark::State& state, int count)
{
    for (int i = 0; i < 10; ++i)
        PC::UpdateAll(kFrame, kFrame);
    const uint64_t before = gMallocs.load();
    for (auto _ : state)
        PC::UpdateAll(kFrame, kFrame);
    const double frames = double(state.iterations());
    state.counters["allocs_per_frame"] = kCountsMallocs ? double(gMallocs.load() - before) / frames : -1.0;
    // Seconds per controller and frame, shown with its unit (14.4ns).
    state.counters["per_controller"] =
        benchmark::Counter(double(count) * frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["controllers"] = PC::GetCount();
}

void BM_UpdateAll(benchmark::State& state)
{
    Install();
    const int count = int(state.range(0));
    Controllers scene;
    for (int i = 0; i < count / 10; ++i)
        scene.AddGroup();
    Measure(state, count);
    scene.Clear();
}

// 1000 looping controllers: of length 10 stepped by a frame (range 0), or of
// the least length stepped by a million lengths a frame (range 1).
void BM_Wrapping(benchmark::State& state)
{
    Install();
    const bool huge = state.range(0) != 0;
    Controllers scene;
    scene.mMixers.push_back(std::make_unique<BenchMixer>());
    for (int i = 0; i < kWrapCount; ++i) {
        PC* c = scene.Add(*scene.mMixers.back(), huge ? 0.0001f : 10.0f);
        c->mTimeScale = huge ? 6000.0f : 1.0f;
        c->Play();
    }
    Measure(state, kWrapCount);
    scene.Clear();
}

std::string NameOf(int size)
{
    return "BM_UpdateAll/" + std::to_string(size);
}

} // namespace

BENCHMARK(BM_UpdateAll)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_Wrapping)->Arg(0)->Arg(1);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // CPU time: the machine is shared.
    TimeRecordingReporter reporter(true, true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nns per controller per frame, each size over the size before (about 1 per decade is linear):\n");
    for (size_t i = 1; i < std::size(kSizes); ++i) {
        const double ratio = reporter.Ratio(NameOf(kSizes[i]), NameOf(kSizes[i - 1]));
        if (ratio >= 0)
            std::printf("  %d->%d: %.2f\n", kSizes[i - 1], kSizes[i], ratio * kSizes[i - 1] / kSizes[i]);
    }
    reporter.PrintRatios({{"BM_Wrapping/1", "BM_Wrapping/0",
                           "a step of a million lengths over a plain step, per frame of 1000 looping controllers"}});
    benchmark::Shutdown();
    return 0;
}
