#pragma once

#include "containers/ContainerMetaOperation.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "containers/ArrayBlock.h"
#include "core/memory/Heap.h"

// A growable array of plain values without a virtual table. Elements are
// written into slots and moved between blocks as raw bytes, so only trivially
// copyable types are allowed.
template <class T>
class DArray {
    static_assert(std::is_trivially_copyable_v<T>, "DArray holds plain values only");

public:
    int mSize = 0;
    int mCapacity = 0;
    T* mpStorage = nullptr;

    DArray() = default;

    DArray(const DArray& src)
    {
        CopyArrayElements(mpStorage, mSize, mCapacity, src.mpStorage, src.mSize, src.mCapacity);
    }

    ~DArray()
    {
        mSize = 0;
        Heap::Free(mpStorage);
    }

    // The capacity never shrinks and a large enough block is reused.
    DArray& operator=(const DArray& src)
    {
        if (this == &src)
            return *this;
        mSize = 0;
        CopyArrayElements(mpStorage, mSize, mCapacity, src.mpStorage, src.mSize, src.mCapacity);
        return *this;
    }

    int GetSize() const { return mSize; }
    int GetCapacity() const { return mCapacity; }
    T& operator[](int index) { return mpStorage[index]; }
    const T& operator[](int index) const { return mpStorage[index]; }
    T* begin() { return mpStorage; }
    T* end() { return mpStorage + mSize; }
    const T* begin() const { return mpStorage; }
    const T* end() const { return mpStorage + mSize; }

    // Capacity runs 8, 16, 32 ... False when the heap refuses the block.
    bool Add(const T& value)
    {
        if (mSize == mCapacity && !Grow())
            return false;
        mpStorage[mSize++] = value;
        return true;
    }

    // Takes the next slot as a new element (value-initialized); null when the
    // heap refuses the block.
    T* AddSlot()
    {
        if (mSize == mCapacity && !Grow())
            return nullptr;
        mpStorage[mSize] = T();
        return &mpStorage[mSize++];
    }

    bool SwapElements(int i, int j)
    {
        if (i < 0 || j < 0 || i >= mSize || j >= mSize)
            return false;
        std::swap(mpStorage[i], mpStorage[j]);
        return true;
    }

    // Reallocates to exactly n slots. False when the heap refuses the block.
    bool SetCapacity(int n) { return ResizeArrayBlock(mpStorage, mSize, mCapacity, n); }

    // Reflection operations, defined with the container descriptions in meta/.
    VELMORA_CONTAINER_META_OP(MetaOperation_Serialize);
    VELMORA_CONTAINER_META_OP(MetaOperation_ObjectState);

    static constexpr int kMaxCapacity = 0x7FFFFFFF / int(sizeof(T));

private:
    bool Grow()
    {
        int64_t wanted = mCapacity == 0 ? 8 : int64_t(mCapacity) * 2;
        wanted = std::min<int64_t>(wanted, kMaxCapacity);
        if (wanted <= mCapacity)
            return false;
        return SetCapacity(static_cast<int>(wanted));
    }
};
