#pragma once

// The curve (bias + scale x)^power (0 where the base is negative) that
// follows x^exponent on [0, 1] with equal largest errors either side of its
// knee, so a shader can raise to a small fixed power instead of the
// material's. (1, 0) when power is above exponent.
struct SpecularFit {
    float mScale;
    float mBias;
};
SpecularFit FitSpecularPower(float exponent, float power);
