#include "core/memory/StringAllocator.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>

#include "core/memory/Heap.h"
#include "core/memory/ThreadCache.h"
#include "core/memory/Tlsf.h"

namespace {

// Constant-initialized and trivially destroyed, so Strings with static
// storage in any translation unit may allocate and free at any time.
constinit SpinMutex gLock;
SpinMutex& Lock()
{
    return gLock;
}
using Guard = std::lock_guard<SpinMutex>;

// The region's bounds change only under the lock, but a release reads them
// first to tell region blocks from heap blocks.
constinit std::atomic<char*> gRegion{nullptr};
tlsf_t gControl = nullptr;
// Payload bytes of the region's allocated blocks, those waiting in the
// threads' caches included; the threads' cached bytes are subtracted on reading.
int64_t gAllocatedBytes = 0;
int64_t gPeakBytes = 0;

// Per-thread caches keep blocks of at most this payload, and at most this
// many bytes and blocks of a size.
constexpr int64_t kMaxCachedBytes = 16 * 1024;
constexpr uint32_t kMaxCachedPerBin = 16;
// A size that keeps missing in a thread's cache is taken up to this many at
// a time; a full cache gives back half.
constexpr uint32_t kMaxRefill = 8;
constexpr size_t kLargeRequest = 4096;

bool InRegion(const void* block)
{
    const char* region = gRegion.load(std::memory_order_relaxed);
    auto p = static_cast<const char*>(block);
    return region && p >= region && p < region + StringAllocator::kRegionSize;
}

// The payload the region gives a request of this size when it splits exactly.
inline uint32_t CachedPayload(size_t bytes)
{
    const uint32_t payload = static_cast<uint32_t>((bytes + kTlsfAlignment - 1) & ~(kTlsfAlignment - 1));
    return payload < ThreadCache::kStringMinPayload ? ThreadCache::kStringMinPayload : payload;
}

inline StringCacheBin& BinOf(ThreadCache& cache, uint32_t payload)
{
    return cache.mStringBins[(payload - ThreadCache::kStringMinPayload) / 4];
}

// A bin is a stack linked through each block's first eight bytes.
inline void* PopBlock(StringCacheBin& bin)
{
    void* block = bin.mpHead;
    std::memcpy(&bin.mpHead, block, sizeof bin.mpHead);
    --bin.mCount;
    return block;
}

inline void PushBlock(StringCacheBin& bin, void* block)
{
    std::memcpy(block, &bin.mpHead, sizeof bin.mpHead);
    bin.mpHead = block;
    ++bin.mCount;
}

// With the lock held: gives `count` blocks of the bin back to the region and
// answers their payload bytes.
int64_t GiveBack(StringCacheBin& bin, uint32_t count)
{
    int64_t bytes = 0;
    for (; count > 0; --count) {
        void* block = PopBlock(bin);
        const auto payload = static_cast<int64_t>(tlsf_block_size(block));
        gAllocatedBytes -= payload;
        bytes += payload;
        tlsf_free(gControl, block);
    }
    return bytes;
}

// Called with the lock held. When the heap cannot give the region, strings
// simply keep coming from the heap and the next allocation tries again.
void CreateRegion()
{
    void* mem = Heap::Alloc(StringAllocator::kRegionSize);
    if (!mem)
        return;
    gControl = tlsf_create(mem, StringAllocator::kRegionSize);
    if (!gControl) {
        Heap::Free(mem);
        return;
    }
    gRegion.store(static_cast<char*>(mem), std::memory_order_relaxed);
}

// With the lock held, before and after each change of gAllocatedBytes: folds
// the highest figure since `cache`'s last fold (the calling thread's unless
// given) into the peak. The thread's own cache fields are safe to use here: a
// flush changes them only under the same lock. Blocks in other threads'
// caches count as in use unless `others` says how many bytes they hold, so
// with several threads at once the peak may read a little high.
void FoldPeak(ThreadCache& cache = ThreadCache::Local(), int64_t others = 0)
{
    const int64_t inUse = gAllocatedBytes - others - cache.mStringLowWater;
    cache.mStringLowWater = cache.mStringBytes.load(std::memory_order_relaxed);
    if (inUse > gPeakBytes)
        gPeakBytes = inUse;
}

// With the lock held, after a request of `bytes` missed the calling thread's
// cache: takes a few more blocks of the same payload into it, the more the
// more often that size has missed since the thread last released one (a
// thread that makes strings others release). The thread's own bins change
// only under this lock outside its own fast paths, so no Enter is needed.
void Refill(ThreadCache& self, size_t bytes)
{
    if (bytes - 1 >= ThreadCache::kStringMaxPayload)
        return;
    const uint32_t payload = CachedPayload(bytes);
    StringCacheBin& bin = BinOf(self, payload);
    if (bin.mMisses < kMaxRefill)
        ++bin.mMisses;
    const int64_t before = self.mStringBytes.load(std::memory_order_relaxed);
    int64_t cached = before;
    for (uint32_t n = 1; n < bin.mMisses && bin.mCount < kMaxCachedPerBin && cached + payload <= kMaxCachedBytes; ++n) {
        void* p = tlsf_malloc(gControl, bytes);
        if (!p)
            break;
        if (tlsf_block_size(p) != payload) {
            // Not split to size (the region is nearly full there): keep it out.
            tlsf_free(gControl, p);
            break;
        }
        PushBlock(bin, p);
        gAllocatedBytes += payload;
        cached += payload;
    }
    self.mStringBytes.store(cached, std::memory_order_relaxed);
    // The new blocks were never in use: the low-water mark moves with them.
    self.mStringLowWater += cached - before;
}

// Made before main instead of by the first long string, so that the 2 MiB
// never shows up inside a heap count taken around ordinary string work.
const struct RegionInit {
    RegionInit()
    {
        Guard guard(Lock());
        if (!gRegion.load(std::memory_order_relaxed))
            CreateRegion();
    }
} sRegionInit;

} // namespace

