#pragma once

#include "animvalues/sampling/CatmullRomSpline.h"
#include "animvalues/sampling/KeyframeSamplingRules.h"

// On/off values switch instead of blending: the second value from s = 0.5
// on. Their curves always step (UpdateRecipTimes).
template <>
struct KeyframeSampling<bool> : KeyframeSamplingRules<bool, KeyframeSampling<bool>> {
    static constexpr bool kAlwaysStepped = true;

    static void Empty(bool& out) { out = false; }
    static void TwoKey(bool& out, bool a, bool b, float s) { out = s >= 0.5f ? b : a; }
    static void FourPoint(bool& out, bool p0, bool p1, bool p2, bool p3, float s)
    {
        CatmullRomSpline<bool> spline;
        spline.Init(p0, p1, p2, p3);
        out = spline.Evaluate(s);
    }
};
