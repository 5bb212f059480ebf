#include "core/memory/HeapCount.h"

#include <dlfcn.h>
#include <pthread.h>

#include <mutex>

#include "core/memory/Heap.h"

namespace heap_count {

// Everything here is constant-initialized, so the heap works before any
// static constructor runs.
constinit thread_local ThreadShare Counts::tShare;
constinit std::atomic<int> Counts::sSizeQuery{eUnknown};

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kMayReadSizeWord = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kMayReadSizeWord = false;
#else
constexpr bool kMayReadSizeWord = true;
#endif
#else
constexpr bool kMayReadSizeWord = true;
#endif

// Shares of threads that have exited, and what a thread counts while it
// cannot have a share (before its exit key exists, while it exits).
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
    sSharedBytes.fetch_add(mine->mTaken.load(std::memory_order_relaxed) - mine->mGiven.load(std::memory_order_relaxed),
                           std::memory_order_relaxed);
    mine->mTaken.store(0, std::memory_order_relaxed);
    mine->mGiven.store(0, std::memory_order_relaxed);
    mine->mbRegistered = false;
    mine->mbExited = true;
}

bool IsGlibcMalloc()
{
    Dl_info info{};
    void* (*systemMalloc)(size_t) = &std::malloc;
    return dladdr(reinterpret_cast<void*>(systemMalloc), &info) && info.dli_fname &&
           std::strstr(info.dli_fname, "libc.so") != nullptr;
}

} // namespace

int Prepare()
{
    InitHeapBudget();
    int state = eLibrarySize;
    if (kMayReadSizeWord && IsGlibcMalloc()) {
        state = eReady;
        // Small, medium, large and separately mapped blocks.
        for (size_t size : {size_t(1), size_t(24), size_t(40), size_t(1000), size_t(70000), size_t(1) << 20}) {
            void* p = std::malloc(size);
            if (!p)
                continue;
            if (SizeFromWord(p) != malloc_usable_size(p))
                state = eLibrarySize;
            std::free(p);
        }
    }
    // Racing first callers reach the same answer.
    Counts::SizeQuery().store(state, std::memory_order_relaxed);
    return state;
}

// Links the calling thread's share so readers see it and its exit folds it
// into the shared count. False when the thread must use the shared count.
bool RegisterShare()
{
    if (Counts::Share().mbExited)
        return false;
    int state = sExitKeyState.load(std::memory_order_acquire);
    if (state == 0 && sExitKeyState.compare_exchange_strong(state, 1, std::memory_order_acq_rel)) {
        state = pthread_key_create(&sExitKey, &OnThreadExit) == 0 ? 2 : 3;
        sExitKeyState.store(state, std::memory_order_release);
    }
    if (state != 2)
        return false; // being made by another thread, or impossible
    std::lock_guard<std::mutex> guard(sSharesMutex);
    if (pthread_setspecific(sExitKey, &Counts::Share()) != 0)
        return false;
    Counts::Share().mpPrev = nullptr;
    Counts::Share().mpNext = sFirstShare;
    if (sFirstShare)
        sFirstShare->mpPrev = &Counts::Share();
    sFirstShare = &Counts::Share();
    Counts::Share().mbRegistered = true;
    return true;
}

void CountShared(int64_t bytes)
{
    sSharedBytes.fetch_add(bytes, std::memory_order_relaxed);
}

void* AllocSlow(size_t size, size_t maxRequest)
{
    if (Counts::SizeQuery().load(std::memory_order_relaxed) == eUnknown)
        Prepare();
    if (size > maxRequest)
        return nullptr;
    void* p = std::malloc(size != 0 ? size : 1);
    if (p)
        CountTaken(static_cast<int64_t>(UsableSize(p)));
    return p;
}

void FreeSlow(void* p)
{
    CountGiven(static_cast<int64_t>(UsableSize(p)));
    std::free(p);
}

int64_t Total()
{
    std::lock_guard<std::mutex> guard(sSharesMutex);
    int64_t bytes = sSharedBytes.load(std::memory_order_relaxed);
    for (const ThreadShare* share = sFirstShare; share; share = share->mpNext)
        bytes += share->mTaken.load(std::memory_order_relaxed) - share->mGiven.load(std::memory_order_relaxed);
    return bytes;
}

} // namespace heap_count
