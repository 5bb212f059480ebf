/*
 * Checks the data a skeleton derives from its stored joints: rest transforms, bone lengths and the
 * rotations that correct for animation scales. Each test builds a skeleton from text, may then
 * change its entries directly, and calls ComputeHomogeneousInfo, which works only once per
 * skeleton. Parent links are checked through GetValidParentIndex, since the computation has to
 * cope with links that lead nowhere or in a circle. No file or cache is involved, so these are
 * plain tests without the fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "typedesc/tests/skeleton/SkeletonTestSupport.h"

namespace skeleton_test {
namespace {

// A fatal assertion cannot be used in a function that returns a value. A refused text is therefore
// recorded as a failure and the test carries on with whatever was built.
Skeleton FromText(const std::string& text)
{
    Skeleton skeleton;
    std::string error;
    EXPECT_TRUE(BuildSkeletonFromText(text, skeleton, error)) << error;
    return skeleton;
}

bool Finite(const Quaternion& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// A root at (0,0,1) turned 90 degrees about z, an arm (2,0,0) below it and a
// hand (0,3,0) below the arm.
const char* const kArm = "joint root\npos 0 0 1\nrot 0 0 0.70710678 0.70710678\n"
                         "joint arm root\npos 2 0 0\n"
                         "joint hand arm\npos 0 3 0\n";

TEST(SkeletonHomogeneousTest, RestTransformsComposeDownTheChainAndBoneLengthsAreTheLocalDistances)
{
    Skeleton skeleton = FromText(kArm);
    skeleton.ComputeHomogeneousInfo();
    ASSERT_TRUE(skeleton.mbHomogeneousInfoComputed);
    const Skeleton::Entry& root = skeleton.mEntries[0];
    const Skeleton::Entry& arm = skeleton.mEntries[1];
    const Skeleton::Entry& hand = skeleton.mEntries[2];
    // The root has no parent, so its length is its distance from the origin.
    EXPECT_FLOAT_EQ(root.mBoneLength, 1.0f);
    EXPECT_FLOAT_EQ(arm.mBoneLength, 2.0f);
    EXPECT_FLOAT_EQ(hand.mBoneLength, 3.0f);
    // The root's turn takes the arm's x onto y, and the hand's y onto -x.
    EXPECT_NEAR(arm.mRestXform.mTrans.x, 0.0f, 1e-5f);
    // The turned arm, (0,2,0), is added to the root's (0,0,1), which gives (0,2,1).
    EXPECT_NEAR(arm.mRestXform.mTrans.y, 2.0f, 1e-5f);
    EXPECT_NEAR(arm.mRestXform.mTrans.z, 1.0f, 1e-5f);
    // The hand adds (-3,0,0) to the arm's (0,2,1) and ends at (-3,2,1).
    EXPECT_NEAR(hand.mRestXform.mTrans.x, -3.0f, 1e-5f);
    EXPECT_NEAR(hand.mRestXform.mTrans.y, 2.0f, 1e-5f);
    // A quaternion and its negative are the same rotation, hence the absolute value. Arm and hand
    // have no turn of their own, so the hand keeps the root's.
    EXPECT_NEAR(std::abs(hand.mRestXform.mRot.Dot(root.mLocalQuat)), 1.0f, 1e-6f);
    // Unit animation scales need no correction.
    for (const Skeleton::Entry& entry : skeleton.mEntries)
        EXPECT_EQ(entry.mHomogeneousRot, Quaternion::Identity);
}

TEST(SkeletonHomogeneousTest, TheCorrectionTurnsTheScaledDirectionOntoTheBone)
{
    // Dividing the position (1,1,0) by the scale (1,0.5,1) gives the direction (1,2,0) used below.
    Skeleton skeleton = FromText("joint root\njoint arm root\npos 1 1 0\nanimscale 1 0.5 1\n");
    skeleton.ComputeHomogeneousInfo();
    const Skeleton::Entry& arm = skeleton.mEntries[1];
    // v is (1,2,0) normalised; the rotation takes it onto (1,1,0) normalised.
    const Vector3 v = Vector3(1.0f, 2.0f, 0.0f).Normalized();
    const Vector3 turned = arm.mHomogeneousRot.Rotate(v);
    const Vector3 d = Vector3(1.0f, 1.0f, 0.0f).Normalized();
    EXPECT_NEAR(turned.x, d.x, 1e-5f);
    EXPECT_NEAR(turned.y, d.y, 1e-5f);
    EXPECT_NEAR(turned.z, d.z, 1e-5f);
    EXPECT_NEAR(arm.mHomogeneousLocalPos.Length(), arm.mBoneLength, 1e-5f);
}

TEST(SkeletonHomogeneousTest, OppositeZeroAndZeroLengthScalesGiveFiniteCorrections)
{
    // The position is (0,2,0). The scales give the opposite direction, which leaves the rotation
    // axis open, then divisions by zero, zeros only where the position is zero too, and a quotient
    // of 2e30, whose square is too large for a float.
    for (const char* scale : {"-1 -1 -1", "0 0 0", "0 1 0", "-1 1e-30 1"}) {
        Skeleton skeleton =
            FromText(std::string("joint root\njoint arm root\npos 0 2 0\nanimscale ") + scale + "\njoint tip arm\n");
        skeleton.ComputeHomogeneousInfo();
        for (const Skeleton::Entry& entry : skeleton.mEntries) {
            EXPECT_TRUE(Finite(entry.mHomogeneousRot)) << scale;
            EXPECT_TRUE(std::isfinite(entry.mBoneLength)) << scale;
        }
        // The tip has no pos line and sits on its parent, so there is no direction to normalise.
        EXPECT_EQ(skeleton.mEntries[2].mBoneLength, 0.0f);
    }
}

TEST(SkeletonHomogeneousTest, TheInformationIsComputedOncePerSkeleton)
{
    Skeleton skeleton = FromText(kArm);
    skeleton.ComputeHomogeneousInfo();
    skeleton.mEntries[1].mLocalPos = Vector3(9.0f, 0.0f, 0.0f);
    skeleton.ComputeHomogeneousInfo();
    // A second computation would have given 9.
    EXPECT_FLOAT_EQ(skeleton.mEntries[1].mBoneLength, 2.0f);
}

TEST(SkeletonHomogeneousTest, ParentsOutOfRangeOrInALoopCountAsRoots)
{
    Skeleton skeleton = FromText("joint a\njoint b a\njoint c b\njoint d c\npos 1 0 0\n");
    skeleton.mEntries[0].mParentIndex = 2; // a -> c -> b -> a
    // The last index is 3, so 7 names no entry.
    skeleton.mEntries[3].mParentIndex = 7;
    EXPECT_EQ(skeleton.GetValidParentIndex(0), -1);
    EXPECT_EQ(skeleton.GetValidParentIndex(1), -1);
    EXPECT_EQ(skeleton.GetValidParentIndex(2), -1);
    EXPECT_EQ(skeleton.GetValidParentIndex(3), -1);
    // A joint that is its own parent is a loop of one.
    skeleton.mEntries[3].mParentIndex = 3;
    EXPECT_EQ(skeleton.GetValidParentIndex(3), -1);
    // Below a loop, a joint keeps its parent.
    skeleton.mEntries[3].mParentIndex = 2;
    EXPECT_EQ(skeleton.GetValidParentIndex(3), 2);
    skeleton.ComputeHomogeneousInfo();
    // The three joints of the loop count as roots at the origin, so only d's own offset remains.
    EXPECT_EQ(skeleton.mEntries[3].mRestXform.mTrans, Vector3(1.0f, 0.0f, 0.0f));
}

} // namespace
} // namespace skeleton_test
