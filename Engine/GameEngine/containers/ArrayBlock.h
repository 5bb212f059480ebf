#pragma once

#include <algorithm>
#include <cstddef>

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
