#pragma once

#include <cstdint>

#include "meta/GetMetaClassDescription.h"

// An owned block of raw bytes inside a resource (pixel data, compiled passes),
// stored as a 32-bit length and the bytes.
class BinaryBuffer {
public:
    BinaryBuffer() = default;
    BinaryBuffer(const BinaryBuffer& other);
    BinaryBuffer& operator=(const BinaryBuffer& other);
    ~BinaryBuffer();

    // Frees the block: no data, size 0.
    void Clear();
    // Replaces the block with `size` bytes, copied from `source` when given
    // (otherwise undefined). A size of 0 or less leaves the buffer empty.
    // False when the heap had no room (the buffer is then empty).
    bool SetData(int32_t size, const void* source);
    void Swap(BinaryBuffer& other);

    void* GetData() { return mpData; }
    const void* GetData() const { return mpData; }
    int32_t GetSize() const { return mDataSize; }

    static const char* GetMetaTypeName() { return "BinaryBuffer"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);

    void* mpData = nullptr;
    int32_t mDataSize = 0;
};
