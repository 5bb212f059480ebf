#include "core/memory/BlockPool.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>

#include "core/console/Invariant.h"
#include "core/memory/Heap.h"
#include "core/memory/ThreadCache.h"

namespace {

// End of a chunk's free list; a chunk's storage stays below it.
constexpr uint32_t kNoBlock = 0xFFFFFFFFu;
constexpr size_t kCacheLine = 64;

inline uint32_t ReadWord(const char* block, size_t word)
{
    uint32_t value;
    std::memcpy(&value, block + word * sizeof(uint32_t), sizeof value);
    return value;
}

inline void WriteWord(char* block, size_t word, uint32_t value)
{
    std::memcpy(block + word * sizeof(uint32_t), &value, sizeof value);
}

// A free block holds the offset of the next one in its list, then the marker.
inline void MarkFree(char* block, uint32_t next)
{
    WriteWord(block, 0, next);
    WriteWord(block, 1, BlockPool::kFreeMarker);
}

// Takes the first block of the list at storage + head; head moves on.
inline char* TakeFirst(char* storage, uint32_t& head)
{
    char* block = storage + head;
    head = ReadWord(block, 0);
    WriteWord(block, 1, 0);
    return block;
}

// The offset of the n-th block (from 1) of the list at storage + head.
inline uint32_t NthBlock(const char* storage, uint32_t head, uint32_t n)
{
    for (uint32_t i = 1; i < n; ++i)
        head = ReadWord(storage + head, 0);
    return head;
}

// Puts a block at the front of a thread's cached run, which holds count blocks.
inline void PushOnCache(PoolCacheEntry& entry, char* block, uint32_t offset, uint32_t count)
{
    MarkFree(block, entry.mHead);
    entry.mHead = offset;
    if (count == 0)
        entry.mTail = offset;
    entry.mCount.store(count + 1, std::memory_order_relaxed);
}

// c such that a 32-bit n is a multiple of d exactly when n * c <= c - 1
// (modulo 2^64): a free checks that it got a block's start without dividing.
constexpr uint64_t DivisibilityCheck(uint64_t d)
{
    return UINT64_MAX / d + 1;
}

inline bool IsMultiple(uint32_t n, uint64_t check)
{
    return static_cast<uint64_t>(n) * check <= check - 1;
}

} // namespace

// A new chunk's blocks are linked into its free list a batch at a time, when
// the list runs empty, so the storage is touched as it comes into use: the
// blocks after mFresh, never handed out, come after everything the list
// holds, in address order, exactly as a list made whole at once would give
// them.
struct BlockPool::Chunk {
    Chunk* mpPrev;
    Chunk* mpNext;
    uint64_t mSerial;   // larger for chunks nearer the front of the list
    uint32_t mFreeHead; // offset of the first free block, kNoBlock when none
    uint32_t mBlockSize;
    bool mbOwnsStorage;
    uint32_t mBlockCount;
    uint32_t mFreeCount; // blocks in the chunk's own list and fresh ones; cached blocks are not among them
    char* mpStorage;
    uint32_t mFresh;      // offset of the first block never linked
    uint32_t mFreshBatch; // blocks linked at a time

    uint32_t Span() const { return mBlockCount * mBlockSize; }

    uint32_t FreshCount() const { return (Span() - mFresh) / mBlockSize; }
    // Free blocks the list holds now.
    uint32_t LinkedCount() const { return mFreeCount - FreshCount(); }

    // Links the next batch of fresh blocks as the list, which must be empty.
    void LinkFresh()
    {
        const uint32_t count = std::min(mFreshBatch, FreshCount());
        if (count == 0)
            return;
        const uint32_t first = mFresh;
        for (uint32_t i = 0; i < count; ++i) {
            char* block = mpStorage + mFresh;
            mFresh += mBlockSize;
            MarkFree(block, i + 1 < count ? mFresh : kNoBlock);
        }
        mFreeHead = first;
    }

