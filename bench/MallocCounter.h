#pragma once

// Counts every heap allocation of a benchmark program in gMallocs: malloc,
// calloc and realloc (the tracked heap and operator new end there) and the
// aligned forms (aligned operator new, and libraries such as FFmpeg, which
// allocate everything aligned). Include it from one source file of the
// program only: it defines the C allocation functions.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace {

std::atomic<uint64_t> gMallocs{0};
// Called on every counted allocation when set: a benchmark that looks for
// where a frame allocates records the stack there.
std::atomic<void (*)()> gMallocHook{nullptr};

} // namespace

// The sanitizers bring allocators of their own, which must stay the process's:
// there the count is not taken (it reads -1).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kCountsMallocs = false;
#else
constexpr bool kCountsMallocs = true;
namespace {

void CountMalloc()
{
    gMallocs.fetch_add(1, std::memory_order_relaxed);
    if (void (*hook)() = gMallocHook.load(std::memory_order_relaxed))
        hook();
}

} // namespace
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);

void* malloc(size_t size)
{
    CountMalloc();
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size)
{
    CountMalloc();
    return __libc_calloc(count, size);
}

void* realloc(void* p, size_t size)
{
    CountMalloc();
    return __libc_realloc(p, size);
}

void* memalign(size_t alignment, size_t size)
{
    CountMalloc();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size)
{
    CountMalloc();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size)
{
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    CountMalloc();
    void* p = __libc_memalign(alignment, size);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}

void free(void* p)
{
    __libc_free(p);
}
}
#endif

// Runs `run` twice to warm up, then once per iteration of the benchmark, and
// reports an iteration's mallocs as the counter "allocs_per_frame" (-1 where
// they are not counted).
template <class State, class Run>
void MeasureFrames(State& state, Run&& run)
{
    run();
    run();
    const uint64_t before = gMallocs.load();
    for (auto _ : state)
        run();
    state.counters["allocs_per_frame"] =
        kCountsMallocs ? double(gMallocs.load() - before) / double(state.iterations()) : -1.0;
}

// A frame of a world grown to `state.range(0)` agents (the counts run from the
// smallest up): ten frames past the one-off work, then MeasureFrames, with the
// cost per agent as "ns_per_agent". False, the run skipped, when the world is
// already larger.
template <class State, class World>
bool MeasureAgentFrames(State& state, World& world)
{
    const int agents = int(state.range(0));
    if (int(world.mAgents.size()) > agents) {
        state.SkipWithError("the counts run from the smallest up");
        return false;
    }
    world.GrowTo(agents);
    for (int i = 0; i < 10; ++i)
        world.Frame();
    MeasureFrames(state, [&] { world.Frame(); });
    state.counters["agents"] = double(agents);
    state.counters["ns_per_agent"] =
        benchmark::Counter(double(agents), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    return true;
}
