#include "core/math/Z6VertexBufferSample.h"

#include <cmath>
#include <cstring>

namespace {

// Four floats, added and multiplied lane by lane (also by a float).
typedef float Float4 __attribute__((vector_size(16)));

// Applies combine(d, s) to each coordinate of the source's vertices, placed
// from firstVertex on; the destination grows to hold them.
template <class Combine>
bool CombineSamples(Z6VertexSampleDataBase& destination, const Z6VertexSampleDataBase& source, int32_t firstVertex,
                    Combine&& combine)
{
    const int32_t n = source.mNumVerts;
    if (n < 1 || firstVertex < 0 || !source.GetData())
        return true;
    if (source.mVertSize < Z6VertexSampleDataBase::kPointSize ||
        destination.mVertSize < Z6VertexSampleDataBase::kPointSize)
        return true;
    // Callers that start past vertex 0 size the destination beforehand; one
    // that did not still never writes past its end.
    const int64_t needed = int64_t(firstVertex) + n;
    if (needed > INT32_MAX)
        return false;
    if (destination.mNumVerts < needed && !destination.Resize(int32_t(needed)))
        return false;
    constexpr int32_t kPoint = Z6VertexSampleDataBase::kPointSize;
    if (source.mVertSize == kPoint && destination.mVertSize == kPoint) {
        // Packed vertices: one run of floats, four vertices (three vectors
        // of four floats) at a time, then the rest one float at a time.
        float* d = destination.GetVertex(firstVertex);
        const float* s = source.GetVertex(0);
        const int64_t count = int64_t(n) * 3;
        int64_t i = 0;
        for (; i + 12 <= count; i += 12) {
            for (int c = 0; c < 12; c += 4) {
                Float4 a, b;
                std::memcpy(&a, d + i + c, sizeof(a));
                std::memcpy(&b, s + i + c, sizeof(b));
                a = combine(a, b);
                std::memcpy(d + i + c, &a, sizeof(a));
            }
        }
        for (; i < count; ++i)
            d[i] = combine(d[i], s[i]);
        return true;
    }
    for (int32_t k = 0; k < n; ++k) {
        float* d = destination.GetVertex(firstVertex + k);
        const float* s = source.GetVertex(k);
        for (int c = 0; c < 3; ++c)
            d[c] = combine(d[c], s[c]);
    }
    return true;
}

} // namespace

bool Z6PositionSampleData::Blend(Z6VertexSampleDataBase& destination, const Z6VertexSampleDataBase& source,
                                 float weight, int32_t firstVertex)
{
    return CombineSamples(destination, source, firstVertex, [weight](auto d, auto s) { return d + weight * (s - d); });
}

bool Z6PositionSampleData::Accumulate(Z6VertexSampleDataBase& destination, const Z6VertexSampleDataBase& source,
                                      int32_t firstVertex)
{
    return CombineSamples(destination, source, firstVertex, [](auto d, auto s) { return d + s; });
}

bool Z6PositionSampleData::AccumulateWeighted(Z6VertexSampleDataBase& destination, const Z6VertexSampleDataBase& source,
                                              float weight, int32_t firstVertex)
{
    return CombineSamples(destination, source, firstVertex, [weight](auto d, auto s) { return d + weight * s; });
}

bool Z6PositionSampleData::Subtract(Z6VertexSampleDataBase& destination, const Z6VertexSampleDataBase& source)
{
    return CombineSamples(destination, source, 0, [](auto d, auto s) { return d - s; });
}

void Z6NormalSampleData::Normalize(Z6VertexSampleDataBase& data)
{
    if (data.mVertSize < Z6VertexSampleDataBase::kPointSize || !data.GetData())
        return;
    for (int32_t i = 0; i < data.mNumVerts; ++i) {
        float* v = data.GetVertex(i);
        const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (length < 1e-20f)
            continue;
        v[0] = v[0] / length;
        v[1] = v[1] / length;
        v[2] = v[2] / length;
    }
}
