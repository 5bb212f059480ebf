#pragma once

#include <cstdint>
#include <new>
#include <type_traits>

#include "animation/controllers/PooledPointers.h"

// A growable array of plain values (copied as bytes) whose storage comes from
// the size-class block pools, the heap beyond the largest class: an array
// that lives as long as one playback allocates nothing from the heap once
// the pools have grown. A full array grows by its capacity, at least by
// kMinStep slots.
template <class T, int kMinStep>
class PooledArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>, "plain values only");
    static_assert(alignof(T) <= 8, "pool blocks are 8-aligned");

public:
    PooledArray() = default;
    ~PooledArray() { FreePointerBlock(mpItems, size_t(mCapacity) * sizeof(T)); }
    PooledArray(const PooledArray&) = delete;
    PooledArray& operator=(const PooledArray&) = delete;

    int GetSize() const { return mSize; }
    int GetCapacity() const { return mCapacity; }
    bool IsEmpty() const { return mSize == 0; }
    T& operator[](int index) { return mpItems[index]; }
    const T& operator[](int index) const { return mpItems[index]; }
    T* begin() { return mpItems; }
    T* end() { return mpItems + mSize; }
    const T* begin() const { return mpItems; }
    const T* end() const { return mpItems + mSize; }

    // Appends; false when no storage can be had (the array is then unchanged).
    bool Add(const T& value)
    {
        if (mSize == mCapacity && !Grow())
            return false;
        mpItems[mSize++] = value;
        return true;
    }

    // Empties the array and keeps its storage.
    void Clear() { mSize = 0; }

private:
    bool Grow()
    {
        const int64_t step = mCapacity > kMinStep ? mCapacity : kMinStep;
        const int64_t capacity = int64_t(mCapacity) + step;
        if (capacity > INT32_MAX / int64_t(sizeof(T)))
            return false;
        auto* items = static_cast<T*>(AllocPointerBlock(size_t(capacity) * sizeof(T)));
        if (!items)
            return false;
        for (int i = 0; i < mSize; ++i)
            new (&items[i]) T(mpItems[i]);
        FreePointerBlock(mpItems, size_t(mCapacity) * sizeof(T));
        mpItems = items;
        mCapacity = int(capacity);
        return true;
    }

    T* mpItems = nullptr;
    int mSize = 0;
    int mCapacity = 0;
};
