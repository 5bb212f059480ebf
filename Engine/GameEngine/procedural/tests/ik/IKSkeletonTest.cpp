// The IK skeleton of a skeleton instance: the kit bones its chains need
// (short chains, chains past the root, end bones the instance lacks, shared
// ancestors), the end bone's rotation match, the snap rule, the warm start of
// IK joints and the reset of a dirty chain, and the limits a skeleton file
// gives its joints.
#include <memory>

#include "procedural/tests/ik/IKTestSupport.h"

namespace ik_test {
namespace {

class IKSkeletonTest : public IKTest {
protected:
    void Build()
    {
        Scene& scene = NewScene("A.scene");
        scene.Initialize();
        mpHero = Body(scene, "hero");
        mpInstance = SkeletonInstance::Find(*mpHero);
        ASSERT_NE(mpInstance, nullptr);
        mpIK = std::make_unique<IKSkeleton_DLS>();
        mpIK->SetSkeletonInstance(mpInstance);
    }

    std::unique_ptr<IKChain> Chain(const char* end, int length, bool orientation, const Transform& target)
    {
        std::unique_ptr<IKChain> chain(mpIK->AddChain(Symbol(end), length, orientation));
        chain->SetTarget(target);
        return chain;
    }

    // The bone's transform in the root node's space from the solved locals.
    Transform Solved(const char* name) const
    {
        const DLSSolver& kit = mpIK->GetKit();
        std::vector<int> path;
        for (int bone = mpIK->FindBone(Symbol(name)); bone >= 0; bone = kit.GetBone(bone).mParent)
            path.push_back(bone);
        Transform world;
        for (auto it = path.rbegin(); it != path.rend(); ++it)
            world = world * kit.GetBone(*it).mLocal;
        return world;
    }

    Quaternion Result(const char* name) const
    {
        Transform out;
        EXPECT_TRUE(mpIK->GetBoneResult(Symbol(name), out)) << name;
        return out.mRot;
    }

    void MarkJoints(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            mpInstance->FindNodeData(Symbol(name))->mNodeFlags |= SklNodeData::eNodeIK;
    }

