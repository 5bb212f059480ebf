/*
 * Routes C++ allocation to the tracked heap by replacing the global operators. The plain forms try
 * heap_count::Alloc and fall back to Allocate, which holds the retry loop; the aligned forms go
 * there directly, and the nothrow forms through a wrapper that turns exceptions into null. Blocks
 * from any of these paths may end in either heap_count::Free or Heap::Free, so both must accept
 * all of them.
 */
#include <cstddef>
#include <new>

#include "core/memory/Heap.h"
#include "core/memory/HeapCount.h"

// Every form of the global operator new and delete, through the tracked heap.
// Failure follows the standard: the new-handler is called until it gives up,
// then std::bad_alloc (or null for the nothrow forms).

namespace {

// The alignment that plain new has to provide anyway; only stricter requests need AllocAligned.
constexpr std::size_t kPlain = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

void* Allocate(std::size_t size, std::size_t alignment)
{
    for (;;) {
        void* p = alignment <= kPlain ? Heap::Alloc(size) : Heap::AllocAligned(size, alignment);
        if (p)
            return p;
        // Read anew on each round, because a handler may replace or remove itself while it runs.
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        // A handler that returns asks for another try. It must have freed memory, changed the
        // handler or thrown, or the loop does not end.
        handler();
    }
}

void* AllocateNoThrow(std::size_t size, std::size_t alignment) noexcept
{
    // Going through Allocate keeps the new-handler in play for the nothrow forms. The catch also
    // covers exceptions thrown by the handler, which would otherwise end the program at the
    // noexcept boundary.
    try {
        return Allocate(size, alignment);
    } catch (...) {
        return nullptr;
    }
}

} // namespace

// The plain forms take the heap's inline path: they are most of the calls.
void* operator new(std::size_t size)
{
    // Null here is not yet a failure: Allocate tries again and only then turns to the handler.
    if (void* p = heap_count::Alloc(size, Heap::kMaxRequest)) [[likely]]
        return p;
    return Allocate(size, kPlain);
}

void* operator new[](std::size_t size)
{
    if (void* p = heap_count::Alloc(size, Heap::kMaxRequest)) [[likely]]
        return p;
    return Allocate(size, kPlain);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return AllocateNoThrow(size, kPlain);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return AllocateNoThrow(size, kPlain);
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    return Allocate(size, static_cast<std::size_t>(alignment));
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return Allocate(size, static_cast<std::size_t>(alignment));
}

void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateNoThrow(size, static_cast<std::size_t>(alignment));
}

void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateNoThrow(size, static_cast<std::size_t>(alignment));
}

void operator delete(void* p) noexcept
{
    heap_count::Free(p);
}

void operator delete[](void* p) noexcept
{
    heap_count::Free(p);
}

// The size is not needed, since the heap is given only the pointer.
void operator delete(void* p, std::size_t) noexcept
{
    heap_count::Free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    heap_count::Free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    Heap::Free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    Heap::Free(p);
}

// Over-aligned blocks go back through the same call as others, without their alignment.
void operator delete(void* p, std::align_val_t) noexcept
{
    Heap::Free(p);
}

void operator delete[](void* p, std::align_val_t) noexcept
{
    Heap::Free(p);
}

void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    Heap::Free(p);
}

void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    Heap::Free(p);
}

void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    Heap::Free(p);
}

void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    Heap::Free(p);
}
