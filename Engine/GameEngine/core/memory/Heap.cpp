/*
 * Wraps the system allocator so that the usable size of blocks taken and given back feeds the
 * counts in heap_count, and derives a memory budget from the machine's memory. Plain allocation
 * and release go to heap_count's inline paths, while aligned allocation and resizing call the
 * system directly and do their own counting. The budget is computed once and kept in an atomic
 * that later calls read.
 */
#include "core/memory/Heap.h"

#include <malloc.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "core/memory/HeapCount.h"

namespace {

// 0 until computed; a computed budget is never 0 (at least 512 MiB).
std::atomic<uint32_t> sHeapBudget{0};

constexpr uint64_t kOneGiB = 0x40000000;
constexpr uint64_t kHalfGiB = 0x20000000;

// A cgroup limit file holds a byte count, or "max" when unlimited.
uint64_t ReadLimitFile(const char* path)
{
    FILE* f = std::fopen(path, "r");
    if (!f)
        return 0;
    unsigned long long value = 0;
    // "max" does not parse as a number, so it gives 0 like a missing file, which the caller takes
    // as no limit.
    const int got = std::fscanf(f, "%llu", &value);
    std::fclose(f);
    return got == 1 ? static_cast<uint64_t>(value) : 0;
}

// Computed by the heap's static initializer, like the rest of the start-up state.
const struct HeapBudgetInit {
    HeapBudgetInit() { InitHeapBudget(); }
} sHeapBudgetInit;

} // namespace

void* Heap::Alloc(size_t size)
{
    return heap_count::Alloc(size, kMaxRequest);
}

void* Heap::AllocAligned(size_t size, size_t alignment)
{
    // This route bypasses heap_count::Alloc, so the first-use setup is done here, even for a
    // request that is then refused.
    if (heap_count::Counts::SizeQuery().load(std::memory_order_relaxed) == heap_count::eUnknown)
        heap_count::Prepare();
    // A power of two has one bit set: 16 & 15 is 0, but 24 & 23 is 16 and is refused. Zero would
    // pass the bit test, hence its own check.
    if (size > kMaxRequest || alignment == 0 || (alignment & (alignment - 1)) != 0)
        return nullptr;
    void* p = nullptr;
    // posix_memalign rejects alignments below pointer size; a raised one is still a multiple of
    // what was asked.
    if (posix_memalign(&p, alignment < sizeof(void*) ? sizeof(void*) : alignment, size != 0 ? size : 1) != 0)
        return nullptr;
    heap_count::CountTaken(static_cast<int64_t>(heap_count::UsableSize(p)));
    return p;
}

void* Heap::Realloc(void* p, size_t size)
{
    if (!p)
        return Alloc(size);
    if (size > kMaxRequest)
        return nullptr;
    // Read before realloc, which may release the old block. Counting waits for success, so a
    // failure leaves the total unchanged.
    const size_t before = heap_count::UsableSize(p);
    void* q = std::realloc(p, size != 0 ? size : 1);
    if (!q)
        return nullptr;
    heap_count::CountGiven(static_cast<int64_t>(before));
    heap_count::CountTaken(static_cast<int64_t>(heap_count::UsableSize(q)));
    return q;
}

void Heap::Free(void* p)
{
    if (heap_count::Counts::SizeQuery().load(std::memory_order_relaxed) == heap_count::eUnknown)
        heap_count::Prepare();
    heap_count::Free(p);
}

size_t Heap::GetBlockSize(const void* p)
{
    return p ? heap_count::UsableSize(const_cast<void*>(p)) : 0;
}

int64_t Heap::GetAllocatedBytes(AllocType)
{
    return heap_count::Total();
}

int32_t Heap::GetAllocatedBytes32(AllocType type)
{
    const int64_t bytes = GetAllocatedBytes(type);
    if (bytes > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (bytes < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(bytes);
}

uint32_t ComputeHeapBudget(uint64_t physicalBytes)
{
    // Must precede the unsigned subtraction, which would wrap. An unknown size of 0 also ends
    // here. Further down, 1.75 GiB gives 768 MiB and 4 GiB is capped at 1 GiB.
    if (physicalBytes < kOneGiB)
        return static_cast<uint32_t>(kHalfGiB);
    const uint64_t rest = physicalBytes - kOneGiB;
    if (rest <= kHalfGiB)
        return static_cast<uint32_t>(kHalfGiB);
    if (rest < kOneGiB)
        return static_cast<uint32_t>(rest);
    return static_cast<uint32_t>(kOneGiB);
}

uint64_t QueryPhysicalMemoryBytes()
{
    uint64_t total = 0;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && pageSize > 0) {
        total = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
    } else {
        struct sysinfo info {};
        if (sysinfo(&info) == 0)
            total = static_cast<uint64_t>(info.totalram) * (info.mem_unit ? info.mem_unit : 1);
    }

    // Inside a container the process may own far less than the machine has.
    const uint64_t limits[] = {
        ReadLimitFile("/sys/fs/cgroup/memory.max"),
        ReadLimitFile("/sys/fs/cgroup/memory/memory.limit_in_bytes"),
    };
    for (uint64_t limit : limits) {
        // With total still 0, a limit serves as the figure by itself.
        if (limit != 0 && (total == 0 || limit < total))
            total = limit;
    }
    return total;
}

void InitHeapBudget()
{
    if (sHeapBudget.load(std::memory_order_acquire) != 0)
        return;
    // Racing first callers compute the same figure, so a plain store is enough.
    sHeapBudget.store(ComputeHeapBudget(QueryPhysicalMemoryBytes()), std::memory_order_release);
}

uint32_t GetHeapBudget(AllocType)
{
    // Covers callers that run before this file's static initializer.
    InitHeapBudget();
    return sHeapBudget.load(std::memory_order_acquire);
}
