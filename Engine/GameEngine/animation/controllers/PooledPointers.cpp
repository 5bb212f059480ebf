/*
 * Picks the allocator by byte count alone, so a block must be freed with the same size it was
 * requested with.
 */
#include "animation/controllers/PooledPointers.h"

#include "core/memory/BlockPool.h"
#include "core/memory/Heap.h"

void* AllocPointerBlock(size_t bytes)
{
    if (BlockPool* pool = BlockPool::GetPoolForSize(bytes))
        return pool->Alloc(bytes);
    return Heap::Alloc(bytes);
}

void FreePointerBlock(void* block, size_t bytes)
{
    if (!block)
        return;
    if (BlockPool* pool = BlockPool::GetPoolForSize(bytes))
        pool->Free(block);
    else
        Heap::Free(block);
}
