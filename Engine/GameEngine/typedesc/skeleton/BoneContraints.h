#pragma once

#include <cstdint>

#include "containers/SArray.h"
#include "core/math/Vector3.h"
#include "meta/TRange.h"

class MetaClassDescription;

// How far a joint may turn: a hinge about one axis or a ball joint, with an
// angle range per axis. The type name keeps its stored spelling, which the
// version fingerprints of skeleton files hash.
struct BoneContraints {
    enum BoneType : int32_t {
        eBoneType_Hinge = 0,
        eBoneType_Ball = 1,
    };

    BoneType mBoneType = eBoneType_Ball;
    Vector3 mHingeAxis{0.0f, 1.0f, 0.0f};
    SArray<TRange<float>, 3> mAxisRange;

    // Every axis may turn from -pi to pi.
    BoneContraints();

    // Stores the smaller of a and b as the minimum, the larger as the maximum.
    void SetAxisRange(int index, float a, float b);

    static const char* GetMetaTypeName() { return "BoneContraints"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};

// The spelling the animation and inverse-kinematics code uses.
using BoneConstraints = BoneContraints;
