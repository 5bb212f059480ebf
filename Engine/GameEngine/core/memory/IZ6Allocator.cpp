/*
 * Forwards the allocator interface to the tracked heap, the scratch heap or nothing, with no state
 * of its own beyond the instances.
 */
#include "core/memory/IZ6Allocator.h"

#include "core/memory/Heap.h"
#include "core/memory/TempHeap.h"

constinit Z6HeapAllocator Z6HeapAllocator::sInstance;
constinit Z6FastTempAllocator Z6FastTempAllocator::sInstance;
constinit Z6NullAllocator Z6NullAllocator::sInstance;

void* Z6HeapAllocator::Alloc(size_t size)
{
    return Heap::Alloc(size);
}

void Z6HeapAllocator::Free(void* p)
{
    Heap::Free(p);
}

void* Z6FastTempAllocator::Alloc(size_t size)
{
    // A null from the small block is no failure yet; the large block gets its try.
    if (void* p = TempHeap::AllocSmall(size))
        return p;
    return TempHeap::Alloc(size);
}

void Z6FastTempAllocator::Free(void*) {}

void* Z6NullAllocator::Alloc(size_t)
{
    return nullptr;
}

void Z6NullAllocator::Free(void*) {}
