// Render lists: filing instances and sorting one layer, beside std::sort of
// the bare keys as the reference.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "core/memory/LinearHeap.h"
#include "render/instances/RenderSortKey.h"
#include "renderobjects/lists/RenderList.h"

namespace {

constexpr int kInstances = 10000;

void FileInstances(LinearHeap& heap, RenderList& list, int layer, uint32_t seed)
{
    uint32_t x = seed;
    for (int i = 0; i < kInstances; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, so a given seed repeats the same sequence on
        // every run.
        x = x * 1664525u + 1013904223u;
        Z6RenderInst* instance = heap.New<Z6RenderInst>();
        // The top four bits give 0 to 15 and the remainder 0 to 999. With seed 7 the first x is
        // 1025555898, which gives 3 and 898.
        instance->SetSortKey(3, int(x >> 28), i, float(x % 1000), false);
        list.AddInstance(layer, instance);
    }
}

void BM_RenderListFile(benchmark::State& state)
{
    LinearHeap heap(4 * 1024 * 1024);
    RenderList list;
    for (auto _ : state) {
        FileInstances(heap, list, 3, 7);
        // The list is emptied before the heap that holds its instances is reset, so it keeps no
        // pointers into reused memory. Both steps are part of the timed pass.
        list.Clear();
        heap.Reset();
    }
    state.SetItemsProcessed(state.iterations() * kInstances);
}
BENCHMARK(BM_RenderListFile);

void BM_RenderListSortLayer(benchmark::State& state)
{
    LinearHeap heap(4 * 1024 * 1024);
    RenderList list;
    // Filed once, outside the timing. The heap is not reset between sorts because the instances
    // live in it.
    FileInstances(heap, list, 3, 7);
    for (auto _ : state)
        list.SortLayer(heap, 3);
    state.SetItemsProcessed(state.iterations() * kInstances);
}
BENCHMARK(BM_RenderListSortLayer);

// Reference: the same keys sorted as plain integers.
void BM_SortBareKeys(benchmark::State& state)
{
    std::vector<uint64_t> keys(kInstances), work;
    // Same seed and same steps as FileInstances, so the keys are built from identical arguments;
    // change both together.
    uint32_t x = 7;
    for (int i = 0; i < kInstances; ++i) {
        x = x * 1664525u + 1013904223u;
        keys[size_t(i)] = MakeRenderSortKey(3, int(x >> 28), i, float(x % 1000), false);
    }
    for (auto _ : state) {
        // Copying restores the unsorted order for each pass and is timed along with the sort.
        work = keys;
        std::sort(work.begin(), work.end());
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * kInstances);
}
BENCHMARK(BM_SortBareKeys);

} // namespace
