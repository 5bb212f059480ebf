#pragma once

#include <type_traits>
#include <utility>

#include "animvalues/sampling/KeyframeSamplingRules.h"
#include "core/math/VertexSampleInterpolator.h"
#include "core/math/Z6VertexBufferSample.h"

// Vertex samples share their keys' data wherever the curve takes a key over
// (the ends, stepped intervals) and copy it only to blend: the vertex blend
// writes to private data, so key data is never changed. An output that
// already holds private data (a mixer's scratch record) is written in place,
// so sampling between keys takes no memory. The four-point rule is the
// Catmull-Rom segment (VertexSampleInterpolator); normals are then made unit
// length (the two-key blend is not renormalised). An additive sample is
// stored as sampled.
template <class S, class A>
struct KeyframeSampling<Z6VertexBufferSample<S, A>>
    : KeyframeSamplingRules<Z6VertexBufferSample<S, A>, KeyframeSampling<Z6VertexBufferSample<S, A>>> {
    using Sample = Z6VertexBufferSample<S, A>;

    static void Empty(Sample& out) { out.Release(); }
    // Private data in the output (a mixer's scratch record) is written in place.
    static void Reuse(Sample& scratch, Sample& field)
    {
        if (HoldsPrivateData(field))
            scratch = std::move(field);
    }
    // A's vertices moved toward B's by s; B's count wins where it has more
    // vertices (the new ones start at zero), A's beyond it stay. A key without
    // data counts as no vertices and is not given any.
    static void TwoKey(Sample& out, const Sample& a, const Sample& b, float s)
    {
        if (s > 0.999999f && !a.HasData()) {
            out = b;
            return;
        }
        if (HoldsPrivateData(out) && out.CopyBlend(a, b, s))
            return;
        out = a;
        out.Blend(b, s, 0);
    }
    static void FourPoint(Sample& out, const Sample& p0, const Sample& p1, const Sample& p2, const Sample& p3, float s)
    {
        if (!HoldsPrivateData(out))
            out.Release();
        VertexSampleInterpolator<Sample>(p0, p1, p2, p3).Evaluate(out, s);
        if constexpr (std::is_same_v<S, Z6NormalSampleData>) {
            if (Z6VertexSampleDataBase* data = out.MakeWritable())
                Z6NormalSampleData::Normalize(*data);
        }
    }

private:
    static bool HoldsPrivateData(const Sample& sample)
    {
        return sample.HasData() && sample.GetData()->GetRefCount() == 1;
    }
};
