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
// Bit-packed curves find their keys their own way and share the interval
// step (Interpolate) and the output step. Rules is KeyframeSampling<T> unless
// a key form words a rule differently.
//
// No allocation, no state: a binary search (no cached position), one
// multiplication for the fraction and the type's rules on local values.
namespace KeyframeSampler {

template <class T, class Rules>
const T* ControlPointBeyond(const T& from, const T& through, T& storage)
{
    if constexpr (Rules::kSelects) {
        (void)storage;
        return &Rules::Select(from, through, 2.0f);
    } else {
        Rules::Extrapolate(storage, from, through);
        return &storage;
    }
}

// The value between a left key (p1, mode leftMode) and a right key (p2) at
// the fraction s: a key's own value where the curve holds one, else `scratch`
// filled by the rules. before and after are the keys beyond them, null at the
// ends of the curve (the end key stands in).
template <class T, class Rules = KeyframeSampling<T>>
const T* Interpolate(int leftMode, int rightMode, const T* before, const T& p1, const T& p2, const T* after, float s,
                     T& scratch)
{
    if (leftMode == eTangentKnot && rightMode == eTangentKnot) {
        if constexpr (Rules::kSelects) {
            return &Rules::Select(p1, p2, s);
        } else {
            Rules::TwoKey(scratch, p1, p2, s);
            return &scratch;
        }
    }
    if (leftMode == eTangentStepped)
        return &p1;

    T beyond0{}, beyond3{};
    const T* p0 = &p1;
    const T* p3 = &p2;
    if constexpr (Rules::kFourPointReadsP0) {
        if (leftMode == eTangentFlat)
            p0 = &p2;
        else if (leftMode == eTangentSmooth)
            p0 = before ? before : &p1;
        else
            p0 = ControlPointBeyond<T, Rules>(p2, p1, beyond0);
    }
    if constexpr (Rules::kFourPointReadsP3) {
        if (rightMode == eTangentFlat)
            p3 = &p1;
        else if (rightMode == eTangentSmooth)
            p3 = after ? after : &p2;
        else
            p3 = ControlPointBeyond<T, Rules>(p1, p2, beyond3);
    }
    if constexpr (Rules::kSelects) {
        return &Rules::SelectFourPoint(*p0, p1, p2, *p3, s);
    } else {
        Rules::FourPoint(scratch, *p0, p1, p2, *p3, s);
        return &scratch;
    }
}

// The value at `time`: a key's own value where the curve takes one over, else
// `scratch` computed by the rules. Null for a curve without keys.
template <class T, class Rules = KeyframeSampling<T>, class Keys>
const T* Pick(const Keys& keys, float time, T& scratch)
{
    const int n = keys.Count();
    if (n <= 0)
        return nullptr;
    if (keys.Time(0) > time || n == 1)
        return &keys.Value(0);
    if (time >= keys.Time(n - 1))
        return &keys.Value(n - 1);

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
    return Interpolate<T, Rules>(keys.Mode(lo), keys.Mode(hi), lo > 0 ? &keys.Value(lo - 1) : nullptr, keys.Value(lo),
                                 keys.Value(hi), hi < n - 1 ? &keys.Value(hi + 1) : nullptr, s, scratch);
}

// The output step: the dirty refresh of a mixer, then the sample into mValue
// with the caller's contribution, or (additive) into mAdditiveValue, scaled by
// a contribution below 0.99999, with contribution 0. A curve without keys
// contributes 0 and does not read the contribution. A null contribution
// counts as full weight.
template <class T, class Rules = KeyframeSampling<T>>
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
        Rules::ScaleAdditive(out.mAdditiveValue, weight);
    out.SetContribution(0.0f);
}

// Pick and Output together: the body of ComputeValue of every key form.
template <class T, class Rules = KeyframeSampling<T>, class Keys>
void Compute(AnimationValueInterfaceBase& value, const Keys& keys, void* output, float time, const float* contribution)
{
    auto* out = static_cast<ComputedValue<T>*>(output);
    if (!out)
        return;
    T scratch{};
    // The field the sample lands in is overwritten on every path.
    Rules::Reuse(scratch, value.IsAdditive() ? out->mAdditiveValue : out->mValue);
    if (const T* sample = Pick<T, Rules>(keys, time, scratch)) {
        Output<T, Rules>(value, *out, *sample, true, contribution);
        return;
    }
    Rules::Empty(scratch);
    Output<T, Rules>(value, *out, scratch, false, contribution);
}

} // namespace KeyframeSampler
