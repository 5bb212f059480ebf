// Computed values, the accumulators mixers make for every contribution of
// every target each frame: one made through the value type's operation 48,
// a value computed into it, blended into an accumulator and deleted, 1e6
// times (ns per cycle); beside it the same work on a record from plain
// new/delete. The pool's used bytes after the run, less those before, are
// the counter pool_bytes_left: every block came back when it reads 0.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "animvalues/computed/ComputedValueOperations.h"
#include "animvalues/singles/SingleValue.h"
#include "Install/EngineInstall.h"
#include "meta/MathTypeDescriptions.h"
#include "TimeRecordingReporter.h"

namespace {

constexpr int64_t kCycles = 1000000;

template <class T>
T MakeValue();
template <>
float MakeValue<float>()
{
    return 3.5f;
}
template <>
Transform MakeValue<Transform>()
{
    return Transform(Quaternion(Vector3::Up, 0.7f), Vector3(1, 2, 3));
}
template <>
String MakeValue<String>()
{
    return String("a text longer than the inline fifteen");
}

void RegisterOnce()
{
    static const bool registered = [] {
        RegisterEngineTypes<EngineLibrary::eMeta>();
        RegisterComputedValueOperations();
        return true;
    }();
    (void)registered;
}

template <class T>
void BM_ComputedValueCycle(benchmark::State& state)
{
    RegisterOnce();
    MetaClassDescription* type = GetMetaClassDescription<T>();
    SingleValue<T> value;
    value.mValue = MakeValue<T>();
    AnimationValueInterfaceBase& animated = value;
    T acc{};
    BlockPool* pool = ComputedValueDerived<T>::Pool();
    const size_t before = pool->GetUsedBytes();
    const float contribution = 0.5f;
    for (auto _ : state) {
        ComputedValueBase* computed = CreateComputedValue(type);
        if (!computed) {
            state.SkipWithError("no computed value: the pool gave nothing");
            break;
        }
        animated.ComputeValue(computed->GetValuePointer(), 0.0f, &contribution);
        if (computed->HasContribution() > 0.0f)
            computed->BlendInto(&acc, 0.75f);
        delete computed;
    }
    benchmark::DoNotOptimize(acc);
    state.counters["pool_bytes_left"] = double(int64_t(pool->GetUsedBytes()) - int64_t(before));
}

// The same record and work on the heap through new and delete.
template <class T>
struct PlainRecord {
    virtual ~PlainRecord() = default;
    ComputedValue<T> mRecord;
};

template <class T>
void BM_NewDeleteCycle(benchmark::State& state)
{
    RegisterOnce();
    SingleValue<T> value;
    value.mValue = MakeValue<T>();
    AnimationValueInterfaceBase& animated = value;
    T acc{};
    const float contribution = 0.5f;
    for (auto _ : state) {
        auto* plain = new PlainRecord<T>;
        animated.ComputeValue(&plain->mRecord, 0.0f, &contribution);
        if (ComputedValueRules<T>::HasContribution(plain->mRecord) > 0.0f)
            ComputedValueRules<T>::Blend(acc, plain->mRecord, 0.75f);
        benchmark::DoNotOptimize(plain);
        delete plain;
    }
    benchmark::DoNotOptimize(acc);
}

} // namespace

BENCHMARK(BM_ComputedValueCycle<float>)->Iterations(kCycles);
BENCHMARK(BM_NewDeleteCycle<float>)->Iterations(kCycles);
BENCHMARK(BM_ComputedValueCycle<Transform>)->Iterations(kCycles);
BENCHMARK(BM_NewDeleteCycle<Transform>)->Iterations(kCycles);
BENCHMARK(BM_ComputedValueCycle<String>)->Iterations(kCycles);
BENCHMARK(BM_NewDeleteCycle<String>)->Iterations(kCycles);

int main(int argc, char** argv)
{
    return TimeRecordingReporter::RunAndPrintRatios(
        argc, argv,
        {
            {"BM_ComputedValueCycle<float>/iterations:1000000", "BM_NewDeleteCycle<float>/iterations:1000000",
             "float computed value / new and delete"},
            {"BM_ComputedValueCycle<Transform>/iterations:1000000", "BM_NewDeleteCycle<Transform>/iterations:1000000",
             "Transform computed value / new and delete"},
            {"BM_ComputedValueCycle<String>/iterations:1000000", "BM_NewDeleteCycle<String>/iterations:1000000",
             "String computed value / new and delete"},
        });
}
