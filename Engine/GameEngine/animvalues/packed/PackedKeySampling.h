#pragma once

#include "animvalues/sampling/KeyframeSampling.h"

// Bit-packed curves sample by the keyframed rules of their value type, with
// the control point beyond a vector key the mirror 2B - A (keyframed vectors
// take the two-key rule at 2, which can round apart) and the identity as a
// rotation curve's empty value.
template <class T>
struct PackedKeySampling : KeyframeSampling<T> {
};

template <>
struct PackedKeySampling<Vector3> : KeyframeSampling<Vector3> {
    static void Extrapolate(Vector3& out, const Vector3& from, const Vector3& through) { out = through * 2.0f - from; }
};

template <>
struct PackedKeySampling<Quaternion> : KeyframeSampling<Quaternion> {
    static void Empty(Quaternion& out) { out = Quaternion::Identity; }
};
