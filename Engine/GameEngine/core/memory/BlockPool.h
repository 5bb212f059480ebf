#pragma once

#include <cstddef>
#include <cstdint>

#include "core/thread/SpinMutex.h"

struct PoolCacheEntry;

// Fixed-size blocks carved from large chunks of the tracked heap. The ten
// size-class pools ("Block8" .. "Block768") serve generic code by byte size;
// per-type pools serve one numerous object type each. Every pool is shared by
// all threads and serializes its own operations.
//
// A free block holds two 32-bit words: the byte offset of the next free block
// of its chunk, then the free marker. A block handed out has 0 in the marker
// word. Chunks are searched newest first, and within a chunk the last block
// freed is the first handed out again.
//
// Each thread keeps a short run of free blocks of one chunk in its own cache
// (the front of that chunk's free list), so that the usual allocation and
// release touch no shared memory. Used on one thread, a pool hands out blocks
// in exactly the order above. With several threads at once, blocks cached by
// one thread wait there until it uses them, until TrimAll, or until it exits.
class BlockPool {
public:
    static constexpr uint32_t kFreeMarker = 0x12345678;
    static constexpr size_t kMinBlockSize = 8;
    static constexpr size_t kLargestSizeClass = 768;

    // blockSize below kMinBlockSize is raised to it. growthBlocks 0: the pool never
    // grows, and once its first chunk is used up it hands out heap blocks instead.
    BlockPool(bool isSizeClass, const char* name, size_t blockSize, uint32_t initialBlocks, uint32_t growthBlocks);
    // Releases every chunk; blocks still in use become invalid.
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // One block of GetBlockSize() bytes, or null when the heap cannot supply a
    // new chunk. The arguments label the call and do not change the result.
    void* Alloc(size_t requestedSize = 0, const char* typeName = nullptr);
    // True when the block was taken back. False when no chunk holds it and the
    // pool can grow: a foreign block is then left alone.
    bool Free(void* block);

    // Sum over the chunks of block count x block size.
    size_t GetCapacityBytes() const;
    // Sum over the chunks of blocks handed out x block size. Blocks waiting in
    // a thread's cache are free; the figure is exact whenever the threads that
    // use the pool are between operations.
    size_t GetUsedBytes() const;
    int GetChunkCount() const;

    // Caps the chunks the pool may hold (0: no cap). A pool at its cap with
    // every block handed out answers null, as one the heap cannot feed does;
    // tests use it to run a pool dry. The engine sets none.
    void SetChunkLimit(int chunks);

    size_t GetBlockSize() const { return mBlockSize; }
    uint32_t GetInitialBlockCount() const { return mInitialBlocks; }
    uint32_t GetGrowthBlockCount() const { return mGrowthBlocks; }
    const char* GetName() const { return mName; }
    bool IsSizeClass() const { return mbSizeClass; }

    // The smallest size-class pool whose blocks hold `size` bytes; null above 768.
    static BlockPool* GetPoolForSize(size_t size);
    // Per-frame trim: every thread's cached blocks go back to their chunks, then
    // every pool releases its wholly free chunks except the newest.
    static void TrimAll();
    // Pools in construction order, for reports.
    static BlockPool* GetFirstPool();
    BlockPool* GetNextPool() const { return mpNext; }

private:
    struct Chunk;
    friend struct BlockPoolRegistry;
    friend class ThreadCache;

    void* AllocSlow();
    bool FreeSlow(void* block);
    Chunk* NewChunk(uint32_t blockCount);
    void DeleteChunk(Chunk* chunk);
    void LinkChunkFirst(Chunk* chunk);
    void UnlinkChunk(Chunk* chunk);
    Chunk* FindChunk(const void* block) const;
    void IndexChunk(Chunk* chunk);
    void UnindexChunk(Chunk* chunk);
    void Trim();
    // The frontmost chunk with a free block in its own list, or null.
    Chunk* FrontFreeChunk();
    bool HasFreeChunkBefore(const Chunk* chunk) const;
    // Called after every block that goes back into a chunk's own list.
    void NoteFreeBlock(Chunk* chunk);

    // A thread's cache entry, under the pool's lock.
    void ReturnCache(PoolCacheEntry& entry);
    void ReturnCacheLocked(PoolCacheEntry& entry);
    void FillCache(PoolCacheEntry& entry, Chunk* chunk);
    void FreeIntoCache(PoolCacheEntry& entry, Chunk* chunk, char* block);
    void BindCache(PoolCacheEntry& entry, Chunk* chunk);
    void SpillCache(PoolCacheEntry& entry);

    // Read by every operation: kept off the cache line the lock lives on.
    size_t mBlockSize;
    int mCacheSlot = -1; // index of the threads' cache entries; -1 when none
    uint32_t mCacheBatch;
    uint32_t mInitialBlocks;
    uint32_t mGrowthBlocks;
    const char* mName;
    bool mbSizeClass;
    BlockPool* mpPrev = nullptr;
    BlockPool* mpNext = nullptr;
    BlockPool* mpPrevSizeClass = nullptr;
    BlockPool* mpNextSizeClass = nullptr;

    alignas(64) mutable SpinMutex mLock;
    int mChunkCount = 0;
    int mChunkLimit = 0;
    Chunk* mpFirstChunk = nullptr;
    Chunk* mpLastChunk = nullptr;
    // Every chunk before this one in the list is full; null when all are.
    // Keeps allocation from walking hundreds of full chunks.
    Chunk* mpFreeHint = nullptr;
    uint64_t mChunkSerial = 0;
    // Some chunk other than the newest may be wholly free: set when a chunk
    // fills up with free blocks or stops being the newest, cleared by Trim.
    bool mbTrimPending = false;
    // Chunks with storage sorted by address, so a free finds its chunk by
    // binary search. When the index cannot grow, frees fall back to the walk.
    Chunk** mpByAddress = nullptr;
    int mIndexedCount = 0;
    int mIndexCapacity = 0;
    bool mbIndexComplete = true;
};
