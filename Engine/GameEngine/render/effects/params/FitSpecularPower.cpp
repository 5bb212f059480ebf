#include "render/effects/params/FitSpecularPower.h"

#include <cmath>

namespace {

constexpr int kMaxSteps = 100;
constexpr float kTolerance = 0.0001f;

struct Curve {
    float a; // the exponent followed
    float b; // the curve's power
    float s;
    float c;

    float Value(float x) const
    {
        const float base = c + s * x;
        return base >= 0.0f ? std::pow(base, b) : 0.0f;
    }
    float Slope(float x) const
    {
        const float base = c + s * x;
        return base >= 0.0f ? s * b * std::pow(base, b - 1.0f) : 0.0f;
    }
    // Where the curve's slope meets that of x^a on [lo, hi], by bisection
    // towards the largest error: `above` when the curve lies above x^a there.
    // Halving by the sign at lo instead can settle on the tangency at the
    // knee itself (error 0), which for sharp exponents stops the fit at once.
    float Tangent(float lo, float hi, bool above) const
    {
        for (int step = 0; step < kMaxSteps && hi - lo >= kTolerance; ++step) {
            const float mid = (lo + hi) / 2.0f;
            const float gap = Slope(mid) - a * std::pow(mid, a - 1.0f);
            if ((gap > 0.0f) == above)
                lo = mid;
            else
                hi = mid;
        }
        return (lo + hi) / 2.0f;
    }
    float ErrorAt(float x) const { return std::fabs(Value(x) - std::pow(x, a)); }
};

} // namespace

SpecularFit FitSpecularPower(float exponent, float power)
{
    if (power > exponent)
        return {1.0f, 0.0f};
    Curve curve{exponent, power, 1.0f, 0.0f};
    float lo = 0.0f;
    float hi = 1.0f;
    for (int step = 0; step < kMaxSteps; ++step) {
        const float knee = (lo + hi) / 2.0f;
        curve.s = (std::pow(knee, exponent / power) - 1.0f) / (knee - 1.0f);
        curve.c = 1.0f - curve.s;
        const float below = curve.ErrorAt(curve.Tangent(0.0f, knee, false));
        const float above = curve.ErrorAt(curve.Tangent(knee, 1.0f, true));
        if (std::fabs(below - above) <= kTolerance)
            break;
        if (above > below)
            lo = knee;
        else
            hi = knee;
    }
    return {curve.s, curve.c};
}
