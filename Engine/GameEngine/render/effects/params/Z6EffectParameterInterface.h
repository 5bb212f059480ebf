#pragma once

#include <bit>
#include <cstdint>

#include "core/math/Color.h"
#include "core/math/Matrix4.h"
#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"
#include "render/effects/parameters/Fnv1.h"
#include "render/instances/RenderInstParameterBlock.h"

// One draw's values of one parameter group. mHash is what ComputeHash folded
// last and mFlags the variance bits the block adds to its instance. Fill a
// block, then ComputeHash, then file it: the render lists sort by the hashes
// and the effect skips a block whose hash equals the one it applied last.
class Z6EffectParameterInterface : public RenderInstParameterBlock {
public:
    virtual void ComputeHash() {}
};

// FNV-1 over the values of a block. Floats go in as two 16-bit halves, high
// first. Addresses go in whole (high half, then low): cut to 32 bits, two
// objects could hash equal and one block be skipped for another's.
class EffectParameterHash {
public:
    void Fold(uint32_t value) { Fnv1Fold(mValue, value); }
    void FoldFloat(float value)
    {
        const uint32_t bits = std::bit_cast<uint32_t>(value);
        Fold(bits >> 16);
        Fold(bits & 0xFFFFu);
    }
    void FoldFloats(const float* values, int count)
    {
        for (int i = 0; i < count; ++i)
            FoldFloat(values[i]);
    }
    void FoldVector(const Vector3& v)
    {
        FoldFloat(v.x);
        FoldFloat(v.y);
        FoldFloat(v.z);
    }
    void FoldColor(const Color& c)
    {
        FoldFloat(c.r);
        FoldFloat(c.g);
        FoldFloat(c.b);
        FoldFloat(c.a);
    }
    void FoldQuaternion(const Quaternion& q)
    {
        FoldFloat(q.x);
        FoldFloat(q.y);
        FoldFloat(q.z);
        FoldFloat(q.w);
    }
    // A byte goes in as a word of its value.
    void FoldByte(uint8_t value) { Fold(value); }
    // Rotation x, y, z, w, then translation x, y, z.
    void FoldTransform(const Transform& t)
    {
        FoldQuaternion(t.mRot);
        FoldVector(t.mTrans);
    }
    void FoldMatrix(const Matrix4& m) { FoldFloats(&m.m[0][0], 16); }
    void FoldAddress(const void* object) { FoldSerial(reinterpret_cast<uintptr_t>(object)); }
    // An object's stable serial in place of its address, high half first.
    void FoldSerial(uint64_t serial)
    {
        Fold(uint32_t(serial >> 32));
        Fold(uint32_t(serial));
    }

    uint32_t GetValue() const { return mValue; }

private:
    uint32_t mValue = kFnv1OffsetBasis;
};
