#pragma once

#include <cstdint>

#include "animvalues/AnimationValueInterfaceBase.h"
#include "containers/DCArray.h"
#include "core/math/Transform.h"
#include "core/text/Symbol.h"
#include "meta/Long32.h"

class Skeleton;

// A whole skeleton's animation: a list of bones and, per key, one transform
// per bone. The first mFastBoneCount bones blend linearly from mFastValues;
// the others carry a tangent mode per key in mValues and follow the key
// curves' rules. ComputeValue writes a SkeletonPose, matching bones to the
// pose's skeleton by name once per skeleton (known by its serial, so a later
// skeleton at a freed one's address is matched anew); bones the skeleton
// lacks are skipped. Loading refuses a value whose keys do not hold one entry
// per bone or run backwards in time.
class SkeletonPoseValue : public AnimationValueInterfaceBase {
public:
    struct BoneEntry {
        Symbol mName;
        // Animated-value flags; eValue_NotCollected keeps the bone out of
        // CollectValueNames.
        ULong32 mFlags;
        // The bone's entry in the cached skeleton, -1 when it has none. Never stored.
        int32_t mSkeletonIndex = -1;

        static const char* GetMetaTypeName() { return "SkeletonPoseValue::BoneEntry"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };

    struct ValueEntry {
        Transform mValue;
        int32_t mTangentMode = 0;

        static const char* GetMetaTypeName() { return "SkeletonPoseValue::ValueEntry"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };

    struct Sample {
        float mTime = 0.0f;
        float mRecipTimeToNextSample = 1.0f;
        DCArray<Transform> mFastValues; // one per fast bone
        DCArray<ValueEntry> mValues;    // one per other bone

        static const char* GetMetaTypeName() { return "SkeletonPoseValue::Sample"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };

    DCArray<BoneEntry> mBones; // fast bones first
    DCArray<Sample> mSamples;  // by increasing time
    int32_t mFastBoneCount = 0;

    SkeletonPoseValue() = default;
    SkeletonPoseValue(const SkeletonPoseValue&) = default;
    SkeletonPoseValue& operator=(const SkeletonPoseValue&) = default;
    ~SkeletonPoseValue() override = default;

    void CollectValueNames(Set<Symbol>& names) override;
    MetaClassDescription* GetValueType() override;
    // Reads through the description, then checks every key against the bones.
    MetaOpResult Serialize(AnimationValueSerializeContext* context, int groupWord) override;
    // output: a SkeletonPose whose arrays are allocated (the additive ones for
    // an additive value); contribution: one weight per skeleton bone. Without
    // keys nothing is written.
    void ComputeValue(void* output, float time, const float* contribution) override;
    MetaClassDescription* GetMetaClassDescription() override;

    // True when every key holds mFastBoneCount fast transforms and an entry
    // for each other bone.
    bool IsConsistent() const;
    // True when no key's time is below the one before (nor unordered).
    bool HasOrderedTimes() const;

    static const char* GetMetaTypeName() { return "SkeletonPoseValue"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

private:
    void ResolveBones(const Skeleton* skeleton);
    // The pose at `time`, one transform per bone of mBones, into `bones`.
    void SampleBones(float time, Transform* bones) const;

    // The serial of the skeleton the bones' indices were worked out for, 0
    // for none. Copies keep it with the indices.
    uint64_t mBoundSkeletonSerial = 0;
};
