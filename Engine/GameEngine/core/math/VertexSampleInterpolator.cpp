/*
 * Evaluates a cubic curve through vertex samples, one coordinate at a time, writing straight into
 * the output. The second sample sets the vertex count.
 */
#include "core/math/VertexSampleInterpolator.h"

#include <algorithm>

namespace {

float Coordinate(const Z6VertexSampleDataBase* point, int32_t vertex, int c)
{
    // Lets control samples be null or shorter than the output.
    if (!point || vertex >= point->mNumVerts || !point->GetData() || !point->HasPointVertices())
        return 0.0f;
    return point->GetVertex(vertex)[c];
}

} // namespace

bool EvaluateVertices(Z6VertexSampleDataBase& out, const Z6VertexSampleDataBase* const points[4], float fraction)
{
    // Checked before resizing, so a rejected output keeps its size.
    if (!out.HasPointVertices())
        return false;
    const int32_t n = points[1] ? points[1]->mNumVerts : 0;
    if (!out.Resize(n))
        return false;
    if (n == 0)
        return true;
    const float t = std::clamp(fraction, 0.0f, 1.0f);
    for (int32_t v = 0; v < n; ++v) {
        float* target = out.GetVertex(v);
        for (int c = 0; c < 3; ++c) {
            const float p0 = Coordinate(points[0], v, c);
            const float p1 = Coordinate(points[1], v, c);
            const float p2 = Coordinate(points[2], v, c);
            const float p3 = Coordinate(points[3], v, c);
            const float a = -0.5f * p0 + 1.5f * p1 - 1.5f * p2 + 0.5f * p3;
            const float b = p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3;
            const float cc = -0.5f * p0 + 0.5f * p2;
            // At t = 0 this gives p1 and at t = 1 p2; points 0, 1, 2, 3 at t = 0.5 give 1.5.
            target[c] = ((a * t + b) * t + cc) * t + p1;
        }
    }
    return true;
}
