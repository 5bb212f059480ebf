#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

#include "core/memory/Heap.h"

// Makes an array's block hold at least `wanted` elements for an assignment:
// a block that is large enough is kept (capacity never shrinks), a smaller one
// is replaced. False when no new block could be had; capacity is then 0.
template <class T>
bool ReserveArrayBlockForAssign(T*& storage, int& capacity, int wanted)
{
    if (storage && capacity < wanted) {
        Heap::Free(storage);
        storage = nullptr;
    }
    const int newCapacity = std::max(capacity, wanted);
    if (newCapacity > 0 && !storage) {
        storage = static_cast<T*>(Heap::Alloc(sizeof(T) * static_cast<size_t>(newCapacity)));
        if (!storage) {
            capacity = 0;
            return false;
        }
    }
    capacity = newCapacity;
    return true;
}

// Moves an array's elements into a block of exactly n slots (none for n <= 0),
// keeping the first min(size, n). The one reallocation path of the arrays:
// plain values go through Heap::Realloc, so large blocks grow without a copy;
// other elements are copy-constructed into the new block and destroyed in the
// old one. False when the heap refuses the block; nothing changes then.
template <class T>
bool ResizeArrayBlock(T*& storage, int& size, int& capacity, int n)
{
    if (n == capacity)
        return true;
    if constexpr (std::is_trivially_copyable_v<T>) {
        if (storage && n > 0) {
            T* block = static_cast<T*>(Heap::Realloc(storage, sizeof(T) * static_cast<size_t>(n)));
            if (!block)
                return false;
            storage = block;
            size = std::min(size, n);
            capacity = n;
            return true;
        }
    }
    T* block = nullptr;
    if (n > 0) {
        block = static_cast<T*>(Heap::Alloc(sizeof(T) * static_cast<size_t>(n)));
        if (!block)
            return false;
    }
    const int kept = std::min(size, std::max(n, 0));
    for (int i = 0; i < kept; ++i)
        new (&block[i]) T(storage[i]);
    for (int i = 0; i < size; ++i)
        storage[i].~T();
    Heap::Free(storage);
    storage = block;
    size = kept;
    capacity = n;
    return true;
}

// Copies another array's elements into this array's block, for a copy or an
// assignment: the block keeps room for the other's capacity (see above). The
// array must hold no elements. False when no block could be had; the array is
// then empty with capacity 0.
template <class T>
bool CopyArrayElements(T*& storage, int& size, int& capacity, const T* from, int fromSize, int fromCapacity)
{
    if (!ReserveArrayBlockForAssign(storage, capacity, fromCapacity))
        return false;
    if constexpr (std::is_trivially_copyable_v<T>) {
        if (fromSize > 0)
            std::memcpy(static_cast<void*>(storage), static_cast<const void*>(from),
                        sizeof(T) * static_cast<size_t>(fromSize));
    } else {
        for (int i = 0; i < fromSize; ++i)
            new (&storage[i]) T(from[i]);
    }
    size = fromSize;
    return true;
}
