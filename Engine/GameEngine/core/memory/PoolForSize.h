#pragma once

#include <atomic>
#include <cstddef>

#include "core/memory/BlockPool.h"

// The size-class pool of one object size, looked up on first use and kept.
// Every allocator whose objects have this size shares the slot and the pool.
template <size_t N>
class PoolForSize {
public:
    // Null for sizes above the largest size class.
    static BlockPool* Get()
    {
        if (N > BlockPool::kLargestSizeClass)
            return nullptr;
        // Racing first lookups find and store the same pool.
        BlockPool* pool = sPool.load(std::memory_order_relaxed);
        if (!pool) {
            pool = BlockPool::GetPoolForSize(N);
            sPool.store(pool, std::memory_order_relaxed);
        }
        return pool;
    }

private:
    static inline std::atomic<BlockPool*> sPool{nullptr};
};
