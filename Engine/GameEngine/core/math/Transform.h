#pragma once

#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"

// Places a local frame in its parent: a point p maps to mRot·p·mRot* + mTrans
// (rotate, then translate).
struct Transform {
    Quaternion mRot;
    Vector3 mTrans;

    constexpr Transform() = default;
    constexpr Transform(const Quaternion& rot, const Vector3& trans) : mRot(rot), mTrans(trans) {}

    Vector3 TransformPoint(const Vector3& p) const { return mRot.Rotate(p) + mTrans; }
    // The inverse mapping: a parent-frame point into this frame.
    Vector3 InverseTransformPoint(const Vector3& p) const { return mRot.Conjugate().Rotate(p - mTrans); }

    // this applied after inner: first inner's mapping, then this one.
    Transform operator*(const Transform& inner) const
    {
        return Transform(mRot * inner.mRot, TransformPoint(inner.mTrans));
    }
    Transform Inverse() const
    {
        Quaternion inv = mRot.Conjugate();
        return Transform(inv, -inv.Rotate(mTrans));
    }

    constexpr bool operator==(const Transform&) const = default;

    // Rotation then translation, seven floats.
    static constexpr int kSerializedSize = 28;
    void WriteBytes(unsigned char* out) const
    {
        mRot.WriteBytes(out);
        mTrans.WriteBytes(out + Quaternion::kSerializedSize);
    }
    void ReadBytes(const unsigned char* in)
    {
        mRot.ReadBytes(in);
        mTrans.ReadBytes(in + Quaternion::kSerializedSize);
    }
};
