#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "animation/pose/PoseScratch.h"
#include "animation/tests/pose/PoseTestSupport.h"
#include "core/memory/TempHeap.h"

namespace animation_test {
namespace {

// Skeletons beyond the unit weights' first table and poses beyond what the
// scratch block holds.
class LargePoseTest : public PoseMixingTest {
protected:
    // Three contributions: at priority 2 a pose over the even bones at 0.5
    // and one over all bones at 1, both with additive mix 0.5; at priority 1
    // an additive pose. Added with the unit weights of `weights`.
    AnimationMixer<SkeletonPose>* ThreeContributions(int bones)
    {
        std::vector<int> even;
        for (int i = 0; i < bones; i += 2)
            even.push_back(i);
        AnimationMixer<SkeletonPose>* mixer = NewMixer<SkeletonPose>();
        AddPose(*mixer, Playing(2, 0.5f, 0.5f), At(4.0f, 0.0f, 0.0f), even);
        AddPose(*mixer, Playing(2, 1.0f, 0.5f), At(0.0f, 4.0f, 0.0f));
        AddPose(*mixer, Playing(1, 1.0f), At(0.0f, 0.0f, 2.0f), {}, true);
        return mixer;
    }

    // Even bones: (4, 0, 0) at 0.5 and (0, 4, 0) at 1 over a sum of 1.5; odd
    // bones the second alone. Half of everything passes both plain poses, so
    // half the additive translation shows.
    static void ExpectThree(const SkeletonPose& pose, int bone)
    {
        const Transform expected = bone % 2 == 0 ? At(4.0f / 3.0f, 8.0f / 3.0f, 0.0f) : At(0.0f, 4.0f, 0.0f);
        EXPECT_THAT(pose.mpTransforms[bone], NearTransform(expected, 1e-5f)) << bone;
        EXPECT_EQ(pose.mpContributions[bone], 1.0f) << bone;
        EXPECT_THAT(pose.mpAdditiveTransforms[bone], NearTransform(At(0.0f, 0.0f, 1.0f), 1e-6f)) << bone;
        EXPECT_FLOAT_EQ(pose.mpPassThrough[bone], 0.5f) << bone;
    }
};

TEST_F(LargePoseTest, ThreeContributionsMixAsTheWalkGives)
{
    AnimationMixer<SkeletonPose>* mixer = ThreeContributions(5);
    SkeletonPose pose = NewPose();
    Compute(*mixer, pose);
    for (int i = 0; i < 5; ++i)
        ExpectThree(pose, i);
    EXPECT_EQ(pose.mContributionState, SkeletonPose::eCoverage_Some);
    EXPECT_EQ(pose.mPassThroughState, 2);
}

TEST_F(LargePoseTest, ASixHundredBoneSkeletonMixesWithinItsWeights)
{
    // Taken before anything grows the table: what the entries hold.
    const float* first = GetUnitWeights();
    std::unique_ptr<Skeleton> skeleton = SkeletonOf(NumberedJoints(600));
    AnimationMixer<SkeletonPose>* mixer = ThreeContributions(600);
    SkeletonPose pose = NewPose(skeleton.get());
    mixer->ComputeValue(&pose, 0.0f, first);
    for (int i : {0, 1, 511, 512, 598, 599})
        ExpectThree(pose, i);

    // A bone value on the last bone, alone: sampled straight into the pose.
    AnimationMixer<SkeletonPose>* bones = NewMixer<SkeletonPose>();
    AddBone(*bones, Playing(1, 1.0f, 0.5f), "b599", At(7.0f, 0.0f, 0.0f));
    SkeletonPose single = NewPose(skeleton.get());
    bones->ComputeValue(&single, 0.0f, first);
    EXPECT_THAT(single.mpTransforms[599], NearTransform(At(7.0f, 0.0f, 0.0f), 0.0f));
    EXPECT_EQ(single.mpContributions[599], 1.0f);
    EXPECT_FLOAT_EQ(single.mpPassThrough[599], 0.5f);
    EXPECT_EQ(single.mContributionState, SkeletonPose::eCoverage_Some);
}

TEST_F(LargePoseTest, AFullScratchBlockMixesTheSameThroughTheHeap)
{
    AnimationMixer<SkeletonPose>* mixer = ThreeContributions(5);
    SkeletonPose pose = NewPose();
    // Nothing left in the block: every pose of the walk comes from the heap.
    ASSERT_NE(TempHeap::LockRemaining(), nullptr);
    Compute(*mixer, pose);
    TempHeap::Unlock();
    for (int i = 0; i < 5; ++i)
        ExpectThree(pose, i);
}

TEST_F(LargePoseTest, APoseLargerThanTheScratchBlockMixesThroughTheHeap)
{
    // 72 bytes a bone with the additive arrays: 2.16 MB, more than the block.
    constexpr int kBones = 30000;
    std::unique_ptr<Skeleton> skeleton = SkeletonOf(NumberedJoints(kBones), false);
    AnimationMixer<SkeletonPose>* mixer = ThreeContributions(kBones);
    const uint32_t mark = TempHeap::GetMark();
    {
        PoseScratch scratch;
        SkeletonPose pose(skeleton.get());
        ASSERT_TRUE(scratch.AllocatePose(pose, true));
        EXPECT_GT(scratch.GetHeapBytes(), 0u);
        Compute(*mixer, pose);
        for (int i : {0, 1, kBones / 2, kBones - 1})
            ExpectThree(pose, i);
    }
    EXPECT_EQ(TempHeap::GetMark(), mark);
}

TEST_F(LargePoseTest, AHeapPoseIsLaidOutAsAScratchPose)
{
    SkeletonPose scratchPose = NewPose();
    PoseScratch scratch;
    ASSERT_NE(TempHeap::LockRemaining(), nullptr);
    SkeletonPose heapPose(mpSkeleton.get());
    const bool made = scratch.AllocatePose(heapPose, true);
    TempHeap::Unlock();
    ASSERT_TRUE(made);
    EXPECT_GT(scratch.GetHeapBytes(), 0u);
    EXPECT_EQ(heapPose.mPassThroughState, scratchPose.mPassThroughState);
    EXPECT_EQ(heapPose.mContributionState, SkeletonPose::eCoverage_None);
    for (int i = 0; i < heapPose.mBoneCount; ++i) {
        EXPECT_EQ(heapPose.mpTransforms[i].mRot, scratchPose.mpTransforms[i].mRot);
        EXPECT_EQ(heapPose.mpTransforms[i].mTrans, scratchPose.mpTransforms[i].mTrans);
        EXPECT_EQ(heapPose.mpContributions[i], 0.0f);
        EXPECT_EQ(heapPose.mpAdditiveTransforms[i].mRot, scratchPose.mpAdditiveTransforms[i].mRot);
        EXPECT_EQ(heapPose.mpPassThrough[i], 1.0f);
    }
}

} // namespace
} // namespace animation_test
