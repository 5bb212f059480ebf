/*
 * Builds small skeletal pose values by hand, samples them into a pose and checks the transforms,
 * contributions and coverage that come out. ComputeValue matches bones to the skeleton by name, so
 * a result is found at the skeleton's index and not at the bone's place in the value. Other tests
 * write a value to a meta stream and read it back, and expect keys that do not fit the bones, or
 * that run backwards, to be refused with a console message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <new>

#include "../support/KeyStreamReading.h"
#include "animvalues/keyframes/TangentMode.h"
#include "animvalues/pose/SkeletonPose.h"
#include "animvalues/pose/SkeletonPoseValue.h"
#include "core/memory/TempHeap.h"
#include "Install/EngineInstall.h"
#include "meta/MetaStreamMemory.h"
#include "support/ConsoleCapture.h"
#include "typedesc/skeleton/Skeleton.h"

using namespace animvalues_test;

namespace {

Transform At(float x, float y, float z, Quaternion rotation = Quaternion(0.0f, 0.0f, 0.0f, 1.0f))
{
    return Transform(rotation, Vector3(x, y, z));
}

SkeletonPoseValue::BoneEntry Bone(const char* name, uint32_t flags = 0)
{
    SkeletonPoseValue::BoneEntry bone;
    bone.mName = Symbol(name);
    bone.mFlags = flags;
    return bone;
}

class SkeletonPoseValueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterEngineTypes<EngineLibrary::eMeta>();
        mMark = TempHeap::GetMark();
        // The order fixes the indices used in the checks: root 0, spine 1, head 2. Reordering or
        // adding names breaks the tests that look at mpTransforms, mpContributions or the coverage
        // state.
        for (const char* name : {"root", "spine", "head"}) {
            Skeleton::Entry* entry = mSkeleton.mEntries.AddDefault();
            entry->mJointName = Symbol(name);
        }
    }
    void TearDown() override { TempHeap::SetMark(mMark); }

    // One fast bone "spine" and one other bone `other`, keys at 0 and 2 s.
    SkeletonPoseValue TwoBoneValue(const char* other, const Transform& fast0, const Transform& fast1)
    {
        // Fast bones come first in mBones. With mFastBoneCount at 1, mBones[0] reads
        // mFastValues[0] of each key and mBones[1] reads mValues[0]: the second list starts again
        // at 0 after the fast bones.
        SkeletonPoseValue value;
        *value.mBones.AddDefault() = Bone("spine");
        *value.mBones.AddDefault() = Bone(other);
        value.mFastBoneCount = 1;
        for (float time : {0.0f, 2.0f}) {
            SkeletonPoseValue::Sample* key = value.mSamples.AddDefault();
            key->mTime = time;
            key->mRecipTimeToNextSample = 0.5f;
            *key->mFastValues.AddDefault() = time == 0.0f ? fast0 : fast1;
            SkeletonPoseValue::ValueEntry* entry = key->mValues.AddDefault();
            // The other bone's x equals its key's time, 0 then 2, so between the keys its expected
            // x is simply the time sampled.
            entry->mValue = At(time, 0.0f, 0.0f);
            entry->mTangentMode = eTangentKnot;
        }
        return value;
    }

    SkeletonPose NewPose()
    {
        SkeletonPose pose(&mSkeleton);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
        // compile in a function that returns something.
        EXPECT_TRUE(pose.AllocateWithAdditive());
        return pose;
    }

    Skeleton mSkeleton;
    uint32_t mMark = 0;
    velmora_test::ConsoleCapture mCapture;
    // One weight per skeleton index, each different, so a contribution of 0.2 can only be the
    // spine's and 0.3 the head's.
    const float mWeights[3] = {0.1f, 0.2f, 0.3f};
};

} // namespace

TEST_F(SkeletonPoseValueTest, FastBonesBlendLinearlyWithTheSignOfTheDot)
{
    struct Case {
        const char* name;
        Quaternion second;
        Quaternion expected;
    };
    // The first key is the identity, so the dot is the second key's w. For 0.8, s is 1 and w is
    // 0.75 + 0.25 * 0.8 = 0.95. For -0.8, s is -1: the same w, with y at -0.15. For 0, s is 0 and
    // b drops out, leaving w 0.75. The sums are not renormalised to unit length.
    const Case cases[] = {
        // u = 0.25: 0.75 a + s 0.25 b.
        {"positive dot", Quaternion(0.0f, 0.6f, 0.0f, 0.8f), Quaternion(0.0f, 0.15f, 0.0f, 0.95f)},
        {"negative dot", Quaternion(0.0f, 0.6f, 0.0f, -0.8f), Quaternion(0.0f, -0.15f, 0.0f, 0.95f)},
        {"zero dot", Quaternion(1.0f, 0.0f, 0.0f, 0.0f), Quaternion(0.0f, 0.0f, 0.0f, 0.75f)},
    };
    for (const Case& c : cases) {
        SkeletonPoseValue value = TwoBoneValue("head", At(0, 0, 0), At(4.0f, 8.0f, -4.0f, c.second));
        SkeletonPose pose = NewPose();
        // 0.5 s past the first key times a spacing of 0.5 gives u = 0.25, hence a quarter of (4,
        // 8, -4) below.
        value.ComputeValue(&pose, 0.5f, mWeights);
        const Transform& spine = pose.mpTransforms[1];
        EXPECT_FLOAT_EQ(spine.mRot.x, c.expected.x) << c.name;
        EXPECT_FLOAT_EQ(spine.mRot.y, c.expected.y) << c.name;
        EXPECT_FLOAT_EQ(spine.mRot.z, c.expected.z) << c.name;
        EXPECT_FLOAT_EQ(spine.mRot.w, c.expected.w) << c.name;
        EXPECT_EQ(spine.mTrans, Vector3(1.0f, 2.0f, -1.0f)) << c.name;
        // The knot bone moves linearly too: 0.25 of the way from x 0 to 2.
        EXPECT_EQ(pose.mpTransforms[2].mTrans, Vector3(0.5f, 0.0f, 0.0f)) << c.name;
    }
}

TEST_F(SkeletonPoseValueTest, CoverageFollowsTheBonesTheSkeletonHas)
{
    // Two of three bones written: some.
    SkeletonPoseValue value = TwoBoneValue("head", At(0, 0, 0), At(2, 0, 0));
    SkeletonPose pose = NewPose();
    value.ComputeValue(&pose, 1.0f, mWeights);
    EXPECT_EQ(pose.mContributionState, SkeletonPose::eCoverage_Some);
    EXPECT_EQ(pose.mpContributions[0], 0.0f);
    EXPECT_EQ(pose.mpContributions[1], 0.2f);
    EXPECT_EQ(pose.mpContributions[2], 0.3f);

    // A bone the skeleton lacks is not written.
    SkeletonPoseValue missing = TwoBoneValue("tail", At(0, 0, 0), At(2, 0, 0));
    // The spine alone finds a match, which still counts as some. The head's transform reads as all
    // zeros, not as the identity.
    SkeletonPose partial = NewPose();
    missing.ComputeValue(&partial, 1.0f, mWeights);
    EXPECT_EQ(partial.mContributionState, SkeletonPose::eCoverage_Some);
    EXPECT_EQ(partial.mpContributions[2], 0.0f);
    EXPECT_EQ(partial.mpTransforms[2].mRot, Quaternion(0.0f, 0.0f, 0.0f, 0.0f));

    // Every bone: all.
    SkeletonPoseValue all = TwoBoneValue("head", At(0, 0, 0), At(2, 0, 0));
    *all.mBones.AddDefault() = Bone("root");
    // A bone added to mBones needs one more entry in every key, in the same order. Root follows
    // the fast spine and the head, so its entry is mValues[1], held unchanged by the stepped mode.
    for (SkeletonPoseValue::Sample& key : all.mSamples)
        *key.mValues.AddDefault() = SkeletonPoseValue::ValueEntry{At(7, 7, 7), eTangentStepped};
    SkeletonPose full = NewPose();
    all.ComputeValue(&full, 1.0f, mWeights);
    EXPECT_EQ(full.mContributionState, SkeletonPose::eCoverage_All);
    EXPECT_EQ(full.mpTransforms[0].mTrans, Vector3(7.0f, 7.0f, 7.0f));
}

// The additive flag sends the result to mpAdditiveTransforms and leaves coverage, contributions
// and plain transforms alone. An additive transform that no bone writes is the identity, while an
// unwritten plain one is zeros.
TEST_F(SkeletonPoseValueTest, AdditiveValuesAndEmptyValuesLeaveTheRestAlone)
{
    SkeletonPoseValue value = TwoBoneValue("head", At(0, 0, 0), At(2, 0, 0));
    value.mFlags |= AnimationValueInterfaceBase::eValue_Additive;
    SkeletonPose pose = NewPose();
    value.ComputeValue(&pose, 2.0f, mWeights);
    EXPECT_EQ(pose.mpAdditiveTransforms[1].mTrans, Vector3(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(pose.mpAdditiveTransforms[2].mTrans, Vector3(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(pose.mpAdditiveTransforms[0].mRot, Quaternion(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(pose.mContributionState, SkeletonPose::eCoverage_None);
    EXPECT_EQ(pose.mpContributions[1], 0.0f);
    EXPECT_EQ(pose.mpTransforms[1].mRot, Quaternion(0.0f, 0.0f, 0.0f, 0.0f));

    SkeletonPoseValue empty;
    *empty.mBones.AddDefault() = Bone("root");
    SkeletonPose untouched = NewPose();
    // Set beforehand so that clearing the state to 0 would show: a value with bones but no keys
    // must not touch the pose.
    untouched.mContributionState = 2;
    empty.ComputeValue(&untouched, 0.0f, mWeights);
    EXPECT_EQ(untouched.mContributionState, 2);
    EXPECT_EQ(untouched.mpContributions[0], 0.0f);
}

TEST_F(SkeletonPoseValueTest, TangentModesOfTheOtherBones)
{
    // Three keys; the other bone's rotations turn about z.
    const Quaternion r0(0.0f, 0.0f, 0.0f, 1.0f);
    const Quaternion r1(0.0f, 0.0f, std::sin(0.25f), std::cos(0.25f));
    const Quaternion r2(0.0f, 0.0f, std::sin(0.5f), std::cos(0.5f));
    struct Case {
        const char* name;
        int modeA, modeC;
    };
    // modeA belongs to the key at 0 s, modeC to both later keys. Stepped is paired with a knot to
    // show that the left key alone holds the pose. The 7 is none of the named modes and is
    // expected to behave like unknown.
    const Case cases[] = {{"knot", eTangentKnot, eTangentKnot},
                          {"stepped", eTangentStepped, eTangentKnot},
                          {"flat", eTangentFlat, eTangentFlat},
                          {"smooth", eTangentSmooth, eTangentSmooth},
                          {"unknown mirrors", eTangentUnknown, 7}};
    for (const Case& c : cases) {
        SkeletonPoseValue value;
        *value.mBones.AddDefault() = Bone("head");
        const Quaternion rotations[3] = {r0, r1, r2};
        for (int k = 0; k < 3; ++k) {
            SkeletonPoseValue::Sample* key = value.mSamples.AddDefault();
            key->mTime = float(k);
            key->mRecipTimeToNextSample = 1.0f;
            *key->mValues.AddDefault() =
                SkeletonPoseValue::ValueEntry{At(float(k * k), 0, 0, rotations[k]), k == 0 ? c.modeA : c.modeC};
        }
        SkeletonPose pose = NewPose();
        value.ComputeValue(&pose, 0.5f, mWeights);
        const Transform& head = pose.mpTransforms[2];
        const Transform a = At(0, 0, 0, r0), cc = At(1, 0, 0, r1);
        Transform want;
        if (c.modeA == eTangentKnot) {
            Quaternion::Slerp(want.mRot, r0, r1, 0.5f);
            want.mTrans = Vector3(0.5f, 0.0f, 0.0f);
        } else if (c.modeA == eTangentStepped) {
            want = a;
        } else {
            // p0 and p3 are the control points outside the segment from key 0 to key 1. Flat uses
            // the segment's own ends swapped, so x is (-1 + 9 - 0) / 16 = 0.5. Smooth uses the
            // neighbouring keys, so x is (0 + 9 - 4) / 16 = 0.3125.
            Transform p0, p3;
            if (c.modeA == eTangentFlat) {
                p0 = cc;
                p3 = a;
            } else if (c.modeA == eTangentSmooth) {
                p0 = a;               // no key before the first
                p3 = At(4, 0, 0, r2); // the key after the next
            } else {
                // A slerp factor of 2 runs as far again past its end, so p0 mirrors key 1 about
                // key 0 (x = -1) and p3 mirrors key 0 about key 1 (x = 2). That gives x (1 + 9 -
                // 2) / 16 = 0.5.
                Quaternion::Slerp(p0.mRot, r1, r0, 2.0f);
                p0.mTrans = Vector3(-1.0f, 0.0f, 0.0f);
                Quaternion::Slerp(p3.mRot, r0, r1, 2.0f);
                p3.mTrans = Vector3(2.0f, 0.0f, 0.0f);
            }
            const Quaternion q[4] = {p0.mRot, r0, r1, p3.mRot};
            Quaternion::CatmullRom(want.mRot, q, 0.5f);
            // The number spline at s = 0.5: (-p0 + 9 p1 + 9 p2 - p3) / 16.
            want.mTrans.x = (-p0.mTrans.x + 9.0f * 0.0f + 9.0f * 1.0f - p3.mTrans.x) / 16.0f;
        }
        EXPECT_EQ(head.mRot, want.mRot) << c.name;
        EXPECT_FLOAT_EQ(head.mTrans.x, want.mTrans.x) << c.name;
    }
}

TEST_F(SkeletonPoseValueTest, OneKeyBeforeAndAfterAndTheNameList)
{
    SkeletonPoseValue value = TwoBoneValue("head", At(1, 1, 1), At(3, 3, 3));
    for (float time : {-5.0f, 9.0f}) {
        SkeletonPose pose = NewPose();
        value.ComputeValue(&pose, time, mWeights);
        EXPECT_EQ(pose.mpTransforms[1].mTrans, time < 0 ? Vector3(1, 1, 1) : Vector3(3, 3, 3));
    }
    // The key left over still carries a spacing of 0.5 with nothing after it; a lone key is
    // returned as it is, whatever the time.
    value.mSamples.RemoveElement(1);
    SkeletonPose pose = NewPose();
    value.ComputeValue(&pose, 9.0f, mWeights);
    EXPECT_EQ(pose.mpTransforms[1].mTrans, Vector3(1, 1, 1));

    // A bone with this flag is left out, and the value's own mName does not enter the set either,
    // so spine is the single name.
    value.mBones[1].mFlags = AnimationValueInterfaceBase::eValue_NotCollected;
    value.mName = Symbol("SkeletonPose");
    Set<Symbol> names;
    value.CollectValueNames(names);
    EXPECT_EQ(names.size(), 1u);
    EXPECT_EQ(names.count(Symbol("spine")), 1u);
}

TEST_F(SkeletonPoseValueTest, LoadingChecksEveryKeyAgainstTheBones)
{
    SkeletonPoseValue value = TwoBoneValue("head", At(1, 2, 3), At(4, 5, 6));
    MetaStreamMemory written;
    AnimationValueSerializeContext writeContext;
    writeContext.mpStream = &written;
    ASSERT_EQ(value.Serialize(&writeContext, 0), eMetaOp_Succeed);
    const Bytes good = written.GetBytes();

    {
        ValueBlockReader reader(good, 0, false);
        SkeletonPoseValue read;
        EXPECT_EQ(reader.Read(read), eMetaOp_Succeed) << mCapture.Text();
        ASSERT_EQ(read.mSamples.GetSize(), 2);
        EXPECT_EQ(read.mSamples[1].mFastValues[0].mTrans, Vector3(4, 5, 6));
        EXPECT_EQ(read.mBones[1].mName, Symbol("head"));
        EXPECT_EQ(read.mBones[1].mSkeletonIndex, -1);
        EXPECT_EQ(read.mFastBoneCount, 1);
    }

    // The same keys claiming two fast bones.
    value.mFastBoneCount = 2;
    MetaStreamMemory wrong;
    writeContext.mpStream = &wrong;
    ASSERT_EQ(value.Serialize(&writeContext, 0), eMetaOp_Succeed);
    mCapture.Clear();
    {
        ValueBlockReader reader(wrong.GetBytes(), 0, false);
        SkeletonPoseValue read;
        EXPECT_EQ(reader.Read(read), eMetaOp_Fail);
        EXPECT_EQ(mCapture.Text(),
                  "SkeletonPoseValue: its keys do not hold one entry for each of its 2 bones (2 fast)\n");
        // A refused value drops its keys, so sampling it does nothing and the pose keeps its state
        // of 0.
        EXPECT_TRUE(read.mSamples.IsEmpty());
        SkeletonPose pose = NewPose();
        read.ComputeValue(&pose, 0.0f, mWeights);
        EXPECT_EQ(pose.mContributionState, 0);
    }

    // Cut anywhere, the read fails and keeps nothing half-checked.
    for (size_t cut : {size_t(3), good.size() / 2, good.size() - 1}) {
        ValueBlockReader reader(Bytes(good.begin(), good.begin() + long(cut)), 0, false);
        SkeletonPoseValue read;
        EXPECT_NE(reader.Read(read), eMetaOp_Succeed) << cut;
    }
}

// A copy holds its own keys and indices: sampling it against another
// skeleton binds the copy alone.
TEST_F(SkeletonPoseValueTest, CopiesKeepTheirSamplesAndRebindAlone)
{
    SkeletonPoseValue value = TwoBoneValue("head", At(1, 0, 0), At(3, 0, 0));
    SkeletonPose pose = NewPose();
    value.ComputeValue(&pose, 0.0f, mWeights);
    ASSERT_EQ(value.mBones[1].mSkeletonIndex, 2);

    SkeletonPoseValue copy(value);
    ASSERT_EQ(copy.mSamples.GetSize(), 2);
    EXPECT_NE(copy.mSamples[1].mFastValues.begin(), value.mSamples[1].mFastValues.begin());
    EXPECT_EQ(copy.mSamples[1].mFastValues[0].mTrans, Vector3(3, 0, 0));
    EXPECT_EQ(copy.mSamples[1].mValues[0].mValue.mTrans, Vector3(2, 0, 0));
    EXPECT_EQ(copy.mBones[1].mSkeletonIndex, 2);

    Skeleton other;
    // The names come in another order and without root, so head is 0 and spine 1. The index 2
    // copied with the head would lie outside this two-bone pose if it were not looked up again.
    for (const char* name : {"head", "spine"})
        other.mEntries.AddDefault()->mJointName = Symbol(name);
    SkeletonPose otherPose(&other);
    ASSERT_TRUE(otherPose.AllocateWithAdditive());
    copy.ComputeValue(&otherPose, 2.0f, mWeights);
    EXPECT_EQ(otherPose.mpTransforms[0].mTrans, Vector3(2, 0, 0)); // head
    EXPECT_EQ(otherPose.mpTransforms[1].mTrans, Vector3(3, 0, 0)); // spine
    EXPECT_EQ(copy.mBones[1].mSkeletonIndex, 0);
    EXPECT_EQ(value.mBones[1].mSkeletonIndex, 2);
}

// A skeleton made where a freed one was, with fewer bones, is matched by name
// again: nothing lands at the old indices.
TEST_F(SkeletonPoseValueTest, ASkeletonAtAFreedOnesAddressIsBoundAnew)
{
    SkeletonPoseValue value = TwoBoneValue("head", At(1, 0, 0), At(3, 0, 0));
    alignas(Skeleton) unsigned char storage[sizeof(Skeleton)];
    // Placement new puts both skeletons at one address, so a binding remembered by pointer alone
    // would still look current. It also means the destructors have to be called by hand.
    auto* first = new (storage) Skeleton;
    for (const char* name : {"root", "spine", "head"})
        first->mEntries.AddDefault()->mJointName = Symbol(name);
    {
        SkeletonPose pose(first);
        ASSERT_TRUE(pose.AllocateWithAdditive());
        value.ComputeValue(&pose, 0.0f, mWeights);
        EXPECT_EQ(pose.mpTransforms[2].mTrans, Vector3(0, 0, 0));
    }
    first->~Skeleton();

    auto* second = new (storage) Skeleton;
    second->mEntries.AddDefault()->mJointName = Symbol("head");
    SkeletonPose pose(second);
    ASSERT_TRUE(pose.AllocateWithAdditive());
    value.ComputeValue(&pose, 2.0f, mWeights);
    EXPECT_EQ(pose.mpTransforms[0].mTrans, Vector3(2, 0, 0));
    EXPECT_EQ(pose.mContributionState, SkeletonPose::eCoverage_All);
    // The spine has no match here and goes back to -1 instead of keeping 1; the head moves from 2
    // to 0.
    EXPECT_EQ(value.mBones[0].mSkeletonIndex, -1);
    EXPECT_EQ(value.mBones[1].mSkeletonIndex, 0);
    second->~Skeleton();
}

// Spacings read from a file are not trusted: any stored value samples
// between the two keys.
TEST_F(SkeletonPoseValueTest, AStoredSpacingFarOutOfRangeSamplesWithinItsKeys)
{
    struct Case {
        float recip;
        float expectedX; // fast bone, keys at x 0 and 4
    };
    // At 1 s past the first key the factor equals the stored spacing, limited to 0..1: 1e30
    // becomes 1 and x 4, -1e30 becomes 0, and NaN counts as 0. The 0.5 row is the ordinary case,
    // half of 4.
    const Case cases[] = {{1e30f, 4.0f}, {-1e30f, 0.0f}, {std::nanf(""), 0.0f}, {0.5f, 2.0f}};
    for (const Case& c : cases) {
        SkeletonPoseValue value = TwoBoneValue("head", At(0, 0, 0), At(4, 0, 0));
        value.mSamples[0].mRecipTimeToNextSample = c.recip;
        MetaStreamMemory written;
        AnimationValueSerializeContext writeContext;
        writeContext.mpStream = &written;
        ASSERT_EQ(value.Serialize(&writeContext, 0), eMetaOp_Succeed);
        ValueBlockReader reader(written.GetBytes(), 0, false);
        SkeletonPoseValue read;
        ASSERT_EQ(reader.Read(read), eMetaOp_Succeed) << c.recip;
        SkeletonPose pose = NewPose();
        read.ComputeValue(&pose, 1.0f, mWeights);
        EXPECT_EQ(pose.mpTransforms[1].mTrans.x, c.expectedX) << c.recip;
        // The knot bone's keys are at x 0 and 2, so bounds are enough here; a NaN would fail both
        // comparisons.
        EXPECT_GE(pose.mpTransforms[2].mTrans.x, 0.0f) << c.recip;
        EXPECT_LE(pose.mpTransforms[2].mTrans.x, 2.0f) << c.recip;
    }
}

TEST_F(SkeletonPoseValueTest, KeysRunningBackwardsAreRefusedAtLoad)
{
    SkeletonPoseValue value = TwoBoneValue("head", At(0, 0, 0), At(4, 0, 0));
    // The times are now 0 then -1. Writing accepts them; the refusal comes from the read, which
    // also drops the keys.
    value.mSamples[1].mTime = -1.0f;
    MetaStreamMemory written;
    AnimationValueSerializeContext writeContext;
    writeContext.mpStream = &written;
    ASSERT_EQ(value.Serialize(&writeContext, 0), eMetaOp_Succeed);
    mCapture.Clear();
    ValueBlockReader reader(written.GetBytes(), 0, false);
    SkeletonPoseValue read;
    EXPECT_EQ(reader.Read(read), eMetaOp_Fail);
    EXPECT_EQ(mCapture.Text(), "SkeletonPoseValue: its key times run backwards\n");
    EXPECT_TRUE(read.mSamples.IsEmpty());
}