    bool Holds(const void* block) const
    {
        const auto p = reinterpret_cast<uintptr_t>(block);
        const auto start = reinterpret_cast<uintptr_t>(mpStorage);
        return mpStorage && p >= start && p - start < Span();
    }

    bool IsBlockStart(const void* block) const
    {
        return (static_cast<const char*>(block) - mpStorage) % mBlockSize == 0;
    }

    uint32_t OffsetOf(const char* block) const { return static_cast<uint32_t>(block - mpStorage); }

    void* Pop()
    {
        if (mFreeHead == kNoBlock)
            LinkFresh();
        --mFreeCount;
        return TakeFirst(mpStorage, mFreeHead);
    }

    void Push(char* block)
    {
        MarkFree(block, mFreeHead);
        mFreeHead = OffsetOf(block);
        ++mFreeCount;
    }

    // Puts a run of count free blocks, first to last, in front of the list.
    void PushRun(uint32_t first, uint32_t last, uint32_t count)
    {
        WriteWord(mpStorage + last, 0, mFreeHead);
        mFreeHead = first;
        mFreeCount += count;
    }
};

// The process-wide lists. They change only when a pool is made or destroyed
// (static initialization and exit in the engine, also tests), under sMutex.
struct BlockPoolRegistry {
    static inline std::mutex sMutex;
    static inline int sCount = 0;
    static inline BlockPool* sFirst = nullptr;
    static inline BlockPool* sLast = nullptr;
    static inline int sSizeClassCount = 0;
    static inline BlockPool* sFirstSizeClass = nullptr;
    static inline BlockPool* sLastSizeClass = nullptr;
    // Cache slots in use, one bit each.
    static inline uint64_t sSlotsInUse = 0;

    static void Add(BlockPool* pool)
    {
        std::lock_guard<std::mutex> guard(sMutex);
        // Pools beyond the threads' cache slots work without caches.
        if (sSlotsInUse != UINT64_MAX) {
            const int slot = __builtin_ctzll(~sSlotsInUse);
            sSlotsInUse |= uint64_t(1) << slot;
            pool->mCacheSlot = slot;
        }
        pool->mpPrev = sLast;
        (sLast ? sLast->mpNext : sFirst) = pool;
        sLast = pool;
        ++sCount;
        if (!pool->mbSizeClass)
            return;
        // Before the first strictly larger class, so equal sizes keep their order.
        BlockPool* after = sFirstSizeClass;
        while (after && after->mBlockSize <= pool->mBlockSize)
            after = after->mpNextSizeClass;
        pool->mpNextSizeClass = after;
        pool->mpPrevSizeClass = after ? after->mpPrevSizeClass : sLastSizeClass;
        (pool->mpPrevSizeClass ? pool->mpPrevSizeClass->mpNextSizeClass : sFirstSizeClass) = pool;
        (after ? after->mpPrevSizeClass : sLastSizeClass) = pool;
        ++sSizeClassCount;
    }

    static void Remove(BlockPool* pool)
    {
        std::lock_guard<std::mutex> guard(sMutex);
        if (pool->mCacheSlot >= 0)
            sSlotsInUse &= ~(uint64_t(1) << pool->mCacheSlot);
        (pool->mpPrev ? pool->mpPrev->mpNext : sFirst) = pool->mpNext;
        (pool->mpNext ? pool->mpNext->mpPrev : sLast) = pool->mpPrev;
        --sCount;
        if (!pool->mbSizeClass)
            return;
        (pool->mpPrevSizeClass ? pool->mpPrevSizeClass->mpNextSizeClass : sFirstSizeClass) = pool->mpNextSizeClass;
        (pool->mpNextSizeClass ? pool->mpNextSizeClass->mpPrevSizeClass : sLastSizeClass) = pool->mpPrevSizeClass;
        --sSizeClassCount;
    }

