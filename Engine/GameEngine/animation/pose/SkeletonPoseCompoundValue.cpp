/*
 * Gathers single-bone values and samples them together as one skeleton pose. AddValue sorts each
 * value into the plain or the additive list and voids the bone lookup; ComputeValue has
 * ResolveBones repeat it when needed, then samples value after value and stores each result at its
 * bone. The flags of the first value decide which values may join later. Destruction lets go of
 * both lists and deletes just the values flagged as owned.
 */
#include "animation/pose/SkeletonPoseCompoundValue.h"

#include <algorithm>
#include <new>

#include "animation/mixing/RotationMixingRules.h"
#include "animation/mixing/ValueMixingRules.h"
#include "animation/pose/PoseStates.h"
#include "animvalues/ComputedValue.h"
#include "animvalues/pose/SkeletonPose.h"
#include "core/console/ConsoleBase.h"
#include "core/memory/PoolForSize.h"
#include "meta/MetaClassDescription.h"
#include "meta/UnitWeights.h"
#include "typedesc/skeleton/Skeleton.h"

namespace {

using Compound = SkeletonPoseCompoundValue;

// A copy starts empty: the values belong to the source, which may delete
// them.
void* New()
{
    return Compound::Create();
}
void Delete(void* object)
{
    delete static_cast<Compound*>(object);
}
void Construct(void* address)
{
    if (address)
        new (address) Compound();
}
void CopyConstruct(void* address, const void* source)
{
    if (!address || !source)
        return;
    // The copied homogeneous bit does not bind the copy: it has no entries, so its first AddValue
    // sets the bit anew.
    auto* copy = new (address) Compound();
    const auto* from = static_cast<const Compound*>(source);
    copy->mName = from->mName;
    copy->mFlags = from->mFlags;
}
void Destroy(void* object)
{
    if (object)
        static_cast<Compound*>(object)->~Compound();
}

constexpr MetaLifecycleTable kLifecycle = {
    &New, &Delete, &Construct, &CopyConstruct, &Destroy, &AnimationValueInterfaceBase::GetDynamicClassDescription,
};

// Mixers lose their parent link whether owned or not, since one that is not owned can outlive the
// compound and would keep pointing at a parent. Owned values are deleted after that.
void ReleaseEntries(Compound::EntryArray& entries)
{
    for (Compound::Entry& entry : entries) {
        AnimationValueInterfaceBase* value = entry.mpValue;
        if (!value)
            continue;
        if (AnimationMixerBase* mixer = AnimationMixerBase::FromValue(value))
            mixer->mpParentMixer = nullptr;
        if (value->mFlags & AnimationMixerBase::eValueOwnedByMixer) {
            entry.mpValue = nullptr;
            delete value;
        }
    }
    entries.Clear();
}

} // namespace

BlockPool* SkeletonPoseCompoundValue::Pool()
{
    // Create and operator delete both go through this pool, so a block returns to the pool it came
    // from; a class too large for the size classes stops the build here.
    static_assert(sizeof(SkeletonPoseCompoundValue) <= BlockPool::kLargestSizeClass, "a size class holds it");
    return PoolForSize<sizeof(SkeletonPoseCompoundValue)>::Get();
}

SkeletonPoseCompoundValue* SkeletonPoseCompoundValue::Create()
{
    void* block = Pool()->Alloc(sizeof(SkeletonPoseCompoundValue), kPoolTag);
    return block ? new (block) SkeletonPoseCompoundValue() : nullptr;
}

SkeletonPoseCompoundValue::~SkeletonPoseCompoundValue()
{
    ReleaseEntries(mEntries);
    ReleaseEntries(mAdditiveEntries);
}

bool SkeletonPoseCompoundValue::AddValue(AnimationValueInterfaceBase* value, float weight)
{
    if (!value)
        return false;
    const uint32_t homogeneous = value->mFlags & kHomogeneous;
    if (mEntries.IsEmpty() && mAdditiveEntries.IsEmpty()) {
        // This happens before the weight test. If the value is then skipped, the compound is still
        // empty and the next value sets the bit again.
        mFlags = (mFlags & ~kHomogeneous) | homogeneous;
    } else if (homogeneous != (mFlags & kHomogeneous)) {
        // Names are Symbols, whose text is not kept: both read empty.
        ConsolePrintf(0, nullptr,
                      "Animation %s: Attempt to mix homogenous and non homogenous data in skeleton for bone %s\n", "",
                      "");
        return false;
    }
    // Not a number counts as nothing.
    if (!(weight > kMixCounts))
        return true;
    // The search covers both lists, so a plain and an additive value of the same name cannot both
    // be held; the first one stays.
    if (FindEntry(value->mName))
        return true;
    // Refreshed first, because the additive test below chooses the list.
    value->RefreshIfDirty();
    const Entry entry{value, weight, -1};
    if (value->IsAdditive()) {
        if (!mAdditiveEntries.Add(entry))
            return false;
        mFlags |= eValue_Additive;
    } else if (!mEntries.Add(entry)) {
        return false;
    }
    // The new entry has no bone index yet; forgetting the skeleton makes the next ResolveBones
    // look all entries up again.
    mpResolvedSkeleton = nullptr;
    return true;
}

