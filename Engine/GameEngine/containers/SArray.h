#pragma once

#include "containers/ContainerMetaOperation.h"

// A fixed array of N elements stored in place: no count, no virtual table.
template <class T, int N>
class SArray {
public:
    static_assert(N > 0, "an SArray holds at least one element");

    T mData[N] = {};

    static constexpr int GetSize() { return N; }
    T& operator[](int index) { return mData[index]; }
    const T& operator[](int index) const { return mData[index]; }
    T* begin() { return mData; }
    T* end() { return mData + N; }
    const T* begin() const { return mData; }
    const T* end() const { return mData + N; }

    // Reflection operations, defined with the container descriptions in meta/.
    VELMORA_CONTAINER_META_OP(MetaOperation_Serialize);

    bool operator==(const SArray& other) const
    {
        for (int i = 0; i < N; ++i)
            if (!(mData[i] == other.mData[i]))
                return false;
        return true;
    }
};
