#pragma once

#include "animvalues/sampling/KeyframeSampling.h"

// Compressed key lists sample by the rules of their keyframed value type,
// except where they word a rule differently: see the specializations.
template <class T>
struct CompressedKeySampling : KeyframeSampling<T> {
};

// The control point beyond a transform key is the two-key rule at 2 for the
// translation as well (R + (L - R) x 2), which can round apart from the
// keyframed 2L - R.
template <>
struct CompressedKeySampling<Transform> : KeyframeSampling<Transform> {
    static void Extrapolate(Transform& out, const Transform& from, const Transform& through)
    {
        TwoKey(out, from, through, 2.0f);
    }
};

// The four-point rule hands out P0 on private data, for positions too.
template <class A>
struct CompressedKeySampling<Z6VertexBufferSample<Z6PositionSampleData, A>>
    : KeyframeSampling<Z6VertexBufferSample<Z6PositionSampleData, A>> {
    using Sample = Z6VertexBufferSample<Z6PositionSampleData, A>;
    static void FourPoint(Sample& out, const Sample& p0, const Sample&, const Sample&, const Sample&, float)
    {
        out = p0;
        out.MakeWritable();
    }
};
