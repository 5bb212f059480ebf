#pragma once

#include <cstdint>

#include "core/math/Transform.h"
#include "meta/GetMetaClassDescription.h"

class Skeleton;

// The pose of one skeleton that pose values and the pose mixer write: per
// bone (bone i is skeleton entry i) a transform, a contribution and, when
// allocated with them, an additive transform and a pass-through factor. The
// arrays live in the main thread's scratch heap (TempHeap) and go with the
// caller's mark; the record owns nothing.
//
// The record belongs to animation playback, which builds it once a frame;
// it lives here because every pose value writes it.
class SkeletonPose {
public:
    enum : int32_t {
        eCoverage_None = 0,
        eCoverage_All = 1,  // every bone written fully
        eCoverage_Some = 2, // some bones
    };

    Transform* mpTransforms = nullptr;
    Transform* mpAdditiveTransforms = nullptr;
    float* mpContributions = nullptr;
    float* mpPassThrough = nullptr;
    int32_t mBoneCount = 0;
    int32_t mContributionState = eCoverage_None;
    int32_t mPassThroughState = 0;
    const Skeleton* mpSkeleton = nullptr;

    SkeletonPose() = default;
    // The bone count is the skeleton's entry count; no arrays yet.
    explicit SkeletonPose(const Skeleton* skeleton);

    // The transforms then the contributions, all zero, in one scratch block.
    // False when the scratch heap cannot hold them.
    bool Allocate();
    // As Allocate, followed by identity additive transforms and pass-through
    // factors of 1.0 (everything passes).
    bool AllocateWithAdditive();

    // The description only names the type: a word-sized value.
    static const char* GetMetaTypeName() { return "SkeletonPose"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

private:
    bool AllocateBlock(bool withAdditive);
};
