#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "animvalues/ComputedValue.h"
#include "animvalues/PhonemeKey.h"
#include "core/math/Color.h"
#include "core/math/Polar.h"
#include "core/math/SaturatingConversion.h"
#include "core/math/Vector3.h"
#include "core/text/String.h"

// What every mixer compares with. Single-precision constants: each lies just
// below its decimal value, so a float is "greater than" it exactly when it is
// greater than the decimal value in double precision.
inline constexpr float kMixCounts = 0.00001f; // a contribution counts above this
inline constexpr float kMixFloor = 0.000001f; // sums and maxima are raised to this before dividing
inline constexpr float kMixCovers = 0.99999f; // a level above this hides what lies below
inline constexpr float kMixSwitch = 0.5f;     // discrete values take a higher level from this weight on

// The per-type table of value mixing. ValueMixingRules<T> gives the walk
// (ValueMixingWalk.h):
//   Blank()                     the record each sampling starts from
//   PrepareRecord(record, out)  readies it for the sample (out: the mixer's output)
//   Sums, Maxima                what a level and the whole walk gather
//   Retain(record, phaseA, sums) whether a sampled record joins its level
//   CanCloseLast(sums)          whether the last level closes at the end
//   CloseLevel(records, n, sums, group, maxima)   the level result
//   Covers(group, maxima)       whether nothing below needs sampling
//   Layer(groups, n, maxima, value)   the levels layered, lowest first;
//                               false when nothing was written
//   Accumulate(acc, additive, P) one additive part gathered
//   WriteContributions(out, maxima), WriteNoContribution(out)
template <class T>
struct ValueMixingRules;

// Types with one contribution per record. Type gives BlankValues (value and
// neutral additive value), LevelValue (records, n, sum, out) and LayerLevel
// (result, higher, weight), and may replace Finish and Accumulate.
template <class T, class Type>
struct SingleContributionMixing {
    using Record = ComputedValue<T>;
    struct Sums {
        float mSum = 0.0f;
    };
    struct Maxima {
        float mMax = 0.0f;
    };

    static const Record& Blank()
    {
        static const Record blank = [] {
            Record r;
            Type::BlankValues(r.mValue, r.mAdditiveValue);
            r.mContribution = 0.0f;
            r.mPassThroughFactor = 1.0f;
            return r;
        }();
        return blank;
    }
    static void PrepareRecord(Record&, const Record&) {}
    static bool Retain(const Record& r, bool, Sums& sums)
    {
        if (!(r.mContribution > kMixCounts))
            return false;
        sums.mSum += r.mContribution;
        return true;
    }
    static bool CanCloseLast(const Sums& sums) { return sums.mSum > 0.0f; }
    static void CloseLevel(const Record* records, int count, const Sums& sums, Record& group, Maxima& maxima)
    {
        float largest = 0.0f;
        for (int k = 0; k < count; ++k)
            largest = std::max(largest, records[k].mContribution);
        Type::LevelValue(records, count, std::max(sums.mSum, kMixFloor), group.mValue);
        group.mContribution = largest;
        maxima.mMax = std::max(maxima.mMax, largest);
    }
    static bool Covers(const Record& group, const Maxima&) { return group.mContribution > kMixCovers; }
    static bool Layer(const Record* groups, int count, const Maxima& maxima, T& value)
    {
        if (count == 0 || !(maxima.mMax > 0.0f))
            return false;
        const float largest = std::max(maxima.mMax, kMixFloor);
        value = groups[count - 1].mValue;
        for (int g = count - 2; g >= 0; --g)
            Type::LayerLevel(value, groups[g].mValue, groups[g].mContribution / largest);
        Type::Finish(value);
        return true;
    }
    static void Finish(T&) {}
    // Most types gather no additive parts: the accumulator stays neutral.
    static void Accumulate(T&, const T&, float) {}
    static void WriteContributions(Record& out, const Maxima& maxima) { out.mContribution = maxima.mMax; }
    static void WriteNoContribution(Record& out) { out.mContribution = 0.0f; }
};

// The components of the types that blend component by component.
template <class F>
void ForEachComponent(float& a, const float& b, F f)
{
    f(a, b);
}
template <class F>
void ForEachComponent(Vector3& a, const Vector3& b, F f)
{
    f(a.x, b.x);
    f(a.y, b.y);
    f(a.z, b.z);
}
template <class F>
void ForEachComponent(Polar& a, const Polar& b, F f)
{
    f(a.mR, b.mR);
    f(a.mTheta, b.mTheta);
    f(a.mPhi, b.mPhi);
}
template <class F>
void ForEachComponent(Color& a, const Color& b, F f)
{
    f(a.r, b.r);
    f(a.g, b.g);
    f(a.b, b.b);
    f(a.a, b.a);
}

