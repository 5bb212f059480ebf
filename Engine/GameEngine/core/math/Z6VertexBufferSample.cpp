#include "core/math/Z6VertexBufferSample.h"

#include <cmath>
#include <cstring>

namespace {

// Four floats, added and multiplied lane by lane (also by a float).
typedef float Float4 __attribute__((vector_size(16)));

// d[i] = combine(a[i], b[i]) over a run of `count` floats, four vertices
// (three vectors of four floats) at a time, then the rest one float at a
// time. d may be a. The combine is a copy: its weight then stays in a
// register instead of being read again after every store.
template <class Combine>
void CombinePacked(float* d, const float* a, const float* b, int64_t count, const Combine combine)
{
    int64_t i = 0;
    for (; i + 12 <= count; i += 12) {
        Float4 a0, a1, a2, b0, b1, b2;
        std::memcpy(&a0, a + i, sizeof(a0));
        std::memcpy(&a1, a + i + 4, sizeof(a1));
        std::memcpy(&a2, a + i + 8, sizeof(a2));
        std::memcpy(&b0, b + i, sizeof(b0));
        std::memcpy(&b1, b + i + 4, sizeof(b1));
        std::memcpy(&b2, b + i + 8, sizeof(b2));
        a0 = combine(a0, b0);
        a1 = combine(a1, b1);
        a2 = combine(a2, b2);
        std::memcpy(d + i, &a0, sizeof(a0));
        std::memcpy(d + i + 4, &a1, sizeof(a1));
        std::memcpy(d + i + 8, &a2, sizeof(a2));
    }
    for (; i < count; ++i)
        d[i] = combine(a[i], b[i]);
}

// Applies combine(d, s) to each coordinate of the source's vertices, placed
// from firstVertex on; the destination grows to hold them.
template <class Combine>
bool CombineSamples(Z6VertexSampleDataBase& destination, const Z6VertexSampleDataBase& source, int32_t firstVertex,
                    Combine&& combine)
{
    const int32_t n = source.mNumVerts;
    if (n < 1 || firstVertex < 0 || !source.GetData())
        return true;
    if (!source.HasPointVertices() || !destination.HasPointVertices())
        return false;
    // Callers that start past vertex 0 size the destination beforehand; one
    // that did not still never writes past its end.
    const int64_t needed = int64_t(firstVertex) + n;
    if (needed > INT32_MAX)
        return false;
    if (destination.mNumVerts < needed && !destination.Resize(int32_t(needed)))
        return false;
    float* d = destination.GetVertex(firstVertex);
    CombinePacked(d, d, source.GetVertex(0), int64_t(n) * 3, combine);
    return true;
}

// d + weight x (s - d), per float or per four.
auto BlendBy(float weight)
{
    return [weight](auto d, auto s) { return d + weight * (s - d); };
}

// d + weight x s.
auto AddWeightedBy(float weight)
{
    return [weight](auto d, auto s) { return d + weight * s; };
}

} // namespace

bool Z6PositionSampleData::Blend(Z6VertexSampleDataBase& destination, const Z6VertexSampleDataBase& source,
                                 float weight, int32_t firstVertex)
{
    return CombineSamples(destination, source, firstVertex, BlendBy(weight));
}

bool Z6PositionSampleData::Accumulate(Z6VertexSampleDataBase& destination, const Z6VertexSampleDataBase& source,
                                      int32_t firstVertex)
{
    return CombineSamples(destination, source, firstVertex, [](auto d, auto s) { return d + s; });
}

bool Z6PositionSampleData::AccumulateWeighted(Z6VertexSampleDataBase& destination, const Z6VertexSampleDataBase& source,
                                              float weight, int32_t firstVertex)
{
    return CombineSamples(destination, source, firstVertex, AddWeightedBy(weight));
}

bool Z6PositionSampleData::Subtract(Z6VertexSampleDataBase& destination, const Z6VertexSampleDataBase& source)
{
    return CombineSamples(destination, source, 0, [](auto d, auto s) { return d - s; });
}

bool Z6PositionSampleData::IsPacked(const Z6VertexSampleDataBase* record)
{
    return record && record->GetData() && record->mNumVerts > 0 &&
           record->mVertSize == Z6VertexSampleDataBase::kPointSize;
}

void Z6PositionSampleData::SetBlend(Z6VertexSampleDataBase& destination, const Z6VertexSampleDataBase& a,
                                    const Z6VertexSampleDataBase& b, float weight)
{
    CombinePacked(destination.GetVertex(0), a.GetVertex(0), b.GetVertex(0), int64_t(a.mNumVerts) * 3, BlendBy(weight));
}

void Z6PositionSampleData::SetWeighted(Z6VertexSampleDataBase& destination, const Z6VertexSampleDataBase& source,
                                       float weight, int32_t first, int32_t count)
{
    const float* s = source.GetVertex(first);
    // Zero plus the product, as accumulating into zero vertices gives: a
    // negative zero product comes out positive.
    CombinePacked(destination.GetVertex(first), s, s, int64_t(count) * 3,
                  [weight](auto x, auto) { return decltype(x){} + weight * x; });
}

void Z6PositionSampleData::AddWeighted(Z6VertexSampleDataBase& destination, const Z6VertexSampleDataBase& source,
                                       float weight, int32_t first, int32_t count)
{
    float* d = destination.GetVertex(first);
    CombinePacked(d, d, source.GetVertex(first), int64_t(count) * 3, AddWeightedBy(weight));
}

bool Z6NormalSampleData::Normalize(Z6VertexSampleDataBase& data)
{
    if (!data.HasPointVertices())
        return false;
    if (!data.GetData())
        return true;
    for (int32_t i = 0; i < data.mNumVerts; ++i) {
        float* v = data.GetVertex(i);
        const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (length < 1e-20f)
            continue;
        v[0] = v[0] / length;
        v[1] = v[1] / length;
        v[2] = v[2] / length;
    }
    return true;
}
