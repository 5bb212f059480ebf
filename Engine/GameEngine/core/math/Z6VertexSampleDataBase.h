#pragma once

#include <cstdint>

#include "core/memory/IZ6Allocator.h"
#include "core/memory/TypeBlockPool.h"

// The shared data of vertex samples: a run of vertices (three floats x, y, z
// each, 12 bytes) that every sample referring to it counts once. Records come
// from their own block pool; their vertex bytes from the allocator they were
// made with. Writers never change a record that two samples share: they take
// a private copy first (Z6VertexBufferSample::MakeWritable).
//
// Counts are plain: records are used on the thread that animates them.
class Z6VertexSampleDataBase {
public:
    static constexpr TypePoolCounts kBlockPool = {"Z6VertexSampleDataBase", 512, 512};
    // Every vertex is three floats. A record of another size (only a damaged
    // file could bring one) is refused where it is read, blended or
    // normalised.
    static constexpr int32_t kPointSize = 12;

    // A record without vertices and without references; null when the pool
    // gives nothing.
    static Z6VertexSampleDataBase* Create(IZ6Allocator* allocator);
    // A private copy of the source's vertices, without references; null when
    // the pool or the allocator gives nothing.
    static Z6VertexSampleDataBase* CreateCopy(IZ6Allocator* allocator, const Z6VertexSampleDataBase& source);

    // Adds delta to the reference count; at 0 the record gives its bytes back
    // to its allocator and itself back to its pool.
    void AdjustRefCount(int delta);
    int32_t GetRefCount() const { return mRefCount; }

    // n vertices: the common prefix kept, new vertices zero. False (and the
    // record unchanged) when n is negative or the memory cannot be had.
    bool Resize(int32_t n);
    // Fresh bytes for numVerts x vertSize, their content unset; the old bytes
    // go back first. False (and no vertices left) when the sizes are negative
    // or the memory cannot be had.
    bool ReplaceData(int32_t numVerts, int32_t vertSize);

    // Where the vertex bytes come from.
    IZ6Allocator* GetAllocator() const { return mpAllocator; }
    uint8_t* GetData() { return mpData; }
    const uint8_t* GetData() const { return mpData; }
    // Vertex i, 0 <= i < mNumVerts.
    float* GetVertex(int32_t i) { return reinterpret_cast<float*>(mpData + int64_t(i) * mVertSize); }
    const float* GetVertex(int32_t i) const { return reinterpret_cast<const float*>(mpData + int64_t(i) * mVertSize); }
    int64_t GetByteSize() const { return int64_t(mNumVerts) * mVertSize; }
    bool HasPointVertices() const { return mVertSize == kPointSize; }

    // Same vertex count and size and the same bytes.
    bool operator==(const Z6VertexSampleDataBase& other) const;
    bool operator!=(const Z6VertexSampleDataBase& other) const { return !(*this == other); }

    int32_t mNumVerts = 0;
    int32_t mVertSize = kPointSize;

private:
    friend class TypeBlockPool<Z6VertexSampleDataBase>;
    explicit Z6VertexSampleDataBase(IZ6Allocator* allocator) : mpAllocator(allocator) {}
    ~Z6VertexSampleDataBase();
    Z6VertexSampleDataBase(const Z6VertexSampleDataBase&) = delete;
    Z6VertexSampleDataBase& operator=(const Z6VertexSampleDataBase&) = delete;

    IZ6Allocator* mpAllocator;
    int32_t mRefCount = 0;
    uint8_t* mpData = nullptr;
};
