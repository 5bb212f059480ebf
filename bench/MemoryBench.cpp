// Block pools, the TLSF region and the global operator new/delete (which the
// engine's binaries route through the tracked heap: malloc plus its count)
// against glibc malloc/free at the same sizes. After the runs a table gives
// each allocator's time over malloc's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/memory/BlockPool.h"
#include "core/memory/Heap.h"
#include "core/memory/Tlsf.h"
#include "TimeRecordingReporter.h"

namespace {

constexpr size_t kRegionBytes = 16u << 20;
constexpr int kBatch = 256;

tlsf_t Region()
{
    static void* memory = Heap::Alloc(kRegionBytes);
    static tlsf_t tlsf = tlsf_create(memory, kRegionBytes);
    return tlsf;
}

void SizeArgs(benchmark::internal::Benchmark* b)
{
    for (int size : {8, 16, 24, 40, 56, 96, 192, 384, 768})
        b->Arg(size);
}

// One allocation and its release, back to back.
void BM_Pool_AllocFree(benchmark::State& state)
{
    BlockPool* pool = BlockPool::GetPoolForSize(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        void* p = pool->Alloc();
        benchmark::DoNotOptimize(p);
        pool->Free(p);
    }
}

void BM_Tlsf_AllocFree(benchmark::State& state)
{
    tlsf_t tlsf = Region();
    const size_t size = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        void* p = tlsf_malloc(tlsf, size);
        benchmark::DoNotOptimize(p);
        tlsf_free(tlsf, p);
    }
}

void BM_Malloc_AllocFree(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        void* p = std::malloc(size);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}

// The global operator new and delete, called as such so the pair is not elided.
void BM_New_AllocFree(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        void* p = ::operator new(size);
        benchmark::DoNotOptimize(p);
        ::operator delete(p);
    }
}

// A batch of allocations, then their release in the same order (times per pair).
template <class Alloc, class Free>
void Batch(benchmark::State& state, Alloc alloc, Free release)
{
    std::vector<void*> blocks(kBatch);
    for (auto _ : state) {
        for (void*& p : blocks)
            p = alloc();
        benchmark::DoNotOptimize(blocks.data());
        for (void* p : blocks)
            release(p);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_Pool_Batch(benchmark::State& state)
{
    BlockPool* pool = BlockPool::GetPoolForSize(static_cast<size_t>(state.range(0)));
    Batch(
        state, [pool] { return pool->Alloc(); }, [pool](void* p) { pool->Free(p); });
}

void BM_Tlsf_Batch(benchmark::State& state)
{
    tlsf_t tlsf = Region();
    const size_t size = static_cast<size_t>(state.range(0));
    Batch(
        state, [tlsf, size] { return tlsf_malloc(tlsf, size); }, [tlsf](void* p) { tlsf_free(tlsf, p); });
}

void BM_New_Batch(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    Batch(
        state, [size] { return ::operator new(size); }, [](void* p) { ::operator delete(p); });
}

void BM_Malloc_Batch(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    Batch(
        state, [size] { return std::malloc(size); }, [](void* p) { std::free(p); });
}

// Four threads on one pool: the lock's cost under contention.
void BM_Pool_Contended40(benchmark::State& state)
{
    BlockPool* pool = BlockPool::GetPoolForSize(40);
    for (auto _ : state) {
        void* p = pool->Alloc();
        benchmark::DoNotOptimize(p);
        pool->Free(p);
    }
}

// Four threads: the tracked heap's one shared count under contention.
void BM_New_Contended40(benchmark::State& state)
{
    for (auto _ : state) {
        void* p = ::operator new(40);
        benchmark::DoNotOptimize(p);
        ::operator delete(p);
    }
}

void BM_Malloc_Contended40(benchmark::State& state)
{
    for (auto _ : state) {
        void* p = std::malloc(40);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}

// A pool of one chunk made, its first block taken and the pool deleted: the
// blocks are linked as they come into use, so a chunk of 65 536 blocks costs
// about what one of 256 does.
void BM_PoolMade_FirstBlock(benchmark::State& state)
{
    const auto blocks = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        BlockPool pool(false, "MemoryBench", 64, blocks, 0);
        benchmark::DoNotOptimize(pool.Alloc());
    }
}

// The reference: the same storage with every block linked when it is made
// (the next block's offset and the free marker written into each), as pools
// were made before.
void BM_PoolLinkedAtOnce(benchmark::State& state)
{
    const auto blocks = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        auto* storage = static_cast<char*>(std::malloc(blocks * 64));
        for (size_t i = 0; i < blocks; ++i) {
            const uint32_t words[2] = {static_cast<uint32_t>((i + 1) * 64), BlockPool::kFreeMarker};
            std::memcpy(storage + i * 64, words, sizeof words);
        }
        benchmark::DoNotOptimize(storage);
        std::free(storage);
    }
}

BENCHMARK(BM_PoolMade_FirstBlock)->Arg(256)->Arg(65536);
BENCHMARK(BM_PoolLinkedAtOnce)->Arg(65536);
BENCHMARK(BM_Malloc_AllocFree)->Apply(SizeArgs);
BENCHMARK(BM_Pool_AllocFree)->Apply(SizeArgs);
BENCHMARK(BM_Tlsf_AllocFree)->Apply(SizeArgs);
BENCHMARK(BM_New_AllocFree)->Apply(SizeArgs);
BENCHMARK(BM_Malloc_Batch)->Apply(SizeArgs);
BENCHMARK(BM_Pool_Batch)->Apply(SizeArgs);
BENCHMARK(BM_Tlsf_Batch)->Apply(SizeArgs);
BENCHMARK(BM_New_Batch)->Apply(SizeArgs);
BENCHMARK(BM_Malloc_Contended40)->Threads(4)->UseRealTime();
BENCHMARK(BM_Pool_Contended40)->Threads(4)->UseRealTime();
BENCHMARK(BM_New_Contended40)->Threads(4)->UseRealTime();

// "BM_Pool_Batch/40" beside "BM_Malloc_Batch/40".
void PrintRatios(const TimeRecordingReporter& reporter)
{
    std::printf("\nTime relative to glibc malloc+free (below 1.00 is faster):\n");
    for (const auto& [name, time] : reporter.Times()) {
        for (const char* kind : {"BM_Pool_", "BM_Tlsf_", "BM_New_"}) {
            if (name.rfind(kind, 0) != 0)
                continue;
            const double ratio = reporter.Ratio(name, "BM_Malloc_" + name.substr(std::string(kind).size()));
            if (ratio >= 0)
                std::printf("  %-34s %6.2f\n", name.c_str(), ratio);
        }
    }
    const double made = reporter.Ratio("BM_PoolMade_FirstBlock/65536", "BM_PoolMade_FirstBlock/256");
    if (made >= 0)
        std::printf("A pool made and its first block taken, 65 536 blocks over 256: %.2f\n", made);
    const double atOnce = reporter.Ratio("BM_PoolLinkedAtOnce/65536", "BM_PoolMade_FirstBlock/65536");
    if (atOnce >= 0)
        std::printf("Every block linked at once over as they come into use, 65 536 blocks: %.0f\n", atOnce);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TimeRecordingReporter reporter(true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter);
    benchmark::Shutdown();
    return 0;
}
