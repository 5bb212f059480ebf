#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "core/memory/BlockPool.h"
#include "core/memory/Heap.h"
#include "core/memory/PoolForSize.h"

// Allocator of the standard containers the engine wraps. A single object (a
// tree or list node) comes from the size-class pool of its size; several
// objects at once come from the tracked heap. Stateless: all instances are equal.
template <class T>
class StdAllocator {
public:
    using value_type = T;
    using size_type = size_t;
    using difference_type = std::ptrdiff_t;
    using propagate_on_container_move_assignment = std::true_type;
    using is_always_equal = std::true_type;
    template <class U>
    struct rebind {
        using other = StdAllocator<U>;
    };

    static_assert(alignof(T) <= alignof(std::max_align_t), "heap blocks are not over-aligned");

    // Single objects use a pool only when every block of it suits T's alignment:
    // all size classes are multiples of 8 except Block12, which only 4-byte
    // aligned objects reach.
    static constexpr bool kPooled = sizeof(T) <= BlockPool::kLargestSizeClass && alignof(T) <= 8;

    constexpr StdAllocator() noexcept = default;
    template <class U>
    constexpr StdAllocator(const StdAllocator<U>&) noexcept
    {
    }

    // Throws std::bad_alloc when no memory can be had (the standard containers
    // cannot take a null), std::bad_array_new_length when the byte count overflows.
    T* allocate(size_t count)
    {
        void* p;
        if (count == 1 && kPooled) {
            p = PoolForSize<sizeof(T)>::Get()->Alloc(sizeof(T));
        } else {
            if (count > SIZE_MAX / sizeof(T))
                throw std::bad_array_new_length();
            p = Heap::Alloc(count * sizeof(T));
        }
        if (!p)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }

    // The count must be the one given to allocate: it picks pool or heap again.
    void deallocate(T* p, size_t count) noexcept
    {
        if (!p)
            return;
        if (count == 1 && kPooled)
            PoolForSize<sizeof(T)>::Get()->Free(p);
        else
            Heap::Free(p);
    }

    size_t max_size() const noexcept { return size_t(0xFFFFFFFFu) / sizeof(T); }

    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    template <class U>
    void destroy(U* p) noexcept
    {
        p->~U();
    }
};

template <class T, class U>
constexpr bool operator==(const StdAllocator<T>&, const StdAllocator<U>&) noexcept
{
    return true;
}
