#pragma once

#include <cstdint>
#include <cstring>
#include <utility>

#include "core/math/Z6VertexSampleDataBase.h"
#include "core/memory/IZ6Allocator.h"

// Per-vertex arithmetic of vertex samples, three floats per vertex. The
// destination is the record written; n is the source's vertex count. Nothing
// happens when n < 1; a destination with fewer than first + n vertices grows
// first (new vertices zero). Records whose vertices are narrower than three
// floats are left alone.
struct Z6PositionSampleData {
    // d += weight x (s - d) on vertices first .. first + n - 1. False when the
    // destination could not grow.
    static bool Blend(Z6VertexSampleDataBase& destination, const Z6VertexSampleDataBase& source, float weight,
                      int32_t firstVertex);
    // d += s on the same vertices (an additive animation's offsets).
    static bool Accumulate(Z6VertexSampleDataBase& destination, const Z6VertexSampleDataBase& source,
                           int32_t firstVertex);
};

// Normals blend like positions (without renormalising) and can be made unit
// length afterwards.
struct Z6NormalSampleData : Z6PositionSampleData {
    // Every vertex divided by its length; vertices shorter than 1e-20 stay.
    static void Normalize(Z6VertexSampleDataBase& data);
};

// A vertex sample: one counted reference to shared vertex data, or none (the
// empty sample). Copies share the data; MakeWritable gives this sample a
// private copy before anything writes to it. S is the sample kind
// (Z6PositionSampleData or Z6NormalSampleData) and A names the allocator new
// data takes its bytes from (the tracked heap for Z6HeapAllocator).
template <class S, class A>
class Z6VertexBufferSample {
public:
    using Kind = S;

    Z6VertexBufferSample() = default;
    Z6VertexBufferSample(const Z6VertexBufferSample& other) : mpData(other.mpData)
    {
        if (mpData)
            mpData->AdjustRefCount(1);
    }
    Z6VertexBufferSample(Z6VertexBufferSample&& other) noexcept : mpData(std::exchange(other.mpData, nullptr)) {}
    ~Z6VertexBufferSample() { Release(); }

    // The new data is counted before the old is released.
    Z6VertexBufferSample& operator=(const Z6VertexBufferSample& other)
    {
        SetData(other.mpData);
        return *this;
    }
    Z6VertexBufferSample& operator=(Z6VertexBufferSample&& other) noexcept
    {
        if (this != &other) {
            Release();
            mpData = std::exchange(other.mpData, nullptr);
        }
        return *this;
    }

    // The shared data, or null.
    Z6VertexSampleDataBase* GetData() const { return mpData; }
    bool HasData() const { return mpData != nullptr; }
    int32_t GetVertexCount() const { return mpData ? mpData->mNumVerts : 0; }

    // Refers to `data` (null empties the sample).
    void SetData(Z6VertexSampleDataBase* data)
    {
        if (data)
            data->AdjustRefCount(1);
        Z6VertexSampleDataBase* old = std::exchange(mpData, data);
        if (old)
            old->AdjustRefCount(-1);
    }
    void Release() { SetData(nullptr); }

    // The data, first giving an empty sample an empty block (no vertices,
    // vertex size 12). Null when no block can be had.
    Z6VertexSampleDataBase* GetSampleData()
    {
        if (!mpData)
            SetData(Z6VertexSampleDataBase::Create(Allocator()));
        return mpData;
    }

    // The data made private: an empty sample gets an empty block and shared
    // data is replaced by a copy. Null when no memory can be had; the sample
    // is then empty.
    Z6VertexSampleDataBase* MakeWritable()
    {
        if (!mpData || mpData->GetRefCount() <= 1)
            return GetSampleData();
        SetData(Z6VertexSampleDataBase::CreateCopy(Allocator(), *mpData));
        return mpData;
    }

    // The source's vertices copied into private data. False when no memory
    // can be had.
    bool CopyFrom(const Z6VertexBufferSample& source)
    {
        Z6VertexSampleDataBase* data = MakeWritable();
        if (!data)
            return false;
        const Z6VertexSampleDataBase* from = source.mpData;
        if (!from)
            return data->Resize(0);
        if (data == from)
            return true;
        if (!data->ReplaceData(from->mNumVerts, from->mVertSize))
            return false;
        if (from->GetByteSize() > 0)
            std::memcpy(data->GetData(), from->GetData(), size_t(from->GetByteSize()));
        return true;
    }

    // The source blended in by weight (S::Blend) on private data. A source
    // without data changes nothing. False when no memory can be had.
    bool Blend(const Z6VertexBufferSample& source, float weight, int32_t firstVertex = 0)
    {
        if (source.GetVertexCount() < 1)
            return MakeWritable() != nullptr;
        // The source may be this sample's own data: keep it alive through the copy.
        const Z6VertexBufferSample keep(source);
        Z6VertexSampleDataBase* data = MakeWritable();
        return data && S::Blend(*data, *keep.mpData, weight, firstVertex);
    }

    // The source added in (S::Accumulate) on private data; as Blend otherwise.
    bool Accumulate(const Z6VertexBufferSample& source, int32_t firstVertex = 0)
    {
        if (source.GetVertexCount() < 1)
            return MakeWritable() != nullptr;
        const Z6VertexBufferSample keep(source);
        Z6VertexSampleDataBase* data = MakeWritable();
        return data && S::Accumulate(*data, *keep.mpData, firstVertex);
    }

    static IZ6Allocator* Allocator() { return &gZ6HeapAllocator; }

private:
    Z6VertexSampleDataBase* mpData = nullptr;
};
