/*
 * Drives a mixer of skeleton poses with fake bone and pose values and checks the pose it fills:
 * transforms, contributions, additive transforms and pass-through weights, with one entry per
 * bone. The usual path is NewMixer, then AddBone or AddPose with a controller from Playing, then
 * NewPose and Compute, which evaluates the mixer into that pose. Playing takes a priority, a
 * contribution and an additive mix; values of equal priority form one level, and a higher level
 * decides how much of the lower ones still shows. The mSamples counter of a fake value tells
 * whether the mixer evaluated it at all.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/mixing/AnimationMixerRegistration.h"
#include "animation/tests/pose/PoseTestSupport.h"
#include "meta/MetaClassDescription.h"

namespace animation_test {
namespace {

using SkeletonPoseMixerTest = PoseMixingTest;

// The mixer reports two different descriptions: the pose as the type it yields, and
// AnimationMixer<SkeletonPose> as its own type. The last check needs the pose to be the final
// entry in the list of mixer types, so a type registered after it makes this test fail.
TEST_F(SkeletonPoseMixerTest, OperationSevenOnThePoseDescriptionMakesThePoseMixer)
{
    AnimationMixer<SkeletonPose>* mixer = NewMixer<SkeletonPose>();
    EXPECT_EQ(mixer->GetValueType(), GetMetaClassDescription<SkeletonPose>());
    EXPECT_EQ(mixer->GetMetaClassDescription(), GetMetaClassDescription<AnimationMixer<SkeletonPose>>());
    EXPECT_EQ(GetAnimationMixerTypes().back().mGetDescription(), GetMetaClassDescription<SkeletonPose>());
}

TEST_F(SkeletonPoseMixerTest, TwoEqualPriorityContributionsOnOneBoneBlendByTheirWeights)
{
    // The weights add up to 1, so the result is a plain weighted average: x = 4 × 0.25 = 1 and y =
    // 8 × 0.75 = 6. Both values hold the same rotation, which the blend must leave as it is.
    AnimationMixer<SkeletonPose>* mixer = NewMixer<SkeletonPose>();
    AddBone(*mixer, Playing(3, 0.25f), "arm", At(4.0f, 0.0f, 0.0f, kYaw90));
    AddBone(*mixer, Playing(3, 0.75f), "arm", At(0.0f, 8.0f, 0.0f, kYaw90));
    SkeletonPose pose = NewPose();
    Compute(*mixer, pose);

    const int arm = Bone("arm");
    EXPECT_THAT(pose.mpTransforms[arm], NearTransform(At(1.0f, 6.0f, 0.0f, kYaw90), 1e-5f));
    // A bone's contribution is the larger of the two weights, not their sum, which would be 1.
    EXPECT_FLOAT_EQ(pose.mpContributions[arm], 0.75f);
    EXPECT_EQ(pose.mContributionState, SkeletonPose::eCoverage_Some);
    // Bones without a value keep a contribution of zero, which is why the coverage above is
    // eCoverage_Some.
    for (const char* other : {"root", "spine", "hand", "leg"})
        EXPECT_EQ(pose.mpContributions[Bone(other)], 0.0f) << other;
    // No additive priority: nothing is gathered, everything passes.
    EXPECT_EQ(pose.mPassThroughState, 1);
}

// An additive mix for the controller, the pass-through weight it must leave on the bones, and the
// state that sums the weights up: 0 when nothing passes, 1 when everything does, 2 for a share in
// between.
struct PassCase {
    float mAdditiveMix;
    float mPass;
    int mState;
};

TEST_F(SkeletonPoseMixerTest, ASingleFullContributionIsSampledIntoThePoseAndPassesByItsAdditiveMix)
{
    for (const PassCase& c : {PassCase{0.5f, 0.5f, 2}, PassCase{1.0f, 1.0f, 1}, PassCase{0.0f, 0.0f, 0}}) {
        AnimationMixer<SkeletonPose>* mixer = NewMixer<SkeletonPose>();
        PlaybackController* controller = Playing(1, 1.0f, c.mAdditiveMix);
        // These five names are the whole test skeleton, so the coverage comes out as
        // eCoverage_All. A bone added to the skeleton has to be added to these lists too.
        for (const char* bone : {"root", "spine", "arm", "hand", "leg"})
            AddBone(*mixer, controller, bone, At(1.0f, 2.0f, 3.0f, kPitch90));
        SkeletonPose pose = NewPose();
        Compute(*mixer, pose);

        EXPECT_EQ(pose.mContributionState, SkeletonPose::eCoverage_All) << c.mAdditiveMix;
        EXPECT_EQ(pose.mPassThroughState, c.mState) << c.mAdditiveMix;
        for (int i = 0; i < pose.mBoneCount; ++i) {
            EXPECT_THAT(pose.mpTransforms[i], NearTransform(At(1.0f, 2.0f, 3.0f, kPitch90), 1e-6f));
            EXPECT_EQ(pose.mpContributions[i], 1.0f);
            EXPECT_FLOAT_EQ(pose.mpPassThrough[i], c.mPass) << c.mAdditiveMix << " bone " << i;
        }
    }
}

TEST_F(SkeletonPoseMixerTest, ASingleContributionScalesByItsControllerButPassesByItsOwnWeights)
{
    // The controller's 0.5 is multiplied by the incoming 0.5, which gives the contribution of
    // 0.25. ComputeValue is called directly here because the test has to hand in its own incoming
    // weights.
    AnimationMixer<SkeletonPose>* mixer = NewMixer<SkeletonPose>();
    PlaybackController* controller = Playing(1, 0.5f, 0.0f);
    FakePoseValue* value = AddPose(*mixer, controller, At(1.0f, 0.0f, 0.0f));
    SkeletonPose pose = NewPose();
    // The mixer gets a bare pointer, so the array needs one weight for each bone of the pose.
    std::vector<float> incoming(size_t(pose.mBoneCount), 0.5f);
    mixer->ComputeValue(&pose, 0.0f, incoming.data());

    EXPECT_EQ(value->mSamples, 1);
    EXPECT_FLOAT_EQ(pose.mpContributions[0], 0.25f);
    // 1 + 0.5 × (1 × 0 − 1), whatever the incoming weights.
    EXPECT_FLOAT_EQ(pose.mpPassThrough[0], 0.5f);
}

// Levels are settled bone by bone: the arm and hand are fully taken by priority 5, while the root,
// spine and leg get the values of priority 1.
TEST_F(SkeletonPoseMixerTest, AHigherLevelCoveringSomeBonesFullyShowsThereAndTheLowerLevelElsewhere)
{
    AnimationMixer<SkeletonPose>* mixer = NewMixer<SkeletonPose>();
    PlaybackController* high = Playing(5, 1.0f);
    PlaybackController* low = Playing(1, 1.0f);
    AddBone(*mixer, high, "arm", At(9.0f, 0.0f, 0.0f, kYaw90));
    AddBone(*mixer, high, "hand", At(8.0f, 0.0f, 0.0f, kYaw90));
    std::vector<FakeValue<Transform>*> lower;
    for (const char* bone : {"root", "spine", "arm", "hand", "leg"})
        lower.push_back(AddBone(*mixer, low, bone, At(0.0f, 1.0f, 0.0f, kPitch90)));
    SkeletonPose pose = NewPose();
    Compute(*mixer, pose);

    EXPECT_THAT(pose.mpTransforms[Bone("arm")], NearTransform(At(9.0f, 0.0f, 0.0f, kYaw90), 1e-5f));
    EXPECT_THAT(pose.mpTransforms[Bone("hand")], NearTransform(At(8.0f, 0.0f, 0.0f, kYaw90), 1e-5f));
    for (const char* other : {"root", "spine", "leg"})
        EXPECT_THAT(pose.mpTransforms[Bone(other)], NearTransform(At(0.0f, 1.0f, 0.0f, kPitch90), 1e-5f)) << other;
    // The higher level's coverage is partial, so the lower one was sampled
    // and, covering everything, sets the pose's coverage.
    for (FakeValue<Transform>* value : lower)
        EXPECT_EQ(value->mSamples, 1);
    EXPECT_EQ(pose.mContributionState, SkeletonPose::eCoverage_All);
    for (int i = 0; i < pose.mBoneCount; ++i)
        EXPECT_EQ(pose.mpContributions[i], 1.0f);
}

TEST_F(SkeletonPoseMixerTest, APartialHigherLevelLayersByItsContributionOverThePoses)
{
    AnimationMixer<SkeletonPose>* mixer = NewMixer<SkeletonPose>();
    // The lower level puts the arm at x = 0 with a contribution of 1, and the higher one pulls it
    // towards 8 with a weight of 0.25: 0 + (8 − 0) × 0.25 = 2.
    AddBone(*mixer, Playing(5, 0.25f), "arm", At(8.0f, 0.0f, 0.0f));
    AddBone(*mixer, Playing(1, 1.0f), "arm", At(0.0f, 0.0f, 0.0f));
    SkeletonPose pose = NewPose();
    Compute(*mixer, pose);
    // The pose's contribution is the larger (1), so the higher level moves it a quarter.
    EXPECT_THAT(pose.mpTransforms[Bone("arm")], NearTransform(At(2.0f, 0.0f, 0.0f), 1e-6f));
    // Layering a weaker level over the pose does not lower the bone's contribution: it stays at
    // the larger of 1 and 0.25.
    EXPECT_EQ(pose.mpContributions[Bone("arm")], 1.0f);
}

// When a plain level covers the whole skeleton with weight 1 and there are no additive values,
// nothing below can show, so the mixer need not evaluate it. Both kinds of lower value are tried:
// a single bone at priority 1 and a whole pose at priority 0.
TEST_F(SkeletonPoseMixerTest, AHigherLevelCoveringEveryBoneFullyLeavesTheLowerUnsampled)
{
    AnimationMixer<SkeletonPose>* mixer = NewMixer<SkeletonPose>();
    PlaybackController* high = Playing(5, 1.0f);
    for (const char* bone : {"root", "spine", "arm", "hand", "leg"})
        AddBone(*mixer, high, bone, At(3.0f, 0.0f, 0.0f));
    FakeValue<Transform>* lowBone = AddBone(*mixer, Playing(1, 1.0f), "arm", At(0.0f, 5.0f, 0.0f));
    FakePoseValue* lowPose = AddPose(*mixer, Playing(0, 1.0f), At(0.0f, 6.0f, 0.0f));
    SkeletonPose pose = NewPose();
    Compute(*mixer, pose);

    EXPECT_EQ(lowBone->mSamples, 0);
    EXPECT_EQ(lowPose->mSamples, 0);
    for (int i = 0; i < pose.mBoneCount; ++i)
        EXPECT_THAT(pose.mpTransforms[i], NearTransform(At(3.0f, 0.0f, 0.0f), 1e-6f));
    EXPECT_EQ(pose.mContributionState, SkeletonPose::eCoverage_All);
}

// Additive values do not blend into mpTransforms. They gather in mpAdditiveTransforms, scaled by
// what the levels above let pass: with a mix of 0.5 the additive x of 2 becomes 1, while the plain
// arm stays at 5.
TEST_F(SkeletonPoseMixerTest, AdditiveBoneValuesShowThroughWhatTheLevelsAboveLetPass)
{
    struct Case {
        float mAboveMix; // the plain level's additive mix
        float mShown;    // the share of the additive transform that shows
    };
    for (const Case& c : {Case{1.0f, 1.0f}, Case{0.5f, 0.5f}, Case{0.0f, 0.0f}}) {
        AnimationMixer<SkeletonPose>* mixer = NewMixer<SkeletonPose>();
        AddBone(*mixer, Playing(2, 1.0f, c.mAboveMix), "arm", At(5.0f, 0.0f, 0.0f));
        FakeValue<Transform>* additive = AddBone(*mixer, Playing(1, 1.0f), "arm", At(2.0f, 0.0f, 0.0f), true);
        SkeletonPose pose = NewPose();
        Compute(*mixer, pose);

        const int arm = Bone("arm");
        // The additive value is sampled even when the mix is 0, because the plain level covers the
        // arm alone and the other bones still let everything pass.
        EXPECT_EQ(additive->mSamples, 1) << c.mAboveMix;
        EXPECT_THAT(pose.mpAdditiveTransforms[arm], NearTransform(At(2.0f * c.mShown, 0.0f, 0.0f), 1e-6f))
            << c.mAboveMix;
        EXPECT_THAT(pose.mpTransforms[arm], NearTransform(At(5.0f, 0.0f, 0.0f), 1e-6f)) << c.mAboveMix;
        EXPECT_FLOAT_EQ(pose.mpPassThrough[arm], c.mShown) << c.mAboveMix;
        // Bones without an additive value keep the identity.
        EXPECT_THAT(pose.mpAdditiveTransforms[Bone("leg")], NearTransform(Transform(), 0.0f));
    }
}

TEST_F(SkeletonPoseMixerTest, AnAdditiveRotationBelowAHalfPassingLevelTurnsHalfway)
{
    // A share of an additive rotation is a turn part of the way from the identity, so half of the
    // 90 degree yaw comes out as 45 degrees.
    AnimationMixer<SkeletonPose>* mixer = NewMixer<SkeletonPose>();
    AddBone(*mixer, Playing(2, 1.0f, 0.5f), "hand", At(0.0f, 0.0f, 0.0f));
    AddBone(*mixer, Playing(1, 1.0f), "hand", At(0.0f, 0.0f, 0.0f, kYaw90), true);
    SkeletonPose pose = NewPose();
    Compute(*mixer, pose);
    EXPECT_THAT(pose.mpAdditiveTransforms[Bone("hand")], NearTransform(At(0.0f, 0.0f, 0.0f, kYaw45), 1e-5f));
}

// Here the plain level covers every bone, so with a mix of 0 nothing can pass anywhere and the
// additive value is not even sampled. Its transform then stays the identity, which is also what 2
// × 0 asks for.
TEST_F(SkeletonPoseMixerTest, AFullPlainLevelHidesTheAdditiveLevelOnlyWhenItLetsNothingPass)
{
    for (const float mix : {0.0f, 1.0f}) {
        AnimationMixer<SkeletonPose>* mixer = NewMixer<SkeletonPose>();
        PlaybackController* above = Playing(2, 1.0f, mix);
        for (const char* bone : {"root", "spine", "arm", "hand", "leg"})
            AddBone(*mixer, above, bone, At(1.0f, 0.0f, 0.0f));
        FakeValue<Transform>* additive = AddBone(*mixer, Playing(1, 1.0f), "arm", At(2.0f, 0.0f, 0.0f), true);
        SkeletonPose pose = NewPose();
        Compute(*mixer, pose);

        EXPECT_EQ(additive->mSamples, mix > 0.0f ? 1 : 0) << mix;
        EXPECT_EQ(pose.mPassThroughState, mix > 0.0f ? 1 : 0) << mix;
        EXPECT_EQ(pose.mContributionState, SkeletonPose::eCoverage_All) << mix;
        EXPECT_THAT(pose.mpAdditiveTransforms[Bone("arm")], NearTransform(At(2.0f * mix, 0.0f, 0.0f), 0.0f)) << mix;
        for (int i = 0; i < pose.mBoneCount; ++i) {
            // The tolerance of 0 asks for exact results: mixes of 0 and 1 must not bring in any
            // rounding.
            EXPECT_THAT(pose.mpTransforms[i], NearTransform(At(1.0f, 0.0f, 0.0f), 0.0f));
            EXPECT_EQ(pose.mpPassThrough[i], mix) << mix;
        }
    }
}

// Runs three stages on the same mixer and pose, in this order: no values at all, one paused value,
// then a paused and a playing one. The first two must leave the pose untouched for the third.
TEST_F(SkeletonPoseMixerTest, NothingActiveOrAPausedOnlyContributionLeavesThePoseAsBuilt)
{
    AnimationMixer<SkeletonPose>* mixer = NewMixer<SkeletonPose>();
    SkeletonPose pose = NewPose();
    Compute(*mixer, pose);
    EXPECT_EQ(pose.mContributionState, SkeletonPose::eCoverage_None);

    // The flag asks the mixer to pass over paused controllers, so it is set before the Compute
    // that relies on it.
    mixer->mFlags |= AnimationMixerBase::eMixerSkipPaused;
    // The additive mix of 0.5 makes a mistake visible: had the paused value counted, the
    // pass-through of bone 0 would be 0.5 and not 1.
    PlaybackController* paused = Playing(1, 1.0f, 0.5f);
    FakePoseValue* value = AddPose(*mixer, paused, At(1.0f, 0.0f, 0.0f));
    paused->Pause();
    Compute(*mixer, pose);
    EXPECT_EQ(value->mSamples, 0);
    EXPECT_EQ(pose.mContributionState, SkeletonPose::eCoverage_None);
    EXPECT_EQ(pose.mpPassThrough[0], 1.0f);

    // Among several, a paused one is skipped and the others mix.
    FakePoseValue* other = AddPose(*mixer, Playing(1, 1.0f), At(0.0f, 2.0f, 0.0f));
    Compute(*mixer, pose);
    EXPECT_EQ(value->mSamples, 0);
    EXPECT_EQ(other->mSamples, 1);
    EXPECT_THAT(pose.mpTransforms[0], NearTransform(At(0.0f, 2.0f, 0.0f), 1e-6f));
}

TEST_F(SkeletonPoseMixerTest, EvaluationsGiveTheirScratchBack)
{
    AnimationMixer<SkeletonPose>* mixer = NewMixer<SkeletonPose>();
    // The values are chosen to send the mixer through its longer path: the upper level has a
    // contribution of 0.5, so the lower plain and additive values are needed as well.
    AddPose(*mixer, Playing(2, 0.5f), At(1.0f, 0.0f, 0.0f));
    AddPose(*mixer, Playing(1, 1.0f, 0.5f), At(0.0f, 1.0f, 0.0f));
    AddPose(*mixer, Playing(1, 1.0f), At(0.0f, 0.0f, 1.0f), {}, true);
    SkeletonPose pose = NewPose();
    // The mark is taken after the pose is built, so the comparison covers Compute alone.
    const uint32_t mark = TempHeap::GetMark();
    Compute(*mixer, pose);
    EXPECT_EQ(TempHeap::GetMark(), mark);
}

} // namespace
} // namespace animation_test
