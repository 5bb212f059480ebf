#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "render/effects/params/FitSpecularPower.h"

namespace {

// The largest error of the fitted curve against x^a on [from, to], sampled
// densely: independent of the fit's own tangent search.
double LargestError(const SpecularFit& fit, double a, double b, double from, double to)
{
    double largest = 0.0;
    for (int i = 0; i <= 20000; ++i) {
        const double x = from + (to - from) * i / 20000.0;
        const double base = fit.mBias + fit.mScale * x;
        const double g = base >= 0.0 ? std::pow(base, b) : 0.0;
        largest = std::max(largest, std::fabs(g - std::pow(x, a)));
    }
    return largest;
}

TEST(FitSpecularPower, PowerAboveTheExponentKeepsTheCurve)
{
    const SpecularFit fit = FitSpecularPower(1.5f, 2.0f);
    EXPECT_EQ(fit.mScale, 1.0f);
    EXPECT_EQ(fit.mBias, 0.0f);
}

// Where the curve crosses x^a inside (0, 1): the knee it was fitted around.
double Knee(const SpecularFit& fit, double a, double b)
{
    double knee = 0.0;
    double lastSign = 0.0;
    for (int i = 1; i < 20000; ++i) {
        const double x = i / 20000.0;
        const double base = fit.mBias + fit.mScale * x;
        const double d = (base >= 0.0 ? std::pow(base, b) : 0.0) - std::pow(x, a);
        const double sign = d > 0.0 ? 1.0 : (d < 0.0 ? -1.0 : 0.0);
        if (lastSign != 0.0 && sign != 0.0 && sign != lastSign)
            knee = x;
        if (sign != 0.0)
            lastSign = sign;
    }
    return knee;
}

TEST(FitSpecularPower, FitPassesThroughOneAndBalancesItsErrorsAroundTheKnee)
{
    for (float exponent : {4.0f, 8.0f, 32.0f, 100.0f}) {
        const SpecularFit fit = FitSpecularPower(exponent, 2.0f);
        ASSERT_TRUE(std::isfinite(fit.mScale) && std::isfinite(fit.mBias)) << exponent;
        EXPECT_NEAR(fit.mScale + fit.mBias, 1.0f, 1e-5f) << exponent;
        const double knee = Knee(fit, exponent, 2.0);
        ASSERT_GT(knee, 0.0) << exponent;
        const double below = LargestError(fit, exponent, 2.0, 0.0, knee);
        const double above = LargestError(fit, exponent, 2.0, knee, 1.0);
        EXPECT_NEAR(below, above, 2e-3) << exponent;
        EXPECT_LT(std::max(below, above), 0.1) << exponent;
    }
    // Exponent 2 with power 2 is matched exactly.
    const SpecularFit exact = FitSpecularPower(2.0f, 2.0f);
    EXPECT_NEAR(exact.mScale, 1.0f, 1e-3f);
    EXPECT_NEAR(exact.mBias, 0.0f, 1e-3f);
}

TEST(FitSpecularPower, EccentricityZeroExponentStaysFinite)
{
    // Eccentricity 0 gives exponent 1 / max(0, 1e-6) = 1e6.
    const SpecularFit fit = FitSpecularPower(1e6f, 2.0f);
    ASSERT_TRUE(std::isfinite(fit.mScale) && std::isfinite(fit.mBias));
    EXPECT_GT(fit.mScale, 1.0f);
    EXPECT_NEAR(fit.mScale + fit.mBias, 1.0f, 1e-3f);
    // A very sharp highlight: zero below the curve's start, which lies near 1.
    EXPECT_GT(-fit.mBias / fit.mScale, 0.9f);
}

} // namespace