    // The size classes exist from first use (or the static initializer below)
    // to process exit; they are never destroyed, so static containers that
    // release nodes late at exit still find their pool.
    static void MakeSizeClasses()
    {
        static const bool made = [] {
            struct Class {
                const char* name;
                size_t size;
                uint32_t initial;
                uint32_t growth;
            };
            static constexpr Class kClasses[] = {
                {"Block8", 8, 256, 128},     {"Block12", 12, 8192, 2048},  {"Block16", 16, 8192, 2048},
                {"Block24", 24, 4096, 1024}, {"Block40", 40, 32768, 4096}, {"Block56", 56, 4096, 1024},
                {"Block96", 96, 512, 512},   {"Block192", 192, 512, 512},  {"Block384", 384, 512, 512},
                {"Block768", 768, 32, 16},
            };
            constexpr size_t kCount = sizeof(kClasses) / sizeof(kClasses[0]);
            alignas(BlockPool) static unsigned char storage[kCount][sizeof(BlockPool)];
            for (size_t i = 0; i < kCount; ++i)
                new (storage[i])
                    BlockPool(true, kClasses[i].name, kClasses[i].size, kClasses[i].initial, kClasses[i].growth);
            return true;
        }();
        (void)made;
    }
};

namespace {

const struct SizeClassInit {
    SizeClassInit() { BlockPoolRegistry::MakeSizeClasses(); }
} sSizeClassInit;

} // namespace

BlockPool::BlockPool(bool isSizeClass, const char* name, size_t blockSize, uint32_t initialBlocks,
                     uint32_t growthBlocks)
    : mBlockSize(blockSize < kMinBlockSize ? kMinBlockSize : blockSize),
      // A cache holds up to two batches; a batch is a few KiB of blocks.
      mCacheBatch(static_cast<uint32_t>(std::clamp<size_t>(4096 / mBlockSize, 4, 32))), mInitialBlocks(initialBlocks),
      mGrowthBlocks(growthBlocks), mName(name ? name : ""), mbSizeClass(isSizeClass)
{
    BlockPoolRegistry::Add(this);
    std::lock_guard<SpinMutex> guard(mLock);
    if (Chunk* chunk = NewChunk(initialBlocks))
        LinkChunkFirst(chunk);
}

BlockPool::~BlockPool()
{
    // No thread may keep blocks of this pool, nor a slot that a later pool reuses.
    ThreadCache::Flush(ThreadCache::ePools, this, [this] {
        std::lock_guard<SpinMutex> guard(mLock);
        while (mpFirstChunk) {
            Chunk* chunk = mpFirstChunk;
            UnlinkChunk(chunk);
            DeleteChunk(chunk);
        }
        Heap::Free(mpByAddress);
        mpByAddress = nullptr;
    });
    BlockPoolRegistry::Remove(this);
}

BlockPool::Chunk* BlockPool::NewChunk(uint32_t blockCount)
{
    // Offsets within a chunk are 32-bit: larger chunks are refused, as are
    // chunks beyond what the heap accepts.
    const uint64_t bytes = static_cast<uint64_t>(blockCount) * mBlockSize;
    if (mBlockSize > UINT32_MAX || bytes >= kNoBlock)
        return nullptr;
    void* record = Heap::Alloc(sizeof(Chunk));
    if (!record)
        return nullptr;
    char* storage = nullptr;
    if (blockCount > 0) {
        // Blocks of whole cache lines each start on one.
        storage = static_cast<char*>(mBlockSize % kCacheLine == 0 ? Heap::AllocAligned(size_t(bytes), kCacheLine)
                                                                  : Heap::Alloc(size_t(bytes)));
        if (!storage) {
            Heap::Free(record);
            return nullptr;
        }
    }
    // No block is linked yet: the first allocation links the first batch.
    Chunk* chunk =
        new (record) Chunk{nullptr,    nullptr, 0, kNoBlock,       static_cast<uint32_t>(mBlockSize), true, blockCount,
                           blockCount, storage, 0, 2 * mCacheBatch};
    return chunk;
}
void BlockPool::DeleteChunk(Chunk* chunk)
{
    if (chunk->mbOwnsStorage)
        Heap::Free(chunk->mpStorage);
    chunk->~Chunk();
    Heap::Free(chunk);
}

