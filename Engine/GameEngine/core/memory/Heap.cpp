#include "core/memory/Heap.h"

#include <malloc.h>
#include <pthread.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>

namespace {

// The count is kept per thread: each thread adds to its own share with a
// plain load and store (no shared cache line, no locked instruction), and a
// reader adds the shares up. Everything here is constant-initialized, so the
// heap works before any static constructor runs.
struct ThreadShare {
    std::atomic<int64_t> mBytes{0};
    ThreadShare* mpPrev = nullptr;
    ThreadShare* mpNext = nullptr;
    bool mbRegistered = false;
    bool mbExited = false; // its share went to the shared count
};
constinit thread_local ThreadShare tShare;

// Shares of threads that have exited, and what a thread counts while it
// cannot have a share (before its key exists, while it exits).
std::atomic<int64_t> sSharedBytes{0};
constinit std::mutex sSharesMutex;
ThreadShare* sFirstShare = nullptr;
pthread_key_t sExitKey;
std::atomic<int> sExitKeyState{0}; // 0 none, 1 being made, 2 made, 3 failed

void OnThreadExit(void* share)
{
    auto* mine = static_cast<ThreadShare*>(share);
    std::lock_guard<std::mutex> guard(sSharesMutex);
    (mine->mpPrev ? mine->mpPrev->mpNext : sFirstShare) = mine->mpNext;
    if (mine->mpNext)
        mine->mpNext->mpPrev = mine->mpPrev;
    sSharedBytes.fetch_add(mine->mBytes.load(std::memory_order_relaxed), std::memory_order_relaxed);
    mine->mBytes.store(0, std::memory_order_relaxed);
    mine->mbRegistered = false;
    mine->mbExited = true;
}

// Links the calling thread's share so readers see it and its exit folds it
// into the shared count. False when the thread must use the shared count.
bool RegisterShare()
{
    if (tShare.mbExited)
        return false;
    int state = sExitKeyState.load(std::memory_order_acquire);
    if (state == 0 && sExitKeyState.compare_exchange_strong(state, 1, std::memory_order_acq_rel)) {
        state = pthread_key_create(&sExitKey, &OnThreadExit) == 0 ? 2 : 3;
        sExitKeyState.store(state, std::memory_order_release);
    }
    if (state != 2)
        return false; // being made by another thread, or impossible
    std::lock_guard<std::mutex> guard(sSharesMutex);
    if (pthread_setspecific(sExitKey, &tShare) != 0)
        return false;
    tShare.mpPrev = nullptr;
    tShare.mpNext = sFirstShare;
    if (sFirstShare)
        sFirstShare->mpPrev = &tShare;
    sFirstShare = &tShare;
    tShare.mbRegistered = true;
    return true;
}

inline void CountBytes(int64_t delta)
{
    if (tShare.mbRegistered || RegisterShare()) [[likely]] {
        tShare.mBytes.store(tShare.mBytes.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
        return;
    }
    sSharedBytes.fetch_add(delta, std::memory_order_relaxed);
}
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
    InitHeapBudget();
    if (size > kMaxRequest)
        return nullptr;
    void* p = std::malloc(size != 0 ? size : 1);
    if (!p)
        return nullptr;
    CountBytes(static_cast<int64_t>(malloc_usable_size(p)));
    return p;
}

void* Heap::AllocAligned(size_t size, size_t alignment)
{
    InitHeapBudget();
    if (size > kMaxRequest || alignment == 0 || (alignment & (alignment - 1)) != 0)
        return nullptr;
    void* p = nullptr;
    if (posix_memalign(&p, alignment < sizeof(void*) ? sizeof(void*) : alignment, size != 0 ? size : 1) != 0)
        return nullptr;
    CountBytes(static_cast<int64_t>(malloc_usable_size(p)));
    return p;
}

void* Heap::Realloc(void* p, size_t size)
{
    if (!p)
        return Alloc(size);
    InitHeapBudget();
    if (size > kMaxRequest)
        return nullptr;
    const size_t before = malloc_usable_size(p);
    void* q = std::realloc(p, size != 0 ? size : 1);
    if (!q)
        return nullptr;
    CountBytes(static_cast<int64_t>(malloc_usable_size(q)) - static_cast<int64_t>(before));
    return q;
}

void Heap::Free(void* p)
{
    InitHeapBudget();
    if (!p)
        return;
    CountBytes(-static_cast<int64_t>(malloc_usable_size(p)));
    std::free(p);
}

size_t Heap::GetBlockSize(const void* p)
{
    return p ? malloc_usable_size(const_cast<void*>(p)) : 0;
}

int64_t Heap::GetAllocatedBytes(AllocType)
{
    std::lock_guard<std::mutex> guard(sSharesMutex);
    int64_t bytes = sSharedBytes.load(std::memory_order_relaxed);
    for (const ThreadShare* share = sFirstShare; share; share = share->mpNext)
        bytes += share->mBytes.load(std::memory_order_relaxed);
    return bytes;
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
    InitHeapBudget();
    return sHeapBudget.load(std::memory_order_acquire);
}