    Ptr<Agent> mpHero;
    SkeletonInstance* mpInstance = nullptr;
    std::unique_ptr<IKSkeleton_DLS> mpIK;
};

TEST_F(IKSkeletonTest, ChainsOfOneBonePastTheRootAndOfAnUnknownBone)
{
    Build();
    auto hand = Chain("hand", 1, false, Transform(Quaternion(), Vector3(3.0f, 1.0f, 0.0f)));
    auto elbow = Chain("elbow", 10, false, Transform(Quaternion(), Vector3(0.0f, 2.0f, 0.0f)));
    auto tail = Chain("tail", 2, false, Transform());
    EXPECT_EQ(mpIK->GetChainCount(), 3);
    mpIK->Solve(mpInstance);

    const DLSSolver& kit = mpIK->GetKit();
    // The kit's root, then root, shoulder, elbow, wrist and hand.
    EXPECT_EQ(kit.GetBoneCount(), 6);
    ASSERT_EQ(kit.GetChainCount(), 2) << "the unknown bone gets no chain";
    EXPECT_EQ(kit.GetBone(0).mParent, -1);
    EXPECT_EQ(kit.GetBone(0).mLocal, Transform());
    EXPECT_EQ(kit.GetChain(0).mFirst, kit.GetChain(0).mEnd) << "a chain of one bone";
    EXPECT_EQ(kit.GetChain(1).mFirst, 0) << "past the root it starts at the kit's root";
    Transform out;
    EXPECT_FALSE(mpIK->GetBoneResult(Symbol("tail"), out));
    EXPECT_FALSE(mpIK->GetBoneResult(Symbol("thumb"), out)) << "no chain asked for it";
    for (const char* bone : {"root", "shoulder", "elbow", "wrist", "hand"})
        EXPECT_TRUE(mpIK->GetBoneResult(Symbol(bone), out)) << bone;
    // The elbow reached its target (the snap adds what is left in its
    // parent's frame, so up to twice that); the root stayed where it was.
    ExpectNear(Solved("elbow").mTrans, Vector3(0.0f, 2.0f, 0.0f), 0.0065f);
    EXPECT_EQ(Solved("root").mTrans, Vector3());

    // A chain that goes takes its bones out of the kit at the next solve.
    elbow.reset();
    mpIK->Solve(mpInstance);
    EXPECT_EQ(mpIK->GetKit().GetBoneCount(), 6) << "the hand still needs its parents";
    hand.reset();
    mpIK->Solve(mpInstance);
    EXPECT_EQ(mpIK->GetKit().GetBoneCount(), 1);
    EXPECT_FALSE(mpIK->GetBoneResult(Symbol("hand"), out));
}

TEST_F(IKSkeletonTest, ChainsSharingAncestorsShareTheirBonesAndOneSolve)
{
    Build();
    // Goals that one bent pose of the arm meets.
    Transform pose[4] = {Transform(Quaternion(Vector3(0.0f, 0.0f, 1.0f), 0.5f), Vector3(0.0f, 1.0f, 0.0f)),
                         Transform(Quaternion(Vector3(0.0f, 1.0f, 0.0f), 0.6f), Vector3(1.0f, 0.0f, 0.0f)),
                         Transform(Quaternion(Vector3(0.0f, 0.0f, 1.0f), 0.4f), Vector3(1.0f, 0.0f, 0.0f)),
                         Transform()};
    const Transform wrist = pose[0] * pose[1] * pose[2];
    const Vector3 handGoal = wrist.TransformPoint(Vector3(1.0f, 0.0f, 0.0f));
    const Vector3 thumbGoal = wrist.TransformPoint(Vector3(0.5f, 0.5f, 0.0f));
    auto hand = Chain("hand", 4, false, Transform(Quaternion(), handGoal));
    auto thumb = Chain("thumb", 3, false, Transform(Quaternion(), thumbGoal));
    const float before =
        (Vector3(3.0f, 1.0f, 0.0f) - handGoal).Length() + (Vector3(2.5f, 1.5f, 0.0f) - thumbGoal).Length();
    mpIK->Solve(mpInstance);

    // Root, shoulder, elbow and wrist once each, the two end bones, the kit's root.
    EXPECT_EQ(mpIK->GetKit().GetBoneCount(), 7);
    EXPECT_EQ(mpIK->GetKit().GetChainCount(), 2);
    EXPECT_LE(mpIK->GetLastIterations(), IKSkeleton_DLS::kSettings.mMaxIterations);
    const float after = (Solved("hand").mTrans - handGoal).Length() + (Solved("thumb").mTrans - thumbGoal).Length();
    EXPECT_LT(after, before * 0.1f);
}

TEST_F(IKSkeletonTest, TheEndBoneTakesTheTargetRotationOnlyWhenAsked)
{
    Build();
    const Quaternion turned(Vector3(1.0f, 2.0f, 0.5f).Normalized(), 1.1f);
    const Transform target(turned, Vector3(1.0f, 2.5f, 1.0f));
    {
        auto chain = Chain("hand", 4, true, target);
        mpIK->Solve(mpInstance);
        ExpectNear(Solved("hand").mTrans, target.mTrans, 0.002f);
        ExpectRotation(Solved("hand").mRot, turned);
    }
    {
        auto chain = Chain("hand", 4, false, target);
        mpIK->Solve(mpInstance);
        ExpectNear(Solved("hand").mTrans, target.mTrans, 0.002f);
        ExpectRotation(Result("hand"), Bone(*mpHero, "hand")->GetLocalTransform().mRot, 0.0f);
    }
}

TEST_F(IKSkeletonTest, AnEndBoneJustShortOfItsTargetIsMovedOntoIt)
{
    Build();
    // A chain of one bone cannot move its end: what is left is the snap.
    struct Case {
        float mOffset;
        float mExpected;
    } const cases[] = {{0.002f, 1.002f}, {-0.003f, 0.997f}, {0.01f, 1.0f}, {0.004f, 1.0f}};
    for (const Case& c : cases) {
        auto chain = Chain("hand", 1, false, Transform(Quaternion(), Vector3(3.0f + c.mOffset, 1.0f, 0.0f)));
        mpIK->Solve(mpInstance);
        Transform out;
        ASSERT_TRUE(mpIK->GetBoneResult(Symbol("hand"), out));
        EXPECT_NEAR(out.mTrans.x, c.mExpected, 1e-6f) << c.mOffset;
        EXPECT_EQ(out.mTrans.y, 0.0f);
    }
}

TEST_F(IKSkeletonTest, IKJointsStartFromTheLastSolutionUntilTheChainIsReset)
{
    Build();
    MarkJoints({"shoulder", "elbow", "wrist", "hand"});
    // The animated pose: the nodes bent, its hand at `posed`.
    const Quaternion bent[3] = {Quaternion(Vector3(0.0f, 0.0f, 1.0f), 0.5f),
                                Quaternion(Vector3(0.0f, 1.0f, 0.0f), 0.7f),
                                Quaternion(Vector3(0.0f, 0.0f, 1.0f), -0.4f)};
    const char* joints[3] = {"shoulder", "elbow", "wrist"};
    for (int i = 0; i < 3; ++i)
        Bone(*mpHero, joints[i])->SetLocalRotation(bent[i]);
    const Transform wrist = Transform(bent[0], Vector3(0.0f, 1.0f, 0.0f)) *
                            Transform(bent[1], Vector3(1.0f, 0.0f, 0.0f)) *
                            Transform(bent[2], Vector3(1.0f, 0.0f, 0.0f));
    const Vector3 posed = wrist.TransformPoint(Vector3(1.0f, 0.0f, 0.0f));

    auto chain = Chain("hand", 4, false, Transform(Quaternion(), Vector3(0.5f, 2.5f, 1.0f)));
    mpIK->Solve(mpInstance);
    Quaternion first[3];
    for (int i = 0; i < 3; ++i)
        first[i] = Result(joints[i]);

    // The same target again: the last solution meets it as it stands.
    mpIK->Solve(mpInstance);
    EXPECT_EQ(mpIK->GetLastIterations(), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Result(joints[i]), first[i]) << joints[i];

    // The animated pose's own hand position, from the last solution: met,
    // but by another pose.
    chain->SetTarget(Transform(Quaternion(), posed));
    mpIK->Solve(mpInstance);
    ExpectNear(Solved("hand").mTrans, posed, 0.002f);
    float closest = 1.0f;
    for (int i = 0; i < 3; ++i)
        closest = std::min(closest, std::fabs(Result(joints[i]).Dot(bent[i])));
    EXPECT_LT(closest, 0.9999f);

    // Reset: the solve starts from the animated pose, which meets it.
    chain->MarkDirty();
    mpIK->Solve(mpInstance);
    EXPECT_EQ(mpIK->GetLastIterations(), 0);
    for (int i = 0; i < 3; ++i)
        ExpectRotation(Result(joints[i]), bent[i], 1e-6f);
    EXPECT_FALSE(static_cast<IKChain_DLS*>(chain.get())->IsResetPending());
}

TEST_F(IKSkeletonTest, BonesThatAreNoIKJointsStartFromThePoseEveryFrame)
{
    Build();
    auto chain = Chain("hand", 4, false, Transform(Quaternion(), Vector3(0.5f, 2.5f, 1.0f)));
    mpIK->Solve(mpInstance);
    mpIK->Solve(mpInstance);
    EXPECT_GT(mpIK->GetLastIterations(), 0) << "the solve starts again from the unbent arm";
}

TEST_F(IKSkeletonTest, TheSkeletonFilesHingeAndBallLimitsHoldOverASweep)
{
    mExtraSkeletonText = "";
    Build();
    // The same arm with limits: the elbow a hinge about z from 0 to 2.5, the
    // shoulder a ball joint with a range on each axis.
    Skeleton* skeleton = mpInstance->mhSkeleton.GetObject();
    Skeleton::Entry& elbow = skeleton->mEntries[skeleton->FindEntry(Symbol("elbow"))];
    elbow.mConstraints.mBoneType = BoneContraints::eBoneType_Hinge;
    elbow.mConstraints.mHingeAxis = Vector3(0.0f, 0.0f, 1.0f);
    elbow.mConstraints.SetAxisRange(2, 0.0f, 2.5f);
    Skeleton::Entry& shoulder = skeleton->mEntries[skeleton->FindEntry(Symbol("shoulder"))];
    shoulder.mConstraints.SetAxisRange(0, -0.3f, 0.3f);
    shoulder.mConstraints.SetAxisRange(1, -0.8f, 0.8f);
    shoulder.mConstraints.SetAxisRange(2, -1.0f, 1.0f);
    MarkJoints({"shoulder", "elbow", "wrist"});

    auto chain = Chain("hand", 4, false, Transform());
    for (int i = 0; i < 48; ++i) {
        const float a = float(i) * 0.1308997f;
        const float r = 1.0f + float(i % 4) * 0.8f;
        chain->SetTarget(Transform(Quaternion(), Vector3(r * std::cos(a), 1.0f + std::sin(a * 3.0f), r * std::sin(a))));
        mpIK->Solve(mpInstance);
        const Quaternion e = Result("elbow");
        EXPECT_NEAR(e.x, 0.0f, 1e-6f) << i;
        EXPECT_NEAR(e.y, 0.0f, 1e-6f) << i;
        const float bend = 2.0f * std::atan2(e.z, e.w);
        EXPECT_GE(bend, -1e-5f) << i;
        EXPECT_LE(bend, 2.5f + 1e-5f) << i;
        float angles[3];
        Result("shoulder").GetEuler(angles[0], angles[1], angles[2]);
        EXPECT_LE(std::fabs(angles[0]), 0.3f + 1e-4f) << i;
        EXPECT_LE(std::fabs(angles[1]), 0.8f + 1e-4f) << i;
        EXPECT_LE(std::fabs(angles[2]), 1.0f + 1e-4f) << i;
        EXPECT_TRUE(std::isfinite(Solved("hand").mTrans.x)) << i;
    }
}

TEST_F(IKSkeletonTest, AChainOutlivingItsSkeletonLetsGoSafely)
{
    Build();
    std::unique_ptr<IKChain> chain(mpIK->AddChain(Symbol("hand"), 2, false));
    mpIK.reset();
    chain->SetTarget(Transform());
    chain->MarkDirty();
    chain.reset();
}

} // namespace
} // namespace ik_test