SkeletonPoseCompoundValue::Entry* SkeletonPoseCompoundValue::FindEntry(const Symbol& name)
{
    for (EntryArray* entries : {&mEntries, &mAdditiveEntries})
        for (Entry& entry : *entries)
            if (entry.mpValue && entry.mpValue->mName == name)
                return &entry;
    return nullptr;
}

// Skeletons are compared by address alone, so repeated sampling of one skeleton costs no name
// lookups.
void SkeletonPoseCompoundValue::ResolveBones(const Skeleton* skeleton)
{
    if (skeleton == mpResolvedSkeleton)
        return;
    for (EntryArray* entries : {&mEntries, &mAdditiveEntries})
        for (Entry& entry : *entries)
            entry.mBoneIndex = skeleton && entry.mpValue ? skeleton->FindEntry(entry.mpValue->mName) : -1;
    mpResolvedSkeleton = skeleton;
}

void SkeletonPoseCompoundValue::CollectValueNames(Set<Symbol>& names)
{
    for (EntryArray* entries : {&mEntries, &mAdditiveEntries})
        for (Entry& entry : *entries)
            if (entry.mpValue)
                entry.mpValue->CollectValueNames(names);
}

MetaClassDescription* SkeletonPoseCompoundValue::GetValueType()
{
    return ::GetMetaClassDescription<SkeletonPose>();
}

MetaClassDescription* SkeletonPoseCompoundValue::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<SkeletonPoseCompoundValue>();
}

void SkeletonPoseCompoundValue::ComputeValue(void* output, float time, const float* weights)
{
    auto* pose = static_cast<SkeletonPose*>(output);
    if (!pose || !pose->mpTransforms || !pose->mpContributions)
        return;
    ResolveBones(pose->mpSkeleton);
    const int n = pose->mBoneCount;
    weights = PerElementWeights(weights, n);
    if (!weights)
        return;
    // Sums the coverage of the bones written. With 4 bones, contributions adding up to 4 give
    // state 1 and a sum of 2.5 gives state 2.
    float total = 0.0f;
    for (EntryArray* entries : {&mEntries, &mAdditiveEntries}) {
        const bool additive = entries == &mAdditiveEntries;
        for (const Entry& entry : *entries) {
            const int b = entry.mBoneIndex;
            // Bones that are missing from the skeleton, or whose incoming weight is negligible,
            // keep what the pose already holds.
            if (b < 0 || b >= n || !(weights[b] > kMixCounts))
                continue;
            // The value drives one bone and so gets the address of one weight: 0.5 for the bone
            // and 0.5 for the entry make 0.25.
            const float w = weights[b] * entry.mWeight;
            // A blank record for each entry keeps one bone's result from leaking into the next.
            ComputedValue<Transform> record = ValueMixingRules<Transform>::Blank();
            entry.mpValue->ComputeValue(&record, time, &w);
            // A bone counts as covered by the stronger of its two contributions: 0 and 0.5 record
            // 0.5.
            const float c = std::max(record.mContribution, record.mRotationContribution);
            if (additive && pose->mpAdditiveTransforms)
                pose->mpAdditiveTransforms[b] = record.mAdditiveValue;
            // Stored, not accumulated: this relies on AddValue holding a name only once across
            // both lists.
            pose->mpTransforms[b] = record.mValue;
            pose->mpContributions[b] = c;
            total += c;
        }
    }
    // Nothing written leaves the state as it was.
    if (const int state = PoseStateOf(total, n); state != SkeletonPose::eCoverage_None)
        pose->mContributionState = state;
}

MetaClassDescription* SkeletonPoseCompoundValue::Entry::DescribeMetaClass(MetaClassDescription* d)
{
    return d;
}

MetaClassDescription* SkeletonPoseCompoundValue::DescribeMetaClass(MetaClassDescription* d)
{
    static MetaMemberDescription sBase;
    return DescribeBase(d, &kLifecycle, &sBase);
}
