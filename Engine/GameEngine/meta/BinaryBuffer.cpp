/*
 * Owns one heap block and moves it to and from a MetaStream as a 32-bit length followed by the
 * bytes. Allocation goes through SetData and release through Clear, which keep pointer and size in
 * step: either both describe a block or the buffer is null and 0. Reading checks the length
 * against the stream before allocating, so a corrupt count can't demand a huge block.
 */
#include "meta/BinaryBuffer.h"

#include <cstddef>
#include <cstring>
#include <utility>

#include "core/console/ConsoleBase.h"
#include "core/memory/Heap.h"
#include "meta/MetaStream.h"

// If the heap has no room the copy ends up empty, and nothing reports it here.
BinaryBuffer::BinaryBuffer(const BinaryBuffer& other)
{
    if (other.mDataSize > 0)
        SetData(other.mDataSize, other.mpData);
}

BinaryBuffer& BinaryBuffer::operator=(const BinaryBuffer& other)
{
    if (this != &other) {
        // The copy takes the new block; after the swap its destructor frees the old one.
        BinaryBuffer copy(other);
        Swap(copy);
    }
    return *this;
}

BinaryBuffer::~BinaryBuffer()
{
    Clear();
}

void BinaryBuffer::Clear()
{
    Heap::Free(mpData);
    mpData = nullptr;
    mDataSize = 0;
}

bool BinaryBuffer::SetData(int32_t size, const void* source)
{
    // The old block goes before the new one is filled, so source must not point into this buffer.
    Clear();
    if (size <= 0)
        return true;
    mpData = Heap::Alloc(size_t(size));
    if (!mpData)
        return false;
    // Set only once the block exists, so a failed allocation leaves size 0.
    mDataSize = size;
    if (source)
        std::memcpy(mpData, source, size_t(size));
    return true;
}

void BinaryBuffer::Swap(BinaryBuffer& other)
{
    std::swap(mpData, other.mpData);
    std::swap(mDataSize, other.mDataSize);
}

MetaOpResult BinaryBuffer::MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                   void* pUserData)
{
    auto* buffer = static_cast<BinaryBuffer*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!buffer || !stream)
        return eMetaOp_Fail;
    if (stream->IsWriting()) {
        // A buffer without a block is written as length 0, whatever mDataSize says.
        int32_t size = buffer->mpData ? buffer->mDataSize : 0;
        stream->WriteData(&size, sizeof(size));
        if (size > 0)
            stream->WriteData(buffer->mpData, size);
        return eMetaOp_Succeed;
    }

    int32_t size = 0;
    buffer->Clear();
    if (stream->ReadData(&size, sizeof(size)) != int(sizeof(size)))
        return eMetaOp_Fail;
    // A negative length is accepted as empty, just like 0.
    if (size <= 0)
        return eMetaOp_Succeed;
    // The length comes from the file: it must fit in what the stream still holds.
    if (int64_t(size) > stream->GetBytesRemaining()) {
        ConsolePrintf(0, nullptr, "(\"%s\") Binary buffer of %d bytes runs past the end of the stream.\n",
                      stream->GetFileName().c_str(), size);
        stream->SetFailed();
        return eMetaOp_Fail;
    }
    if (!buffer->SetData(size, nullptr)) {
        stream->SetFailed();
        return eMetaOp_Fail;
    }
    if (stream->ReadData(buffer->mpData, size) != size) {
        // A short read drops the partly filled block rather than leaving undefined bytes in it.
        buffer->Clear();
        return eMetaOp_Fail;
    }
    return eMetaOp_Succeed;
}

MetaClassDescription* BinaryBuffer::DescribeMetaClass(MetaClassDescription* d)
{
    static MetaOperationDescription sSerialize;
    static MetaMemberDescription sDataSize;
    d->mLifecycle = &MetaLifecycle<BinaryBuffer>::kTable;
    d->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize, &BinaryBuffer::MetaOperation_Serialize);
    // Only the size is described as a member; the bytes travel through the Serialize operation
    // above.
    d->AddMember(&sDataSize, "mDataSize", offsetof(BinaryBuffer, mDataSize), 0, &GetMetaClassDescription<int>);
    return d;
}
