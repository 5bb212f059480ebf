#pragma once

#include <cmath>
#include <cstdint>

#include "animvalues/ComputedValue.h"
#include "animvalues/PhonemeKey.h"
#include "core/math/Color.h"
#include "core/math/Polar.h"
#include "core/math/Quaternion.h"
#include "core/math/SaturatingConversion.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"
#include "core/text/String.h"
#include "meta/ScriptEnum.h"
#include "resource/Handle.h"

// What a computed value of value type T starts with and how it blends. The
// value starts as T's zero (the zero quaternion, not the identity); the
// additive value as T's neutral addition. Blend moves an accumulator toward
// the value by w = contribution x factor (rounded to float).
template <class T>
struct ComputedValueRules {
    static void Start(ComputedValue<T>&) {}
    static bool CopiesInitialValue() { return true; }
    static float HasContribution(const ComputedValue<T>& v) { return v.mContribution != 0.0f ? 1.0f : 0.0f; }
    static void Blend(T& acc, const ComputedValue<T>& v, float factor)
    {
        const float w = v.mContribution * factor;
        acc = acc + (v.mValue - acc) * w;
    }
};

template <>
inline void ComputedValueRules<float>::Blend(float& acc, const ComputedValue<float>& v, float factor)
{
    const float w = v.mContribution * factor;
    acc = acc + w * (v.mValue - acc);
}

// The step is truncated toward zero; sums beyond the int range stop at its ends.
template <>
inline void ComputedValueRules<int>::Blend(int& acc, const ComputedValue<int>& v, float factor)
{
    const float w = v.mContribution * factor;
    const double step = static_cast<double>(w) * static_cast<double>(int64_t(v.mValue) - int64_t(acc));
    if (!std::isnan(step))
        acc = SaturatingTo<int>(static_cast<long double>(acc) + std::trunc(step));
}

// One field of a blend done field by field: acc + (to - acc) x w.
inline void BlendField(float& acc, float to, float w)
{
    acc = acc + (to - acc) * w;
}

template <>
inline void ComputedValueRules<Polar>::Blend(Polar& acc, const ComputedValue<Polar>& v, float factor)
{
    const float w = v.mContribution * factor;
    BlendField(acc.mR, v.mValue.mR, w);
    BlendField(acc.mTheta, v.mValue.mTheta, w);
    BlendField(acc.mPhi, v.mValue.mPhi, w);
}

template <>
inline void ComputedValueRules<Color>::Start(ComputedValue<Color>& v)
{
    v.mAdditiveValue = Color(0.0f, 0.0f, 0.0f, 1.0f);
}
template <>
inline void ComputedValueRules<Color>::Blend(Color& acc, const ComputedValue<Color>& v, float factor)
{
    const float w = v.mContribution * factor;
    BlendField(acc.r, v.mValue.r, w);
    BlendField(acc.g, v.mValue.g, w);
    BlendField(acc.b, v.mValue.b, w);
    BlendField(acc.a, v.mValue.a, w);
}

template <>
inline void ComputedValueRules<Quaternion>::Start(ComputedValue<Quaternion>& v)
{
    v.mValue = Quaternion(0.0f, 0.0f, 0.0f, 0.0f);
    v.mAdditiveValue = Quaternion::Identity;
}
template <>
inline void ComputedValueRules<Quaternion>::Blend(Quaternion& acc, const ComputedValue<Quaternion>& v, float factor)
{
    const Quaternion from = acc;
    Quaternion::Slerp(acc, from, v.mValue, v.mContribution * factor);
}

// The translation and the rotation have contributions of their own.
template <>
inline void ComputedValueRules<Transform>::Start(ComputedValue<Transform>& v)
{
    v.mValue.mRot = Quaternion(0.0f, 0.0f, 0.0f, 0.0f);
}
template <>
inline float ComputedValueRules<Transform>::HasContribution(const ComputedValue<Transform>& v)
{
    return v.mContribution > v.mRotationContribution ? v.mContribution : v.mRotationContribution;
}
template <>
inline void ComputedValueRules<Transform>::Blend(Transform& acc, const ComputedValue<Transform>& v, float factor)
{
    acc.mTrans = acc.mTrans + (v.mValue.mTrans - acc.mTrans) * (v.mContribution * factor);
    const Quaternion from = acc.mRot;
    Quaternion::Slerp(acc.mRot, from, v.mValue.mRot, v.mRotationContribution * factor);
}

// Values that switch take the whole value from w = 0.5 on (never for a NaN).
template <class T>
void SwitchFromHalf(T& acc, const ComputedValue<T>& v, float factor)
{
    if (v.mContribution * factor >= 0.5f)
        acc = v.mValue;
}

template <>
inline void ComputedValueRules<bool>::Blend(bool& acc, const ComputedValue<bool>& v, float factor)
{
    SwitchFromHalf(acc, v, factor);
}

template <>
inline void ComputedValueRules<String>::Blend(String& acc, const ComputedValue<String>& v, float factor)
{
    SwitchFromHalf(acc, v, factor);
}

// An enumeration blends as its text; it ignores an initial value, as handles do.
template <>
inline bool ComputedValueRules<ScriptEnum>::CopiesInitialValue()
{
    return false;
}
template <>
inline void ComputedValueRules<ScriptEnum>::Blend(ScriptEnum& acc, const ComputedValue<ScriptEnum>& v, float factor)
{
    SwitchFromHalf(acc, v, factor);
}

// Phoneme keys are not blended: lip sync times its keys itself.
template <>
inline void ComputedValueRules<PhonemeKey>::Blend(PhonemeKey&, const ComputedValue<PhonemeKey>&, float)
{
}

// A handle always takes the value's, whatever the contribution and factor:
// the accumulator then refers to the value's cache record. An initial value
// is not copied.
template <class R>
struct ComputedValueRules<Handle<R>> {
    static void Start(ComputedValue<Handle<R>>&) {}
    static bool CopiesInitialValue() { return false; }
    static float HasContribution(const ComputedValue<Handle<R>>& v) { return v.mContribution != 0.0f ? 1.0f : 0.0f; }
    static void Blend(Handle<R>& acc, const ComputedValue<Handle<R>>& v, float) { acc = v.mValue; }
};

// What ComputedValueBase::ApplyTo does: `current` stays at a contribution of
// 0 or less (or NaN), takes the value from 1 on and blends by the type's rule
// between.
template <class T>
void ApplyComputedValue(T& current, const ComputedValue<T>& v)
{
    if (v.mContribution >= 1.0f)
        current = v.mValue;
    else if (v.mContribution > 0.0f)
        ComputedValueRules<T>::Blend(current, v, 1.0f);
}

// A transform's translation and rotation each go by their own contribution:
// a value that moves one only leaves the other as it is.
inline void ApplyComputedValue(Transform& current, const ComputedValue<Transform>& v)
{
    if (v.mContribution >= 1.0f)
        current.mTrans = v.mValue.mTrans;
    else if (v.mContribution > 0.0f)
        current.mTrans = current.mTrans + (v.mValue.mTrans - current.mTrans) * v.mContribution;
    if (v.mRotationContribution >= 1.0f) {
        current.mRot = v.mValue.mRot;
    } else if (v.mRotationContribution > 0.0f) {
        const Quaternion from = current.mRot;
        Quaternion::Slerp(current.mRot, from, v.mValue.mRot, v.mRotationContribution);
    }
}
