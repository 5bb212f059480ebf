// The walk animator's forward (walk) animation on a fake clock: a walk cycle
// whose root motion is 1 unit a second forward, driven by how fast the agent
// moves, fading in and out; its idles; and what the path mover takes from it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "animation/controllers/PlaybackController.h"
#include "animation/resource/Animation.h"
#include "animvalues/tests/support/KeyframeTestCurves.h"
#include "Authoring/WalkBoxesText.h"
#include "core/math/RandomNumbers.h"
#include "Install/EngineInstall.h"
#include "navigation/movers/Mover.h"
#include "navigation/paths/PathMover.h"
#include "navigation/tests/movers/AgentMotionTestSupport.h"
#include "navigation/walkboxes/WalkBoxes.h"
#include "procedural/walk/WalkAnimator.h"
#include "shell/Periodic.h"
#include "shell/seams/ProceduralSeam.h"

namespace motion_test {
namespace {

constexpr float kFrame = 0.1f;

class WalkAnimatorTest : public AgentMotionTest {
protected:
    void SetUp() override
    {
        AgentMotionTest::SetUp();
        mProcedural.emplace();
        // A walk cycle of 2 s whose root moves 1 unit a second forward.
        auto* walk = static_cast<Animation*>(GetMetaClassDescription<Animation>()->New());
        walk->mLength = 2.0f;
        auto* root = new KeyframedValue<Transform>(animvalues_test::MakeCurve<Transform>(
            {{0.0f, Transform(Quaternion(), Vector3(0, 0, 1))}, {2.0f, Transform(Quaternion(), Vector3(0, 0, 1))}}));
        root->mName = Symbol("relativeNode");
        root->SetValueKind(4);
        walk->mValues.Add(Ptr<AnimationValueInterfaceBase>(root));
        Cache().AddObject<Animation>(String("walk.anm"), walk);
        auto* idle = static_cast<Animation*>(GetMetaClassDescription<Animation>()->New());
        idle->mLength = 4.0f;
        Cache().AddObject<Animation>(String("idle.anm"), idle);
        mHero->GetNode()->SetLocalPosition(Vector3(0, 0, 0));
        Tick(100);
    }

    void TearDown() override
    {
        AgentMotionTest::TearDown();
        mProcedural.reset();
    }

    WalkAnimator& Animator()
    {
        auto* animator = mHero->GetNode()->GetObjData<WalkAnimator>(Symbol(), true);
        if (!animator->mpAgent)
            animator->Refresh(mHero);
        return *animator;
    }

    static AnimOrChore Named(const char* name)
    {
        AnimOrChore animation;
        animation.SetName(String(name));
        return animation;
    }

    // One frame of 0.1 s in which the hero moved by `step` in its own frame.
    void Walk(const Vector3& step)
    {
        Node* node = mHero->GetNode();
        node->SetLocalPosition(node->GetLocalTransform().mTrans + step);
        Tick(100);
        WalkAnimator::UpdateAll(0.0f);
    }

    PlaybackController& Forward() { return *Animator().mpForwardController; }

