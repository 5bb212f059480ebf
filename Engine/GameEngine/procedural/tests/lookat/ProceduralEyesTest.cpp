// Procedural eyes: the turn toward the camera within its limits, the weights
// of the eye and follow values, the names from the resource's keys, and no
// turn without the reference node.
#include <cmath>
#include <tuple>

#include "animvalues/ComputedValue.h"
#include "core/memory/Heap.h"
#include "procedural/tests/lookat/LookAtTestSupport.h"

namespace look_at_test {
namespace {

// Measures how a ProceduralEyes turns toward the scene's camera, mostly without a chore. The
// fixture builds a hero and a camera agent, then names the three values and sets the host by hand.
// Tests place the camera with CameraAt and read the turn from Compute, or read turn and weight
// from the record that Sample gets out of ComputeValue. One test goes through a played chore and a
// posed skeleton instead, and the last copies the object through its meta description to show that
// original and copy share no state.
constexpr float kRadians = 3.14159265358979f / 180.0f;

class ProceduralEyesTest : public LookAtTest {
protected:
    void SetUp() override
    {
        LookAtTest::SetUp();
        mpScene = &NewScene("A.scene");
        mpScene->Initialize();
        mHero = Body(*mpScene, "hero", Vector3());
        // Despite its name, mEye is the agent that carries the camera, not one of the hero's eyes.
        mEye = Plain(*mpScene, "eye", Vector3(0.0f, 0.0f, 5.0f));
        mpScene->PushCamera(mCameras.Give(*mEye));
        mEyes.NameValues(nullptr);
        // Compute fails without a host, so this has to come before a test asks for a turn.
        mEyes.SetHostAgent(mHero.get());
        // No chore sets up this object, so the follow weight is handed to its value here.
        // SteepAndFollowWeights relies on it: a contribution of 0.5 comes out as 0.05.
        mEyes.GetFollow()->mWeightFactor = mEyes.mFollowWeight;
    }

    // The camera `distance` away from the right eye (at (0.1, 1.6, 0.1)),
    // `yaw` degrees toward +x and `pitch` up.
    void CameraAt(float yaw, float pitch, float distance = 5.0f)
    {
        // A unit vector: yaw 0 and pitch 0 give (0, 0, 1), yaw 90 gives (1, 0, 0), pitch 90 gives
        // (0, 1, 0).
        const Vector3 direction(std::cos(pitch * kRadians) * std::sin(yaw * kRadians), std::sin(pitch * kRadians),
                                std::cos(pitch * kRadians) * std::cos(yaw * kRadians));
        mEye->GetNode()->SetLocalPosition(Vector3(0.1f, 1.6f, 0.1f) + direction * distance);
    }

    // The record a value writes at the contribution.
    static ComputedValue<Transform> Sample(Procedural_Eyes_Value& value, float contribution)
    {
        ComputedValue<Transform> record;
        // A value no test expects, so a later 0 proves that ComputeValue wrote the field.
        record.mContribution = -1.0f;
        value.ComputeValue(&record, 0.0f, &contribution);
        return record;
    }

