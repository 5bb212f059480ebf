/*
 * Makes, sizes, copies and destroys counted vertex records. A record comes from the block pool
 * with a count of zero, while its vertex bytes come from the allocator it was given. ReplaceData
 * and Resize both keep mNumVerts matched to the bytes held, even when they fail.
 */
#include "core/math/Z6VertexSampleDataBase.h"

#include <algorithm>
#include <cstring>

#include "core/memory/Heap.h"

Z6VertexSampleDataBase* Z6VertexSampleDataBase::Create(IZ6Allocator* allocator)
{
    return TypeBlockPool<Z6VertexSampleDataBase>::New(allocator ? allocator : &Z6HeapAllocator::Instance());
}

Z6VertexSampleDataBase* Z6VertexSampleDataBase::CreateCopy(IZ6Allocator* allocator,
                                                           const Z6VertexSampleDataBase& source)
{
    Z6VertexSampleDataBase* copy = Create(allocator);
    if (!copy)
        return nullptr;
    if (!copy->ReplaceData(source.mNumVerts, source.mVertSize)) {
        // No sample has counted the copy yet, so no later release would free it.
        TypeBlockPool<Z6VertexSampleDataBase>::Delete(copy);
        return nullptr;
    }
    if (source.mpData && copy->mpData)
        std::memcpy(copy->mpData, source.mpData, size_t(source.GetByteSize()));
    return copy;
}

Z6VertexSampleDataBase::~Z6VertexSampleDataBase()
{
    mpAllocator->Free(mpData);
}

void Z6VertexSampleDataBase::AdjustRefCount(int delta)
{
    mRefCount += delta;
    // The record may be gone after this, so callers must not touch it unless they hold another
    // reference.
    if (mRefCount <= 0)
        TypeBlockPool<Z6VertexSampleDataBase>::Delete(this);
}

bool Z6VertexSampleDataBase::ReplaceData(int32_t numVerts, int32_t vertSize)
{
    mpAllocator->Free(mpData);
    mpData = nullptr;
    // Cleared before any exit, so a failure leaves an empty record instead of a count over freed
    // bytes.
    mNumVerts = 0;
    if (numVerts < 0 || vertSize < 0)
        return false;
    mVertSize = vertSize;
    const int64_t bytes = int64_t(numVerts) * vertSize;
    if (bytes > 0) {
        if (size_t(bytes) > Heap::kMaxRequest || !(mpData = static_cast<uint8_t*>(mpAllocator->Alloc(size_t(bytes)))))
            return false;
    }
    mNumVerts = numVerts;
    return true;
}

bool Z6VertexSampleDataBase::Resize(int32_t n)
{
    if (n == mNumVerts)
        return true;
    if (n < 0)
        return false;
    const int64_t bytes = int64_t(n) * mVertSize;
    uint8_t* data = nullptr;
    if (bytes > 0) {
        if (size_t(bytes) > Heap::kMaxRequest || !(data = static_cast<uint8_t*>(mpAllocator->Alloc(size_t(bytes)))))
            return false;
        std::memset(data, 0, size_t(bytes));
        // Growing from 4 to 10 vertices of 12 bytes keeps min(120, 48) = 48 bytes, leaving 72
        // zero.
        const int64_t kept = std::min(bytes, GetByteSize());
        if (kept > 0 && mpData)
            std::memcpy(data, mpData, size_t(kept));
    }
    // Freed only once the new bytes are filled, so a failed allocation leaves the record intact.
    mpAllocator->Free(mpData);
    mpData = data;
    mNumVerts = n;
    return true;
}

bool Z6VertexSampleDataBase::operator==(const Z6VertexSampleDataBase& other) const
{
    if (mNumVerts != other.mNumVerts || mVertSize != other.mVertSize)
        return false;
    const int64_t bytes = GetByteSize();
    return bytes <= 0 || (mpData && other.mpData && std::memcmp(mpData, other.mpData, size_t(bytes)) == 0);
}
