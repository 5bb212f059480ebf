#pragma once

#include <cstdint>
#include <cstring>
#include <utility>

#include "core/math/Z6VertexSampleDataBase.h"
#include "core/memory/IZ6Allocator.h"

// Per-vertex arithmetic of vertex samples, three floats per vertex. The
// destination is the record written; n is the source's vertex count. Nothing
// happens when n < 1; a destination with fewer than first + n vertices grows
// first (new vertices zero), so a write at a start vertex never runs past its
// end. Each returns false, the destination untouched, when either record's
// vertices are not three floats, and false when the destination could not
// grow.
struct Z6PositionSampleData {
    // d += weight x (s - d) on vertices first .. first + n - 1.
    static bool Blend(Z6VertexSampleDataBase& destination, const Z6VertexSampleDataBase& source, float weight,
                      int32_t firstVertex);
    // d += s on the same vertices (an additive animation's offsets).
    static bool Accumulate(Z6VertexSampleDataBase& destination, const Z6VertexSampleDataBase& source,
                           int32_t firstVertex);
    // d += weight x s on the same vertices.
    static bool AccumulateWeighted(Z6VertexSampleDataBase& destination, const Z6VertexSampleDataBase& source,
                                   float weight, int32_t firstVertex);
    // d -= s from vertex 0.
    static bool Subtract(Z6VertexSampleDataBase& destination, const Z6VertexSampleDataBase& source);

    // Packed records: data present, at least one vertex of three floats.
    static bool IsPacked(const Z6VertexSampleDataBase* record);
    // One-pass and partial forms on packed records of one vertex count, the
    // destination included (unchecked); vertex for vertex their results are
    // those of the whole-record steps.
    //   d = a + weight x (b - a): a copied, then b blended in.
    static void SetBlend(Z6VertexSampleDataBase& destination, const Z6VertexSampleDataBase& a,
                         const Z6VertexSampleDataBase& b, float weight);
    //   d = weight x s on vertices first .. first + count - 1: AccumulateWeighted
    //   into zero vertices.
    static void SetWeighted(Z6VertexSampleDataBase& destination, const Z6VertexSampleDataBase& source, float weight,
                            int32_t first, int32_t count);
    //   d += weight x s on the same vertices.
    static void AddWeighted(Z6VertexSampleDataBase& destination, const Z6VertexSampleDataBase& source, float weight,
                            int32_t first, int32_t count);
};

// Normals blend like positions (without renormalising) and can be made unit
// length afterwards.
struct Z6NormalSampleData : Z6PositionSampleData {
    // Every vertex divided by its length; vertices shorter than 1e-20 stay.
    // False, the record untouched, when its vertices are not three floats.
    static bool Normalize(Z6VertexSampleDataBase& data);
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
    Z6VertexSampleDataBase* MakeWritable() { return MakeWritable(Allocator()); }
    // The same, a new block taking its bytes from `allocator` (the mixers'
    // scratch, for blocks that live for one evaluation).
    Z6VertexSampleDataBase* MakeWritable(IZ6Allocator* allocator)
    {
        if (!mpData)
            return AllocateData(allocator);
        if (mpData->GetRefCount() > 1)
            SetData(Z6VertexSampleDataBase::CreateCopy(allocator, *mpData));
        return mpData;
    }

    // A new empty block (no vertices, vertex size 12) from `allocator` in
    // place of the data. Null when the pool gives nothing; the sample is then
    // empty.
    Z6VertexSampleDataBase* AllocateData(IZ6Allocator* allocator)
    {
        SetData(Z6VertexSampleDataBase::Create(allocator));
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
        if (!ShapeLike(*data, *from))
            return false;
        if (from->GetByteSize() > 0)
            std::memcpy(data->GetData(), from->GetData(), size_t(from->GetByteSize()));
        return true;
    }

    // CopyFrom(a), then Blend(b, weight): one pass over the vertices when a
    // and b are packed and of one count. False, as CopyFrom, when the copy
    // cannot be made (b is then not blended in).
    bool CopyBlend(const Z6VertexBufferSample& a, const Z6VertexBufferSample& b, float weight)
    {
        const Z6VertexSampleDataBase* from = a.mpData;
        const Z6VertexSampleDataBase* to = b.mpData;
        if (this == &a || this == &b || !S::IsPacked(from) || !S::IsPacked(to) || from->mNumVerts != to->mNumVerts) {
            if (!CopyFrom(a))
                return false;
            Blend(b, weight, 0);
            return true;
        }
        Z6VertexSampleDataBase* data = MakeWritable();
        if (!data || !ShapeLike(*data, *from))
            return false;
        S::SetBlend(*data, *from, *to, weight);
        return true;
    }

    // The source blended in by weight (S::Blend) on private data. A source
    // without data changes nothing. False when no memory can be had.
    bool Blend(const Z6VertexBufferSample& source, float weight, int32_t firstVertex = 0)
    {
        return Combine(source, Allocator(),
                       [weight, firstVertex](Z6VertexSampleDataBase& d, const Z6VertexSampleDataBase& s) {
                           return S::Blend(d, s, weight, firstVertex);
                       });
    }

    // The source added in (S::Accumulate) on private data; as Blend otherwise.
    bool Accumulate(const Z6VertexBufferSample& source, int32_t firstVertex = 0)
    {
        return Combine(source, Allocator(), [firstVertex](Z6VertexSampleDataBase& d, const Z6VertexSampleDataBase& s) {
            return S::Accumulate(d, s, firstVertex);
        });
    }
    // The source added in by weight (S::AccumulateWeighted); a private block
    // this needs takes its bytes from `allocator`.
    bool AccumulateWeighted(const Z6VertexBufferSample& source, float weight, int32_t firstVertex = 0,
                            IZ6Allocator* allocator = Allocator())
    {
        return Combine(source, allocator,
                       [weight, firstVertex](Z6VertexSampleDataBase& d, const Z6VertexSampleDataBase& s) {
                           return S::AccumulateWeighted(d, s, weight, firstVertex);
                       });
    }
    // The source taken off from vertex 0 (S::Subtract).
    bool Subtract(const Z6VertexBufferSample& source)
    {
        return Combine(source, Allocator(),
                       [](Z6VertexSampleDataBase& d, const Z6VertexSampleDataBase& s) { return S::Subtract(d, s); });
    }

    static IZ6Allocator* Allocator() { return &Z6HeapAllocator::Instance(); }

private:
    // `data` takes from's vertex count and size; same shape: its bytes stay
    // and nothing is allocated.
    static bool ShapeLike(Z6VertexSampleDataBase& data, const Z6VertexSampleDataBase& from)
    {
        if (data.mNumVerts == from.mNumVerts && data.mVertSize == from.mVertSize && data.GetData())
            return true;
        return data.ReplaceData(from.mNumVerts, from.mVertSize);
    }

    template <class Operation>
    bool Combine(const Z6VertexBufferSample& source, IZ6Allocator* allocator, Operation&& operation)
    {
        if (source.GetVertexCount() < 1)
            return MakeWritable(allocator) != nullptr;
        // The source may be this sample's own data: keep it alive through the copy.
        const Z6VertexBufferSample keep(source);
        Z6VertexSampleDataBase* data = MakeWritable(allocator);
        return data && operation(*data, *keep.mpData);
    }

    Z6VertexSampleDataBase* mpData = nullptr;
};