    Scene* mpScene = nullptr;
    Ptr<Agent> mHero;
    Ptr<Agent> mEye;
    // Declared last and so destroyed first, while mHero still holds the agent that was set as
    // host.
    ProceduralEyes mEyes;
};

TEST_F(ProceduralEyesTest, TheValuesAreNamedByTheResourcesKeysOrTheirDefaults)
{
    EXPECT_EQ(mEyes.GetFirstEye()->mName, Symbol("Eye_L"));
    EXPECT_EQ(mEyes.GetSecondEye()->mName, Symbol("Eye_R"));
    EXPECT_EQ(mEyes.GetFollow()->mName, Symbol("Head"));
    EXPECT_TRUE(mEyes.GetFirstEye()->mbSteep);
    EXPECT_TRUE(mEyes.GetSecondEye()->mbSteep);
    EXPECT_FALSE(mEyes.GetFollow()->mbSteep);
    PropertySet props;
    // The second eye's key is left out on purpose: a missing key must fall back to its default
    // without disturbing the other two.
    props.SetKeyValue(Symbol("Eyes - First Eye Node"), String("left"), true);
    props.SetKeyValue(Symbol("Eyes - Follow Node"), String("head"), true);
    mEyes.NameValues(&props);
    EXPECT_EQ(mEyes.GetFirstEye()->mName, Symbol("left"));
    EXPECT_EQ(mEyes.GetSecondEye()->mName, Symbol("Eye_R"));
    EXPECT_EQ(mEyes.GetFollow()->mName, Symbol("head"));
}

TEST_F(ProceduralEyesTest, TheTurnStaysWithinItsLimits)
{
    struct Case {
        float mYaw, mPitch, mExpectedYaw, mExpectedPitch;
    };
    // The limits are 40 degrees to either side, 35 up and 20 down. Each is overshot once, and 25
    // and 10 lie inside and must come through unchanged.
    for (const Case& c : {Case{-60, 0, -40, 0}, Case{60, 0, 40, 0}, Case{25, 0, 25, 0}, Case{0, 50, 0, 35},
                          Case{0, -30, 0, -20}, Case{0, 10, 0, 10}}) {
        CameraAt(c.mYaw, c.mPitch);
        Quaternion q;
        ASSERT_TRUE(mEyes.Compute(q));
        ExpectRotation(q, Procedural_LookAt::Rotation(c.mExpectedYaw, c.mExpectedPitch));
    }
    // Straight ahead, straight above and at the eye itself: no turn aside,
    // no pitch from a point without a direction.
    for (const Vector3& at : {Vector3(0.1f, 1.6f, 5.0f), Vector3(0.1f, 6.0f, 0.1f), Vector3(0.1f, 1.6f, 0.1f)}) {
        mEye->GetNode()->SetLocalPosition(at);
        Quaternion q;
        // A camera without a usable direction still counts as success; false is kept for a missing
        // host or reference node.
        ASSERT_TRUE(mEyes.Compute(q));
        EXPECT_FLOAT_EQ(q.y, 0.0f);
        // Normalising the zero offset of the third point, or dividing by its length, would show up
        // here as NaN.
        EXPECT_FALSE(std::isnan(q.x));
    }
}

TEST_F(ProceduralEyesTest, SteepAndFollowWeights)
{
    // 20 degrees is inside the 40 degree limit, so the rotation checked below is unclamped.
    CameraAt(20.0f, 0.0f);
    // The steep eye weight is half the contribution at 0.05 but equal to it at 0.5 and 1. The
    // follow weight stays a tenth of the contribution throughout.
    for (const auto& [contribution, eye, follow] :
         {std::tuple{0.05f, 0.025f, 0.005f}, std::tuple{0.5f, 0.5f, 0.05f}, std::tuple{1.0f, 1.0f, 0.1f}}) {
        const ComputedValue<Transform> first = Sample(*mEyes.GetFirstEye(), contribution);
        EXPECT_NEAR(first.mRotationContribution, eye, 1e-6f) << contribution;
        EXPECT_EQ(first.mContribution, 0.0f) << "no share of the blend";
        EXPECT_NEAR(Sample(*mEyes.GetSecondEye(), contribution).mRotationContribution, eye, 1e-6f);
        EXPECT_NEAR(Sample(*mEyes.GetFollow(), contribution).mRotationContribution, follow, 1e-6f);
        // The contribution scales the weight and not the angle: the full 20 degrees are written
        // even at 0.05.
        ExpectRotation(first.mValue.mRot, Procedural_LookAt::Rotation(20.0f, 0.0f));
    }
    // The eye keeps its own place.
    EXPECT_EQ(Sample(*mEyes.GetFirstEye(), 1.0f).mValue.mTrans,
              SkeletonInstance::Find(*mHero)->FindNodeData(Symbol("Eye_L"))->mLocal.mTrans);
}

TEST_F(ProceduralEyesTest, WithoutTheReferenceNodeTheEyesGiveTheIdentityAtNoWeight)
{
    PropertySet props;
    // The second eye is the node the turn is measured from, so a name the body lacks takes away
    // the reference for all three values.
    props.SetKeyValue(Symbol("Eyes - Second Eye Node"), String("nose"), true);
    mEyes.NameValues(&props);
    CameraAt(20.0f, 0.0f);
    Quaternion q;
    EXPECT_FALSE(mEyes.Compute(q));
    ExpectRotation(q, Quaternion());
    // The first eye's own node, Eye_L, still exists; its weight is 0 because the shared turn could
    // not be computed.
    const ComputedValue<Transform> record = Sample(*mEyes.GetFirstEye(), 1.0f);
    ExpectRotation(record.mValue.mRot, Quaternion());
    EXPECT_EQ(record.mRotationContribution, 0.0f);

    // No host at all.
    ProceduralEyes alone;
    EXPECT_FALSE(alone.Compute(q));
    EXPECT_EQ(Sample(*alone.GetFollow(), 1.0f).mRotationContribution, 0.0f);
}

TEST_F(ProceduralEyesTest, PlayedByAChoreTheEyesTurnTowardTheCamera)
{
    CameraAt(-60.0f, 0.0f);
    // No keys are set, so the values work on the default names Eye_L and Eye_R.
    AddChore<ProceduralEyes>("eyes.chore", "hero", [](PropertySet&) {});
    Play("eyes.chore");
    Pose(*mHero);
    ExpectRotation(Bone(*mHero, "Eye_L")->GetLocalTransform().mRot, Procedural_LookAt::Rotation(-40.0f, 0.0f));
    ExpectRotation(Bone(*mHero, "Eye_R")->GetLocalTransform().mRot, Procedural_LookAt::Rotation(-40.0f, 0.0f));
    // Turning must not move the eye. This local place under the head at (0, 1.5, 0) is also where
    // CameraAt gets its (0.1, 1.6, 0.1).
    EXPECT_EQ(Bone(*mHero, "Eye_R")->GetLocalTransform().mTrans, Vector3(0.1f, 0.1f, 0.1f));
}

// A copy made through the description has three values of its own, named
// and weighted as the original's and turning for the copy.
TEST_F(ProceduralEyesTest, ACopyIsIndependent)
{
    // Differs from the default 40 degrees, so a copy that merely took the defaults would be
    // noticed.
    mEyes.mMaxTurn = 10.0f * kRadians;
    mEyes.mName = Symbol("eyes");
    PropertySet props;
    props.SetKeyValue(Symbol("Eyes - First Eye Node"), String("left"), true);
    mEyes.NameValues(&props);

    MetaClassDescription* type = GetMetaClassDescription<ProceduralEyes>();
    ASSERT_NE(type->mLifecycle->CopyConstruct, nullptr);
    // Raw memory that CopyConstruct fills in place, so it needs the matching Destroy and Free at
    // the end.
    void* block = Heap::Alloc(type->mSize);
    type->CopyConstruct(block, &mEyes);
    auto* copy = static_cast<ProceduralEyes*>(block);

    EXPECT_EQ(copy->mName, Symbol("eyes"));
    EXPECT_EQ(copy->mMaxTurn, mEyes.mMaxTurn);
    EXPECT_EQ(copy->mMaxUp, mEyes.mMaxUp);
    EXPECT_EQ(copy->mMaxDown, mEyes.mMaxDown);
    EXPECT_EQ(copy->mFollowWeight, mEyes.mFollowWeight);
    ASSERT_EQ(copy->mValues.GetSize(), 3);
    Procedural_Eyes_Value* const mine[] = {copy->GetFirstEye(), copy->GetSecondEye(), copy->GetFollow()};
    Procedural_Eyes_Value* const theirs[] = {mEyes.GetFirstEye(), mEyes.GetSecondEye(), mEyes.GetFollow()};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // A value still pointing at the original would turn by the original's host and limits.
        EXPECT_EQ(mine[i]->mpOwner, copy);
        EXPECT_NE(mine[i], theirs[i]);
        EXPECT_EQ(mine[i]->mName, theirs[i]->mName);
        EXPECT_EQ(mine[i]->mbSteep, theirs[i]->mbSteep);
        EXPECT_EQ(mine[i]->mWeightFactor, theirs[i]->mWeightFactor);
        EXPECT_EQ(mine[i]->GetValueKind(), theirs[i]->GetValueKind());
    }
    EXPECT_EQ(copy->GetFirstEye()->mName, Symbol("left"));

    // The copy turns for its own host within its own limits.
    copy->mMaxTurn = 40.0f * kRadians;
    copy->GetFirstEye()->mName = Symbol("right");
    EXPECT_EQ(mEyes.mMaxTurn, 10.0f * kRadians);
    EXPECT_EQ(mEyes.GetFirstEye()->mName, Symbol("left"));
    CameraAt(-60.0f, 0.0f);
    Quaternion q;
    // The host is not copied, although mEyes already has one.
    EXPECT_FALSE(copy->Compute(q)) << "no host yet";
    copy->SetHostAgent(mHero.get());
    ASSERT_TRUE(copy->Compute(q));
    ExpectRotation(q, Procedural_LookAt::Rotation(-40.0f, 0.0f));
    ASSERT_TRUE(mEyes.Compute(q));
    // Same camera at -60, two limits: the copy stops at -40, the original at -10.
    ExpectRotation(q, Procedural_LookAt::Rotation(-10.0f, 0.0f));

    // Destroy ends the object's life and leaves the block allocated; Free must come second.
    type->Destroy(block);
    Heap::Free(block);
    EXPECT_EQ(mEyes.mValues.GetSize(), 3);
}

} // namespace
} // namespace look_at_test