    std::optional<EngineInstallWithTypes<EngineLibrary::eProcedural, EngineLibrary::eProcedural>> mProcedural;
};

TEST_F(WalkAnimatorTest, MovingAtTwiceTheCyclesSpeedAdvancesItByTwiceTheStep)
{
    Animator().SetForward(Named("walk.anm"));
    ASSERT_TRUE(Animator().mpForwardController);
    EXPECT_EQ(Forward().mPriority, -599);
    EXPECT_EQ(Forward().mContribution, 0.0f);
    EXPECT_NE(Animator().mpForwardRootValue, nullptr);

    Walk(Vector3(0, 0, 0.2f)); // 2 units a second
    EXPECT_NEAR(Forward().GetTime(), 0.2f, 1e-4f);
    Walk(Vector3(0, 0, 0.2f));
    EXPECT_NEAR(Forward().GetTime(), 0.4f, 1e-4f);
    Walk(Vector3(0, 0, 0.05f)); // half the cycle's speed
    EXPECT_NEAR(Forward().GetTime(), 0.45f, 1e-4f);
}

TEST_F(WalkAnimatorTest, WalkingBackwardsRunsTheCycleBackAndWraps)
{
    Animator().SetForward(Named("walk.anm"));
    Walk(Vector3(0, 0, -0.1f));
    EXPECT_NEAR(Forward().GetTime(), 1.9f, 1e-4f);
    Walk(Vector3(0, 0, -0.1f));
    EXPECT_NEAR(Forward().GetTime(), 1.8f, 1e-4f);
}

TEST_F(WalkAnimatorTest, TheContributionFadesInAndOutByTheStepOverTheFadeTime)
{
    Animator().SetFadeInTime(0.4f);
    Animator().SetFadeOutTime(0.2f);
    Animator().SetForward(Named("walk.anm"));
    Walk(Vector3(0, 0, 0.1f));
    EXPECT_NEAR(Forward().mContribution, 0.25f, 1e-5f);
    Walk(Vector3(0, 0, 0.1f));
    EXPECT_NEAR(Forward().mContribution, 0.5f, 1e-5f);
    for (int i = 0; i < 4; ++i)
        Walk(Vector3(0, 0, 0.1f));
    EXPECT_EQ(Forward().mContribution, 1.0f);

    // Standing: down by half a frame's worth at a time, the time frozen.
    const float time = Forward().GetTime();
    Walk(Vector3());
    EXPECT_NEAR(Forward().mContribution, 0.5f, 1e-5f);
    EXPECT_EQ(Forward().GetTime(), time);
    Walk(Vector3());
    EXPECT_EQ(Forward().mContribution, 0.0f);
    EXPECT_TRUE(Forward().IsActive());
    // Faded out: stopped at time 0.
    Walk(Vector3());
    EXPECT_FALSE(Forward().IsActive());
    EXPECT_EQ(Forward().GetTime(), 0.0f);
}

TEST_F(WalkAnimatorTest, MarkDirtyStopsTheCycleAtOnceThoughTheAgentMoved)
{
    Animator().SetForward(Named("walk.anm"));
    for (int i = 0; i < 3; ++i)
        Walk(Vector3(0, 0, 0.1f));
    ASSERT_TRUE(Forward().IsActive());
    // A chore's jump is reached through the seam, as the chore instance does.
    ProceduralSeam::Get().WalkAnimatorMarkDirty(*mHero);
    Walk(Vector3(0, 0, 3.0f));
    EXPECT_FALSE(Forward().IsActive());
    EXPECT_EQ(Forward().GetTime(), 0.0f);
    EXPECT_FALSE(Animator().mbNeedsRefresh);
}

TEST_F(WalkAnimatorTest, WithoutBlendingTheCycleCutsInAndOut)
{
    Animator().SetBlendAnimations(false);
    Animator().SetForward(Named("walk.anm"));
    Walk(Vector3(0, 0, 0.1f));
    EXPECT_EQ(Forward().mContribution, 1.0f);
    Walk(Vector3());
    EXPECT_EQ(Forward().mContribution, 0.0f);
    Walk(Vector3());
    EXPECT_FALSE(Forward().IsActive());
}

// A fade time of 0 or less cuts instead of dividing by it.
TEST_F(WalkAnimatorTest, AFadeTimeOfZeroOrLessCuts)
{
    for (const float fade : {0.0f, -1.0f}) {
        SCOPED_TRACE(fade);
        Animator().SetFadeInTime(fade);
        Animator().SetFadeOutTime(fade);
        Animator().SetForward(Named("walk.anm"));
        Walk(Vector3(0, 0, 0.1f));
        EXPECT_EQ(Forward().mContribution, 1.0f);
        Walk(Vector3());
        EXPECT_EQ(Forward().mContribution, 0.0f);
        Animator().SetForward(AnimOrChore());
    }
}

TEST_F(WalkAnimatorTest, TheThresholdSpeedCountsAsStanding)
{
    Animator().SetForward(Named("walk.anm"));
    // 0.0001 units a second: standing.
    Walk(Vector3(0, 0, 0.00001f));
    EXPECT_EQ(Forward().mContribution, 0.0f);
    EXPECT_FALSE(Forward().IsActive());
    Walk(Vector3(0, 0, 0.00002f));
    EXPECT_GT(Forward().mContribution, 0.0f);
}

TEST_F(WalkAnimatorTest, AFrozenSceneOrNoTimeChangesNothing)
{
    Animator().SetForward(Named("walk.anm"));
    mpScene->mTimeScale = 0.0f;
    Walk(Vector3(0, 0, 0.1f));
    EXPECT_EQ(Forward().mContribution, 0.0f);
    EXPECT_EQ(Animator().mPrevPos, Vector3(0, 0, 0));
    // Resumed, the whole move of the pause is one frame's.
    mpScene->mTimeScale = 1.0f;
    Walk(Vector3());
    EXPECT_NEAR(Forward().GetTime(), 0.1f, 1e-4f);
}

TEST_F(WalkAnimatorTest, AnIdleStartsAtItsForcedTimeOrAtZeroWithAnEqualRange)
{
    Animator().SetIdleForceStart(2.0f);
    Animator().SetIdle(Named("idle.anm"));
    ASSERT_TRUE(Animator().mpIdleController);
    EXPECT_EQ(Animator().mpIdleController->GetTime(), 2.0f);
    EXPECT_EQ(Animator().mpIdleController->mTimeScale, 1.0f);
    EXPECT_EQ(Animator().mpIdleController->mPriority, -1000);
    EXPECT_EQ(Animator().mpIdleController->mName, Symbol("idle.anm"));
    // The same name again: nothing happens.
    const PlaybackController* first = Animator().mpIdleController.get();
    Animator().SetIdle(Named("idle.anm"));
    EXPECT_EQ(Animator().mpIdleController.get(), first);

    Animator().SetIdle(AnimOrChore());
    Animator().SetIdleForceStart(-1.0f);
    Animator().SetIdleScaleRange(TRange<float>{1.0f, 1.0f});
    Animator().SetIdle(Named("idle.anm"));
    EXPECT_EQ(Animator().mpIdleController->GetTime(), 0.0f);
    EXPECT_EQ(Animator().mpIdleController->mTimeScale, 1.0f);
}

TEST_F(WalkAnimatorTest, ARandomIdleStartDrawsTwiceFromTheEnginesGenerator)
{
    RandomNumbers::Seed(7);
    const float r1 = float(RandomNumbers::Draw()) / 32767.0f;
    const float r2 = float(RandomNumbers::Draw()) / 32767.0f;
    RandomNumbers::Seed(7);
    Animator().SetIdleScaleRange(TRange<float>{0.5f, 1.5f});
    Animator().SetIdle(Named("idle.anm"));
    EXPECT_NEAR(Animator().mpIdleController->mTimeScale, 0.5f + r1, 1e-5f);
    EXPECT_NEAR(Animator().mpIdleController->GetTime(), 4.0f * r2, 1e-4f);
}

TEST_F(WalkAnimatorTest, AMissingAnimationPrintsItsLineAndLeavesNoController)
{
    Animator().SetIdle(Named("nowhere.anm"));
    Animator().SetForward(Named("gone.anm"));
    Animator().SetEyes(AnimOrChore());
    EXPECT_FALSE(Animator().mpIdleController);
    EXPECT_FALSE(Animator().mpForwardController);
    // The cache says what it could not load; the walk animator adds its line.
    std::vector<std::string> own;
    for (const std::string& text : ConsoleTexts())
        if (text.find("WalkAnimation") != std::string::npos)
            own.push_back(text);
    EXPECT_EQ(own,
              (std::vector<std::string>{"|WalkAnimation - Can't find idle animation 'nowhere.anm for agent hero'",
                                        "|WalkAnimation - Can't find forward animation 'gone.anm for agent hero'"}));
}

TEST_F(WalkAnimatorTest, AHiddenAgentStartsNoIdleOrWalk)
{
    mHero->SetHidden(true);
    Animator().SetIdle(Named("idle.anm"));
    Animator().SetForward(Named("walk.anm"));
    EXPECT_FALSE(Animator().mpIdleController);
    EXPECT_FALSE(Animator().mpForwardController);
}

// What the path mover reads: the forward animation, its turn rate and
// priority, and the cycle at full strength while it samples.
TEST_F(WalkAnimatorTest, ThePathMoverSamplesTheCycleThroughTheSeam)
{
    Animator().SetForward(Named("walk.anm"));
    Animator().SetTurnDampen(3.0f);
    ProceduralSeam& seam = ProceduralSeam::Get();
    EXPECT_TRUE(seam.WalkAnimatorExists(*mHero));
    EXPECT_EQ(seam.WalkAnimatorGetForwardAnimation(*mHero), Animator().mpForwardAnim.get());
    EXPECT_EQ(seam.WalkAnimatorGetTurnRate(*mHero), 3.0f);
    EXPECT_EQ(seam.WalkAnimatorGetForwardPriority(), -599);

    seam.WalkAnimatorSetPathMoving(*mHero, true);
    EXPECT_TRUE(Forward().IsActive());
    EXPECT_EQ(Forward().mContribution, 1.0f);
    seam.WalkAnimatorSetPathMoving(*mHero, false);
    EXPECT_FALSE(Forward().IsActive());
    EXPECT_EQ(Forward().mContribution, 0.0f);

    Animator().SetWalkSpeedScale(1.5f);
    ExpectNear(Animator().GetForwardAnimVelocity(), Vector3(0, 0, 1.5f));
    EXPECT_FALSE(Forward().IsActive());
}

// A floor of 1 x 1 quads from (0, 0) to (8, 2).
WalkBoxes* Floor()
{
    std::string text;
    for (int z = 0; z <= 2; ++z)
        for (int x = 0; x <= 8; ++x)
            text += "v " + std::to_string(x) + " 0 " + std::to_string(z) + "\n";
    for (int z = 0; z < 2; ++z)
        for (int x = 0; x < 8; ++x) {
            const int a = z * 9 + x, b = a + 1, c = a + 9, d = c + 1;
            text += "tri " + std::to_string(a) + " " + std::to_string(c) + " " + std::to_string(d) + "\n";
            text += "tri " + std::to_string(a) + " " + std::to_string(d) + " " + std::to_string(b) + "\n";
        }
    auto* boxes = static_cast<WalkBoxes*>(GetMetaClassDescription<WalkBoxes>()->New());
    std::string error;
    EXPECT_TRUE(BuildWalkBoxesFromText(text, *boxes, error)) << error;
    return boxes;
}

// The path mover walks at the speed of the cycle's root motion (2 units a
// second here, times the walk speed scale it does not read) and the cycle
// advances by the distance walked over its root motion: a second of cycle
// per 2 units.
TEST_F(WalkAnimatorTest, WithThePathMoverTheWalkTakesTheCyclesSpeedAndTheCycleTheDistance)
{
    auto* fast = static_cast<Animation*>(GetMetaClassDescription<Animation>()->New());
    fast->mLength = 2.0f;
    auto* root = new KeyframedValue<Transform>(animvalues_test::MakeCurve<Transform>(
        {{0.0f, Transform(Quaternion(), Vector3(0, 0, 2))}, {2.0f, Transform(Quaternion(), Vector3(0, 0, 2))}}));
    root->mName = Symbol("relativeNode");
    root->SetValueKind(4);
    fast->mValues.Add(Ptr<AnimationValueInterfaceBase>(root));
    Cache().AddObject<Animation>(String("fast.anm"), fast);
    Cache().AddObject<WalkBoxes>(String("floor.wbox"), Floor());
    mpScene->SetWalkBoxes(Handle<WalkBoxes>(String("floor.wbox")));
    // Facing the way it walks, so that all its speed is forward.
    Quaternion facing;
    facing.SetDirection(Vector3(1, 0, 0));
    mHero->GetNode()->SetLocalPosition(Vector3(0.5f, 0.0f, 0.5f));
    mHero->GetNode()->SetLocalRotation(facing);
    Animator().SetForward(Named("fast.anm"));

    PathMover* mover = PathMover::Find(*mHero, true);
    mover->SetAgent(mHero);
    const Ptr<PlaybackController> walk = mover->PathToPos(Vector3(7.5f, 0.0f, 0.5f));
    ASSERT_TRUE(walk);
    EXPECT_EQ(walk->mPriority, -599);
    for (int i = 0; i < 5; ++i) {
        Tick(100);
        const float delta = GameEngine::GetFrameTimer().GetFrameTime();
        PlaybackController::UpdateAll(delta, delta);
        Mover::UpdateAll(delta);
        Periodic::UpdateAll();
        WalkAnimator::UpdateAll(delta);
    }
    EXPECT_NEAR(mover->mSpeed, 2.0f, 1e-4f);
    EXPECT_NEAR(mover->mDistanceAlongPath, 1.0f, 1e-3f);
    // The mover places the agent a frame after the path mover writes it: the
    // cycle has seen 0.8 units walked, a second of cycle per 2 units.
    EXPECT_NEAR(mHero->GetNode()->GetLocalTransform().mTrans.x, 1.3f, 1e-3f);
    EXPECT_NEAR(Forward().GetTime(), 0.4f, 1e-3f);
    EXPECT_GT(Forward().mContribution, 0.0f);
    mpScene->mhWalkBoxes.Clear();
}

TEST_F(WalkAnimatorTest, ThePreloadOperationAsksForEachAnimationAndSucceeds)
{
    MetaClassDescription* type = GetMetaClassDescription<WalkAnimator>();
    const MetaOperation preload = type->GetOperation(eMetaOpPreloadAtTime);
    ASSERT_EQ(preload, &WalkAnimator::MetaOperation_PreloadAtTime);
    WalkAnimator& animator = Animator();
    animator.mForwardAnimation = Named("walk.anm");
    animator.mIdleAnimation = Named("nowhere.chore");
    float time = 2.5f;
    EXPECT_EQ(preload(&animator, type, nullptr, &time), eMetaOp_Succeed);
    // Without a time, and with nothing set, it succeeds all the same.
    animator.mForwardAnimation.Clear();
    animator.mIdleAnimation.Clear();
    EXPECT_EQ(preload(&animator, type, nullptr, nullptr), eMetaOp_Succeed);
}

// The switch to the second priorities lasts for the install that saw it:
// a later start in the same process plays at the defaults again, the path
// mover's controller among them.
TEST(WalkAnimatorPrioritiesTest, TheSecondPrioritiesEndWithTheInstallThatChoseThem)
{
    const WalkAnimator::Priorities defaults;
    {
        EngineInstallWithTypes<EngineLibrary::eProcedural> engine;
        WalkAnimator::UsePrioritiesVer2();
        EXPECT_EQ(WalkAnimator::GetPriorities().mForward, -549);
        EXPECT_EQ(WalkAnimator::GetPriorities().mEye, -548);
        EXPECT_EQ(ProceduralSeam::Get().WalkAnimatorGetForwardPriority(), -549);
    }
    EngineInstallWithTypes<EngineLibrary::eProcedural> engine;
    const WalkAnimator::Priorities& now = WalkAnimator::GetPriorities();
    EXPECT_EQ(now.mForward, defaults.mForward);
    EXPECT_EQ(now.mEye, defaults.mEye);
    EXPECT_EQ(now.mModeBits, 0u);
    EXPECT_EQ(ProceduralSeam::Get().WalkAnimatorGetForwardPriority(), -599);
}

} // namespace
} // namespace motion_test
