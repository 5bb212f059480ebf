// Bit-packed transform curves as a playing animation reads them: a 1000-key
// curve (keys about a frame apart) sampled forward at 30 Hz over its whole
// length, in ns per sample. Beside it the same samples each decoded from the
// start of the streams (a fresh copy per sample), which the incremental
// decoding must beat by two orders of magnitude, and the cost of one sample
// that moves backward from the end to 10%, 50% and 90% of the curve. The
// forward pass reports bits_per_stream_bit: the bits its decoders read over
// the bits the streams hold (about 1: each bit decoded once).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "animvalues/packed/CompressedTransformKeys.h"
#include "animvalues/tests/support/PackedKeyEncoder.h"
#include "BenchRandom.h"
#include "Install/EngineInstall.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaStreamMemory.h"
#include "TimeRecordingReporter.h"

namespace {

using namespace animvalues_test;

constexpr int kKeys = 1000;
constexpr float kFrame = 1.0f / 30.0f;

// The curve's stored bytes and its key times.
struct StoredCurve {
    Bytes mBytes;
    float mDuration = 0.0f;
    uint32_t mStreamBits = 0;
};

const StoredCurve& Curve()
{
    static const StoredCurve curve = [] {
        uint32_t state = 1234u;
        std::vector<float> times;
        std::vector<Transform> keys;
        float time = 0.0f;
        for (int i = 0; i < kKeys; ++i) {
            times.push_back(time);
            time += bench_random::RandomFloat(state, 0.02f, 0.045f);
            keys.push_back(
                Transform(Quaternion(Vector3(0.3f, 1.0f, 0.1f).Normalized(), float(i) * 0.05f),
                          Vector3(std::sin(float(i) * 0.05f), float(i) * 0.01f, std::cos(float(i) * 0.02f))));
        }
        std::vector<ValueBlock> blocks;
        std::vector<TimeBlock> timeBlocks;
        const int modes[4] = {2, 1, 3, 2};
        for (int k = 0, b = 0; k < kKeys; k += 25, ++b) {
            blocks.push_back(
                {25, b % 2 == 1, std::vector<uint32_t>(7, 12), b == 0 ? 4.0f : 0.5f, uint32_t(modes[b % 4])});
            timeBlocks.push_back({25, b % 2 == 1, 10, b % 2 == 1 ? 0.05f : 0.1f});
        }
        const Bytes values = EncodeValues(keys, blocks);
        const Bytes timeBits = EncodeTimes(times, timeBlocks);
        StoredCurve stored;
        stored.mBytes = PackedValueBytes(values, timeBits);
        stored.mDuration = times.back();
        stored.mStreamBits = uint32_t(8 * (values.size() + timeBits.size()));
        return stored;
    }();
    return curve;
}

// A curve loaded into an arena that lives with it.
struct LoadedCurve {
    LoadedCurve() : mStream(Curve().mBytes.data(), Curve().mBytes.size()), mArena(Curve().mBytes.size() + 8)
    {
        RegisterEngineTypes<EngineLibrary::eMeta>();
        AnimationValueSerializeContext context;
        context.mpStream = &mStream;
        context.mpArena = mArena.data();
        context.mArenaSize = int32_t(mArena.size());
        mCurve.Serialize(&context, 0);
    }
    MetaStreamMemory mStream;
    std::vector<uint8_t> mArena;
    CompressedTransformKeys mCurve;
};

uint32_t BitsRead(const CompressedTransformKeys& curve)
{
    return curve.GetValueDecoder().GetBitPosition() + curve.GetTimeStream().GetBitPosition();
}

void BM_PlayForward(benchmark::State& state)
{
    LoadedCurve loaded;
    ComputedValue<Transform> out;
    const float contribution = 1.0f;
    // One pass counted: the bits read between samples, a start over counting
    // from the stream's start.
    uint64_t bits = 0;
    loaded.mCurve.ComputeValue(&out, -1.0f, &contribution);
    uint32_t last = BitsRead(loaded.mCurve);
    for (float t = 0.0f; t <= Curve().mDuration; t += kFrame) {
        loaded.mCurve.ComputeValue(&out, t, &contribution);
        const uint32_t now = BitsRead(loaded.mCurve);
        bits += now >= last ? now - last : now;
        last = now;
    }
    int64_t samples = 0;
    for (auto _ : state) {
        for (float t = 0.0f; t <= Curve().mDuration; t += kFrame, ++samples)
            loaded.mCurve.ComputeValue(&out, t, &contribution);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(samples);
    state.counters["ns_per_sample"] =
        benchmark::Counter(double(samples), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["bits_per_stream_bit"] = double(bits) / double(Curve().mStreamBits);
}

void BM_DecodeFromStart(benchmark::State& state)
{
    LoadedCurve loaded;
    ComputedValue<Transform> out;
    const float contribution = 1.0f;
    int64_t samples = 0;
    for (auto _ : state) {
        for (float t = 0.0f; t <= Curve().mDuration; t += kFrame, ++samples) {
            CompressedTransformKeys fresh(loaded.mCurve);
            fresh.ComputeValue(&out, t, &contribution);
        }
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(samples);
    state.counters["ns_per_sample"] =
        benchmark::Counter(double(samples), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One sample from the end back to range(0) percent of the curve.
void BM_SeekBackward(benchmark::State& state)
{
    LoadedCurve loaded;
    ComputedValue<Transform> out;
    const float contribution = 1.0f;
    const float end = Curve().mDuration;
    const float target = end * float(state.range(0)) / 100.0f;
    for (auto _ : state) {
        state.PauseTiming();
        loaded.mCurve.ComputeValue(&out, end, &contribution);
        state.ResumeTiming();
        loaded.mCurve.ComputeValue(&out, target, &contribution);
        benchmark::DoNotOptimize(out);
    }
}

} // namespace

BENCHMARK(BM_PlayForward)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeFromStart)->Unit(benchmark::kMicrosecond)->Iterations(3);
BENCHMARK(BM_SeekBackward)->Arg(10)->Arg(50)->Arg(90)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return TimeRecordingReporter::RunAndPrintRatios(
        argc, argv,
        {
            {"BM_DecodeFromStart/iterations:3", "BM_PlayForward",
             "decoding every sample from the start / playing forward (want at least 100)"},
            {"BM_SeekBackward/50", "BM_PlayForward", "one seek back to the middle / a whole forward pass"},
        });
}
