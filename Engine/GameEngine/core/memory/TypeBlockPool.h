#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "core/memory/BlockPool.h"

// Name and block counts of one per-type pool. The block size is the type's own
// size, so only the counts are given; they sit beside the type that owns them.
struct TypePoolCounts {
    const char* mName;
    uint32_t mInitialBlocks;
    uint32_t mGrowthBlocks;
};

// The pool of one pooled type. T names its pool and gives its counts with
//     static constexpr TypePoolCounts kBlockPool = {"Agent", 1024, 256};
// and creates and destroys its objects through New and Delete.
template <class T>
class TypeBlockPool {
public:
    static_assert(T::kBlockPool.mName && T::kBlockPool.mName[0], "a per-type pool has a name");
    static_assert(T::kBlockPool.mInitialBlocks > 0 && T::kBlockPool.mGrowthBlocks > 0, "a per-type pool has blocks");

    // Made on first use and kept to process exit, so objects destroyed late
    // during exit still find it.
    static BlockPool& Get()
    {
        static BlockPool* const pool = [] {
            constexpr TypePoolCounts counts = T::kBlockPool;
            alignas(BlockPool) static unsigned char storage[sizeof(BlockPool)];
            return new (storage) BlockPool(false, counts.mName, sizeof(T), counts.mInitialBlocks, counts.mGrowthBlocks);
        }();
        return *pool;
    }

    // Null when the pool cannot supply a block. A constructor that throws gives
    // its block back to the pool before the exception goes on.
    template <class... Args>
    static T* New(Args&&... args)
    {
        static_assert(alignof(T) <= alignof(std::max_align_t), "pool blocks are not over-aligned");
        BlockPool& pool = Get();
        void* block = pool.Alloc(sizeof(T), T::kBlockPool.mName);
        if (!block)
            return nullptr;
        try {
            return new (block) T(std::forward<Args>(args)...);
        } catch (...) {
            pool.Free(block);
            throw;
        }
    }

    // Null does nothing.
    static void Delete(T* object)
    {
        if (!object)
            return;
        object->~T();
        Get().Free(object);
    }
};
