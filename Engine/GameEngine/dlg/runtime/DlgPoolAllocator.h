#pragma once

#include <cstddef>

#include "dlg/runtime/DlgPooled.h"

// A standard allocator over the run time's block pools: the containers a
// run makes as it starts and advances (its pending nodes, its transitions)
// take their storage from the pools, so once the pools are warm a dialog
// that starts, jumps or is tried out takes nothing from the heap.
template <class T>
struct DlgPoolAllocator {
    using value_type = T;

    DlgPoolAllocator() noexcept = default;
    template <class U>
    DlgPoolAllocator(const DlgPoolAllocator<U>&) noexcept
    {
    }

    T* allocate(size_t count) { return static_cast<T*>(DlgPooled::operator new(count * sizeof(T))); }
    void deallocate(T* storage, size_t count) noexcept { DlgPooled::operator delete(storage, count * sizeof(T)); }

    template <class U>
    bool operator==(const DlgPoolAllocator<U>&) const noexcept
    {
        return true;
    }
};