// Σ (ck / S) · vk per component, then r + (vg − r) · w per component.
template <class T, class Type>
struct LinearMixing : SingleContributionMixing<T, Type> {
    static void LevelValue(const ComputedValue<T>* records, int count, float sum, T& out)
    {
        out = T{};
        for (int k = 0; k < count; ++k) {
            const float w = records[k].mContribution / sum;
            ForEachComponent(out, records[k].mValue, [w](float& a, float v) { a = a + w * v; });
        }
    }
    static void LayerLevel(T& result, const T& higher, float w)
    {
        ForEachComponent(result, higher, [w](float& r, float v) { r = r + (v - r) * w; });
    }
};

// Additive parts scaled by the pass-through product: acc + P · a.
template <class T, class Type>
struct AddingLinearMixing : LinearMixing<T, Type> {
    static void Accumulate(T& acc, const T& additive, float passThrough)
    {
        ForEachComponent(acc, additive, [passThrough](float& a, float v) { a = a + passThrough * v; });
    }
};

template <>
struct ValueMixingRules<float> : AddingLinearMixing<float, ValueMixingRules<float>> {
    static void BlankValues(float& value, float& additive) { value = additive = 0.0f; }
};

template <>
struct ValueMixingRules<Vector3> : AddingLinearMixing<Vector3, ValueMixingRules<Vector3>> {
    static void BlankValues(Vector3& value, Vector3& additive) { value = additive = Vector3(); }
};

// Angles blend as plain numbers.
template <>
struct ValueMixingRules<Polar> : LinearMixing<Polar, ValueMixingRules<Polar>> {
    static void BlankValues(Polar& value, Polar& additive)
    {
        value = Polar();
        additive = Polar(1.0f, 0.0f, 0.0f);
    }
};

template <>
struct ValueMixingRules<Color> : LinearMixing<Color, ValueMixingRules<Color>> {
    static void BlankValues(Color& value, Color& additive)
    {
        value = Color();
        additive = Color(0.0f, 0.0f, 0.0f, 1.0f);
    }
};

// Each weighted term and each layering step is truncated toward zero; the
// products are formed in double precision and sums stop at the int range.
template <>
struct ValueMixingRules<int> : SingleContributionMixing<int, ValueMixingRules<int>> {
    static void BlankValues(int& value, int& additive) { value = additive = 0; }
    static void LevelValue(const Record* records, int count, float sum, int& out)
    {
        double total = 0.0;
        for (int k = 0; k < count; ++k) {
            const float w = records[k].mContribution / sum;
            total += std::trunc(double(w) * double(records[k].mValue));
        }
        out = SaturatingTo<int>(total);
    }
    static void LayerLevel(int& result, int higher, float w)
    {
        const double step = std::trunc((double(higher) - double(result)) * double(w));
        if (!std::isnan(step))
            result = SaturatingTo<int>(double(result) + step);
    }
};

// Discrete values: a level gives its last counting record's value (the one
// latest in the list), and a higher level replaces the result from half the
// largest contribution on.
template <class T, class Type>
struct DiscreteMixing : SingleContributionMixing<T, Type> {
    static void LevelValue(const ComputedValue<T>* records, int count, float, T& out)
    {
        out = records[count - 1].mValue;
    }
    static void LayerLevel(T& result, const T& higher, float w)
    {
        if (w >= kMixSwitch)
            result = higher;
    }
};

template <>
struct ValueMixingRules<bool> : DiscreteMixing<bool, ValueMixingRules<bool>> {
    static void BlankValues(bool& value, bool& additive) { value = additive = false; }
};

template <>
struct ValueMixingRules<String> : DiscreteMixing<String, ValueMixingRules<String>> {
    static void BlankValues(String& value, String& additive)
    {
        value.clear();
        additive.clear();
    }
};

// Lip sync times its keys itself: the level of lowest priority gives the key,
// whatever the levels above it.
template <>
struct ValueMixingRules<PhonemeKey> : DiscreteMixing<PhonemeKey, ValueMixingRules<PhonemeKey>> {
    static void BlankValues(PhonemeKey& value, PhonemeKey& additive) { value = additive = PhonemeKey::kDefault; }
    static void LayerLevel(PhonemeKey&, const PhonemeKey&, float) {}
};
