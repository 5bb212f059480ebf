/*
 * Samples keyed bone transforms at a time and scatters them into a skeleton's pose. Loading goes
 * through the base class, then refuses and empties a value whose keys don't fit its bones. On
 * evaluation the bones are first matched to the pose's skeleton, the keys are then blended into a
 * scratch array in this value's own bone order, and the result is copied to the skeleton's order
 * through the cached indices. Additive values fill only the additive transforms; others fill
 * transforms, contributions and the coverage state.
 */
#include "animvalues/pose/SkeletonPoseValue.h"

#include <iterator>

#include "animvalues/AnimationValueSerializeContext.h"
#include "animvalues/keyframes/TangentMode.h"
#include "animvalues/pose/SkeletonPose.h"
#include "animvalues/sampling/CatmullRomSpline.h"
#include "core/memory/TempBuffer.h"
#include "core/text/String.h"
#include "meta/ContainerDescriptions.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "typedesc/skeleton/Skeleton.h"

namespace {

Vector3 Lerp(const Vector3& a, const Vector3& b, float u)
{
    return a + (b - a) * u;
}

// The mirror of `other` through `at`: the rotation slerped on past `at`, the
// position reflected.
Transform Mirror(const Transform& other, const Transform& at)
{
    // On one axis, other = 8 and at = 5 give 2. Used as P0 of the spline, that makes the tangent
    // at 5 equal (8 - 2) / 2 = 3, the whole step between the two keys.
    Transform out;
    Quaternion::Slerp(out.mRot, other.mRot, at.mRot, 2.0f);
    out.mTrans = at.mTrans * 2.0f - other.mTrans;
    return out;
}

} // namespace

void SkeletonPoseValue::CollectValueNames(Set<Symbol>& names)
{
    for (const BoneEntry& bone : mBones) {
        if (!(bone.mFlags.mValue & eValue_NotCollected))
            names.insert(bone.mName);
    }
}

// The type ComputeValue writes to its output, as opposed to GetMetaClassDescription, which gives
// the type of this object.
MetaClassDescription* SkeletonPoseValue::GetValueType()
{
    return ::GetMetaClassDescription<SkeletonPose>();
}

MetaClassDescription* SkeletonPoseValue::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<SkeletonPoseValue>();
}

bool SkeletonPoseValue::IsConsistent() const
{
    const int bones = mBones.GetSize();
    // Checked first so that the count of other bones, bones - mFastBoneCount, cannot be negative
    // in the loop.
    if (mFastBoneCount < 0 || mFastBoneCount > bones)
        return false;
    for (const SkeletonPoseValue::Sample& key : mSamples) {
        if (key.mFastValues.GetSize() != mFastBoneCount || key.mValues.GetSize() != bones - mFastBoneCount)
            return false;
    }
    return true;
}

bool SkeletonPoseValue::HasOrderedTimes() const
{
    for (int i = 1; i < mSamples.GetSize(); ++i) {
        // The negated >= also fails when either time is NaN; equal times pass.
        if (!(mSamples[i].mTime >= mSamples[i - 1].mTime))
            return false;
    }
    return true;
}

MetaOpResult SkeletonPoseValue::Serialize(AnimationValueSerializeContext* context, int groupWord)
{
    MetaStream* stream = context ? context->mpStream : nullptr;
    if (!stream)
        return eMetaOp_Fail;
    const bool reading = stream->IsReading();
    if (reading) {
        // Arrays read by appending: a value read twice would hold both.
        mBones.ClearElements();
        mSamples.ClearElements();
        mFastBoneCount = 0;
        // Freshly read bones have index -1, which agrees with serial 0 (no skeleton), so the next
        // skeleton with another serial causes a new match.
        mBoundSkeletonSerial = 0;
    }
    const MetaOpResult result = AnimationValueInterfaceBase::Serialize(context, groupWord);
    if (!reading)
        return result;
    const bool ended = stream->HasFailed();
    // The checks run in order of meaning: a failed stream makes the counts pointless, and times
    // are compared only once the counts agree. The same order picks the message below.
    const bool consistent = !ended && IsConsistent();
    if (!consistent || !HasOrderedTimes()) {
        if (ended)
            context->Refuse("SkeletonPoseValue", "its stream ends before the value does");
        else if (!consistent)
            context->Refuse("SkeletonPoseValue",
                            String::Format("its keys do not hold one entry for each of its %d bones (%d fast)",
                                           mBones.GetSize(), mFastBoneCount)
                                .c_str());
        else
            context->Refuse("SkeletonPoseValue", "its key times run backwards");
        // A refused value is left empty, so a later ComputeValue returns at its check for keys
        // instead of reading mismatched arrays.
        mBones.ClearElements();
        mSamples.ClearElements();
        mFastBoneCount = 0;
        return eMetaOp_Fail;
    }
    return result;
}

