#pragma once

#include "animvalues/sampling/KeyframeSampling.h"

// Compressed key lists sample by the rules of their keyframed value type,
// except that the control point beyond a transform key is the two-key rule at
// 2 for the translation as well (R + (L - R) x 2), which can round apart from
// the keyframed 2L - R.
template <class T>
struct CompressedKeySampling : KeyframeSampling<T> {
};

template <>
struct CompressedKeySampling<Transform> : KeyframeSampling<Transform> {
    static void Extrapolate(Transform& out, const Transform& from, const Transform& through)
    {
        TwoKey(out, from, through, 2.0f);
    }
};