char* StringAllocator::allocate(size_t n)
{
    void* p = Alloc(n);
    if (!p)
        throw std::bad_alloc();
    return static_cast<char*>(p);
}

SpinMutex& StringAllocator::GetLock()
{
    return Lock();
}

void* StringAllocator::Alloc(size_t bytes)
{
    if (bytes - 1 < ThreadCache::kStringMaxPayload) {
        const uint32_t payload = CachedPayload(bytes);
        ThreadCache& cache = ThreadCache::Local();
        if (cache.Enter()) {
            StringCacheBin& bin = BinOf(cache, payload);
            if (bin.mCount != 0) {
                void* block = PopBlock(bin);
                const int64_t cached = cache.mStringBytes.load(std::memory_order_relaxed) - payload;
                cache.mStringBytes.store(cached, std::memory_order_relaxed);
                if (cached < cache.mStringLowWater)
                    cache.mStringLowWater = cached;
                cache.Leave();
                return block;
            }
            cache.Leave();
        }
    }
    return AllocSlow(bytes);
}

void* StringAllocator::AllocSlow(size_t bytes)
{
    // Registers the thread, so that its releases may be cached. A thread
    // that cannot be (it is exiting) keeps nothing: no flush would ever find it.
    const bool caching = ThreadCache::Attach() != nullptr;
    {
        Guard guard(Lock());
        if (!gRegion.load(std::memory_order_relaxed))
            CreateRegion();
        if (gControl) {
            // A large buffer is placed where it would be without this
            // thread's cache, whose blocks could otherwise split the free
            // space; and before the heap is asked, they go back in any case.
            ThreadCache& self = ThreadCache::Local();
            const bool holding = self.mStringBytes.load(std::memory_order_relaxed) != 0;
            if (holding && bytes >= kLargeRequest)
                ReturnCacheLocked(self);
            void* p = tlsf_malloc(gControl, bytes);
            if (!p && holding && bytes < kLargeRequest) {
                ReturnCacheLocked(self);
                p = tlsf_malloc(gControl, bytes);
            }
            if (p) {
                FoldPeak();
                gAllocatedBytes += static_cast<int64_t>(tlsf_block_size(p));
                if (caching)
                    Refill(self, bytes);
                FoldPeak();
                return p;
            }
        }
    }
    return Heap::Alloc(bytes);
}

