#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/thread/SpinMutex.h"

class ThreadCache;
struct StringCacheBin;

// Allocator of every String buffer. Buffers come from one 2 MiB region carved
// by TLSF so that string churn neither fragments nor loads the tracked heap;
// when the region cannot serve a request the tracked heap does, uncounted.
// All state is process-wide and any thread may allocate and free.
//
// Small region blocks (up to 256 bytes) that a thread releases wait in that
// thread's cache, at most 16 KiB of them, and serve its next requests of the
// same size without the lock. They count as free: the figures below are
// exact whenever the threads that use strings are between operations.
class StringAllocator {
public:
    using value_type = char;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using propagate_on_container_move_assignment = std::true_type;
    using is_always_equal = std::true_type;
    template <class U>
    struct rebind {
        static_assert(sizeof(U) == 1, "StringAllocator serves byte buffers only");
        using other = StringAllocator;
    };

    static constexpr size_t kRegionSize = 0x200000;

    constexpr StringAllocator() noexcept = default;

    char* allocate(size_t n);
    void deallocate(char* p, size_t n) noexcept { Free(p, n); }
    friend constexpr bool operator==(const StringAllocator&, const StringAllocator&) noexcept { return true; }

    static SpinMutex& GetLock();
    // Null only when the tracked heap fails too; allocate() turns that into
    // std::bad_alloc, as a standard string expects.
    static void* Alloc(size_t bytes);
    static void Free(void* block, size_t bytes = 0);
    // Returns the region to the tracked heap once no string lives in it (the
    // threads' caches are emptied first); a later Alloc makes a new one.
    static void ReleaseRegion();

    // Payload bytes of the live blocks served from the region (heap fallback
    // blocks are not counted), and the largest value it has had. The peak is
    // exact while one thread uses strings; with several at once it may read
    // up to the bytes the others hold in their caches above the true mark.
    static int64_t GetBytesInUse();
    static int64_t GetPeakBytesInUse();
    static bool RegionContains(const void* block);

private:
    friend class ThreadCache;

    static void* AllocSlow(size_t bytes);
    static void FreeSlow(void* block);
    // Gives a thread's cached blocks back to the region.
    static void ReturnCache(ThreadCache& cache);
    static void ReturnCacheLocked(ThreadCache& cache);
    // The calling thread's cache is full: gives back half of `full` and of the rest.
    static void ReturnHalfLocked(ThreadCache& self, StringCacheBin& full);
};
