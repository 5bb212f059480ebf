// Type description lookups and the member walk that several default
// operations rest on.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "Install/EngineInstall.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaOperations.h"

namespace {

// Many described types so that lookups walk a list of realistic length.
template <int N>
struct Filler {
    int mValue = 0;
    static const char* GetMetaTypeName()
    {
        static const char* const name = MetaInternTypeName("BenchFiller" + std::to_string(N));
        return name;
    }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d) { return d; }
};

template <int... N>
void BuildFillers(std::integer_sequence<int, N...>)
{
    (GetMetaClassDescription<Filler<N>>(), ...);
}

struct TenMembers {
    int m0 = 0, m1 = 1, m2 = 2, m3 = 3, m4 = 4, m5 = 5, m6 = 6, m7 = 7, m8 = 8, m9 = 9;

    static const char* GetMetaTypeName() { return "BenchTenMembers"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        static MetaMemberDescription sMembers[10];
        static const char* const kNames[10] = {"m0", "m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8", "m9"};
        for (int i = 0; i < 10; ++i)
            d->AddMember(&sMembers[i], kNames[i], static_cast<uint32_t>(offsetof(TenMembers, m0) + 4 * i), 0,
                         &GetMetaClassDescription<int>);
        return d;
    }
};

void SetUpRegistry()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    static EngineInstallWithTypes<EngineLibrary::eMeta> sEngine;
    BuildFillers(std::make_integer_sequence<int, 130>());
    GetMetaClassDescription<TenMembers>();
}

// The common case while a resource loads: the type just used is asked again.
void BM_FindBySymbolAfterMoveToFront(benchmark::State& state)
{
    SetUpRegistry();
    const Symbol wanted("BenchFiller7");
    MetaClassDescription::FindBySymbol(wanted);
    for (auto _ : state)
        benchmark::DoNotOptimize(MetaClassDescription::FindBySymbol(wanted));
}
BENCHMARK(BM_FindBySymbolAfterMoveToFront);

// Alternating between two types deep in the list: each hit is one step behind the head.
void BM_FindBySymbolAlternating(benchmark::State& state)
{
    SetUpRegistry();
    const Symbol a("BenchFiller3"), b("BenchFiller90");
    for (auto _ : state) {
        benchmark::DoNotOptimize(MetaClassDescription::FindBySymbol(a));
        benchmark::DoNotOptimize(MetaClassDescription::FindBySymbol(b));
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_FindBySymbolAlternating);

// A miss walks the whole list (about 150 descriptions here).
void BM_FindBySymbolMiss(benchmark::State& state)
{
    SetUpRegistry();
    const Symbol missing("NoSuchType");
    for (auto _ : state)
        benchmark::DoNotOptimize(MetaClassDescription::FindBySymbol(missing));
}
BENCHMARK(BM_FindBySymbolMiss);

// By name: cleaning and hashing the text, then the Symbol lookup.
void BM_FindByTypeName(benchmark::State& state)
{
    SetUpRegistry();
    const String name("class BenchFiller42");
    for (auto _ : state)
        benchmark::DoNotOptimize(MetaClassDescription::FindByTypeName(name));
}
BENCHMARK(BM_FindByTypeName);

MetaOpResult CountMember(void*, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    ++*static_cast<int*>(userData);
    return eMetaOp_Succeed;
}

// The member walk with an operation found on every member type (ObjectState of int).
void BM_ApplyToMembersTenMembers(benchmark::State& state)
{
    SetUpRegistry();
    TenMembers object;
    MetaClassDescription* type = GetMetaClassDescription<TenMembers>();
    ObjectStateAccumulator accumulator;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MetaClassDescription::ApplyToMembers(&object, type, nullptr, eMetaOpObjectState,
                                                                      MetaOperation_ObjectState, &accumulator));
    }
    benchmark::DoNotOptimize(accumulator.mCrc);
}
BENCHMARK(BM_ApplyToMembersTenMembers);

// The same walk where every member falls back to a trivial function: the cost
// of the walk and the lookups themselves.
void BM_ApplyToMembersTenMembersFallback(benchmark::State& state)
{
    SetUpRegistry();
    TenMembers object;
    MetaClassDescription* type = GetMetaClassDescription<TenMembers>();
    int calls = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            MetaClassDescription::ApplyToMembers(&object, type, nullptr, eMetaOpFortySix, CountMember, &calls));
    benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_ApplyToMembersTenMembersFallback);

// Reference: ten direct calls, the floor for any member walk.
void BM_TenDirectCalls(benchmark::State& state)
{
    TenMembers object;
    int calls = 0;
    MetaOperation volatile function = CountMember;
    for (auto _ : state) {
        int* fields = &object.m0;
        for (int i = 0; i < 10; ++i)
            function(fields + i, nullptr, nullptr, &calls);
    }
    benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_TenDirectCalls);

} // namespace
