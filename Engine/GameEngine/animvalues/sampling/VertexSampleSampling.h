#pragma once

#include <type_traits>

#include "animvalues/sampling/KeyframeSamplingRules.h"
#include "core/math/Z6VertexBufferSample.h"

// Vertex samples share their keys' data wherever the curve takes a key over
// (the ends, stepped intervals, the four-point rule's control point) and copy
// it only to blend: the vertex blend writes to a private copy, so key data is
// never changed. The four-point rule is P0 itself; normals are then made unit
// length on a private copy (the two-key blend is not renormalised). An
// additive sample is stored as sampled.
template <class S, class A>
struct KeyframeSampling<Z6VertexBufferSample<S, A>>
    : KeyframeSamplingRules<Z6VertexBufferSample<S, A>, KeyframeSampling<Z6VertexBufferSample<S, A>>> {
    using Sample = Z6VertexBufferSample<S, A>;
    static constexpr bool kFourPointReadsP3 = false;

    static void Empty(Sample& out) { out.Release(); }
    // A's vertices moved toward B's by s; B's count wins where it has more
    // vertices (the new ones start at zero), A's beyond it stay. A key without
    // data counts as no vertices and is not given any.
    static void TwoKey(Sample& out, const Sample& a, const Sample& b, float s)
    {
        out = a;
        if (s > 0.999999f && !a.HasData()) {
            out = b;
            return;
        }
        out.Blend(b, s, 0);
    }
    static void FourPoint(Sample& out, const Sample& p0, const Sample&, const Sample&, const Sample&, float)
    {
        out = p0;
        if constexpr (std::is_same_v<S, Z6NormalSampleData>) {
            if (Z6VertexSampleDataBase* data = out.MakeWritable())
                Z6NormalSampleData::Normalize(*data);
        }
    }
};
