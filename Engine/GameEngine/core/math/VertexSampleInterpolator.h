#pragma once

#include <cstdint>

#include "core/math/Z6VertexBufferSample.h"

// The vertices of the segment written to `out`, resized to points[1]'s count.
bool EvaluateVertices(Z6VertexSampleDataBase& out, const Z6VertexSampleDataBase* const points[4], float fraction);

// The Catmull-Rom segment between two vertex samples P1 and P2, shaped by the
// control samples P0 and P3 around them: per vertex and coordinate, with
// a = -P0/2 + 3 P1/2 - 3 P2/2 + P3/2, b = P0 - 5 P1/2 + 2 P2 - P3/2,
// c = -P0/2 + P2/2 and d = P1, the value at t is ((a t + b) t + c) t + d.
// It holds the four samples (shared, not copied) and computes every vertex
// straight into the output, so an evaluation allocates nothing beyond what
// the output needs. Vertices a control sample lacks count as zero.
template <class Sample>
class VertexSampleInterpolator {
public:
    VertexSampleInterpolator(const Sample& p0, const Sample& p1, const Sample& p2, const Sample& p3)
        : mPoints{p0, p1, p2, p3}
    {
    }

    // `out` becomes the curve at `fraction` (clamped to [0, 1]) with P1's
    // vertex count, on private data. False when no memory can be had.
    bool Evaluate(Sample& out, float fraction) const
    {
        const Z6VertexSampleDataBase* points[4];
        for (int k = 0; k < 4; ++k)
            points[k] = mPoints[k].GetData();
        Z6VertexSampleDataBase* data = out.MakeWritable();
        return data && EvaluateVertices(*data, points, fraction);
    }

private:
    Sample mPoints[4];
};