void StringAllocator::Free(void* block, size_t)
{
    if (!block)
        return;
    if (InRegion(block)) {
        const auto payload = static_cast<uint32_t>(tlsf_block_size(block));
        if (payload <= ThreadCache::kStringMaxPayload) {
            ThreadCache& cache = ThreadCache::Local();
            if (cache.Enter()) {
                StringCacheBin& bin = BinOf(cache, payload);
                const int64_t cached = cache.mStringBytes.load(std::memory_order_relaxed) + payload;
                if (bin.mCount < kMaxCachedPerBin && cached <= kMaxCachedBytes) {
                    PushBlock(bin, block);
                    bin.mMisses = 0;
                    cache.mStringBytes.store(cached, std::memory_order_relaxed);
                    cache.Leave();
                    return;
                }
                cache.Leave();
            }
        }
    }
    FreeSlow(block);
}

void StringAllocator::FreeSlow(void* block)
{
    ThreadCache::Attach();
    bool inRegion = false;
    {
        Guard guard(Lock());
        inRegion = InRegion(block);
        if (inRegion) {
            FoldPeak();
            const auto payload = static_cast<uint32_t>(tlsf_block_size(block));
            gAllocatedBytes -= payload;
            tlsf_free(gControl, block);
            if (payload <= ThreadCache::kStringMaxPayload) {
                // The thread's cache is full (this size, or in all): half of
                // it goes back now, so the next releases are cached again.
                ReturnHalfLocked(ThreadCache::Local(), BinOf(ThreadCache::Local(), payload));
                FoldPeak();
            }
        }
    }
    if (!inRegion)
        Heap::Free(block);
}

void StringAllocator::ReturnHalfLocked(ThreadCache& self, StringCacheBin& full)
{
    auto release = [&self](StringCacheBin& bin, uint32_t count) {
        self.mStringBytes.store(self.mStringBytes.load(std::memory_order_relaxed) - GiveBack(bin, count),
                                std::memory_order_relaxed);
    };
    release(full, full.mCount / 2);
    for (StringCacheBin& bin : self.mStringBins) {
        if (self.mStringBytes.load(std::memory_order_relaxed) <= kMaxCachedBytes / 2)
            break;
        release(bin, (bin.mCount + 1) / 2);
    }
}

void StringAllocator::ReturnCache(ThreadCache& cache)
{
    Guard guard(Lock());
    ReturnCacheLocked(cache);
}

void StringAllocator::ReturnCacheLocked(ThreadCache& cache)
{
    // The owner is out of its cache (a flush keeps it out, or it is the
    // caller), and its figures change only under this lock otherwise.
    FoldPeak(cache);
    for (StringCacheBin& bin : cache.mStringBins)
        GiveBack(bin, bin.mCount);
    cache.mStringBytes.store(0, std::memory_order_relaxed);
    cache.mStringLowWater = 0;
}

void StringAllocator::ReleaseRegion()
{
    ThreadCache::Flush(ThreadCache::eStrings, nullptr, [] {
        Guard guard(Lock());
        // Live strings still point into the region: giving it back would leave
        // them dangling, so it stays until they are gone.
        if (!gRegion.load(std::memory_order_relaxed) || gAllocatedBytes != 0)
            return;
        tlsf_destroy(gControl);
        Heap::Free(gRegion.load(std::memory_order_relaxed));
        gRegion.store(nullptr, std::memory_order_relaxed);
        gControl = nullptr;
        gAllocatedBytes = 0;
        gPeakBytes = 0;
    });
}

int64_t StringAllocator::GetBytesInUse()
{
    int64_t cached = 0;
    int64_t allocated = 0;
    ThreadCache::ForEach(
        [&cached](const ThreadCache& cache) { cached += cache.mStringBytes.load(std::memory_order_relaxed); },
        [&allocated] {
            Guard guard(Lock());
            allocated = gAllocatedBytes;
        });
    return allocated - cached;
}

int64_t StringAllocator::GetPeakBytesInUse()
{
    ThreadCache& self = ThreadCache::Local();
    int64_t others = 0;
    int64_t peak = 0;
    ThreadCache::ForEach(
        [&others, &self](const ThreadCache& cache) {
            if (&cache != &self)
                others += cache.mStringBytes.load(std::memory_order_relaxed);
        },
        [&others, &peak, &self] {
            // No flush runs while the registry is held, so this thread's own
            // figures may be read and reset here.
            Guard guard(Lock());
            FoldPeak(self, others);
            peak = gPeakBytes;
        });
    return peak;
}

bool StringAllocator::RegionContains(const void* block)
{
    Guard guard(Lock());
    return InRegion(block);
}
