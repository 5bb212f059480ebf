#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

class BlockPool;

// Under ThreadSanitizer the owner's side uses sequentially consistent
// operations instead of the process-wide barrier, which the tool cannot see.
#if defined(__SANITIZE_THREAD__)
#define VELMORA_THREAD_CACHE_STRICT 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VELMORA_THREAD_CACHE_STRICT 1
#endif
#endif
#ifndef VELMORA_THREAD_CACHE_STRICT
#define VELMORA_THREAD_CACHE_STRICT 0
#endif

// Per-thread caches of the memory services, internal to them: for each block
// pool a run of free blocks from one of its chunks, and for the string
// allocator small free blocks sorted by size. The owning thread uses its caches
// with plain loads and stores, no atomic read-modify-write and no lock.
//
// Another thread empties them only through ThreadCache::Flush, which asks every
// registered thread to stay out of its caches, waits until each has left the
// operation it is in, and then hands the cached blocks back under the pool's or
// the string allocator's lock. The owner's side is one store and one load per
// operation; the process-wide barrier (membarrier) is paid by the flusher.
// Lock order: the flush registry, then a pool's lock or the string lock.

// A run of free blocks of one chunk: the front of that chunk's free list,
// linked through the blocks' first words like the rest of the list.
struct PoolCacheEntry {
    std::atomic<BlockPool*> mpPool{nullptr}; // null while unbound
    void* mpChunk = nullptr;
    char* mpStart = nullptr;  // the chunk's storage
    uint32_t mSpan = 0;       // its bytes
    uint32_t mHead = 0;       // offset of the first cached block
    uint32_t mTail = 0;       // offset of the last one
    uint32_t mLimit = 0;      // the cache never holds more
    uint64_t mBlockCheck = 0; // divisibility constant of the block size
    std::atomic<uint32_t> mCount{0};
};

struct StringCacheBin {
    void* mpHead = nullptr; // linked through each block's first eight bytes
    uint32_t mCount = 0;
    uint32_t mMisses = 0; // requests it could not serve since the last release into it
};

class ThreadCache {
public:
    static constexpr int kPoolSlots = 64;
    // String blocks of 12 to 256 payload bytes, one bin per 4 bytes.
    static constexpr uint32_t kStringMinPayload = 12;
    static constexpr uint32_t kStringMaxPayload = 256;
    static constexpr int kStringBins = (kStringMaxPayload - kStringMinPayload) / 4 + 1;

    enum FlushWhat : unsigned { ePools = 1, eStrings = 2 };

    constexpr ThreadCache() noexcept = default;
    ThreadCache(const ThreadCache&) = delete;
    ThreadCache& operator=(const ThreadCache&) = delete;

    // The calling thread's caches.
    static ThreadCache& Local() noexcept;

    // Owner side. True when the caller may use its caches until Leave; false
    // while a flush is under way or before Attach, and the caller then takes
    // its locked path without touching them.
    bool Enter() noexcept
    {
#if VELMORA_THREAD_CACHE_STRICT
        mBusy.store(1, std::memory_order_seq_cst);
        if (mBlocked.load(std::memory_order_seq_cst) == 0)
            return true;
#else
        mBusy.store(1, std::memory_order_relaxed);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        if (mBlocked.load(std::memory_order_acquire) == 0)
            return true;
#endif
        mBusy.store(0, std::memory_order_release);
        return false;
    }
    void Leave() noexcept
    {
        mBusy.store(0, std::memory_order_release);
    }

    // Registers the calling thread (once) so its caches are seen by Flush and
    // emptied when the thread exits. Null when this thread may not cache: the
    // process has no cheap cross-thread barrier, or the thread is exiting.
    // Call without holding any pool or string lock.
    static ThreadCache* Attach();

    // Empties the caches of every registered thread: pool entries (only those
    // of `pool` when given) and string bins, as `what` says. `then` runs while
    // every thread is still kept out of its caches, so it may remove chunks
    // or the string region that no cache can then refer to. Takes the registry
    // lock; call without holding any pool or string lock.
    static void Flush(unsigned what, const BlockPool* pool = nullptr, const std::function<void()>& then = {});

    // Runs `visit` on every registered thread's caches, then `then`, all under
    // the registry lock, which the caller must not already hold. The counts
    // read are exact once the other threads are between operations.
    static void ForEach(const std::function<void(const ThreadCache&)>& visit, const std::function<void()>& then = {});

    PoolCacheEntry mPools[kPoolSlots];
    StringCacheBin mStringBins[kStringBins];
    // Payload bytes in the string bins.
    std::atomic<int64_t> mStringBytes{0};
    // Lowest value of mStringBytes since the owner last folded it into the
    // string allocator's peak.
    int64_t mStringLowWater = 0;

private:
    static void OnThreadExit(void* cache);
    void ReturnAll(unsigned what, const BlockPool* pool);

    std::atomic<uint32_t> mBusy{0};
    // Set while a flush runs, and always while the thread is not registered.
    std::atomic<uint32_t> mBlocked{1};
    bool mbAttached = false;
    bool mbExited = false;
    ThreadCache* mpPrev = nullptr;
    ThreadCache* mpNext = nullptr;

    // This thread's caches; Local() is the way to them.
    static constinit thread_local ThreadCache tLocal;
};

inline ThreadCache& ThreadCache::Local() noexcept
{
    return tLocal;
}
