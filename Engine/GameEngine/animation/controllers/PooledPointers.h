#pragma once

#include <cstddef>
#include <cstdint>

// Storage of PooledPointers: blocks of the size-class pools, the heap
// beyond the largest class. Null when none can be had.
void* AllocPointerBlock(size_t bytes);
void FreePointerBlock(void* block, size_t bytes);

// A short array of pointers in 16 bytes whose storage comes from the
// size-class block pools, so that adding allocates nothing from the heap once
// the pools have grown. Elements keep the order they were added in; a full
// array grows by its capacity, at least by kMinStep slots.
//
// A walk (ForEachLatestFirst) may run code that removes elements: while one
// runs, a removed element leaves a hole, which walks skip and the end of the
// outermost walk closes, so no element moves under a walk. Elements added
// meanwhile are not visited. Main thread only.
template <class T, int kMinStep>
class PooledPointers {
public:
    static constexpr int kMaxSize = UINT16_MAX;

    PooledPointers() = default;
    ~PooledPointers() { FreePointerBlock(mpItems, size_t(mCapacity) * sizeof(T*)); }
    PooledPointers(const PooledPointers&) = delete;
    PooledPointers& operator=(const PooledPointers&) = delete;

    // Holes included while a walk runs.
    int GetSize() const { return mCount; }
    int GetCapacity() const { return mCapacity; }
    bool IsEmpty() const { return mCount == 0; }
    bool IsWalking() const { return mWalks != 0; }
    T* operator[](int index) const { return mpItems[index]; }
    T* const* begin() const { return mpItems; }
    T* const* end() const { return mpItems + mCount; }

    // Appends; false when the array is full or no storage can be had.
    bool Add(T* item)
    {
        if (mCount == mCapacity && !Grow())
            return false;
        mpItems[mCount++] = item;
        return true;
    }

    // Removes the first slot holding `item`; false when there is none.
    bool Remove(T* item)
    {
        for (int i = 0; i < mCount; ++i) {
            if (mpItems[i] != item)
                continue;
            if (mWalks) {
                mpItems[i] = nullptr;
                mbHoles = true;
            } else {
                for (int j = i + 1; j < mCount; ++j)
                    mpItems[j - 1] = mpItems[j];
                --mCount;
            }
            return true;
        }
        return false;
    }

    // Empties the array and keeps its storage; not during a walk.
    void Clear() { mCount = 0; }

    // visit(element) for each element, the last added first.
    template <class Visit>
    void ForEachLatestFirst(Visit&& visit)
    {
        if (mCount == 0)
            return;
        ++mWalks;
        for (int i = mCount; i-- > 0;)
            if (T* item = mpItems[i])
                visit(item);
        if (--mWalks == 0 && mbHoles)
            CloseHoles();
    }

private:
    bool Grow()
    {
        if (mCapacity >= kMaxSize)
            return false;
        const int step = mCapacity > kMinStep ? mCapacity : kMinStep;
        const int capacity = mCapacity + step < kMaxSize ? mCapacity + step : kMaxSize;
        auto* items = static_cast<T**>(AllocPointerBlock(size_t(capacity) * sizeof(T*)));
        if (!items)
            return false;
        for (int i = 0; i < mCount; ++i)
            items[i] = mpItems[i];
        FreePointerBlock(mpItems, size_t(mCapacity) * sizeof(T*));
        mpItems = items;
        mCapacity = uint16_t(capacity);
        return true;
    }

    void CloseHoles()
    {
        int kept = 0;
        for (int i = 0; i < mCount; ++i)
            if (mpItems[i])
                mpItems[kept++] = mpItems[i];
        mCount = uint16_t(kept);
        mbHoles = false;
    }

    T** mpItems = nullptr;
    uint16_t mCount = 0;
    uint16_t mCapacity = 0;
    uint16_t mWalks = 0;
    bool mbHoles = false;
};
