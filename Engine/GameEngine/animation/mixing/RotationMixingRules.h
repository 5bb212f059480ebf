#pragma once

#include <algorithm>

#include "animation/mixing/ValueMixingRules.h"
#include "core/math/Quaternion.h"
#include "core/math/Transform.h"

// Rotations. A level's rotation is the weighted sum of its rotations, each
// term turned to the side of the running sum, so q and −q (one rotation) add
// up instead of cancelling; it is not normalised until the layering.
inline void AddRotationTerm(Quaternion& sum, const Quaternion& q, float w)
{
    Quaternion term = q * w;
    if (term.Dot(sum) < 0.0f)
        term = -term;
    sum = sum + term;
}

// An additive rotation shown through the pass-through product P: all of it,
// or the arc from the identity to it by P.
inline Quaternion PassedRotation(const Quaternion& additive, float passThrough)
{
    if (!(passThrough < kMixCovers))
        return additive;
    Quaternion out;
    return Quaternion::Slerp(out, Quaternion::Identity, additive, passThrough);
}

template <>
struct ValueMixingRules<Quaternion> : SingleContributionMixing<Quaternion, ValueMixingRules<Quaternion>> {
    static void BlankValues(Quaternion& value, Quaternion& additive)
    {
        value = Quaternion(0.0f, 0.0f, 0.0f, 0.0f);
        additive = Quaternion::Identity;
    }
    static void LevelValue(const Record* records, int count, float sum, Quaternion& out)
    {
        out = Quaternion(0.0f, 0.0f, 0.0f, 0.0f);
        for (int k = 0; k < count; ++k)
            AddRotationTerm(out, records[k].mValue, records[k].mContribution / sum);
    }
    static void LayerLevel(Quaternion& result, const Quaternion& higher, float w)
    {
        const Quaternion from = result;
        Quaternion::Slerp(result, from, higher, w);
    }
    static void Finish(Quaternion& result) { result.Normalize(); }
    static void Accumulate(Quaternion& acc, const Quaternion& additive, float passThrough)
    {
        acc = acc * PassedRotation(additive, passThrough);
    }
};

// A transform weights its position (mContribution) and its rotation
// (mRotationContribution) apart: two sums, two maxima. Before the additive
// priority a record counts when either weight does; after it every sampled
// record joins its level, and the walk stops only once both maxima cover.
template <>
struct ValueMixingRules<Transform> {
    using Record = ComputedValue<Transform>;
    struct Sums {
        float mPosition = 0.0f;
        float mRotation = 0.0f;
    };
    using Maxima = Sums;

    static const Record& Blank()
    {
        static const Record blank = [] {
            Record r;
            r.mValue = Transform(Quaternion(0.0f, 0.0f, 0.0f, 0.0f), Vector3());
            r.mAdditiveValue = Transform();
            r.SetContribution(0.0f);
            r.mPassThroughFactor = 1.0f;
            return r;
        }();
        return blank;
    }
    static void PrepareRecord(Record&, const Record&) {}
    static bool Retain(const Record& r, bool phaseA, Sums& sums)
    {
        if (phaseA && !(r.mContribution > kMixCounts) && !(r.mRotationContribution > kMixCounts))
            return false;
        sums.mPosition += r.mContribution;
        sums.mRotation += r.mRotationContribution;
        return true;
    }
    static bool CanCloseLast(const Sums&) { return true; }
    static void CloseLevel(const Record* records, int count, const Sums& sums, Record& group, Maxima& maxima)
    {
        const float positionSum = std::max(sums.mPosition, kMixFloor);
        const float rotationSum = std::max(sums.mRotation, kMixFloor);
        Transform& out = group.mValue;
        out = Transform(Quaternion(0.0f, 0.0f, 0.0f, 0.0f), Vector3());
        float position = 0.0f;
        float rotation = 0.0f;
        for (int k = 0; k < count; ++k) {
            const Record& r = records[k];
            out.mTrans = out.mTrans + r.mValue.mTrans * (r.mContribution / positionSum);
            AddRotationTerm(out.mRot, r.mValue.mRot, r.mRotationContribution / rotationSum);
            position = std::max(position, r.mContribution);
            rotation = std::max(rotation, r.mRotationContribution);
        }
        group.mContribution = position;
        group.mRotationContribution = rotation;
        maxima.mPosition = std::max(maxima.mPosition, position);
        maxima.mRotation = std::max(maxima.mRotation, rotation);
    }
    static bool Covers(const Record&, const Maxima& maxima)
    {
        return maxima.mPosition > kMixCovers && maxima.mRotation > kMixCovers;
    }
    static bool Layer(const Record* groups, int count, const Maxima& maxima, Transform& value)
    {
        if (count == 0)
            return false;
        value = groups[count - 1].mValue;
        if (count == 1) {
            value.mRot.Normalize();
            return true;
        }
        const float position = std::max(maxima.mPosition, kMixFloor);
        const float rotation = std::max(maxima.mRotation, kMixFloor);
        for (int g = count - 2; g >= 0; --g) {
            const Record& higher = groups[g];
            const float w = higher.mContribution / position;
            value.mTrans = value.mTrans + (higher.mValue.mTrans - value.mTrans) * w;
            const Quaternion from = value.mRot;
            Quaternion::Nlerp(value.mRot, from, higher.mValue.mRot, higher.mRotationContribution / rotation);
        }
        return true;
    }
    // The translation turns with the rotation gathered before this part's own.
    static void Accumulate(Transform& acc, const Transform& additive, float passThrough)
    {
        const Vector3 translation = additive.mTrans * passThrough;
        acc.mTrans = acc.mTrans + acc.mRot.Rotate(translation);
        acc.mRot = acc.mRot * PassedRotation(additive.mRot, passThrough);
    }
    static void WriteContributions(Record& out, const Maxima& maxima)
    {
        out.mContribution = maxima.mPosition;
        out.mRotationContribution = maxima.mRotation;
    }
    static void WriteNoContribution(Record& out) { out.SetContribution(0.0f); }
};
