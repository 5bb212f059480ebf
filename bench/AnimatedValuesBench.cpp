// Keyframe sampling, the work of every animated target every frame: 1e6
// samples of float, Vector3, Quaternion and Transform curves of 8 and 200 keys
// (mixed tangent modes) at random times, in ns per sample, with the heap
// allocations counted while sampling (this program counts every malloc, which
// the tracked heap and operator new both end in). Beside them, references
// written here: a key search by std::upper_bound with a straight lerp (float)
// and a slerp (Quaternion) between the two keys found. After the run the
// ratios (curve time / reference time) are printed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <type_traits>
#include <vector>

#include "animvalues/ComputedValue.h"
#include "animvalues/keyframes/KeyframedValue.h"
#include "BenchRandom.h"
#include "MallocCounter.h"
#include "meta/MathTypeDescriptions.h"
#include "TimeRecordingReporter.h"

namespace {

constexpr int64_t kSamples = 1000000;
constexpr int kTimes = 1 << 16;

using namespace bench_random;

template <class T>
T RandomValue(uint32_t& state);
template <>
float RandomValue<float>(uint32_t& state)
{
    return RandomFloat(state, -10, 10);
}
template <>
Vector3 RandomValue<Vector3>(uint32_t& state)
{
    return Vector3(RandomFloat(state, -10, 10), RandomFloat(state, -10, 10), RandomFloat(state, -10, 10));
}
template <>
Quaternion RandomValue<Quaternion>(uint32_t& state)
{
    return RandomRotation(state);
}
template <>
Transform RandomValue<Transform>(uint32_t& state)
{
    return Transform(RandomRotation(state), RandomValue<Vector3>(state));
}

// Keys 1/30 s apart on average, modes mostly smooth with knots, flats and steps
// among them, as exported curves have them.
template <class T>
KeyframedValue<T> MakeCurve(int keys)
{
    uint32_t state = 4242u + uint32_t(keys);
    KeyframedValue<T> curve;
    float time = 0.0f;
    const int modes[8] = {eTangentSmooth, eTangentSmooth, eTangentSmooth, eTangentKnot,
                          eTangentKnot,   eTangentFlat,   eTangentSmooth, eTangentStepped};
    for (int i = 0; i < keys; ++i) {
        typename KeyframedValue<T>::Sample sample;
        sample.mTime = time;
        sample.mValue = RandomValue<T>(state);
        sample.mTangentMode = modes[NextRandom(state) % 8];
        curve.mSamples.Add(sample);
        time += RandomFloat(state, 0.01f, 0.06f);
    }
    curve.UpdateRecipTimes();
    return curve;
}

// Random times over the curve and a little beyond both ends.
std::vector<float> RandomTimes(float duration)
{
    uint32_t state = 99u;
    std::vector<float> times(kTimes);
    for (float& t : times)
        t = RandomFloat(state, -0.05f * duration, 1.05f * duration);
    return times;
}

template <class T>
void BM_Sample(benchmark::State& state)
{
    KeyframedValue<T> curve = MakeCurve<T>(int(state.range(0)));
    const std::vector<float> times = RandomTimes(curve.GetMaxTime());
    ComputedValue<T> out;
    const float contribution = 1.0f;
    AnimationValueInterfaceBase& value = curve;
    size_t i = 0;
    const uint64_t before = gMallocs.load();
    for (auto _ : state) {
        value.ComputeValue(&out, times[i++ & (kTimes - 1)], &contribution);
        benchmark::DoNotOptimize(out);
    }
    state.counters["allocs"] = kCountsMallocs ? double(gMallocs.load() - before) : -1.0;
}

// The same keys as plain arrays: search, then the simplest blend of the two.
struct PlainKeys {
    std::vector<float> mTimes;
    std::vector<float> mValues;
    std::vector<Quaternion> mRotations;
};

template <class T>
PlainKeys MakePlainKeys(int keys)
{
    KeyframedValue<T> curve = MakeCurve<T>(keys);
    PlainKeys plain;
    for (const auto& sample : curve.mSamples) {
        plain.mTimes.push_back(sample.mTime);
        if constexpr (std::is_same_v<T, float>)
            plain.mValues.push_back(sample.mValue);
        else
            plain.mRotations.push_back(sample.mValue);
    }
    return plain;
}

// The left key (clamped to the ends) and the fraction toward the next one.
int FindLeft(const std::vector<float>& keyTimes, float t, float& s)
{
    const auto it = std::upper_bound(keyTimes.begin(), keyTimes.end(), t);
    const int lo = std::clamp(int(it - keyTimes.begin()) - 1, 0, int(keyTimes.size()) - 2);
    s = std::clamp((t - keyTimes[lo]) / (keyTimes[lo + 1] - keyTimes[lo]), 0.0f, 1.0f);
    return lo;
}

void BM_ReferenceFloatLerp(benchmark::State& state)
{
    const PlainKeys keys = MakePlainKeys<float>(int(state.range(0)));
    const std::vector<float> times = RandomTimes(keys.mTimes.back());
    size_t i = 0;
    for (auto _ : state) {
        float s = 0.0f;
        const int lo = FindLeft(keys.mTimes, times[i++ & (kTimes - 1)], s);
        float v = keys.mValues[lo] + (keys.mValues[lo + 1] - keys.mValues[lo]) * s;
        benchmark::DoNotOptimize(v);
    }
}

void BM_ReferenceQuaternionSlerp(benchmark::State& state)
{
    const PlainKeys keys = MakePlainKeys<Quaternion>(int(state.range(0)));
    const std::vector<float> times = RandomTimes(keys.mTimes.back());
    size_t i = 0;
    for (auto _ : state) {
        float s = 0.0f;
        const int lo = FindLeft(keys.mTimes, times[i++ & (kTimes - 1)], s);
        Quaternion q;
        Quaternion::Slerp(q, keys.mRotations[lo], keys.mRotations[lo + 1], s);
        benchmark::DoNotOptimize(q);
    }
}

} // namespace

BENCHMARK(BM_Sample<float>)->Arg(8)->Arg(200)->Iterations(kSamples);
BENCHMARK(BM_Sample<Vector3>)->Arg(8)->Arg(200)->Iterations(kSamples);
BENCHMARK(BM_Sample<Quaternion>)->Arg(8)->Arg(200)->Iterations(kSamples);
BENCHMARK(BM_Sample<Transform>)->Arg(8)->Arg(200)->Iterations(kSamples);
BENCHMARK(BM_ReferenceFloatLerp)->Arg(8)->Arg(200)->Iterations(kSamples);
BENCHMARK(BM_ReferenceQuaternionSlerp)->Arg(8)->Arg(200)->Iterations(kSamples);

int main(int argc, char** argv)
{
    return TimeRecordingReporter::RunAndPrintRatios(
        argc, argv,
        {
            {"BM_Sample<float>/8/iterations:1000000", "BM_ReferenceFloatLerp/8/iterations:1000000",
             "float curve, 8 keys / search and lerp"},
            {"BM_Sample<float>/200/iterations:1000000", "BM_ReferenceFloatLerp/200/iterations:1000000",
             "float curve, 200 keys / search and lerp"},
            {"BM_Sample<Quaternion>/8/iterations:1000000", "BM_ReferenceQuaternionSlerp/8/iterations:1000000",
             "Quaternion curve, 8 keys / search and slerp"},
            {"BM_Sample<Quaternion>/200/iterations:1000000", "BM_ReferenceQuaternionSlerp/200/iterations:1000000",
             "Quaternion curve, 200 keys / search and slerp"},
        });
}
