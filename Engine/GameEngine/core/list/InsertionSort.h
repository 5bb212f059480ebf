#pragma once

#include <cstddef>

// For the engine's short fixed arrays: stable (equal items keep their order,
// so frames repeat), needs no memory, and g++'s -O2 bounds check reads it
// right where it misreads std::sort over a fixed array.
template <typename T, typename Before>
void InsertionSort(T* items, size_t count, Before before)
{
    for (size_t i = 1; i < count; ++i) {
        const T item = items[i];
        size_t j = i;
        for (; j > 0 && before(item, items[j - 1]); --j)
            items[j] = items[j - 1];
        items[j] = item;
    }
}