void BlockPool::LinkChunkFirst(Chunk* chunk)
{
    chunk->mpPrev = nullptr;
    chunk->mpNext = mpFirstChunk;
    chunk->mSerial = ++mChunkSerial;
    (mpFirstChunk ? mpFirstChunk->mpPrev : mpLastChunk) = chunk;
    mpFirstChunk = chunk;
    ++mChunkCount;
    // The chunk it displaces may be wholly free and is no longer the newest.
    mbTrimPending = true;
    if (chunk->mFreeCount > 0)
        mpFreeHint = chunk;
    IndexChunk(chunk);
}

void BlockPool::UnlinkChunk(Chunk* chunk)
{
    if (mpFreeHint == chunk)
        mpFreeHint = chunk->mpNext;
    UnindexChunk(chunk);
    (chunk->mpPrev ? chunk->mpPrev->mpNext : mpFirstChunk) = chunk->mpNext;
    (chunk->mpNext ? chunk->mpNext->mpPrev : mpLastChunk) = chunk->mpPrev;
    --mChunkCount;
}

void BlockPool::IndexChunk(Chunk* chunk)
{
    if (!chunk->mpStorage || !mbIndexComplete)
        return;
    if (mIndexedCount == mIndexCapacity) {
        const int capacity = mIndexCapacity > 0 ? mIndexCapacity * 2 : 8;
        auto* grown = static_cast<Chunk**>(Heap::Realloc(mpByAddress, sizeof(Chunk*) * static_cast<size_t>(capacity)));
        if (!grown) {
            mbIndexComplete = false;
            return;
        }
        mpByAddress = grown;
        mIndexCapacity = capacity;
    }
    int at = mIndexedCount;
    while (at > 0 && mpByAddress[at - 1]->mpStorage > chunk->mpStorage) {
        mpByAddress[at] = mpByAddress[at - 1];
        --at;
    }
    mpByAddress[at] = chunk;
    ++mIndexedCount;
}

void BlockPool::UnindexChunk(Chunk* chunk)
{
    for (int i = 0; i < mIndexedCount; ++i) {
        if (mpByAddress[i] == chunk) {
            std::memmove(&mpByAddress[i], &mpByAddress[i + 1],
                         sizeof(Chunk*) * static_cast<size_t>(mIndexedCount - i - 1));
            --mIndexedCount;
            return;
        }
    }
}

BlockPool::Chunk* BlockPool::FindChunk(const void* block) const
{
    if (mbIndexComplete) {
        // Last chunk whose storage starts at or below the block.
        int lo = 0;
        int hi = mIndexedCount;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (std::less_equal<const void*>()(mpByAddress[mid]->mpStorage, block))
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo > 0 && mpByAddress[lo - 1]->Holds(block) ? mpByAddress[lo - 1] : nullptr;
    }
    for (Chunk* chunk = mpFirstChunk; chunk; chunk = chunk->mpNext) {
        if (chunk->Holds(block))
            return chunk;
    }
    return nullptr;
}

BlockPool::Chunk* BlockPool::FrontFreeChunk()
{
    for (Chunk* chunk = mpFreeHint; chunk; chunk = chunk->mpNext) {
        if (chunk->mFreeCount > 0) {
            mpFreeHint = chunk;
            return chunk;
        }
    }
    mpFreeHint = nullptr;
    return nullptr;
}

bool BlockPool::HasFreeChunkBefore(const Chunk* chunk) const
{
    for (const Chunk* c = mpFreeHint; c && c->mSerial > chunk->mSerial; c = c->mpNext) {
        if (c->mFreeCount > 0)
            return true;
    }
    return false;
}

