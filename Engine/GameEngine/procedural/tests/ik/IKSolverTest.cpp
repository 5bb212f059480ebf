// Our IK kit on its own: reach, stretch toward targets out of reach, hinge
// and ball limits over target sweeps, bones without length, and two chains
// that share joints solved in one run.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "procedural/ik/DLSSolver.h"
#include "procedural/ik/IKSkeleton_DLS.h"

namespace {

constexpr float kTolerance = 0.001f;

// One NaN or infinite component fails the whole value. A NaN needs this explicit test because
// comparisons with it are false.
bool Finite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool Finite(const Quaternion& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// A shoulder at the origin and three bones of length 1 along x: upper arm,
// forearm and hand, the hand's tip the end bone.
struct Arm {
    DLSSolver kit;
    int shoulder, elbow, wrist, tip;

    explicit Arm(float length = 1.0f)
    {
        // The root must be the first bone added: the shoulder names it as parent 0, and the root
        // test reads it as bone 0.
        kit.AddBone(-1);
        shoulder = Add(0, Vector3());
        elbow = Add(shoulder, Vector3(length, 0.0f, 0.0f));
        wrist = Add(elbow, Vector3(length, 0.0f, 0.0f));
        tip = Add(wrist, Vector3(length, 0.0f, 0.0f));
        kit.AddChain(shoulder, tip);
    }

    // The offset from the parent is the length of the parent's bone. The bind transform is set to
    // the same value, so a joint added here starts in its bind pose.
    int Add(int parent, const Vector3& offset)
    {
        const int bone = kit.AddBone(parent);
        kit.GetBone(bone).mLocal = Transform(Quaternion(), offset);
        kit.GetBone(bone).mBind = kit.GetBone(bone).mLocal;
        return bone;
    }

    // Nothing resets the pose, so a second call on the same arm starts from the previous solution.
    // World transforms are refreshed before the solve because joints may have been turned through
    // mLocal since, and again after it so that the tip is read from the solved pose.
    Vector3 Solve(const Vector3& goal, int* iterations = nullptr)
    {
        kit.GetChain(0).mGoal = goal;
        kit.UpdateWorld();
        const int used = kit.Solve(IKSkeleton_DLS::kSettings);
        if (iterations)
            *iterations = used;
        kit.UpdateWorld();
        return kit.GetBone(tip).mWorld.mTrans;
    }
};

// Targets around the shoulder at several distances and heights.
std::vector<Vector3> Sweep(float radius)
{
    std::vector<Vector3> targets;
    for (int i = 0; i < 24; ++i) {
        // 24 steps of 15 degrees make one full circle, while the height goes through two waves of
        // 0.6. At i = 3 and radius 2.9 the goal is (2.05, 0.6, 2.05), 2.96 from the shoulder and
        // so just within the arm's length of 3.
        const float a = float(i) * 0.2617994f;
        targets.push_back(Vector3(radius * std::cos(a), 0.6f * std::sin(a * 2.0f), radius * std::sin(a)));
    }
    return targets;
}

TEST(IKSolverTest, AReachableTargetIsMetWithinTheToleranceInOneSolve)
{
    // The farthest of these goals is about 2.24 from the shoulder, well inside the arm's 3. Each
    // gets a new arm, so no solve profits from an earlier pose.
    for (const Vector3& goal : {Vector3(1.5f, 1.5f, 0.0f), Vector3(0.0f, 2.0f, 1.0f), Vector3(2.0f, 0.0f, -1.0f),
                                Vector3(-1.0f, 1.0f, 0.5f), Vector3(0.5f, -0.5f, 0.5f)}) {
        Arm arm;
        int iterations = 0;
        const Vector3 end = arm.Solve(goal, &iterations);
        EXPECT_LT((end - goal).Length(), kTolerance) << goal.x << " " << goal.y << " " << goal.z;
        EXPECT_GE(iterations, 1);
        EXPECT_LE(iterations, IKSkeleton_DLS::kSettings.mMaxIterations);
    }
}

TEST(IKSolverTest, AMetTargetTakesNoIteration)
{
    Arm arm;
    int iterations = -1;
    const Vector3 end = arm.Solve(Vector3(3.0f, 0.0f, 0.0f), &iterations);
    EXPECT_EQ(iterations, 0);
    // Exact equality holds because without an iteration no joint is turned.
    EXPECT_EQ(end, Vector3(3.0f, 0.0f, 0.0f));
}

TEST(IKSolverTest, AnUnreachableTargetStretchesTheArmTowardIt)
{
    for (const Vector3& goal : {Vector3(10.0f, 10.0f, 0.0f), Vector3(-5.0f, 1.0f, 4.0f), Vector3(0.0f, -9.0f, 0.0f)}) {
        Arm arm;
        Vector3 end = arm.Solve(goal);
        ASSERT_TRUE(Finite(end));
        // One solve has only to bring the tip closer. For (10, 10, 0) the tip starts 12.2 away and
        // the best possible is 14.14 - 3 = 11.14.
        EXPECT_LT((goal - end).Length(), (goal - Vector3(3.0f, 0.0f, 0.0f)).Length());
        // Frame after frame (the solution carries over) the arm points at it.
        for (int frame = 0; frame < 4; ++frame)
            end = arm.Solve(goal);
        ASSERT_TRUE(Finite(end));
        EXPECT_NEAR(end.Length(), 3.0f, 0.01f);
        // A dot product of 0.999 between unit vectors allows about 2.6 degrees.
        EXPECT_GT(end.Normalized().Dot(goal.Normalized()), 0.999f);
    }
}

TEST(IKSolverTest, AHingeTurnsOnlyAboutItsAxisWithinItsRange)
{
    Arm arm;
    DLSSolver::Bone& elbow = arm.kit.GetBone(arm.elbow);
    elbow.SetHinge(Vector3(0.0f, 0.0f, 1.0f));
    elbow.mMin[2] = 0.0f;
    elbow.mMax[2] = 2.0f;
    // Start bent off the axis: the first solve puts it back on.
    elbow.mLocal.mRot = Quaternion(Vector3(1.0f, 1.0f, 0.0f).Normalized(), 0.7f);
    // The pose carries over from goal to goal, so the limits are tried from many starting bends;
    // radius 4 lies past the arm's full length.
    for (float radius : {1.0f, 2.0f, 2.9f, 4.0f})
        for (const Vector3& goal : Sweep(radius)) {
            const Vector3 end = arm.Solve(goal);
            ASSERT_TRUE(Finite(end));
            const Quaternion q = elbow.mLocal.mRot;
            EXPECT_NEAR(q.x, 0.0f, 1e-6f);
            EXPECT_NEAR(q.y, 0.0f, 1e-6f);
            // For a turn about z, z is sin(angle / 2) and w is cos(angle / 2): the upper limit of
            // 2 gives 0.841 and 0.540, and atan2 doubled gives 2 again.
            const float angle = 2.0f * std::atan2(q.z, q.w);
            EXPECT_GE(angle, -1e-5f);
            EXPECT_LE(angle, 2.0f + 1e-5f);
        }
}

TEST(IKSolverTest, ABallJointStaysWithinItsLimitsOnEveryAxis)
{
    Arm arm;
    DLSSolver::Bone& shoulder = arm.kit.GetBone(arm.shoulder);
    const float low[3] = {-0.3f, -0.5f, -1.0f};
    const float high[3] = {0.3f, 0.5f, 0.2f};
    for (int i = 0; i < 3; ++i) {
        shoulder.mMin[i] = low[i];
        shoulder.mMax[i] = high[i];
    }
    for (float radius : {1.5f, 2.5f, 5.0f})
        for (const Vector3& goal : Sweep(radius)) {
            ASSERT_TRUE(Finite(arm.Solve(goal)));
            float angles[3];
            shoulder.mLocal.mRot.GetEuler(angles[0], angles[1], angles[2]);
            for (int i = 0; i < 3; ++i) {
                EXPECT_GE(angles[i], low[i] - 1e-4f) << "axis " << i;
                EXPECT_LE(angles[i], high[i] + 1e-4f) << "axis " << i;
            }
        }
}

TEST(IKSolverTest, AJointInsideItsLimitsIsLeftAsItIs)
{
    DLSSolver::Bone bone;
    bone.mMin[1] = -0.5f;
    bone.mMax[1] = 0.5f;
    const Quaternion inside(Vector3(0.0f, 1.0f, 0.0f), 0.4f);
    // The exact comparison asks that a rotation of 0.4 inside the limit of 0.5 comes back
    // untouched, without rounding from a conversion; 0.9 below is cut to 0.5.
    EXPECT_EQ(DLSSolver::Constrain(bone, inside, 0.0f), inside);
    const Quaternion outside(Vector3(0.0f, 1.0f, 0.0f), 0.9f);
    const Quaternion limited = DLSSolver::Constrain(bone, outside, 0.0f);
    EXPECT_NEAR(2.0f * std::atan2(limited.y, limited.w), 0.5f, 1e-5f);
}

TEST(IKSolverTest, BonesWithoutLengthStayFinite)
{
    // With all joints on one point no rotation can move the tip, so the goals stay unmet and only
    // finite results are asked for.
    Arm arm(0.0f);
    for (const Vector3& goal : Sweep(1.0f)) {
        const Vector3 end = arm.Solve(goal);
        EXPECT_TRUE(Finite(end));
        for (int bone = 0; bone < arm.kit.GetBoneCount(); ++bone)
            EXPECT_TRUE(Finite(arm.kit.GetBone(bone).mLocal.mRot));
    }
    // A goal on the joint itself, and one that is no point.
    EXPECT_TRUE(Finite(Arm().Solve(Vector3())));
    // Each bad goal gets its own arm, so a pose spoiled by one could not fail the next.
    EXPECT_TRUE(Finite(Arm().Solve(Vector3(NAN, 0.0f, 0.0f))));
    EXPECT_TRUE(Finite(Arm().Solve(Vector3(INFINITY, 0.0f, 0.0f))));
}

TEST(IKSolverTest, TheRootNeverTurns)
{
    Arm arm;
    // A chain asked from the root: only the bones below it move.
    arm.kit.GetChain(0).mFirst = 0;
    arm.kit.GetChain(0).mPath.push_back(0);
    arm.Solve(Vector3(0.0f, 2.0f, 0.0f));
    EXPECT_EQ(arm.kit.GetBone(0).mLocal, Transform());
}

TEST(IKSolverTest, TwoChainsSharingJointsAreSolvedInOneRun)
{
    // An arm whose forearm ends in two fingers: both chains start at the
    // shoulder and share it and the elbow.
    Arm arm;
    const int fork = arm.Add(arm.elbow, Vector3(1.0f, 0.0f, 0.0f));
    const int finger = arm.Add(fork, Vector3(0.0f, 1.0f, 0.0f));
    // The index matters: the second goal is set through GetChain(1).
    ASSERT_EQ(arm.kit.AddChain(arm.shoulder, finger), 1);
    // Goals that one pose meets.
    const Quaternion bends[] = {Quaternion(Vector3(0.0f, 0.0f, 1.0f), 0.6f),
                                Quaternion(Vector3(0.0f, 1.0f, 0.0f), 0.5f),
                                Quaternion(Vector3(1.0f, 0.0f, 0.0f), 0.4f)};
    // Taking the goals from a real pose guarantees that both can be met at once. The turn about x
    // leaves the tip where it is, since the tip lies along x, but swings the finger, which lies
    // along y.
    arm.kit.GetBone(arm.shoulder).mLocal.mRot = bends[0];
    arm.kit.GetBone(arm.elbow).mLocal.mRot = bends[1];
    arm.kit.GetBone(arm.wrist).mLocal.mRot = bends[2];
    arm.kit.GetBone(fork).mLocal.mRot = bends[2];
    arm.kit.UpdateWorld();
    const Vector3 goalA = arm.kit.GetBone(arm.tip).mWorld.mTrans;
    const Vector3 goalB = arm.kit.GetBone(finger).mWorld.mTrans;
    // Back to the straight pose, or the solve would start with both goals met.
    for (int bone = 1; bone < arm.kit.GetBoneCount(); ++bone)
        arm.kit.GetBone(bone).mLocal.mRot = Quaternion();
    arm.kit.UpdateWorld();
    const float before = (arm.kit.GetBone(arm.tip).mWorld.mTrans - goalA).Length() +
                         (arm.kit.GetBone(finger).mWorld.mTrans - goalB).Length();

    arm.kit.GetChain(0).mGoal = goalA;
    arm.kit.GetChain(1).mGoal = goalB;
    const int iterations = arm.kit.Solve(IKSkeleton_DLS::kSettings);
    arm.kit.UpdateWorld();
    const float missA = (arm.kit.GetBone(arm.tip).mWorld.mTrans - goalA).Length();
    const float missB = (arm.kit.GetBone(finger).mWorld.mTrans - goalB).Length();
    EXPECT_LE(iterations, IKSkeleton_DLS::kSettings.mMaxIterations);
    // Two goals pull on the shared joints, so the summed miss has to fall below a tenth, with no
    // tolerance set per goal.
    EXPECT_LT(missA + missB, before * 0.1f);
    EXPECT_EQ(arm.kit.GetBoneCount(), 7) << "the shared joints are one bone each";
}

} // namespace
