#pragma once

#include <cmath>
#include <cstdint>

#include "animvalues/sampling/CatmullRomSpline.h"
#include "animvalues/sampling/KeyframeSamplingRules.h"
#include "core/math/SaturatingConversion.h"

// Integers: a + trunc((b - a) s), the difference times the single-precision
// s in extended precision. An additive sample is stored unscaled.
template <>
struct KeyframeSampling<int> : KeyframeSamplingRules<int, KeyframeSampling<int>> {
    static void Empty(int& out) { out = 0; }
    static void TwoKey(int& out, int a, int b, float s)
    {
        const long double step = static_cast<long double>(int64_t(b) - int64_t(a)) * static_cast<long double>(s);
        // Sums beyond the int range (an unclamped s far outside the keys) stop at its ends.
        out = SaturatingTo<int>(static_cast<long double>(a) + (std::isnan(step) ? 0.0L : std::trunc(step)));
    }
    static void FourPoint(int& out, int p0, int p1, int p2, int p3, float s)
    {
        CatmullRomSpline<int> spline;
        spline.Init(p0, p1, p2, p3);
        out = spline.Evaluate(s);
    }
};