void BlockPool::NoteFreeBlock(Chunk* chunk)
{
    if (chunk->mFreeCount == chunk->mBlockCount)
        mbTrimPending = true;
    if (!mpFreeHint || chunk->mSerial > mpFreeHint->mSerial)
        mpFreeHint = chunk;
}

void* BlockPool::Alloc(size_t, const char*)
{
    if (mCacheSlot >= 0) {
        ThreadCache& cache = ThreadCache::Local();
        if (cache.Enter()) {
            PoolCacheEntry& entry = cache.mPools[mCacheSlot];
            const uint32_t count = entry.mCount.load(std::memory_order_relaxed);
            if (count != 0 && entry.mpPool.load(std::memory_order_relaxed) == this) {
                char* block = TakeFirst(entry.mpStart, entry.mHead);
                entry.mCount.store(count - 1, std::memory_order_relaxed);
                cache.Leave();
                return block;
            }
            cache.Leave();
        }
    }
    return AllocSlow();
}

void BlockPool::SetChunkLimit(int chunks)
{
    std::lock_guard<SpinMutex> guard(mLock);
    mChunkLimit = chunks;
}

void* BlockPool::AllocSlow()
{
    ThreadCache* cache = mCacheSlot >= 0 ? ThreadCache::Attach() : nullptr;
    const bool cached = cache && cache->Enter();
    void* block = nullptr;
    bool lend = false;
    {
        std::lock_guard<SpinMutex> guard(mLock);
        PoolCacheEntry* entry = cached ? &cache->mPools[mCacheSlot] : nullptr;
        if (entry)
            ReturnCacheLocked(*entry);
        Chunk* chunk = FrontFreeChunk();
        if (!chunk && mGrowthBlocks > 0 && (mChunkLimit <= 0 || mChunkCount < mChunkLimit)) {
            chunk = NewChunk(mGrowthBlocks);
            if (chunk)
                LinkChunkFirst(chunk);
        }
        if (chunk) {
            block = chunk->Pop();
            if (entry)
                FillCache(*entry, chunk);
        } else {
            // A pool that may not grow lends heap blocks of its size once it is full.
            lend = mGrowthBlocks == 0;
        }
    }
    if (cached)
        cache->Leave();
    return lend ? Heap::Alloc(mBlockSize) : block;
}

bool BlockPool::Free(void* block)
{
    if (mCacheSlot >= 0 && block) {
        ThreadCache& cache = ThreadCache::Local();
        if (cache.Enter()) {
            PoolCacheEntry& entry = cache.mPools[mCacheSlot];
            const uint32_t count = entry.mCount.load(std::memory_order_relaxed);
            const uintptr_t offset = reinterpret_cast<uintptr_t>(block) - reinterpret_cast<uintptr_t>(entry.mpStart);
            if (entry.mpPool.load(std::memory_order_relaxed) == this && offset < entry.mSpan && count < entry.mLimit &&
                IsMultiple(static_cast<uint32_t>(offset), entry.mBlockCheck)) {
                // The cache is the front of the chunk's list: push on it.
                PushOnCache(entry, static_cast<char*>(block), static_cast<uint32_t>(offset), count);
                cache.Leave();
                return true;
            }
            cache.Leave();
        }
    }
    return FreeSlow(block);
}

bool BlockPool::FreeSlow(void* block)
{
    if (!block)
        return false;
    ThreadCache* cache = mCacheSlot >= 0 ? ThreadCache::Attach() : nullptr;
    {
        std::lock_guard<SpinMutex> guard(mLock);
        if (Chunk* chunk = FindChunk(block)) {
            // A pointer into the middle of a block would free the whole block.
            CHECK_OR_RETURN(chunk->IsBlockStart(block), false);
            char* start = static_cast<char*>(block);
            // Entering under the lock is safe: a flush waits for the owner
            // to leave while holding no pool lock, and leaving waits for nothing.
            if (cache && cache->Enter()) {
                FreeIntoCache(cache->mPools[mCacheSlot], chunk, start);
                cache->Leave();
            } else {
                chunk->Push(start);
                NoteFreeBlock(chunk);
            }
            return true;
        }
    }
    if (mGrowthBlocks > 0)
        return false;
    Heap::Free(block);
    return true;
}