void SkeletonPoseValue::ResolveBones(const Skeleton* skeleton)
{
    // Without a skeleton the serial is 0 and every index becomes -1, which ComputeValue skips.
    const uint64_t serial = skeleton ? skeleton->mSerial.Get() : 0;
    if (serial == mBoundSkeletonSerial)
        return;
    for (BoneEntry& bone : mBones)
        bone.mSkeletonIndex = skeleton ? skeleton->FindEntry(bone.mName) : -1;
    mBoundSkeletonSerial = serial;
}

void SkeletonPoseValue::SampleBones(float x, Transform* bones) const
{
    // Needs at least one key and a value that passes IsConsistent, since keys[0] and the per-bone
    // arrays are read unchecked; ComputeValue ensures both. The output must have room for every
    // entry of mBones.
    const int n = mSamples.GetSize();
    const int fast = mFastBoneCount;
    const SkeletonPoseValue::Sample* keys = mSamples.begin();
    // Stays null only when two neighbouring keys have to be blended. Times before the first key
    // hold it, and times at or after the last key hold that one, so nothing is extrapolated.
    const SkeletonPoseValue::Sample* only = nullptr;
    if (n == 1 || x < keys[0].mTime)
        only = &keys[0];
    else if (x >= keys[n - 1].mTime)
        only = &keys[n - 1];
    if (only) {
        for (int j = 0; j < fast; ++j)
            bones[j] = only->mFastValues[j];
        for (int i = 0; i < only->mValues.GetSize(); ++i)
            bones[fast + i] = only->mValues[i].mValue;
        return;
    }

    // Halves the range while keys[lo] is at or before x and keys[hi] after it. For times 0, 1, 2,
    // 3 and x = 1.5, lo goes to 1, then hi to 2, and the pair is keys 1 and 2. Where keys share a
    // time, the last of them becomes the left key.
    int lo = 0, hi = n - 1;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (x >= keys[mid].mTime)
            lo = mid;
        else
            hi = mid;
    }
    const SkeletonPoseValue::Sample& left = keys[lo];
    const SkeletonPoseValue::Sample& right = keys[lo + 1];
    // The stored spacing is not trusted: the blend stays between the two keys.
    float u = (x - left.mTime) * left.mRecipTimeToNextSample;
    // Written as a negated test so that NaN also becomes 0 and gives the left key.
    if (!(u > 0.0f))
        u = 0.0f;
    else if (u > 1.0f)
        u = 1.0f;

    // Fast bones: a sign-corrected linear blend of the rotations, not normalised.
    for (int j = 0; j < fast; ++j) {
        const Transform& a = left.mFastValues[j];
        const Transform& b = right.mFastValues[j];
        // A quaternion and its negative are the same rotation, so a negative dot flips b to blend
        // along the shorter way: with dot = -0.8 and u = 0.25 the weights are 0.75 and -0.25.
        const float dot = a.mRot.Dot(b.mRot);
        const float s = dot > 0.0f ? 1.0f : (dot < 0.0f ? -1.0f : 0.0f);
        const float wa = 1.0f - u;
        const float wb = s * u;
        bones[j].mRot = Quaternion(wa * a.mRot.x + wb * b.mRot.x, wa * a.mRot.y + wb * b.mRot.y,
                                   wa * a.mRot.z + wb * b.mRot.z, wa * a.mRot.w + wb * b.mRot.w);
        bones[j].mTrans = Lerp(a.mTrans, b.mTrans, u);
    }

    // Every key holds the same number of entries, so entry i is the same bone in all of them and
    // lands after the fast bones.
    for (int i = 0; i < right.mValues.GetSize(); ++i) {
        const ValueEntry& a = left.mValues[i];
        const ValueEntry& c = right.mValues[i];
        Transform& out = bones[fast + i];
        // With two knots both outer points would be mirrored, and the position cubic then reduces
        // to a straight line from a to c, so the direct blend replaces the spline.
        if (a.mTangentMode == eTangentKnot && c.mTangentMode == eTangentKnot) {
            Quaternion::Slerp(out.mRot, a.mValue.mRot, c.mValue.mRot, u);
            out.mTrans = Lerp(a.mValue.mTrans, c.mValue.mTrans, u);
            continue;
        }
        // Only the left key's mode can hold the value; a stepped right key falls to the mirrored
        // case below.
        if (a.mTangentMode == eTangentStepped) {
            out = a.mValue;
            continue;
        }
        Transform p0, p3;
        // P0 sets the tangent at the left key, (c - P0) / 2 for positions. With a = 4, c = 10 and
        // an earlier key at 0: flat gives 0, smooth gives 5, and the mirrored point -2 gives 6.
        // Smooth on the first key has no earlier one and repeats a, giving 3.
        if (a.mTangentMode == eTangentFlat)
            p0 = c.mValue;
        else if (a.mTangentMode == eTangentSmooth)
            p0 = lo > 0 ? keys[lo - 1].mValues[i].mValue : a.mValue;
        else
            p0 = Mirror(c.mValue, a.mValue);
        // The same choice for the right end, where the tangent is (P3 - a) / 2 and smooth looks
        // one key past the pair, if there is one.
        if (c.mTangentMode == eTangentFlat)
            p3 = a.mValue;
        else if (c.mTangentMode == eTangentSmooth)
            p3 = lo + 2 < n ? keys[lo + 2].mValues[i].mValue : c.mValue;
        else
            p3 = Mirror(a.mValue, c.mValue);
        const Quaternion rotations[4] = {p0.mRot, a.mValue.mRot, c.mValue.mRot, p3.mRot};
        Quaternion::CatmullRom(out.mRot, rotations, u);
        CatmullRomSpline<Vector3> spline;
        spline.Init(p0.mTrans, a.mValue.mTrans, c.mValue.mTrans, p3.mTrans);
        out.mTrans = spline.Evaluate(u);
    }
}

