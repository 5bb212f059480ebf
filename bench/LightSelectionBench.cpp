// Per-object light selection for a frame in which every one of 200 instances
// has to choose again among 32 lights of its group, beside the naive
// reference of sorting the same lights by distance and keeping four.
// Counts allocations per frame after a warm-up frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <utility>
#include <vector>

#include "core/thread/Thread.h"
#include "MallocCounter.h"
#include "render/device/RenderDevice.h"
#include "render/lights/LightSelection.h"
#include "scene/lights/LightGroup.h"
#include "scene/lights/LightGroupInstance.h"
#include "scene/lights/LightInstance.h"

namespace {

constexpr int kLights = 32;
constexpr int kInstances = 200;

// The scene both benchmarks run on. The lights sit in a deque because adding at its end leaves
// earlier elements in place, so the addresses handed to AddLight stay valid while the loop goes
// on; a growing vector would move them.
struct LitScene {
    std::deque<LightInstance> mLights;
    LightGroup mGroup{Symbol("default")};
    std::vector<LightGroupInstance> mInstances;

    LitScene()
    {
        Thread::RecordMainThread();
        RenderDevice::SetLegacyLightLimits(false);
        for (int i = 0; i < kLights; ++i) {
            LightInstance& light = mLights.emplace_back();
            // Of each eight lights the first is directional, the second a simple point light and
            // the other six point lights: 4, 4 and 24 of the 32.
            const int32_t type = i % 8 == 0 ? LightType::eDirectional
                                            : (i % 8 == 1 ? LightType::ePointLightSimple : LightType::ePointLight);
            light.mLightType = LightType(type);
            light.mColor = Color(1.0f, 0.8f, 0.6f, 1.0f);
            light.mIntensity = 0.5f + float(i % 5);
            light.mbKeyLight = i == 5;
            light.mMinDistance = 1.0f;
            light.mMaxDistance = 30.0f;
            // A grid of 8 by 4 lights, 6 units apart at height 3. Light 13 lands at x = 5 * 6 =
            // 30, z = 1 * 6 = 6.
            light.mWorldTransform.mTrans = Vector3(float(i % 8) * 6.0f, 3.0f, float(i / 8) * 6.0f);
            mGroup.AddLight(&light);
        }
        // Sized in one go before SetGroup is called, so no instance moves in memory once it has
        // its group.
        mInstances.resize(kInstances);
        for (int i = 0; i < kInstances; ++i) {
            LightGroupInstance& instance = mInstances[size_t(i)];
            instance.groupName = mGroup.mName;
            // 20 by 10 spheres of radius 1, 2 units apart, spread over about the same ground as
            // the lights. Instance 45 sits at x = 5 * 2 = 10, z = 2 * 2 = 4.
            instance.bounds = Sphere(Vector3(float(i % 20) * 2.0f, 0.0f, float(i / 20) * 2.0f), 1.0f);
            instance.SetGroup(&mGroup);
        }
    }

    void Frame()
    {
        const Vector3 eye(20.0f, 5.0f, -10.0f);
        for (LightGroupInstance& instance : mInstances)
            UpdateInstanceLights(instance, nullptr, Transform(), eye, false);
    }
};

void BM_SelectLights(benchmark::State& state)
{
    LitScene scene;
    // The warm-up frame: what the first selection allocates falls before the counter is read.
    scene.Frame();
    const uint64_t before = gMallocs.load();
    for (auto _ : state) {
        scene.Frame();
        benchmark::DoNotOptimize(scene.mInstances[0].slots[0].mpLight);
    }
    state.counters["allocs_per_frame"] =
        kCountsMallocs ? double(gMallocs.load() - before) / double(state.iterations()) : -1.0;
    // The rate divides iterations * 1e-6 by the elapsed seconds, and the inversion turns that into
    // microseconds per frame. 1000 frames in 0.05 s give 0.001 / 0.05 = 0.02, inverted 50.
    state.counters["us_per_frame"] = benchmark::Counter(double(state.iterations()) * 1e-6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SelectLights);

// Reference: for every instance, the distance to every light, a partial
// sort and the nearest four kept.
void BM_NearestFourReference(benchmark::State& state)
{
    LitScene scene;
    // Allocated once for all instances. The loop below overwrites all 32 entries before each sort,
    // so the order left by the previous instance does not matter.
    std::vector<std::pair<float, LightInstance*>> ranked(kLights);
    for (auto _ : state) {
        for (LightGroupInstance& instance : scene.mInstances) {
            for (int i = 0; i < kLights; ++i) {
                LightInstance& light = scene.mLights[size_t(i)];
                ranked[size_t(i)] = {(light.GetWorldTransform().mTrans - instance.bounds.mCenter).Length(), &light};
            }
            // Pairs compare by distance first and by light address on a tie. Only the first four
            // entries end up in order; the rest are left in no particular order, which saves a
            // full sort.
            std::partial_sort(ranked.begin(), ranked.begin() + 4, ranked.end());
            for (int s = 0; s < 4; ++s)
                instance.slots[s] = {ranked[size_t(s)].second, 1.0f};
        }
        benchmark::DoNotOptimize(scene.mInstances[0].slots[0].mpLight);
    }
    state.counters["us_per_frame"] = benchmark::Counter(double(state.iterations()) * 1e-6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NearestFourReference);

} // namespace
