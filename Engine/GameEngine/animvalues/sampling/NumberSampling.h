#pragma once

#include "animvalues/sampling/CatmullRomSpline.h"
#include "animvalues/sampling/KeyframeSamplingRules.h"
#include "core/math/Vector3.h"

// Values that interpolate component by component and scale when additive:
// a + (b - a) s between knots, the number spline otherwise.
template <class T>
struct NumberKeyframeSampling : KeyframeSamplingRules<T, NumberKeyframeSampling<T>> {
    static void Empty(T& out) { out = T{}; }
    static void TwoKey(T& out, const T& a, const T& b, float s) { out = a + (b - a) * s; }
    static void FourPoint(T& out, const T& p0, const T& p1, const T& p2, const T& p3, float s)
    {
        CatmullRomSpline<T> spline;
        spline.Init(p0, p1, p2, p3);
        out = spline.Evaluate(s);
    }
    static void ScaleAdditive(T& value, float contribution) { value = value * contribution; }
};

template <>
struct KeyframeSampling<float> : NumberKeyframeSampling<float> {
};

template <>
struct KeyframeSampling<Vector3> : NumberKeyframeSampling<Vector3> {
};
