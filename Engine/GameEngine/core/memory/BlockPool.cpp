#include "core/memory/BlockPool.h"

#include <cstring>
#include <functional>
#include <mutex>
#include <new>

#include "core/console/Invariant.h"
#include "core/memory/Heap.h"

namespace {

// End of a chunk's free list.
constexpr uint32_t kNoBlock = 0xFFFFFFFFu;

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

} // namespace

struct BlockPool::Chunk {
    Chunk* mpPrev;
    Chunk* mpNext;
    uint64_t mSerial;   // larger for chunks nearer the front of the list
    uint32_t mFreeHead; // index of the first free block, kNoBlock when none
    uint32_t mBlockSize;
    bool mbOwnsStorage;
    uint32_t mBlockCount;
    uint32_t mFreeCount;
    char* mpStorage;

    bool Holds(const void* block) const
    {
        const auto p = reinterpret_cast<uintptr_t>(block);
        const auto start = reinterpret_cast<uintptr_t>(mpStorage);
        return mpStorage && p >= start && p - start < static_cast<uintptr_t>(mBlockCount) * mBlockSize;
    }

    bool IsBlockStart(const void* block) const
    {
        return (static_cast<const char*>(block) - mpStorage) % mBlockSize == 0;
    }

    void* Pop()
    {
        char* block = mpStorage + static_cast<size_t>(mFreeHead) * mBlockSize;
        mFreeHead = ReadWord(block, 0);
        WriteWord(block, 1, 0);
        --mFreeCount;
        return block;
    }

    void Push(void* p)
    {
        const size_t index = (static_cast<char*>(p) - mpStorage) / mBlockSize;
        char* block = mpStorage + index * mBlockSize;
        WriteWord(block, 0, mFreeHead);
        WriteWord(block, 1, kFreeMarker);
        mFreeHead = static_cast<uint32_t>(index);
        ++mFreeCount;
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

    static void Add(BlockPool* pool)
    {
        std::lock_guard<std::mutex> guard(sMutex);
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
    : mBlockSize(blockSize < kMinBlockSize ? kMinBlockSize : blockSize), mInitialBlocks(initialBlocks),
      mGrowthBlocks(growthBlocks), mName(name ? name : ""), mbSizeClass(isSizeClass)
{
    BlockPoolRegistry::Add(this);
    std::lock_guard<SpinMutex> guard(mLock);
    if (Chunk* chunk = NewChunk(initialBlocks))
        LinkChunkFirst(chunk);
}

BlockPool::~BlockPool()
{
    BlockPoolRegistry::Remove(this);
    std::lock_guard<SpinMutex> guard(mLock);
    while (mpFirstChunk) {
        Chunk* chunk = mpFirstChunk;
        UnlinkChunk(chunk);
        DeleteChunk(chunk);
    }
    Heap::Free(mpByAddress);
}

BlockPool::Chunk* BlockPool::NewChunk(uint32_t blockCount)
{
    // Block sizes beyond 32 bits or a chunk beyond what the heap accepts make no chunk.
    const uint64_t bytes = static_cast<uint64_t>(blockCount) * mBlockSize;
    if (mBlockSize > UINT32_MAX || bytes > Heap::kMaxRequest)
        return nullptr;
    void* record = Heap::Alloc(sizeof(Chunk));
    if (!record)
        return nullptr;
    char* storage = nullptr;
    if (blockCount > 0) {
        storage = static_cast<char*>(Heap::Alloc(static_cast<size_t>(bytes)));
        if (!storage) {
            Heap::Free(record);
            return nullptr;
        }
        // The free list starts in address order.
        for (uint32_t i = 0; i < blockCount; ++i) {
            char* block = storage + static_cast<size_t>(i) * mBlockSize;
            WriteWord(block, 0, i + 1 < blockCount ? i + 1 : kNoBlock);
            WriteWord(block, 1, kFreeMarker);
        }
    }
    Chunk* chunk = new (record)
        Chunk{nullptr,    nullptr,    0,      blockCount > 0 ? 0 : kNoBlock, static_cast<uint32_t>(mBlockSize), true,
              blockCount, blockCount, storage};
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

void* BlockPool::Alloc(size_t, const char*)
{
    {
        std::lock_guard<SpinMutex> guard(mLock);
        for (Chunk* chunk = mpFreeHint; chunk; chunk = chunk->mpNext) {
            if (chunk->mFreeCount > 0) {
                mpFreeHint = chunk;
                return chunk->Pop();
            }
        }
        mpFreeHint = nullptr;
        if (mGrowthBlocks > 0) {
            Chunk* chunk = NewChunk(mGrowthBlocks);
            if (!chunk)
                return nullptr;
            LinkChunkFirst(chunk);
            return chunk->Pop();
        }
    }
    // A pool that may not grow lends heap blocks of its size once it is full.
    return Heap::Alloc(mBlockSize);
}

bool BlockPool::Free(void* block)
{
    if (!block)
        return false;
    {
        std::lock_guard<SpinMutex> guard(mLock);
        if (Chunk* chunk = FindChunk(block)) {
            // A pointer into the middle of a block would free the whole block.
            CHECK_OR_RETURN(chunk->IsBlockStart(block), false);
            chunk->Push(block);
            if (!mpFreeHint || chunk->mSerial > mpFreeHint->mSerial)
                mpFreeHint = chunk;
            return true;
        }
    }
    if (mGrowthBlocks > 0)
        return false;
    Heap::Free(block);
    return true;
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
    std::lock_guard<SpinMutex> guard(mLock);
    size_t bytes = 0;
    for (const Chunk* chunk = mpFirstChunk; chunk; chunk = chunk->mpNext)
        bytes += static_cast<size_t>(chunk->mBlockCount - chunk->mFreeCount) * chunk->mBlockSize;
    return bytes;
}

int BlockPool::GetChunkCount() const
{
    std::lock_guard<SpinMutex> guard(mLock);
    return mChunkCount;
}

void BlockPool::Trim()
{
    std::lock_guard<SpinMutex> guard(mLock);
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
    for (BlockPool* pool = BlockPoolRegistry::sFirst; pool; pool = pool->mpNext)
        pool->Trim();
}

BlockPool* BlockPool::GetFirstPool()
{
    BlockPoolRegistry::MakeSizeClasses();
    return BlockPoolRegistry::sFirst;
}
