// Resource handles and the cache's name lookup. A loaded handle's access is
// the hot path of every frame; the lookup runs beside std::unordered_map over
// the same 50,000 names, and the ratio is printed after the table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/thread/Thread.h"
#include "Install/EngineInstall.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "resource/Handle.h"
#include "resource/ObjCacheMgr.h"
#include "TimeRecordingReporter.h"

namespace {

constexpr int kRecords = 50000;

struct BenchItem {
    int mValue = 0;
    static const char* GetMetaTypeName() { return "Bench::Item"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        d->mExtension = "bitem";
        d->mLifecycle = &MetaLifecycle<BenchItem>::kTable;
        return d;
    }
};

std::vector<String> MakeNames()
{
    std::vector<String> names;
    names.reserve(kRecords);
    char text[64];
    for (int i = 0; i < kRecords; ++i) {
        // 7919 shares no factor with 50000, so the remainders visit every number from 0 to 49999
        // once: the names are all distinct but out of numeric order. For example, i = 1 gives
        // prop_07919 and i = 7 gives prop_05433. The largest product, about 396 million, still
        // fits an int.
        std::snprintf(text, sizeof(text), "env_forest\\prop_%05d_mesh.bitem", (i * 7919) % kRecords);
        names.emplace_back(text);
    }
    return names;
}

void InstallEngine()
{
    static EngineInstallWithTypes<EngineLibrary::eResource> sEngine;
}

void BM_HandleGetObjectLoaded(benchmark::State& state)
{
    InstallEngine();
    ObjCacheMgr cache;
    auto* item = static_cast<BenchItem*>(GetMetaClassDescription<BenchItem>()->New());
    // The object is handed over together with its name, so the handle refers to a record that
    // already has its object and the loop times access alone.
    Handle<BenchItem> handle(cache.AddObject<BenchItem>(String("loaded.bitem"), item));
    for (auto _ : state) {
        benchmark::DoNotOptimize(handle.GetObject());
        benchmark::ClobberMemory(); // read the record again every time
    }
    // Lets go of the record while the local cache still exists.
    handle.Clear();
}
BENCHMARK(BM_HandleGetObjectLoaded);

void BM_CacheFindObject(benchmark::State& state)
{
    InstallEngine();
    ObjCacheMgr cache;
    const std::vector<String> names = MakeNames();
    // The records get a null object, since only finding them by name is measured. Filling the
    // cache happens before the timed loop.
    for (const String& name : names)
        cache.AddObject(name, GetMetaClassDescription<BenchItem>(), nullptr);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.FindObject(names[i]));
        // Wraps with a compare instead of a division; the map benchmark does the same, so the two
        // loops differ in the lookup alone.
        i = (i + 1 == names.size()) ? 0 : i + 1;
    }
}
BENCHMARK(BM_CacheFindObject);

void BM_UnorderedMapFind(benchmark::State& state)
{
    const std::vector<String> names = MakeNames();
    std::unordered_map<std::string, int> map;
    // Keeps each name as a std::string, so that the timed find does not have to convert a String
    // first.
    std::vector<std::string> keys;
    for (const String& name : names) {
        keys.push_back(name.ToStdString());
        // The size is read before the insertion, so the first name maps to 0, the next to 1, and
        // so on.
        map.emplace(keys.back(), int(map.size()));
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.find(keys[i]));
        i = (i + 1 == keys.size()) ? 0 : i + 1;
    }
}
BENCHMARK(BM_UnorderedMapFind);

} // namespace

int main(int argc, char** argv)
{
    // Recorded before any benchmark installs the engine or creates a cache.
    Thread::RecordMainThread();
    benchmark::Initialize(&argc, argv);
    TimeRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Both benchmarks must have run for this comparison; a negative result prints nothing.
    const double ratio = reporter.Ratio("BM_CacheFindObject", "BM_UnorderedMapFind");
    if (ratio >= 0)
        std::printf("\n%d names, cache lookup / std::unordered_map<std::string>: %.2fx\n", kRecords, ratio);
    benchmark::Shutdown();
    return 0;
}
