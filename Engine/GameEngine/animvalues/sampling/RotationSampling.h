#pragma once

#include "animvalues/sampling/CatmullRomSpline.h"
#include "animvalues/sampling/KeyframeSamplingRules.h"
#include "core/math/Quaternion.h"
#include "core/math/Transform.h"

// Rotations slerp along the shorter arc between knots (not renormalised), run
// the nested-slerp spline and renormalise otherwise; an additive rotation is
// slerped from the identity by the contribution. A curve without keys gives
// the zero quaternion, which the additive scaling turns into the identity.
template <>
struct KeyframeSampling<Quaternion> : KeyframeSamplingRules<Quaternion, KeyframeSampling<Quaternion>> {
    static void Empty(Quaternion& out) { out = Quaternion(0.0f, 0.0f, 0.0f, 0.0f); }
    static void TwoKey(Quaternion& out, const Quaternion& a, const Quaternion& b, float s)
    {
        Quaternion::Slerp(out, a, b, s);
    }
    static void FourPoint(Quaternion& out, const Quaternion& p0, const Quaternion& p1, const Quaternion& p2,
                          const Quaternion& p3, float s)
    {
        CatmullRomSpline<Quaternion> spline;
        spline.Init(p0, p1, p2, p3);
        out = spline.Evaluate(s);
        out.Normalize();
    }
    static void ScaleAdditive(Quaternion& value, float contribution)
    {
        const Quaternion sampled = value;
        Quaternion::Slerp(value, Quaternion::Identity, sampled, contribution);
    }
};

// The rotation as above, the translation as a number; the translation's
// extrapolated control points are 2 P1 - P2 and 2 P2 - P1.
template <>
struct KeyframeSampling<Transform> : KeyframeSamplingRules<Transform, KeyframeSampling<Transform>> {
    using Rotation = KeyframeSampling<Quaternion>;

    static void Empty(Transform& out)
    {
        Rotation::Empty(out.mRot);
        out.mTrans = Vector3();
    }
    static void TwoKey(Transform& out, const Transform& a, const Transform& b, float s)
    {
        Rotation::TwoKey(out.mRot, a.mRot, b.mRot, s);
        out.mTrans = a.mTrans + (b.mTrans - a.mTrans) * s;
    }
    static void Extrapolate(Transform& out, const Transform& from, const Transform& through)
    {
        Rotation::TwoKey(out.mRot, from.mRot, through.mRot, 2.0f);
        out.mTrans = through.mTrans * 2.0f - from.mTrans;
    }
    static void FourPoint(Transform& out, const Transform& p0, const Transform& p1, const Transform& p2,
                          const Transform& p3, float s)
    {
        CatmullRomSpline<Transform> spline;
        spline.Init(p0, p1, p2, p3);
        out = spline.Evaluate(s);
        out.mRot.Normalize();
    }
    static void ScaleAdditive(Transform& value, float contribution)
    {
        Rotation::ScaleAdditive(value.mRot, contribution);
        value.mTrans = value.mTrans * contribution;
    }
};
