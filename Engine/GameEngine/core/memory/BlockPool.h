#pragma once

#include <cstddef>
#include <cstdint>

#include "core/thread/SpinMutex.h"

// Fixed-size blocks carved from large chunks of the tracked heap. The ten
// size-class pools ("Block8" .. "Block768") serve generic code by byte size;
// per-type pools serve one numerous object type each. Every pool is shared by
// all threads and serializes its own operations.
//
// A free block holds two 32-bit words: the index of the next free block of its
// chunk, then the free marker. A block handed out has 0 in the marker word.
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
    // Sum over the chunks of blocks handed out x block size.
    size_t GetUsedBytes() const;
    int GetChunkCount() const;

    size_t GetBlockSize() const { return mBlockSize; }
    uint32_t GetInitialBlockCount() const { return mInitialBlocks; }
    uint32_t GetGrowthBlockCount() const { return mGrowthBlocks; }
    const char* GetName() const { return mName; }
    bool IsSizeClass() const { return mbSizeClass; }

    // The smallest size-class pool whose blocks hold `size` bytes; null above 768.
    static BlockPool* GetPoolForSize(size_t size);
    // Per-frame trim: every pool releases its wholly free chunks except the newest.
    static void TrimAll();
    // Pools in construction order, for reports.
    static BlockPool* GetFirstPool();
    BlockPool* GetNextPool() const { return mpNext; }

private:
    struct Chunk;

    Chunk* NewChunk(uint32_t blockCount);
    void DeleteChunk(Chunk* chunk);
    void LinkChunkFirst(Chunk* chunk);
    void UnlinkChunk(Chunk* chunk);
    Chunk* FindChunk(const void* block) const;
    void IndexChunk(Chunk* chunk);
    void UnindexChunk(Chunk* chunk);
    void Trim();

    friend struct BlockPoolRegistry;

    BlockPool* mpPrev = nullptr;
    BlockPool* mpNext = nullptr;
    BlockPool* mpPrevSizeClass = nullptr;
    BlockPool* mpNextSizeClass = nullptr;
    mutable SpinMutex mLock;
    int mChunkCount = 0;
    Chunk* mpFirstChunk = nullptr;
    Chunk* mpLastChunk = nullptr;
    // Every chunk before this one in the list is full; null when all are.
    // Keeps allocation from walking hundreds of full chunks.
    Chunk* mpFreeHint = nullptr;
    uint64_t mChunkSerial = 0;
    // Chunks with storage sorted by address, so a free finds its chunk by
    // binary search. When the index cannot grow, frees fall back to the walk.
    Chunk** mpByAddress = nullptr;
    int mIndexedCount = 0;
    int mIndexCapacity = 0;
    bool mbIndexComplete = true;
    size_t mBlockSize;
    uint32_t mInitialBlocks;
    uint32_t mGrowthBlocks;
    const char* mName;
    bool mbSizeClass;
};
