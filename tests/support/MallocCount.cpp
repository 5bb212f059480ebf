/*
 * Counts heap allocations through a hook the sanitizer runtime calls, keeping the tallies in
 * process-wide atomics. Creating a MallocCount installs the hook once, zeroes the tallies and only
 * then opens the gate that the hook tests; destroying it closes the gate again. The tallies are
 * shared, so a second object made while one lives restarts the first one's numbers.
 */
#include "support/MallocCount.h"

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#define VELMORA_MALLOC_HOOKS 1
#endif

namespace velmora_test {
namespace {

std::atomic<int> gCounting{0};
std::atomic<int> gMallocs{0};
std::atomic<size_t> gLargest{0};

[[maybe_unused]] void CountMalloc(const volatile void*, size_t size)
{
    if (gCounting.load(std::memory_order_relaxed) <= 0)
        return;
    gMallocs.fetch_add(1, std::memory_order_relaxed);
    size_t seen = gLargest.load(std::memory_order_relaxed);
    // A failed exchange reloads `seen`, so the loop ends once another thread has stored a size at
    // least as large.
    while (size > seen && !gLargest.compare_exchange_weak(seen, size)) {
    }
}

} // namespace

bool CanCountMallocs()
{
#ifdef VELMORA_MALLOC_HOOKS
    static const bool installed =
        __sanitizer_install_malloc_and_free_hooks(&CountMalloc, [](const volatile void*) {}) > 0;
    return installed;
#else
    return false;
#endif
}

MallocCount::MallocCount()
{
    CanCountMallocs();
    gMallocs = 0;
    gLargest = 0;
    ++gCounting;
}

MallocCount::~MallocCount()
{
    --gCounting;
}

int MallocCount::Taken() const
{
    return gMallocs.load();
}

size_t MallocCount::Largest() const
{
    return gLargest.load();
}

} // namespace velmora_test
