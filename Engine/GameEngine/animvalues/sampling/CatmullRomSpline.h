#pragma once

#include "core/math/Quaternion.h"
#include "core/math/SaturatingConversion.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"

// The four-point spline of key sampling: Init takes the control values
// P0..P3, Evaluate(s) runs from P1 at s = 0 to P2 at s = 1 with the tangents
// (P2 - P0) / 2 and (P3 - P1) / 2. s is clamped to [0, 1] first. Every step is
// rounded to single precision where the engine stores floats (built without
// contraction), so curves sample to the same bits everywhere.

// Number-like values (float, Vector3 and any type with the same operators),
// component by component.
template <class T>
class CatmullRomSpline {
public:
    void Init(const T& p0, const T& p1, const T& p2, const T& p3)
    {
        c0 = p0 * -0.5f + p1 * 1.5f - p2 * 1.5f + p3 * 0.5f;
        c1 = p0 - p1 * 2.5f + p2 * 2.0f - p3 * 0.5f;
        c2 = p0 * -0.5f + p2 * 0.5f;
        c3 = p1;
    }
    T Evaluate(float s) const
    {
        s = ClampUnit(s);
        return ((c0 * s + c1) * s + c2) * s + c3;
    }

    // Below 0 gives 0, above 1 gives 1.
    static float ClampUnit(float s) { return s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s); }

    T c0{}, c1{}, c2{}, c3{};
};

// Integers: the coefficients are computed in extended precision and truncated
// toward zero; so is the cubic. Results beyond the int range stop at its ends.
template <>
class CatmullRomSpline<int> {
public:
    void Init(int p0, int p1, int p2, int p3)
    {
        const long double a = p0, b = p1, c = p2, d = p3;
        c0 = SaturatingTo<int>(-0.5L * a + 1.5L * b - 1.5L * c + 0.5L * d);
        c1 = SaturatingTo<int>(a - 2.5L * b + 2.0L * c - 0.5L * d);
        c2 = SaturatingTo<int>(-0.5L * a + 0.5L * c);
        c3 = p1;
    }
    int Evaluate(float s) const
    {
        const long double u = CatmullRomSpline<float>::ClampUnit(s);
        return SaturatingTo<int>(((c0 * u + c1) * u + c2) * u + c3);
    }

    int c0 = 0, c1 = 0, c2 = 0, c3 = 0;
};

// Truth values: each coefficient keeps only whether the number formula (false
// 0, true 1) gives something other than 0, and so does the cubic.
template <>
class CatmullRomSpline<bool> {
public:
    void Init(bool p0, bool p1, bool p2, bool p3)
    {
        const float a = p0 ? 1.0f : 0.0f, b = p1 ? 1.0f : 0.0f, c = p2 ? 1.0f : 0.0f, d = p3 ? 1.0f : 0.0f;
        c0 = -0.5f * a + 1.5f * b - 1.5f * c + 0.5f * d != 0.0f;
        c1 = a - 2.5f * b + 2.0f * c - 0.5f * d != 0.0f;
        c2 = -0.5f * a + 0.5f * c != 0.0f;
        c3 = p1;
    }
    bool Evaluate(float s) const
    {
        s = CatmullRomSpline<float>::ClampUnit(s);
        const float a = c0 ? 1.0f : 0.0f, b = c1 ? 1.0f : 0.0f, c = c2 ? 1.0f : 0.0f, d = c3 ? 1.0f : 0.0f;
        return ((a * s + b) * s + c) * s + d != 0.0f;
    }

    bool c0 = false, c1 = false, c2 = false, c3 = false;
};

// Rotations: nested slerps through the four control rotations
// (Quaternion::CatmullRom); the result is not normalised here.
template <>
class CatmullRomSpline<Quaternion> {
public:
    void Init(const Quaternion& p0, const Quaternion& p1, const Quaternion& p2, const Quaternion& p3)
    {
        mKeys[0] = p0;
        mKeys[1] = p1;
        mKeys[2] = p2;
        mKeys[3] = p3;
    }
    Quaternion Evaluate(float s) const
    {
        Quaternion out;
        return Quaternion::CatmullRom(out, mKeys, s);
    }

    Quaternion mKeys[4];
};

// Transforms: the rotation spline and the number spline of the translation.
template <>
class CatmullRomSpline<Transform> {
public:
    void Init(const Transform& p0, const Transform& p1, const Transform& p2, const Transform& p3)
    {
        mRot.Init(p0.mRot, p1.mRot, p2.mRot, p3.mRot);
        mTrans.Init(p0.mTrans, p1.mTrans, p2.mTrans, p3.mTrans);
    }
    Transform Evaluate(float s) const { return Transform(mRot.Evaluate(s), mTrans.Evaluate(s)); }

    CatmullRomSpline<Quaternion> mRot;
    CatmullRomSpline<Vector3> mTrans;
};