void SkeletonPoseValue::ComputeValue(void* output, float time, const float* contribution)
{
    auto* pose = static_cast<SkeletonPose*>(output);
    if (!pose || mSamples.IsEmpty())
        return;
    // Must come before the copy loops, which rely on mSkeletonIndex belonging to this pose's
    // skeleton.
    ResolveBones(pose->mpSkeleton);
    const int count = mBones.GetSize();
    // A value that failed its load check holds no keys; this guards one built by hand.
    if (!IsConsistent())
        return;
    TempBuffer scratch(size_t(count) * sizeof(Transform));
    auto* bones = static_cast<Transform*>(scratch.GetBuffer());
    // A null buffer is a failure only when there are bones to hold.
    if (!bones && count > 0)
        return;
    SampleBones(time, bones);

    RefreshIfDirty();
    // An additive value leaves the contributions, pass-through factors and coverage state as they
    // were, and writes nothing if the pose was allocated without additive transforms.
    if (IsAdditive()) {
        if (!pose->mpAdditiveTransforms)
            return;
        for (int j = 0; j < count; ++j) {
            const int k = mBones[j].mSkeletonIndex;
            // Drops bones the skeleton lacks (-1) and keeps the write inside the pose's arrays.
            if (k >= 0 && k < pose->mBoneCount)
                pose->mpAdditiveTransforms[k] = bones[j];
        }
        return;
    }
    if (!pose->mpTransforms || !pose->mpContributions)
        return;
    int written = 0;
    for (int j = 0; j < count; ++j) {
        const int k = mBones[j].mSkeletonIndex;
        if (k < 0 || k >= pose->mBoneCount)
            continue;
        pose->mpTransforms[k] = bones[j];
        // Weights are indexed by skeleton entry, not by this value's bone order: if bone 0 here is
        // entry 7, it takes contribution[7]. Without weights each written bone counts fully.
        pose->mpContributions[k] = contribution ? contribution[k] : 1.0f;
        ++written;
    }
    // For a pose of 60 bones, 60 writes mean All and 12 mean Some; when none matched, the earlier
    // state stays.
    if (written >= pose->mBoneCount)
        pose->mContributionState = SkeletonPose::eCoverage_All;
    else if (written > 0)
        pose->mContributionState = SkeletonPose::eCoverage_Some;
}

