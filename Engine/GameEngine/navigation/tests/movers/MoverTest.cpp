// The mover places its agent from the placement values of the animations
// applied to it: relative values integrated by the scaled frame time,
// absolute values pulling the accumulated transform, overlays on top.
#include <cmath>

#include "animation/manager/AnimationManager.h"
#include "animation/mixing/AnimationMixerBase.h"
#include "animation/resource/Animation.h"
#include "navigation/movers/Mover.h"
#include "navigation/tests/movers/AgentMotionTestSupport.h"

namespace motion_test {
namespace {

// As a relative value this is a velocity of one unit a second along the agent's own +z: a step of
// 0.25 s moves it 0.25.
const Transform kForward(Quaternion(), Vector3(0.0f, 0.0f, 1.0f));
// 1.5707964 radians is 90 degrees; about +y it carries +z onto +x, which is why the turned case
// expects (0.25, 0, 0).
const Quaternion kQuarterTurnY(Vector3(0.0f, 1.0f, 0.0f), 1.5707964f);

class MoverTest : public AgentMotionTest {
protected:
    Mover& HeroMover()
    {
        // The first call attaches the mover, which starts from the node's transform at that
        // moment; later calls return the same one.
        Mover* mover = Mover::FindOrCreate(mHero);
        EXPECT_NE(mover, nullptr);
        return *mover;
    }
    // The controller plays the value on the hero's mover.
    Ptr<PlaybackController> Bind(AnimationValueInterfaceBase* value)
    {
        // Each call makes a controller of its own, so two bound values can be faded, paused or
        // completed separately. The controller is added to the mover before the value that refers
        // to it.
        Ptr<PlaybackController> controller = Play();
        HeroMover().AddController(controller);
        HeroMover().AddValue(controller.get(), value);
        return controller;
    }
};

TEST_F(MoverTest, ARelativeValueMovesTheAgentAlongItsFacingByTheTwiceScaledStep)
{
    struct Case {
        Quaternion facing;
        float globalScale;
        float sceneScale;
        Vector3 expected; // after one step of 0.25 s
    };
    const Case cases[] = {
        {Quaternion(), 1.0f, 1.0f, Vector3(0, 0, 0.25f)},
        {Quaternion(), 2.0f, 1.0f, Vector3(0, 0, 0.5f)}, // the frame delta holds it once more
        {Quaternion(), 1.0f, 0.5f, Vector3(0, 0, 0.125f)},
        {kQuarterTurnY, 1.0f, 1.0f, Vector3(0.25f, 0, 0)},
    };
    // Bound once for all cases, so the same mover runs through the table and each case begins by
    // moving the node behind its back.
    Bind(Placement("relativeNode", kForward));
    for (const Case& c : cases) {
        const Vector3 start(10, 0, 0);
        mHero->GetNode()->SetLocalPosition(start);
        mHero->GetNode()->SetLocalRotation(c.facing);
        GameEngine::GetFrameTimer().SetTimeScale(c.globalScale);
        // The scene scale multiplies the step together with the global one: 0.25 s at scene scale
        // 0.5 gives 0.125 units.
        mpScene->mTimeScale = c.sceneScale;
        Mover::UpdateAll(0.25f); // continues from where the test put the node
        Mover::UpdateAll(0.25f);
        // The first step is dropped with the outside move; the second counts.
        ExpectNear(PositionOf(mHero), start + c.expected);
    }
}

TEST_F(MoverTest, SceneTimeZeroLeavesTheNodeToScriptsAndTheMoverContinuesFromThere)
{
    // Set before Bind creates the mover, so the pull towards 9 starts from x = 1: 1 + 0.5 x (9 -
    // 1) = 5.
    mHero->GetNode()->SetLocalPosition(Vector3(1, 0, 0));
    Ptr<PlaybackController> controller = Bind(Placement("absoluteNode", Transform(Quaternion(), Vector3(9, 0, 0))));
    controller->SetContribution(0.5f);
    PlaybackController::UpdateAll(0.0f, 0.0f);
    Mover::UpdateAll(0.1f);
    ExpectNear(PositionOf(mHero), Vector3(5, 0, 0)); // halfway from 1 to 9

    // At scene scale zero the mover must not write at all; a pull towards 9 would otherwise
    // overwrite the -3 set next.
    mpScene->mTimeScale = 0.0f;
    mHero->GetNode()->SetLocalPosition(Vector3(-3, 0, 0));
    Mover::UpdateAll(0.1f);
    ExpectNear(PositionOf(mHero), Vector3(-3, 0, 0));

    mpScene->mTimeScale = 1.0f;
    Mover::UpdateAll(0.1f);
    // -3 + 0.5 x (9 + 3) = 3. Had the mover kept its own 5 from before the stop, the result would
    // be 7.
    ExpectNear(PositionOf(mHero), Vector3(3, 0, 0)); // halfway from the script's -3
}

// The relative walk adds one unit of z in each of the five updates, shown or not. The overlay at
// full contribution covers the result with (0, 5, 0) but is never added to the accumulated
// transform, nor is its write taken for an outside move, which would restart the walk.
TEST_F(MoverTest, AnOverlayDisplacesOnlyWhileItsControllerContributes)
{
    Bind(Placement("relativeNode", kForward));
    Ptr<PlaybackController> overlay =
        Bind(Placement("absoluteNode", Transform(Quaternion(), Vector3(0, 5, 0)), Mover::kOverlayValue));
    Mover::UpdateAll(1.0f);
    ExpectNear(PositionOf(mHero), Vector3(0, 5, 0));
    Mover::UpdateAll(1.0f);
    ExpectNear(PositionOf(mHero), Vector3(0, 5, 0)); // the walk goes on underneath

    overlay->SetContribution(0.0f);
    PlaybackController::UpdateAll(0.0f, 0.0f);
    Mover::UpdateAll(1.0f);
    // Two hidden steps and this one make z = 3, so the walk was not held up by the overlay.
    ExpectNear(PositionOf(mHero), Vector3(0, 0, 3));

    overlay->SetContribution(1.0f);
    PlaybackController::UpdateAll(0.0f, 0.0f);
    Mover::UpdateAll(1.0f);
    ExpectNear(PositionOf(mHero), Vector3(0, 5, 0));
    overlay->Complete();
    Mover::UpdateAll(1.0f);
    // The fourth step was hidden and the fifth shows, hence z = 5. Completing the overlay has the
    // same visible effect as a contribution of zero, but also removes its controller from the
    // mover, leaving only the walk's.
    ExpectNear(PositionOf(mHero), Vector3(0, 0, 5));
    EXPECT_EQ(HeroMover().mControllers.size(), 1u);
}

TEST_F(MoverTest, ADisabledMoverWritesNothingAndContinuesFromTheNodeWhenEnabled)
{
    Bind(Placement("relativeNode", kForward));
    Mover::UpdateAll(1.0f);
    ExpectNear(PositionOf(mHero), Vector3(0, 0, 1));
    // While disabled, the mover neither writes the node nor saves up steps: the update below
    // leaves x = 4, and the time spent disabled is not made up later.
    HeroMover().SetEnabled(false);
    mHero->GetNode()->SetLocalPosition(Vector3(4, 0, 0));
    Mover::UpdateAll(1.0f);
    ExpectNear(PositionOf(mHero), Vector3(4, 0, 0));
    HeroMover().SetEnabled(true);
    Mover::UpdateAll(1.0f); // notices the move, drops this step
    Mover::UpdateAll(1.0f);
    ExpectNear(PositionOf(mHero), Vector3(4, 0, 1));
}

TEST_F(MoverTest, APausedControllerAddsNoVelocity)
{
    Ptr<PlaybackController> walk = Bind(Placement("relativeNode", kForward));
    walk->Pause();
    PlaybackController::UpdateAll(0.0f, 0.0f);
    Mover::UpdateAll(1.0f);
    // A second update rules out that the agent stood still only because a first step was dropped.
    Mover::UpdateAll(1.0f);
    ExpectNear(PositionOf(mHero), Vector3());
    walk->Play();
    PlaybackController::UpdateAll(0.0f, 0.0f);
    Mover::UpdateAll(1.0f);
    // Exactly one unit: the two paused seconds are not caught up on.
    ExpectNear(PositionOf(mHero), Vector3(0, 0, 1));
}

TEST_F(MoverTest, ValuesOfAnotherNameOrTypeAreIgnoredAndMakeNoMixer)
{
    Ptr<PlaybackController> controller = Play();
    Mover& mover = HeroMover();
    mover.AddController(controller);
    // AddValue returns true for a value it ignores, so the result does not tell whether the value
    // is used; the null mixers below do.
    EXPECT_TRUE(mover.AddValue(controller.get(), Placement("elsewhere", kForward)));
    auto* number = new KeyframedValue<float>(animvalues_test::MakeCurve<float>({{0.0f, 1.0f}}));
    // The right name on a float value: both the name and the Transform type must match before a
    // mixer is made.
    number->mName = Symbol("relativeNode");
    mValues.emplace_back(number);
    EXPECT_TRUE(mover.AddValue(controller.get(), number));
    EXPECT_EQ(mover.mpAbsoluteMixer, nullptr);
    EXPECT_EQ(mover.mpAbsoluteOverlayMixer, nullptr);
    EXPECT_EQ(mover.mpRelativeMixer, nullptr);
    // Adding the controller again registers one completion callback only.
    mover.AddController(controller);
    EXPECT_EQ(controller->mCompletionCallbacks.GetCount(), 1);
    controller->Complete();
    // Completion empties the mover's list and takes its callback off the controller, so neither
    // side keeps a link to the other.
    EXPECT_TRUE(mover.mControllers.empty());
    EXPECT_EQ(controller->mCompletionCallbacks.GetCount(), 0);
}

TEST_F(MoverTest, AnAppliedAnimationsPlacementValuesMoveTheAgentUntilItCompletes)
{
    auto* animation = static_cast<Animation*>(GetMetaClassDescription<Animation>()->New());
    animation->mLength = 1.0f;
    auto* walk = new KeyframedValue<Transform>(animvalues_test::MakeCurve<Transform>({{0.0f, kForward}}));
    walk->mName = Symbol("relativeNode");
    walk->SetValueKind(4);
    // This value belongs to the animation, not to mValues, unlike the ones Placement makes.
    animation->mValues.Add(Ptr<AnimationValueInterfaceBase>(walk));
    Ptr<PlaybackController> controller = Play();
    AnimationManager::FindOrCreate(mHero)->ApplyAnimation(controller, Ptr<Animation>(animation),
                                                          AnimationManager::eRouteAll);
    // Find does not create, so a mover here proves that applying the animation made it; the test
    // never calls HeroMover.
    ASSERT_NE(Mover::Find(*mHero), nullptr);
    Mover::UpdateAll(0.5f);
    ExpectNear(PositionOf(mHero), Vector3(0, 0, 0.5f));
    controller->Complete();
    Mover::UpdateAll(0.5f);
    ExpectNear(PositionOf(mHero), Vector3(0, 0, 0.5f));
    // The animation is not in the cache, so the test deletes it by hand. Both controller
    // references are released and an update pass is run first, so that the playback is gone before
    // the values it used.
    controller = nullptr;
    mControllers.clear();
    PlaybackController::UpdateAll(0.0f, 0.0f);
    GetMetaClassDescription<Animation>()->Delete(animation);
}

} // namespace
} // namespace motion_test