void BlockPool::ReturnCache(PoolCacheEntry& entry)
{
    std::lock_guard<SpinMutex> guard(mLock);
    ReturnCacheLocked(entry);
}

void BlockPool::ReturnCacheLocked(PoolCacheEntry& entry)
{
    if (entry.mpPool.load(std::memory_order_relaxed) != this)
        return;
    auto* chunk = static_cast<Chunk*>(entry.mpChunk);
    const uint32_t count = entry.mCount.load(std::memory_order_relaxed);
    if (count > 0) {
        // The run goes back in front of whatever the chunk's list holds now.
        chunk->PushRun(entry.mHead, entry.mTail, count);
        NoteFreeBlock(chunk);
    }
    entry.mCount.store(0, std::memory_order_relaxed);
    entry.mpPool.store(nullptr, std::memory_order_relaxed);
}

void BlockPool::BindCache(PoolCacheEntry& entry, Chunk* chunk)
{
    entry.mpChunk = chunk;
    entry.mpStart = chunk->mpStorage;
    entry.mSpan = chunk->Span();
    entry.mLimit = 2 * mCacheBatch;
    entry.mBlockCheck = DivisibilityCheck(mBlockSize);
    entry.mCount.store(0, std::memory_order_relaxed);
    entry.mpPool.store(this, std::memory_order_relaxed);
}

// Moves the front of the chunk's list (the chunk an allocation just came
// from, so no chunk before it has a free block) into the thread's cache. At
// most half of the chunk's free blocks go, so other threads still find some.
void BlockPool::FillCache(PoolCacheEntry& entry, Chunk* chunk)
{
    if (chunk->mFreeCount == 0)
        return;
    if (chunk->mFreeHead == kNoBlock)
        chunk->LinkFresh();
    const uint32_t take = std::min({mCacheBatch, std::max<uint32_t>(1, chunk->mFreeCount / 2), chunk->LinkedCount()});
    const uint32_t tail = NthBlock(chunk->mpStorage, chunk->mFreeHead, take);
    BindCache(entry, chunk);
    entry.mHead = chunk->mFreeHead;
    entry.mTail = tail;
    entry.mCount.store(take, std::memory_order_relaxed);
    chunk->mFreeHead = ReadWord(chunk->mpStorage + tail, 0);
    chunk->mFreeCount -= take;
}

void BlockPool::FreeIntoCache(PoolCacheEntry& entry, Chunk* chunk, char* block)
{
    if (entry.mpPool.load(std::memory_order_relaxed) == this && entry.mpChunk != chunk) {
        // A chunk nearer the front gains a free block: the cached run no
        // longer comes first in the pool's order, so it goes back.
        if (chunk->mSerial > static_cast<Chunk*>(entry.mpChunk)->mSerial) {
            ReturnCacheLocked(entry);
        } else {
            chunk->Push(block);
            NoteFreeBlock(chunk);
            return;
        }
    }
    if (entry.mpPool.load(std::memory_order_relaxed) != this) {
        // Cache this chunk's blocks only while none before it has a free
        // block, so that the cache always holds the pool's next blocks.
        if (HasFreeChunkBefore(chunk)) {
            chunk->Push(block);
            NoteFreeBlock(chunk);
            return;
        }
        BindCache(entry, chunk);
        entry.mHead = chunk->mFreeHead;
    }
    const uint32_t count = entry.mCount.load(std::memory_order_relaxed);
    PushOnCache(entry, block, chunk->OffsetOf(block), count);
    if (count + 1 > entry.mLimit)
        SpillCache(entry);
}

