#pragma once

#include "animvalues/packed/PackedKeyQuantization.h"
#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"

// The three value forms of bit-packed transform-like curves: how many
// numbers a key has, where the rotation is, what the decoder starts from,
// which scale table the header indexes, and whether a block's deltas use
// stored reciprocals of the field masks (transforms) or divide by them.
struct PackedVector3Layout {
    using Value = Vector3;
    static constexpr int kComponents = 3;
    static constexpr bool kUsesReciprocals = false;
    static constexpr const float* kScales = PackedKeyQuantization::kVector3Scales;

    static Value Start() { return Vector3(); }
    static void Add(Value& v, const float* d)
    {
        v.x = v.x + d[0];
        v.y = v.y + d[1];
        v.z = v.z + d[2];
    }
    static void NormalizeRotation(Value&) {}
};

struct PackedQuaternionLayout {
    using Value = Quaternion;
    static constexpr int kComponents = 4;
    static constexpr bool kUsesReciprocals = false;
    static constexpr const float* kScales = PackedKeyQuantization::kQuaternionScales;

    static Value Start() { return Quaternion::Identity; }
    static void Add(Value& v, const float* d)
    {
        v.x = v.x + d[0];
        v.y = v.y + d[1];
        v.z = v.z + d[2];
        v.w = v.w + d[3];
    }
    static void NormalizeRotation(Value& v) { v.Normalize(); }
};

// Rotation x, y, z, w, then position x, y, z.
struct PackedTransformLayout {
    using Value = Transform;
    static constexpr int kComponents = 7;
    static constexpr bool kUsesReciprocals = true;
    static constexpr const float* kScales = PackedKeyQuantization::kTransformScales;

    static Value Start() { return Transform(); }
    static void Add(Value& v, const float* d)
    {
        PackedQuaternionLayout::Add(v.mRot, d);
        PackedVector3Layout::Add(v.mTrans, d + 4);
    }
    static void NormalizeRotation(Value& v) { v.mRot.Normalize(); }
};
