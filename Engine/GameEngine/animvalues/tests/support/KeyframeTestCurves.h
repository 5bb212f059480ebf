#pragma once

#include <vector>

#include "animvalues/ComputedValue.h"
#include "animvalues/keyframes/KeyframedValue.h"
#include "meta/MathTypeDescriptions.h"

// Curves and samples for the animated-value tests.
namespace animvalues_test {

// Tangent modes in tables of keys.
constexpr int U = eTangentUnknown;
constexpr int S = eTangentStepped;
constexpr int K = eTangentKnot;
constexpr int M = eTangentSmooth; // sMooth
constexpr int F = eTangentFlat;

template <class T>
struct Key {
    float mTime;
    T mValue;
    int mMode = eTangentKnot;
    bool mbInterpolate = true;
};

// Keys in the order given, with the reciprocal times derived and the tangent
// modes as given (UpdateRecipTimes would settle unknown ones).
template <class T>
KeyframedValue<T> MakeCurve(const std::vector<Key<T>>& keys)
{
    KeyframedValue<T> curve;
    for (const Key<T>& key : keys) {
        typename KeyframedValue<T>::Sample sample;
        sample.mTime = key.mTime;
        sample.mValue = key.mValue;
        sample.mTangentMode = key.mMode;
        sample.mbInterpolateToNextKey = key.mbInterpolate;
        curve.mSamples.Add(sample);
    }
    curve.RecomputeRecipTimes();
    return curve;
}

// The output record of one sample at `time`, starting from `start`.
template <class T>
ComputedValue<T> SampleAt(KeyframedValue<T>& curve, float time, float contribution = 1.0f,
                          const ComputedValue<T>& start = ComputedValue<T>())
{
    ComputedValue<T> out = start;
    curve.ComputeValue(&out, time, &contribution);
    return out;
}

template <class T>
T ValueAt(KeyframedValue<T>& curve, float time)
{
    return SampleAt(curve, time).mValue;
}

} // namespace animvalues_test