// Keeps the first batch of the run and gives the rest back to the chunk.
void BlockPool::SpillCache(PoolCacheEntry& entry)
{
    auto* chunk = static_cast<Chunk*>(entry.mpChunk);
    const uint32_t count = entry.mCount.load(std::memory_order_relaxed);
    const uint32_t keepTail = NthBlock(chunk->mpStorage, entry.mHead, mCacheBatch);
    chunk->PushRun(ReadWord(chunk->mpStorage + keepTail, 0), entry.mTail, count - mCacheBatch);
    NoteFreeBlock(chunk);
    entry.mTail = keepTail;
    entry.mCount.store(mCacheBatch, std::memory_order_relaxed);
}

size_t BlockPool::GetCapacityBytes() const
{
    std::lock_guard<SpinMutex> guard(mLock);
    size_t bytes = 0;
    for (const Chunk* chunk = mpFirstChunk; chunk; chunk = chunk->mpNext)
        bytes += static_cast<size_t>(chunk->mBlockCount) * chunk->mBlockSize;
    return bytes;
}

size_t BlockPool::GetUsedBytes() const
{
    int64_t cached = 0;
    int64_t used = 0;
    ThreadCache::ForEach(
        [this, &cached](const ThreadCache& cache) {
            if (mCacheSlot < 0)
                return;
            const PoolCacheEntry& entry = cache.mPools[mCacheSlot];
            if (entry.mpPool.load(std::memory_order_relaxed) == this)
                cached += entry.mCount.load(std::memory_order_relaxed);
        },
        [this, &used] {
            std::lock_guard<SpinMutex> guard(mLock);
            for (const Chunk* chunk = mpFirstChunk; chunk; chunk = chunk->mpNext)
                used += static_cast<int64_t>(chunk->mBlockCount - chunk->mFreeCount) * chunk->mBlockSize;
        });
    // While other threads run, a block can be seen in two caches at once.
    return static_cast<size_t>(std::max<int64_t>(0, used - cached * static_cast<int64_t>(mBlockSize)));
}

int BlockPool::GetChunkCount() const
{
    std::lock_guard<SpinMutex> guard(mLock);
    return mChunkCount;
}

void BlockPool::Trim()
{
    std::lock_guard<SpinMutex> guard(mLock);
    // Runs every frame: a pool in which no chunk became wholly free since the
    // last trim has nothing to give back, and its chunks are not walked.
    if (!mbTrimPending)
        return;
    mbTrimPending = false;
    // The newest chunk always stays, so a pool never drops to zero chunks.
    Chunk* chunk = mpFirstChunk ? mpFirstChunk->mpNext : nullptr;
    while (chunk) {
        Chunk* next = chunk->mpNext;
        if (chunk->mFreeCount == chunk->mBlockCount) {
            UnlinkChunk(chunk);
            DeleteChunk(chunk);
        }
        chunk = next;
    }
}

BlockPool* BlockPool::GetPoolForSize(size_t size)
{
    BlockPoolRegistry::MakeSizeClasses();
    for (BlockPool* pool = BlockPoolRegistry::sFirstSizeClass; pool; pool = pool->mpNextSizeClass) {
        if (pool->mBlockSize >= size)
            return pool;
    }
    return nullptr;
}

void BlockPool::TrimAll()
{
    std::lock_guard<std::mutex> guard(BlockPoolRegistry::sMutex);
    // Chunks are trimmed while every thread still keeps out of its cache, so
    // no cache can bind to a chunk that is about to go.
    ThreadCache::Flush(ThreadCache::ePools, nullptr, [] {
        for (BlockPool* pool = BlockPoolRegistry::sFirst; pool; pool = pool->mpNext)
            pool->Trim();
    });
}

BlockPool* BlockPool::GetFirstPool()
{
    BlockPoolRegistry::MakeSizeClasses();
    return BlockPoolRegistry::sFirst;
}
