// DCArray<int> appends and Map<Symbol,int> inserts and finds beside the
// standard containers with their default allocator. After the run the ratios
// (engine time / standard time) are printed; parity is the aim.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "core/text/Symbol.h"
#include "TimeRecordingReporter.h"

namespace {

constexpr int kCount = 100000;

// Built on the first call and then shared by the four map benchmarks. Each of them calls this
// before its timed loop, so formatting the strings and making the symbols stays out of the
// measured times.
const std::vector<Symbol>& Keys()
{
    static const std::vector<Symbol> keys = [] {
        std::vector<Symbol> k;
        k.reserve(kCount);
        for (int i = 0; i < kCount; ++i)
            k.emplace_back(("agent_" + std::to_string(i)).c_str());
        return k;
    }();
    return keys;
}

void BM_DCArrayPushBack(benchmark::State& state)
{
    for (auto _ : state) {
        // A new array per iteration, with nothing reserved: the time covers growth from empty to
        // 100 000 elements as well as the destruction at the end of the body. The vector below is
        // handled the same way, which keeps the two comparable.
        DCArray<int> a;
        for (int i = 0; i < kCount; ++i)
            a.Add(i);
        benchmark::DoNotOptimize(a.mpStorage);
    }
}
BENCHMARK(BM_DCArrayPushBack);

void BM_VectorPushBack(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<int> v;
        for (int i = 0; i < kCount; ++i)
            v.push_back(i);
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_VectorPushBack);

void BM_MapSymbolInsert(benchmark::State& state)
{
    const auto& keys = Keys();
    for (auto _ : state) {
        // The map has to start empty in each iteration. Kept outside the loop, it would turn every
        // pass after the first into overwrites of existing keys.
        Map<Symbol, int> m;
        for (int i = 0; i < kCount; ++i)
            m[keys[i]] = i;
        benchmark::DoNotOptimize(m.size());
    }
}
BENCHMARK(BM_MapSymbolInsert);

void BM_StdMapSymbolInsert(benchmark::State& state)
{
    const auto& keys = Keys();
    for (auto _ : state) {
        std::map<Symbol, int> m;
        for (int i = 0; i < kCount; ++i)
            m[keys[i]] = i;
        benchmark::DoNotOptimize(m.size());
    }
}
BENCHMARK(BM_StdMapSymbolInsert);

void BM_MapSymbolFind(benchmark::State& state)
{
    const auto& keys = Keys();
    // Filled once before the loop, so only lookups are timed.
    Map<Symbol, int> m;
    for (int i = 0; i < kCount; ++i)
        m[keys[i]] = i;
    for (auto _ : state) {
        // The values add up to 0 + 1 + ... + 99 999 = 4 999 950 000, more than a 32-bit int can
        // hold.
        long sum = 0;
        // The result of Find is dereferenced unchecked; the fill above has inserted every key
        // looked up here.
        for (int i = 0; i < kCount; ++i)
            sum += *m.Find(keys[i]);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_MapSymbolFind);

void BM_StdMapSymbolFind(benchmark::State& state)
{
    const auto& keys = Keys();
    std::map<Symbol, int> m;
    for (int i = 0; i < kCount; ++i)
        m[keys[i]] = i;
    for (auto _ : state) {
        long sum = 0;
        for (int i = 0; i < kCount; ++i)
            sum += m.find(keys[i])->second;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_StdMapSymbolFind);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Each row is a label, the engine benchmark and the standard one. The last two are looked up
    // by name, so renaming a benchmark function means changing its row too.
    const char* pairs[][3] = {
        {"DCArray<int> push_back", "BM_DCArrayPushBack", "BM_VectorPushBack"},
        {"Map<Symbol,int> insert", "BM_MapSymbolInsert", "BM_StdMapSymbolInsert"},
        {"Map<Symbol,int> find", "BM_MapSymbolFind", "BM_StdMapSymbolFind"},
    };
    std::printf("\n%d elements, engine / standard:\n", kCount);
    for (const auto& p : pairs) {
        const double ratio = reporter.Ratio(p[1], p[2]);
        // A negative ratio counts as no result and its row is left out.
        if (ratio >= 0)
            std::printf("  %-24s %.2fx\n", p[0], ratio);
    }
    benchmark::Shutdown();
    return 0;
}
