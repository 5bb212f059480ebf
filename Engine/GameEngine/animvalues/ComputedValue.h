#pragma once

#include "core/math/Transform.h"

// The record ComputeValue fills and the mixers read: the sample goes to
// mValue, or to mAdditiveValue for an additive value, and mContribution
// weights it. ComputeValue writes exactly one of the two values. Mixers also
// report in mPassThroughFactor the share of lower-priority animation that
// still shows under their result (1.0 all of it); values leave it alone.
template <class T>
struct ComputedValue {
    T mValue{};
    T mAdditiveValue{};
    float mContribution = 0.0f;
    float mPassThroughFactor = 1.0f;

    void SetContribution(float contribution) { mContribution = contribution; }
};

// A transform weights its rotation apart from its translation; a sample
// writes both weights with the same number.
template <>
struct ComputedValue<Transform> {
    Transform mValue;
    Transform mAdditiveValue;
    float mContribution = 0.0f;
    float mRotationContribution = 0.0f;
    float mPassThroughFactor = 1.0f;

    void SetContribution(float contribution)
    {
        mContribution = contribution;
        mRotationContribution = contribution;
    }
};