MetaClassDescription* SkeletonPoseValue::BoneEntry::DescribeMetaClass(MetaClassDescription* d)
{
    // mSkeletonIndex has no row, so it is not serialized and is worked out again by ResolveBones.
    const MetaMemberRow members[] = {
        {"mName", MetaMemberOffset(&BoneEntry::mName), 0, &::GetMetaClassDescription<Symbol>},
        {"mFlags", MetaMemberOffset(&BoneEntry::mFlags), 0, &::GetMetaClassDescription<ULong32>},
    };
    static MetaMemberDescription sMembers[std::size(members)];
    d->mLifecycle = &MetaLifecycle<BoneEntry>::kTable;
    d->AddMembers(sMembers, members);
    return d;
}

MetaClassDescription* SkeletonPoseValue::ValueEntry::DescribeMetaClass(MetaClassDescription* d)
{
    // A stored mode that SampleBones does not test for by name takes its mirrored branch.
    const MetaMemberRow members[] = {
        {"mValue", MetaMemberOffset(&ValueEntry::mValue), 0, &::GetMetaClassDescription<Transform>},
        {"mTangentMode", MetaMemberOffset(&ValueEntry::mTangentMode), 0, &::GetMetaClassDescription<int>},
    };
    static MetaMemberDescription sMembers[std::size(members)];
    d->mLifecycle = &MetaLifecycle<ValueEntry>::kTable;
    d->AddMembers(sMembers, members);
    return d;
}

MetaClassDescription* SkeletonPoseValue::Sample::DescribeMetaClass(MetaClassDescription* d)
{
    // The reciprocal spacing is stored rather than computed from the times, which is why
    // SampleBones clamps the blend factor it yields.
    const MetaMemberRow members[] = {
        {"mTime", MetaMemberOffset(&Sample::mTime), 0, &::GetMetaClassDescription<float>},
        {"mRecipTimeToNextSample", MetaMemberOffset(&Sample::mRecipTimeToNextSample), 0,
         &::GetMetaClassDescription<float>},
        {"mFastValues", MetaMemberOffset(&Sample::mFastValues), 0, &::GetMetaClassDescription<DCArray<Transform>>},
        {"mValues", MetaMemberOffset(&Sample::mValues), 0, &::GetMetaClassDescription<DCArray<ValueEntry>>},
    };
    static MetaMemberDescription sMembers[std::size(members)];
    d->mLifecycle = &MetaLifecycle<Sample>::kTable;
    d->AddMembers(sMembers, members);
    return d;
}

MetaClassDescription* SkeletonPoseValue::DescribeMetaClass(MetaClassDescription* d)
{
    // The bound serial has no row either, so Serialize resets it by hand when reading.
    const MetaMemberRow members[] = {
        {"Baseclass_AnimationValueInterfaceBase", 0, eMetaMember_BaseClass,
         &::GetMetaClassDescription<AnimationValueInterfaceBase>},
        {"mBones", MetaMemberOffset(&SkeletonPoseValue::mBones), 0, &::GetMetaClassDescription<DCArray<BoneEntry>>},
        {"mSamples", MetaMemberOffset(&SkeletonPoseValue::mSamples), 0, &::GetMetaClassDescription<DCArray<Sample>>},
        {"mFastBoneCount", MetaMemberOffset(&SkeletonPoseValue::mFastBoneCount), 0, &::GetMetaClassDescription<int>},
    };
    static MetaMemberDescription sMembers[std::size(members)];
    d->mLifecycle = &AnimatedValueLifecycle<SkeletonPoseValue>::kTable;
    d->AddMembers(sMembers, members);
    return d;
}
