#include "core/memory/IZ6Allocator.h"

#include "core/memory/Heap.h"
#include "core/memory/TempHeap.h"

constinit Z6HeapAllocator gZ6HeapAllocator;
constinit Z6FastTempAllocator gZ6FastTempAllocator;
constinit Z6NullAllocator gZ6NullAllocator;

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
