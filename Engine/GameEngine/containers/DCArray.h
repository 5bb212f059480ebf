#pragma once

#include <algorithm>
#include <cstdint>
#include <new>
#include <type_traits>

#include "containers/ArrayBlock.h"
#include "containers/ArrayElementDefault.h"
#include "containers/ContainerInterface.h"
#include "core/memory/Heap.h"
#include "core/seams/MetaTypeSeam.h"

// The engine's growable array: one block from the tracked heap, a count and a
// capacity. Elements move between blocks by copy construction and destruction,
// never as raw bytes, so element types that own something stay sound.
template <class T>
class DCArray : public ContainerInterface {
public:
    int mSize = 0;
    int mCapacity = 0;
    T* mpStorage = nullptr;

    DCArray() = default;

    // The copy keeps the source's capacity, not merely its size.
    DCArray(const DCArray& src) : ContainerInterface(src)
    {
        CopyArrayElements(mpStorage, mSize, mCapacity, src.mpStorage, src.mSize, src.mCapacity);
    }

    ~DCArray() override
    {
        DestroyAll();
        Heap::Free(mpStorage);
    }

    // Capacity never shrinks by assignment; a block that is large enough is
    // reused. Assigning an array to itself does nothing.
    DCArray& operator=(const DCArray& src)
    {
        if (this == &src)
            return *this;
        DestroyAll();
        CopyArrayElements(mpStorage, mSize, mCapacity, src.mpStorage, src.mSize, src.mCapacity);
        return *this;
    }

    int GetSize() const { return mSize; }
    int GetCapacity() const { return mCapacity; }
    bool IsEmpty() const { return mSize == 0; }

    T& operator[](int index) { return mpStorage[index]; }
    const T& operator[](int index) const { return mpStorage[index]; }
    T* begin() { return mpStorage; }
    T* end() { return mpStorage + mSize; }
    const T* begin() const { return mpStorage; }
    const T* end() const { return mpStorage + mSize; }

    // Appends a copy. Engine code grows by at least 10 slots; the few callers
    // that grow the way InsertElement does pass a step of 4. False only when
    // the heap refuses the block (the array is then unchanged).
    bool Add(const T& value, int minStep = 10)
    {
        const int size = mSize;
        if (size == mCapacity && !Grow(minStep))
            return false;
        new (&mpStorage[size]) T(value);
        mSize = size + 1;
        return true;
    }

    // Appends a default element and returns it; null when the heap refuses.
    T* AddDefault(int minStep = 10)
    {
        if (mSize == mCapacity && !Grow(minStep))
            return nullptr;
        new (&mpStorage[mSize]) T();
        return &mpStorage[mSize++];
    }

    // Reallocates to exactly n slots; every growth path goes through here.
    // False when the heap refuses the block, and nothing changes then.
    bool SetCapacity(int n) { return ResizeArrayBlock(mpStorage, mSize, mCapacity, n); }

    // Grows by max(capacity, minStep) slots, saturating below the int range.
    bool Grow(int minStep)
    {
        int64_t wanted = int64_t(mCapacity) + std::max<int64_t>(mCapacity, minStep);
        if (wanted > kMaxCapacity)
            wanted = kMaxCapacity;
        if (wanted <= mCapacity)
            return false;
        return SetCapacity(static_cast<int>(wanted));
    }

    // Destroys every element; the block and the capacity stay.
    void Clear() { DestroyAll(); }

    // ContainerInterface
    MetaClassDescription* GetContainerDataClassDescription() override
    {
        return MetaTypeSeam<T>::Get().GetDescription();
    }
    int GetNumElements() const override { return mSize; }
    String GetElementName(int index) override { return IndexName(index); }
    // Scripts pass indexes straight through, so one outside the elements
    // gives null rather than an address past the block.
    void* GetElement(int index) override { return index >= 0 && index < mSize ? &mpStorage[index] : nullptr; }

    // Reserves count more slots and makes the count `count`, the new ones
    // default elements. Meant for an empty array; on a longer one the
    // elements past `count` are destroyed.
    void AllocateElements(int count) override
    {
        if (count < 0)
            return;
        if (count != 0 && !SetCapacity(static_cast<int>(std::min<int64_t>(int64_t(mCapacity) + count, kMaxCapacity))))
            return;
        count = std::min(count, mCapacity);
        while (mSize > count)
            mpStorage[--mSize].~T();
        for (; mSize < count; ++mSize)
            new (&mpStorage[mSize]) T(ArrayElementDefault<T>::Make());
    }

    void ClearElements() override { DestroyAll(); }

    // An index at or past the last position removes the last element.
    void RemoveElement(int index) override
    {
        if (mSize == 0 || index < 0)
            return;
        for (int j = index; j < mSize - 1; ++j)
            mpStorage[j] = mpStorage[j + 1];
        --mSize;
        mpStorage[mSize].~T();
    }

    // The index must lie in [0, count]; the count itself appends.
    void InsertElement(int index, const void* key, const void* value, MetaClassDescription* valueDescription) override
    {
        if (index < 0 || index > mSize)
            return;
        if (mSize == mCapacity && !Grow(4))
            return;
        new (&mpStorage[mSize]) T(ArrayElementDefault<T>::Make());
        ++mSize;
        for (int j = mSize - 1; j > index; --j)
            mpStorage[j] = mpStorage[j - 1];
        SetElement(index, key, value, valueDescription);
    }

    void SetElement(int index, const void*, const void* value, MetaClassDescription*) override
    {
        if (index < 0 || index >= mSize)
            return;
        if (value)
            mpStorage[index] = *static_cast<const T*>(value);
        else
            mpStorage[index] = ArrayElementDefault<T>::Make();
    }

    // Reflection operations, defined with the container descriptions in meta/.
    VELMORA_CONTAINER_META_OP(MetaOperation_Serialize);
    VELMORA_CONTAINER_META_OP(MetaOperation_ObjectState);
    VELMORA_CONTAINER_META_OP(MetaOperation_Equivalence);

    static constexpr int kMaxCapacity = 0x7FFFFFFF / (sizeof(T) > 0 ? int(sizeof(T)) : 1);

private:
    void DestroyAll()
    {
        for (int i = 0; i < mSize; ++i)
            mpStorage[i].~T();
        mSize = 0;
    }
};
