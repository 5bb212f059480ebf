#pragma once

#include <cstddef>
#include <cstdint>

#include "animation/controllers/PooledArray.h"
#include "animation/mixing/AnimationMixerBase.h"
#include "animvalues/AnimationValueInterfaceBase.h"
#include "core/memory/BlockPool.h"
#include "core/text/Symbol.h"

class Skeleton;

// The bone values (Transform values named after their bones) that one
// controller plays into a skeleton, presented as one whole-skeleton value:
// sampling it samples each value into its bone of the pose being filled.
// Plain and additive values are kept apart, and one compound never mixes
// homogeneous with non-homogeneous bone data. Bone indices are looked up
// once per skeleton, and again after every addition.
//
// The values are not counted; those that carry eValueOwnedByMixer die with
// the compound. Objects come from the block pool of their size. Main thread.
class SkeletonPoseCompoundValue : public AnimationValueInterfaceBase {
public:
    static constexpr const char* kPoolTag = "SkeletonPoseCompoundValue";

    struct Entry {
        AnimationValueInterfaceBase* mpValue = nullptr;
        float mWeight = 0.0f;
        // The value's bone in the resolved skeleton; -1 before the lookup and
        // when the skeleton has no bone of its name.
        int32_t mBoneIndex = -1;

        static const char* GetMetaTypeName() { return "SkeletonPoseCompoundValue::Entry"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };

    // Entries in blocks of the size-class pools: a compound made per playback
    // allocates nothing once the pools have grown. Grow by at least 4.
    using EntryArray = PooledArray<Entry, 4>;

    // An empty compound in a block of its pool; null when the pool gives none.
    static SkeletonPoseCompoundValue* Create();
    static BlockPool* Pool();
    static void* operator new(size_t) = delete;
    static void* operator new(size_t, void* where) noexcept { return where; }
    static void operator delete(void* block) { Pool()->Free(block); }
    static void operator delete(void*, void*) noexcept {}

    SkeletonPoseCompoundValue() = default;
    // Releases the entries (and the values they own).
    ~SkeletonPoseCompoundValue() override;
    SkeletonPoseCompoundValue(const SkeletonPoseCompoundValue&) = delete;
    SkeletonPoseCompoundValue& operator=(const SkeletonPoseCompoundValue&) = delete;

    // Adds a bone value with its weight. False, with a console line, when its
    // homogeneous bit differs from that of the values already held (an empty
    // compound takes the value's bit). True without adding for a weight of at
    // most 0.00001 and for a second value of a bone already held.
    bool AddValue(AnimationValueInterfaceBase* value, float weight);
    // The virtual one adds nothing: a compound is no mixer.
    using AnimationValueInterfaceBase::AddValue;
    // The first entry, plain then additive, whose value has this name.
    Entry* FindEntry(const Symbol& name);
    // Looks the bones up in `skeleton` unless they already were.
    void ResolveBones(const Skeleton* skeleton);

    void CollectValueNames(Set<Symbol>& names) override;
    MetaClassDescription* GetValueType() override;
    // `output` is a SkeletonPose with its arrays; `weights` one per bone (the
    // unit weights when null). Writes the bones it holds values for.
    void ComputeValue(void* output, float time, const float* weights) override;
    MetaClassDescription* GetMetaClassDescription() override;

    const EntryArray& GetEntries() const { return mEntries; }
    const EntryArray& GetAdditiveEntries() const { return mAdditiveEntries; }

    static const char* GetMetaTypeName() { return "SkeletonPoseCompoundValue"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

private:
    static constexpr uint32_t kHomogeneous = AnimationMixerBase::eValueHomogeneous;

    EntryArray mEntries;
    EntryArray mAdditiveEntries;
    const Skeleton* mpResolvedSkeleton = nullptr;
};
