#pragma once

#include "animvalues/AnimationValueInterfaceBase.h"
#include "animvalues/ComputedValue.h"
#include "animvalues/keyframes/TangentMode.h"
#include "animvalues/sampling/KeyframeSamplingRules.h"

// The common frame of every key form: find the two keys around the time,
// handle the ends, choose the control points from the tangent modes, and
// write the output record with the additive rule. Keyframed values and
// compressed key lists differ only in how they hand out their keys:
//
//   struct Keys {
//       int Count() const;
//       float Time(int i) const;        // non-decreasing
//       float Recip(int i) const;       // 1 / (Time(i + 1) - Time(i)), 0 for
//                                       // 1e-4 s or less (KeyIntervalReciprocal)
//       int Mode(int i) const;          // TangentMode
//       const T& Value(int i) const;
//   };
//
// No allocation, no state: a binary search (no cached position), one
// multiplication for the fraction and the type's rules on local values.
namespace KeyframeSampler {

// The value at `time`; false for a curve without keys (out holds the type's
// empty value).
template <class T, class Keys>
bool Sample(const Keys& keys, float time, T& out)
{
    using Rules = KeyframeSampling<T>;
    const int n = keys.Count();
    if (n <= 0) {
        Rules::Empty(out);
        return false;
    }
    if (keys.Time(0) > time || n == 1) {
        out = keys.Value(0);
        return true;
    }
    if (time >= keys.Time(n - 1)) {
        out = keys.Value(n - 1);
        return true;
    }

    // Ends on Time(lo) <= time < Time(hi), hi = lo + 1; among equal times lo
    // is the last, so a key that repeats a time takes over from that time.
    int lo = 0;
    int hi = n - 1;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (time >= keys.Time(mid))
            lo = mid;
        else
            hi = mid;
    }
    // Not clamped: the two-key rule extrapolates when the stored reciprocal
    // does not match the interval.
    const float s = (time - keys.Time(lo)) * keys.Recip(lo);
    const int leftMode = keys.Mode(lo);
    const int rightMode = keys.Mode(hi);
    const T& p1 = keys.Value(lo);
    const T& p2 = keys.Value(hi);
    if (leftMode == eTangentKnot && rightMode == eTangentKnot) {
        Rules::TwoKey(out, p1, p2, s);
        return true;
    }
    if (leftMode == eTangentStepped) {
        out = p1;
        return true;
    }

    T extrapolated0{}, extrapolated3{};
    const T* p0 = &extrapolated0;
    const T* p3 = &extrapolated3;
    if (leftMode == eTangentFlat)
        p0 = &p2;
    else if (leftMode == eTangentSmooth)
        p0 = lo > 0 ? &keys.Value(lo - 1) : &p1;
    else
        Rules::Extrapolate(extrapolated0, p2, p1);
    if (rightMode == eTangentFlat)
        p3 = &p1;
    else if (rightMode == eTangentSmooth)
        p3 = hi < n - 1 ? &keys.Value(hi + 1) : &p2;
    else
        Rules::Extrapolate(extrapolated3, p1, p2);
    Rules::FourPoint(out, *p0, p1, p2, *p3, s);
    return true;
}

// The output step: the dirty refresh of a mixer, then the sample into mValue
// with the caller's contribution, or (additive) into mAdditiveValue, scaled by
// a contribution below 0.99999, with contribution 0. A curve without keys
// contributes 0 and does not read the contribution. A null contribution
// counts as full weight.
template <class T>
void Output(AnimationValueInterfaceBase& value, ComputedValue<T>& out, const T& sample, bool hasKeys,
            const float* contribution)
{
    value.RefreshIfDirty();
    const float weight = !hasKeys ? 0.0f : (contribution ? *contribution : 1.0f);
    if (!value.IsAdditive()) {
        out.mValue = sample;
        out.SetContribution(weight);
        return;
    }
    out.mAdditiveValue = sample;
    if (weight < 0.99999f)
        KeyframeSampling<T>::ScaleAdditive(out.mAdditiveValue, weight);
    out.SetContribution(0.0f);
}

// Sample and Output together: the body of ComputeValue of every key form.
template <class T, class Keys>
void Compute(AnimationValueInterfaceBase& value, const Keys& keys, void* output, float time, const float* contribution)
{
    auto* out = static_cast<ComputedValue<T>*>(output);
    if (!out)
        return;
    T sample{};
    const bool hasKeys = Sample<T>(keys, time, sample);
    Output(value, *out, sample, hasKeys, contribution);
}

} // namespace KeyframeSampler
