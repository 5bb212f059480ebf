// Typed key lookups (local, three parents up, missing) beside a standard hash
// map over the same keys, and the per-frame callback flush.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Install/EngineInstall.h"
#include "meta/MetaClassDescription.h"
#include "propertyset/PropertySet.h"
#include "TimeRecordingReporter.h"

namespace {

constexpr int kKeys = 100;

std::vector<Symbol> MakeKeys(const char* prefix)
{
    std::vector<Symbol> keys;
    for (int i = 0; i < kKeys; ++i)
        keys.emplace_back((std::string(prefix) + std::to_string(i)).c_str());
    return keys;
}

void Register()
{
    // The function-local static installs the engine on the first call and keeps it until exit.
    // Both the lookup chain and the flush benchmark call this, so either can run first or alone
    // under a filter.
    static EngineInstallWithTypes<EngineLibrary::ePropertySet> sEngine;
}

// A set of 100 float keys under three ancestors of 100 keys each.
struct Chain {
    PropertySet sets[4]; // 0 is the child, 3 the farthest ancestor
    std::vector<Symbol> keys[4];
    Chain()
    {
        // Members are constructed before this body runs, so the four sets already exist here; the
        // types are installed before the first key is set.
        Register();
        // The prefixes keep the key names of the four sets apart: "p30" is set in sets[3] and
        // nowhere else, so asking the child for it can only succeed through all three parent
        // links.
        const char* prefixes[] = {"child", "p1", "p2", "p3"};
        for (int s = 0; s < 4; ++s) {
            keys[s] = MakeKeys(prefixes[s]);
            for (int i = 0; i < kKeys; ++i)
                sets[s].SetKeyValue(keys[s][size_t(i)], float(i), true);
        }
        // Links 0 to 1, 1 to 2 and 2 to 3; sets[3] gets no parent and ends the chain.
        for (int s = 0; s < 3; ++s)
            sets[s].AddParent(sets[s + 1].GetHandle(), false);
        PropertySet::UpdateAllPendingCallbacks();
    }
};

Chain& GetChain()
{
    // Allocated once and never deleted, so the sets are not torn down during static destruction at
    // exit.
    static Chain* chain = new Chain;
    return *chain;
}

// GetKeyValue<float> from the child set for each key in turn.
void RunLookups(benchmark::State& state, const std::vector<Symbol>& keys)
{
    // Fetched before the loop, so that building the chain on first use is not timed.
    Chain& chain = GetChain();
    size_t i = 0;
    float value = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(chain.sets[0].GetKeyValue(keys[i], value, 1));
        // Stepping the index is timed with the lookup. The map benchmark steps through its 100
        // keys in the same way, so both sides of the ratio carry this cost.
        i = (i + 1) % keys.size();
    }
}

void BM_GetKeyValueLocalHit(benchmark::State& state)
{
    RunLookups(state, GetChain().keys[0]);
}
BENCHMARK(BM_GetKeyValueLocalHit);

void BM_GetKeyValueDepth3Hit(benchmark::State& state)
{
    RunLookups(state, GetChain().keys[3]);
}
BENCHMARK(BM_GetKeyValueDepth3Hit);

void BM_GetKeyValueMiss(benchmark::State& state)
{
    // None of the four sets holds these names. The temporary vector lives until RunLookups
    // returns, so the reference passed stays valid.
    RunLookups(state, MakeKeys("missing"));
}
BENCHMARK(BM_GetKeyValueMiss);

void BM_UnorderedMapFind(benchmark::State& state)
{
    const std::vector<Symbol> keys = MakeKeys("child");
    std::unordered_map<uint64_t, float> map;
    // Keyed by the ready-made 64-bit CRC, so the timed find does not hash any key text.
    for (int i = 0; i < kKeys; ++i)
        map[keys[size_t(i)].mCrc64] = float(i);
    size_t i = 0;
    for (auto _ : state) {
        auto it = map.find(keys[i].mCrc64);
        benchmark::DoNotOptimize(it);
        i = (i + 1) % kKeys;
    }
}
BENCHMARK(BM_UnorderedMapFind);

struct Counter : KeyCallbackTarget {
    int mCalls = 0;
    void OnFloat(float) { ++mCalls; }
};

// 1 000 sets with 5 watched keys each, every key changed, then one flush.
void BM_Flush1000Sets(benchmark::State& state)
{
    Register();
    std::vector<std::unique_ptr<PropertySet>> sets;
    const std::vector<Symbol> keys = MakeKeys("watched");
    // One target serves all 5000 registrations and is held by address, so it has to stay in place
    // while flushes run.
    Counter counter;
    for (int s = 0; s < 1000; ++s) {
        sets.push_back(std::make_unique<PropertySet>());
        for (int k = 0; k < 5; ++k)
            sets.back()->AddKeyCallback(keys[size_t(k)], &counter, &Counter::OnFloat);
    }
    float v = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Raising the value first gives 1, 2, 3 and so on, so each pass writes a number different
        // from the one before.
        v += 1.0f;
        for (auto& set : sets)
            for (int k = 0; k < 5; ++k)
                set->SetKeyValue(keys[size_t(k)], v, true);
        // The 5000 writes above stay outside the timing; only the flush below is measured.
        state.ResumeTiming();
        PropertySet::UpdateAllPendingCallbacks();
    }
    // With one call per watched key and flush this comes to 1000 * 5 = 5000.
    state.counters["calls"] = double(counter.mCalls) / double(state.iterations());
}
BENCHMARK(BM_Flush1000Sets)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* name : {"BM_GetKeyValueLocalHit", "BM_GetKeyValueDepth3Hit", "BM_GetKeyValueMiss"}) {
        const double ratio = reporter.Ratio(name, "BM_UnorderedMapFind");
        // A negative ratio prints no line.
        if (ratio >= 0)
            std::printf("%s / unordered_map find: %.2f\n", name, ratio);
    }
    benchmark::Shutdown();
    return 0;
}
