// The navigation camera: where each mode puts the camera and where it looks,
// the easing and settling, the trigger box, the orbit limits, the camera
// animations and chores, and the resets.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "animation/chores/Chore.h"
#include "animation/chores/ChoreAgent.h"
#include "animation/playback/ChoreInst.h"
#include "NavCamTestSupport.h"
#include "navigation/movers/Mover.h"
#include "shell/seams/NavigationSeam.h"

namespace navcam_test {
namespace {

using Mode = NavCamEnumMode;

// The reference for orbit offsets: both angles at 0 point along +z, mTheta turns toward +x, mPhi
// lifts toward +y, and mR scales the result.
Vector3 PolarVector(const Polar& p)
{
    return Vector3(std::sin(p.mTheta) * std::cos(p.mPhi), std::sin(p.mPhi), std::cos(p.mTheta) * std::cos(p.mPhi)) *
           p.mR;
}

TEST_F(NavCamTest, TheSchemaFileHoldsEveryKeyWithItsDefault)
{
    PropertySet* schema = AgentModules::GetHandle(AgentModules::eNavCam).GetObject();
    ASSERT_NE(schema, nullptr);
    // An exact count: a key added to or dropped from the schema has to change this number too.
    EXPECT_EQ(schema->GetNumKeys(false), 19);
    float trigger = 0.0f;
    String node;
    Polar min;
    NavCamEnumMode mode;
    EXPECT_TRUE(schema->GetKeyValue(Symbol("NavCam - Trigger Horizontal Percentage"), trigger, 0));
    // The same 0.4 is what the camera falls back on in the test of values that are not finite.
    EXPECT_EQ(trigger, 0.4f);
    EXPECT_TRUE(schema->GetKeyValue(Symbol("NavCam - Target Agent Node"), node, 0));
    EXPECT_EQ(node, String("LookHere"));
    EXPECT_TRUE(schema->GetKeyValue(Symbol("NavCam - Orbit Min"), min, 0));
    EXPECT_TRUE(Polar::Equivalent(min, Polar(0.0001f, -99999.0f, -99999.0f)));
    EXPECT_TRUE(schema->GetKeyValue(Symbol("NavCam - Mode"), mode, 0));
    EXPECT_EQ(mode.mVal, int(Mode::eLookAt));
}

// Walks the linked member descriptions and compares the whole list, so a member added, removed or
// moved fails here, as does an entry flagged as a base class.
TEST_F(NavCamTest, TheDescriptionListsTheReflectedMembersInOrderWithoutABase)
{
    const std::vector<std::string> expected = {
        "mpAgent",
        "mMode",
        "mHomePos",
        "mpTarget",
        "mTargetOffset",
        "mbMoving",
        "mhNavCamAnim",
        "mAnimationTime",
        "mHorizontalTriggerPercentage",
        "mVerticalTriggerPercentage",
        "mDampenValue",
        "mOrbitPos",
        "mOrbitMax",
        "mOrbitMin",
        "mMinMoveAmount",
        "mMinRotateAmount",
        "mbOrbitRelative",
    };
    std::vector<std::string> names;
    for (const MetaMemberDescription* m = GetMetaClassDescription<NavCam>()->mFirstMember; m; m = m->mNext) {
        names.push_back(m->mName);
        EXPECT_EQ(m->mFlags & eMetaMember_BaseClass, 0u) << m->mName;
    }
    EXPECT_EQ(names, expected);

    // The agent and the target are pointers streams carry nothing for; the
    // agent's slot holds the camera agent.
    MetaClassDescription* type = GetMetaClassDescription<NavCam>();
    MetaMemberDescription* agent = type->FindMember("mpAgent");
    MetaMemberDescription* target = type->FindMember("mpTarget");
    ASSERT_NE(agent, nullptr);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(agent->GetMemberTypeDescription(), GetMetaClassDescription<Ptr<PtrBase>>());
    EXPECT_EQ(target->GetMemberTypeDescription(), GetMetaClassDescription<Ptr<PtrBase>>());
    EXPECT_NE(GetMetaClassDescription<Ptr<PtrBase>>()->mFlags & eMetaClass_NotSerialized, 0u);
    const NavCam* cam = NavCam::Find(*mCam);
    ASSERT_NE(cam, nullptr);
    Agent* held = nullptr;
    // Copies the raw pointer out of the slot at the described offset, because the description
    // names Ptr<PtrBase> while the slot holds an Agent. This relies on the pointer being the first
    // thing stored in the slot.
    std::memcpy(&held, reinterpret_cast<const char*>(cam) + agent->mOffset, sizeof(held));
    EXPECT_EQ(held, mCam.get());
}

TEST_F(NavCamTest, OnlyAgentsInheritingBothModuleFilesGetTheModuleAfterTheirCamera)
{
    Ptr<Agent> navOnly =
        MakeAgent(*mpScene, "navOnly", &NewSceneSet("navOnly", {AgentModules::GetHandle(AgentModules::eNavCam)}));
    // Modules are made during setup, so the lookup below means something only after this call.
    Agent::SetupPendingAgents();
    EXPECT_EQ(NavCam::Find(*navOnly), nullptr);
    const std::vector<std::string> modules = ModuleNames(*mCam);
    const auto at = [&modules](const char* name) { return std::find(modules.begin(), modules.end(), name); };
    ASSERT_NE(at("NavCam"), modules.end());
    // Compares positions in the list. If Camera were missing, at() would give end(), which is not
    // less than NavCam's place, so this line fails for a missing camera as well.
    EXPECT_LT(at("Camera"), at("NavCam"));
    EXPECT_NE(at("Mover"), modules.end());
    EXPECT_NE(at("AnimationManager"), modules.end());
    // The module as an animation holds exactly its two values.
    ASSERT_EQ(Nav().mValues.GetSize(), 2);
    EXPECT_EQ(Nav().mValues[0]->mName, Symbol("absoluteNode"));
    EXPECT_EQ(Nav().mValues[1]->mName, Symbol("Field of View"));
    EXPECT_EQ(Nav().mpCamera, Camera::GetAgentCamera(*mCam));
}

// Computes each mode's expected place and facing from the fixture's constants first, then runs the
// modes one after another on the same camera. What one mode leaves behind must not reach the next,
// so the keys that vary are set again in each pass.
TEST_F(NavCamTest, EveryModePlacesAndTurnsTheCameraAsComputedAfterASnappedUpdate)
{
    Animation* track = AddAnimation("cam_track.anm", kTrackText);
    AnimationValueInterfaceBase& value = *track->mValues[0];
    SetKey(*mCam, "NavCam - Animation", AnimationNamed("cam_track.anm"));
    SetKey(*mCam, "NavCam - Target Agent", String("hero"));
    SetKey(*mCam, "NavCam - Dynamic Conversation Reference Agent", String("ref"));
    SetKey(*mCam, "NavCam - Dynamic Conversation Distance", 3.0f);
    const Polar orbit(4.0f, 0.5f, 0.3f);
    SetKey(*mCam, "NavCam - Orbit Offset", orbit);
    // Makes sure the default limits let the offset through unclamped; otherwise the orbit places
    // below would be computed from the wrong value.
    ASSERT_TRUE(Polar::Equivalent(Nav().mOrbitPos, orbit));

    const Vector3 target = TargetPoint();
    const Vector3 own = kStartPosition;
    const Vector3 ahead = own + kStartRotation.Rotate(Vector3(0, 0, 1));
    // The tracked modes pick their own time, so the expected pose is sampled at the time an
    // independent scan of the 2 second track finds best.
    const float framed = BruteForceFraming(value, 2.0f, target, *CameraOf(*mCam));
    const Transform framedView = Sample(value, framed);
    const Transform timedView = Sample(value, 0.5f);
    // Points from the target to the reference agent at (4, 0, 6). The conversation camera stands 3
    // along it, the distance set above, and looks back the other way.
    const Vector3 towardRef = Direction(target, Vector3(4.0f, 0.0f, 6.0f));
    const Vector3 orbitPlace = kHeroPosition + PolarVector(orbit);
    // The relative orbit turns with the hero and starts from the target offset of 0.5 ahead of it;
    // the plain orbit above adds the offset in world axes to the hero's bare position.
    const Vector3 relativeOrbitPlace = kHeroPosition + kHeroRotation.Rotate(PolarVector(orbit) + Vector3(0, 0, 0.5f));

    struct Case {
        int mode;
        bool relative;
        Vector3 position;
        Vector3 facing;
    };
    const Case cases[] = {
        {Mode::eNone, false, own, Direction(own, ahead)},
        {Mode::eLookAt, false, own, Direction(own, target)},
        {Mode::eOrbit, false, orbitPlace, Direction(orbitPlace, target)},
        {Mode::eOrbit, true, relativeOrbitPlace, Direction(relativeOrbitPlace, target)},
        {Mode::eAnimation_Track, false, framedView.mTrans, Facing(framedView)},
        {Mode::eAnimation_Time, false, timedView.mTrans, Facing(timedView)},
        {Mode::eAnimation_Pos_ProceduralLookAt, false, framedView.mTrans, Direction(framedView.mTrans, target)},
        {Mode::eScenePosition, false, kStartPosition, kStartRotation.Rotate(Vector3(0, 0, 1))},
        {Mode::eDynamicConversationCamera, false, target + towardRef * 3.0f, -towardRef},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        SetMode(c.mode);
        SetKey(*mCam, "NavCam - Orbit Relative", c.relative);
        // Needed in each pass: the tracked mode writes the time it found back into this key, and
        // the timed case that follows it expects 0.5.
        SetKey(*mCam, "NavCam - Animation Time", 0.5f);
        SnapUpdate();
        ExpectNear(Written().mTrans, c.position, 2e-3f);
        ExpectNear(Facing(Written()), c.facing, 1e-3f);
        // A snap lands on the goal at once, so nothing is left to ease.
        EXPECT_FALSE(Nav().IsMoving());
    }
}

// Checks the handover: the update leaves its result in the module's animation value, and the mover
// then carries that value to the agent's node. The mode is not set here, so the schema's look-at
// applies, with the home position as the place.
TEST_F(NavCamTest, TheMoverPlacesTheCameraWhereTheUpdateWrote)
{
    SetKey(*mCam, "NavCam - Target Agent", String("hero"));
    SetKey(*mCam, "NavCam - Home Position", Vector3(2.0f, 3.0f, -4.0f));
    SnapUpdate();
    Mover::UpdateAll(0.1f);
    const Transform& placed = mCam->GetNode()->GetLocalTransform();
    ExpectNear(placed.mTrans, Vector3(2.0f, 3.0f, -4.0f));
    ExpectNear(Facing(placed), Direction(Vector3(2.0f, 3.0f, -4.0f), TargetPoint()));
}

// Follows the easing frame by frame. Each frame covers the fraction k of what is left, so the
// camera nears the goal without reaching it, and settling needs a threshold.
TEST_F(NavCamTest, WithoutASnapTheCameraClosesByTheEasingFactorEachFrameUntilItSettles)
{
    SetKey(*mCam, "NavCam - Target Agent", String("hero"));
    SetMode(Mode::eDynamicConversationCamera);
    SetKey(*mCam, "NavCam - Dynamic Conversation Reference Agent", String("ref"));
    SetKey(*mCam, "NavCam - Dampen", 2.0f); // k = 2 x 1 x 0.1 s
    // Above one half every point is outside the box: the camera follows.
    SetKey(*mCam, "NavCam - Trigger Horizontal Percentage", 0.6f);
    SetKey(*mCam, "NavCam - Trigger Vertical Percentage", 0.6f);
    // Snap and mover together put the node itself at the settled pose, from which the easing below
    // starts.
    SnapUpdate();
    Mover::UpdateAll(0.1f);

    Place(*mHero, kHeroPosition + Vector3(3.0f, 0.0f, 0.0f), kHeroRotation);
    // TargetPoint() stands for the hero's starting place, so the shift of 3 is added by hand.
    const Vector3 target = TargetPoint() + Vector3(3.0f, 0.0f, 0.0f);
    // 2 is the conversation distance in force, as this test sets none of its own.
    const Vector3 goal = target + Direction(target, Vector3(4.0f, 0.0f, 6.0f)) * 2.0f;
    int frames = 0;
    // The cap keeps a camera that never settles from hanging the test; the frame count is checked
    // after the loop.
    while (frames < 100) {
        // Read from the node and not from the last written value, because that is where the easing
        // starts.
        const Vector3 before = mCam->GetNode()->GetLocalTransform().mTrans;
        NavCam::PeriodicCall();
        ExpectNear(Written().mTrans, before + (goal - before) * 0.2f);
        // Has to run in each frame: without it the node would stay put and every update would
        // write the same first fifth of the way.
        Mover::UpdateAll(0.1f);
        ++frames;
        if (!Nav().IsMoving())
            break;
    }
    // 0.8^n x |start - goal| drops below 0.1 within a few dozen frames.
    EXPECT_GT(frames, 5);
    EXPECT_LT(frames, 60);
    EXPECT_LT((Written().mTrans - goal).Length(), 0.1f);
}

// The trigger box is a dead zone: while the target's screen position stays in it and the camera
// has settled, an update must leave the written pose untouched.
TEST_F(NavCamTest, ATargetInsideTheBoxWithASettledCameraMovesNothingInEveryModeButTheTimedAnimation)
{
    AddAnimation("cam_track.anm", kTrackText);
    SetKey(*mCam, "NavCam - Animation", AnimationNamed("cam_track.anm"));
    SetKey(*mCam, "NavCam - Target Agent", String("hero"));
    SetKey(*mCam, "NavCam - Dynamic Conversation Reference Agent", String("ref"));
    SetKey(*mCam, "NavCam - Trigger Horizontal Percentage", 0.25f);
    SetKey(*mCam, "NavCam - Trigger Vertical Percentage", 0.25f);
    for (int mode : {Mode::eNone, Mode::eLookAt, Mode::eOrbit, Mode::eAnimation_Track,
                     Mode::eAnimation_Pos_ProceduralLookAt, Mode::eScenePosition, Mode::eDynamicConversationCamera}) {
        SCOPED_TRACE(mode);
        SetMode(mode);
        // Undoes the shift made at the end of the previous pass, so each mode settles on the same
        // target.
        Place(*mHero, kHeroPosition, kHeroRotation);
        SnapUpdate();
        // A precondition: a camera still easing would move whatever the box says.
        ASSERT_FALSE(Nav().IsMoving());
        const Transform before = Written();
        // Small enough to stay inside a box of 0.25, yet it would change the computed pose in the
        // modes that follow the target.
        Place(*mHero, kHeroPosition + Vector3(0.05f, 0.0f, 0.0f), kHeroRotation);
        NavCam::PeriodicCall();
        // Exact compare, since the pose must not be written anew, not even with a nearly equal
        // value.
        EXPECT_EQ(Written().mTrans, before.mTrans);
        EXPECT_EQ(Written().mRot, before.mRot);
    }
    // The timed animation is always placed: from the node (x = 0) halfway
    // (k = 5 x 1 x 0.1 s) toward x = 2.5 at 1.5 s.
    SetMode(Mode::eAnimation_Time);
    SnapUpdate();
    SetKey(*mCam, "NavCam - Animation Time", 1.5f);
    NavCam::PeriodicCall();
    // No mover runs in this test, so the node is still at x = 0 although the snap wrote another
    // place: 0 + (2.5 - 0) x 0.5 = 1.25.
    EXPECT_NEAR(Written().mTrans.x, 1.25f, 1e-3f);
}

// Gives the camera a reason to move, a new home and a target, and checks that neither a snapped
// update nor Settle acts on it while scene time stands still.
TEST_F(NavCamTest, ASceneTimeScaleOfZeroFreezesTheCamera)
{
    SetKey(*mCam, "NavCam - Target Agent", String("hero"));
    SetKey(*mCam, "NavCam - Home Position", Vector3(2.0f, 3.0f, -4.0f));
    const Transform before = Written();
    mpScene->mTimeScale = 0.0f;
    SnapUpdate();
    Nav().Settle(true);
    EXPECT_EQ(Written().mTrans, before.mTrans);
    EXPECT_EQ(Written().mRot, before.mRot);
    mpScene->mTimeScale = 1.0f;
    // The same call with time running again moves the camera, which shows that the scale alone
    // held it back.
    SnapUpdate();
    ExpectNear(Written().mTrans, Vector3(2.0f, 3.0f, -4.0f));
}

// An offset that comes before its limits has to wait, since clamping needs both of them. The steps
// below go through offset, minimum, an update, maximum and one more update, and the orbit position
// may change only in the last.
TEST_F(NavCamTest, OrbitLimitsThatArriveAfterTheOffsetClampItOnceInTheFirstUpdateAfterBoth)
{
    SetKey(*mCam, "NavCam - Target Agent", String("hero"));
    SetMode(Mode::eOrbit);
    const Polar before = Nav().mOrbitPos;
    Nav().mOrbitLimitFlags = 0; // as on a camera whose limits have not arrived yet
    SetKey(*mCam, "NavCam - Orbit Offset", Polar(50.0f, 2.0f, 0.1f));
    SetKey(*mCam, "NavCam - Orbit Min", Polar(1.0f, -1.0f, -1.0f));
    // An update with just the minimum known must not apply the offset yet.
    NavCam::PeriodicCall();
    EXPECT_TRUE(Polar::Equivalent(Nav().mOrbitPos, before));
    SetKey(*mCam, "NavCam - Orbit Max", Polar(10.0f, 1.0f, 1.0f));
    // The maximum completes the pair, but the pending offset waits for the next update.
    EXPECT_TRUE(Polar::Equivalent(Nav().mOrbitPos, before));
    SnapUpdate();
    // The radius 50 drops to 10 and the second value 2 to 1, while 0.1 lies within its limits and
    // stays.
    EXPECT_TRUE(Polar::Equivalent(Nav().mOrbitPos, Polar(10.0f, 1.0f, 0.1f)));
    ExpectNear(Written().mTrans, kHeroPosition + PolarVector(Polar(10.0f, 1.0f, 0.1f)), 1e-3f);

    // From now on an offset is clamped as it arrives, and the pending one is
    // not applied again.
    SetKey(*mCam, "NavCam - Orbit Offset", Polar(0.5f, 0.0f, 0.0f));
    // The radius 0.5 is raised to the minimum of 1 as the key is set, with no update in between.
    EXPECT_TRUE(Polar::Equivalent(Nav().mOrbitPos, Polar(1.0f, 0.0f, 0.0f)));
    // Were the pending offset still held, this update would bring back (10, 1, 0.1).
    NavCam::PeriodicCall();
    EXPECT_TRUE(Polar::Equivalent(Nav().mOrbitPos, Polar(1.0f, 0.0f, 0.0f)));
}

// Runs Settle twice from the same node position toward the same goal, with only the reset key
// differing. No mover runs between the two calls, so the second does not profit from the first.
TEST_F(NavCamTest, SettleWithResetOnActivateSnapsAndWithoutItEasesOnce)
{
    SetKey(*mCam, "NavCam - Target Agent", String("hero"));
    SetMode(Mode::eDynamicConversationCamera);
    SetKey(*mCam, "NavCam - Dynamic Conversation Reference Agent", String("ref"));
    SnapUpdate();
    // Puts the node at the settled pose, so that start below is where the easing begins.
    Mover::UpdateAll(0.1f);
    const Vector3 start = mCam->GetNode()->GetLocalTransform().mTrans;

    Place(*mHero, kHeroPosition + Vector3(3.0f, 0.0f, 0.0f), kHeroRotation);
    const Vector3 target = TargetPoint() + Vector3(3.0f, 0.0f, 0.0f);
    const Vector3 goal = target + Direction(target, Vector3(4.0f, 0.0f, 6.0f)) * 2.0f;

    SetKey(*mCam, "NavCam - Reset on Activate", false);
    Nav().Settle(true);
    // k = 5 x 1 x 0.1 s
    ExpectNear(Written().mTrans, start + (goal - start) * 0.5f);
    // Half of the way is left, so the camera still counts as moving.
    EXPECT_TRUE(Nav().IsMoving());

    SetKey(*mCam, "NavCam - Reset on Activate", true);
    Nav().Settle(true);
    ExpectNear(Written().mTrans, goal);
    ExpectNear(Facing(Written()), Direction(goal, target), 1e-3f);
    // The snap also ends the movement that the eased call had left open.
    EXPECT_FALSE(Nav().IsMoving());
}

TEST_F(NavCamTest, AnAnimationWithoutTheTransformValuePrintsItsLineAndLeavesTheCameraHome)
{
    // Holds one float value and no Transform, so there is nothing to place a camera with.
    AddAnimation("lens.anm", "length 1\nvalue lens 4 float\nkey 0 knot 1\n");
    SetKey(*mCam, "NavCam - Home Position", Vector3(2.0f, 3.0f, -4.0f));
    SetKey(*mCam, "NavCam - Animation", AnimationNamed("lens.anm"));
    // Compares the complete console output letter for letter, so a second line or a changed
    // wording fails as well.
    EXPECT_EQ(ConsoleTexts(),
              std::vector<std::string>{"NavCam::SetAnimation:\"lens.anm\" does not have absoulte position and "
                                       "rotations data!"});
    EXPECT_EQ(Nav().mpAnimTransformValue, nullptr);
    // The timed mode places the camera in every update, so this shows the fallback: with no
    // transform value the home position is used.
    SetMode(Mode::eAnimation_Time);
    SnapUpdate();
    ExpectNear(Written().mTrans, Vector3(2.0f, 3.0f, -4.0f));
}

// A chore drives the camera only through the part of the agent named like the camera agent. Two
// chores play the same track, one for the hero and one for cam, so the agent's name is what
// decides.
TEST_F(NavCamTest, ACameraChoreGivesTheCameraAgentsPartAndOneWithoutTheCameraAgentNone)
{
    AddAnimation("cam_track.anm", kTrackText);
    auto* without = static_cast<Chore*>(GetMetaClassDescription<Chore>()->New());
    without->mName = "cut.chore";
    without->mLength = 2.0f;
    // AddAgent and CreateResource both return indices into the chore: the chore keeps the
    // resource, and the agent's entry only refers to it by number.
    without->GetAgent(without->AddAgent(String("hero")))
        ->AddResourceIndex(without->CreateResource(String("cam_track.anm"), 0));
    // The handles below find the chore by this name, so it has to be in the cache before the key
    // is set.
    Cache().AddObject<Chore>(String("cut.chore"), without);
    auto* with = static_cast<Chore*>(GetMetaClassDescription<Chore>()->New());
    with->mName = "shot.chore";
    with->mLength = 2.0f;
    with->GetAgent(with->AddAgent(String("cam")))->AddResourceIndex(with->CreateResource(String("cam_track.anm"), 0));
    Cache().AddObject<Chore>(String("shot.chore"), with);

    // Drops what loading and building printed, so that the check below sees only lines from
    // setting the key.
    mCapture.Clear();
    AnimOrChore cut;
    cut.SetChore(Handle<Chore>(String("cut.chore")));
    SetKey(*mCam, "NavCam - Animation", cut);
    EXPECT_FALSE(Nav().mpNavAnimation);
    EXPECT_EQ(Nav().mpAnimTransformValue, nullptr);
    // Unlike an animation without the transform value, a chore without the camera agent is
    // accepted silently.
    EXPECT_EQ(ConsoleTexts(), std::vector<std::string>{});
    const Transform before = Written();
    SetMode(Mode::eAnimation_Time);
    // Timed mode with nothing to play: the camera must hold its place and not jump to the hero's
    // part of the track.
    SnapUpdate();
    EXPECT_EQ(Written().mTrans, before.mTrans);

    AnimOrChore shot;
    shot.SetChore(Handle<Chore>(String("shot.chore")));
    SetKey(*mCam, "NavCam - Animation", shot);
    EXPECT_TRUE(Nav().mpNavAnimation);
    EXPECT_NE(Nav().mpAnimTransformValue, nullptr);
    // The controller takes over the 2 seconds set on the chore.
    EXPECT_EQ(Nav().mpNavController->GetLength(), 2.0f);
    // An empty value has to release the playback that the chore before it started.
    SetKey(*mCam, "NavCam - Animation", AnimOrChore());
    EXPECT_FALSE(Nav().mpNavAnimation);
}

// Compares the camera's coarse-to-fine search with a plain scan for three hero positions. The
// search ends at a step of 0.0001, so the tolerance of 2e-4 allows two of its finest steps.
TEST_F(NavCamTest, TheBestFramingTimeEqualsABruteForceScanAtTheFinestStep)
{
    Animation* track = AddAnimation("cam_track.anm", kTrackText);
    SetKey(*mCam, "NavCam - Animation", AnimationNamed("cam_track.anm"));
    SetKey(*mCam, "NavCam - Target Agent", String("hero"));
    SetMode(Mode::eAnimation_Track);
    NavigationCamera& camera = *CameraOf(*mCam);
    for (const Vector3& at : {Vector3(1.0f, 0.0f, 2.0f), Vector3(-3.3f, 0.5f, 1.0f), Vector3(4.21f, 2.0f, -2.0f)}) {
        SCOPED_TRACE(at.x);
        Place(*mHero, at, kHeroRotation);
        SnapUpdate();
        // The target point lies half a unit ahead of the hero along its own facing, not at its
        // origin.
        const Vector3 point = at + kHeroRotation.Rotate(Vector3(0.0f, 0.0f, 0.5f));
        const float expected = BruteForceFraming(*track->mValues[0], 2.0f, point, camera);
        EXPECT_NEAR(Nav().mAnimationTime, expected, 2e-4f);
        EXPECT_NEAR(Nav().FindBestFramingTime(point), expected, 2e-4f);
        // The time found goes back into the agent's key, so pending callbacks are run before the
        // key is read.
        PropertySet::UpdateAllPendingCallbacks();
        // No valid time is negative, so a read that left this alone would fail the compare.
        float stored = -1.0f;
        EXPECT_TRUE(mCam->GetAgentProps()->GetKeyValue(Symbol("NavCam - Animation Time"), stored, 1));
        EXPECT_EQ(stored, Nav().mAnimationTime);
    }
    // Nothing to frame: 0.
    SetKey(*mCam, "NavCam - Target Agent", String());
    // Lets the module drop its target before the direct question below.
    NavCam::PeriodicCall();
    EXPECT_EQ(Nav().FindBestFramingTime(Vector3()), 0.0f);
}

// The scan written as a float time that adds its step, 0.1 then three
// windows of a tenth the step; NaN when a step no longer moves the time
// (that scan never ends).
float AddingStepScan(AnimationValueInterfaceBase& value, float length, const Vector3& point, NavigationCamera& camera)
{
    // Shared by all passes, so a finer window competes with the best time found so far.
    FramingBests bests;
    float step = 0.1f, from = 0.0f, to = length;
    for (bool first = true;; first = false) {
        for (float t = from; t < to; t += step) {
            // Between 2048 and 4096 floats lie about 0.000244 apart; a step of 0.0001 is less than
            // half of that and is rounded away, so the loop would never end.
            if (t + step == t)
                return std::numeric_limits<float>::quiet_NaN();
            bests.Take(value, t, point, camera);
        }
        // When no sample of the whole length framed the point, there is no window to refine, and
        // the best unframed time is the answer.
        if (first && !bests.HasFramed())
            return bests.mBestTime;
        // Steps run 0.1, 0.01, 0.001 and 0.0001; the next, 0.00001, is below the limit.
        if (step / 10.0f < 0.00005f)
            return bests.mFramedTime;
        // One step to either side of the best time, cut to the animation: about twenty samples at
        // a tenth of the step.
        from = std::max(0.0f, bests.mFramedTime - step);
        to = std::min(length, bests.mFramedTime + step);
        step /= 10.0f;
    }
}

// Hours-long camera animations whose best view comes late: the scan ends
// for each, finds what the adding-step scan finds where that one ends (and
// the time the camera passes the point where it does not), within the
// samples its steps give, and keeps its answer while nothing changed.
TEST_F(NavCamTest, ALongCameraAnimationIsScannedInTheSamplesItsStepsGiveAndTheAnswerIsKept)
{
    SetKey(*mCam, "NavCam - Target Agent", String("hero"));
    SetMode(Mode::eAnimation_Track);
    NavigationCamera& camera = *CameraOf(*mCam);
    // The camera slides from x = -5 to 5 looking along +z; the point is
    // ahead of it where x = 4, nine tenths along.
    const Vector3 point(4.0f, 1.0f, 4.0f);
    // The first length stays within reach of the adding-step scan, the other two do not.
    for (const int seconds : {1000, 4000, 20000}) {
        SCOPED_TRACE(seconds);
        const std::string name = "cam_long_" + std::to_string(seconds) + ".anm";
        const std::string text = "name " + name + "\nlength " + std::to_string(seconds) +
                                 "\nvalue absoluteNode 4 Transform\nkey 0 knot 0 0 0 1 -5 1 -6\nkey " +
                                 std::to_string(seconds) + " knot 0 0 0 1 5 1 -6\n";
        Animation* animation = AddAnimation(name.c_str(), text.c_str());
        AnimationValueInterfaceBase& value = *animation->mValues[0];
        const float length = float(seconds);
        SetKey(*mCam, "NavCam - Animation", AnimationNamed(name.c_str()));
        SnapUpdate();

        // Where the camera passes the point, by halving.
        float lo = 0.0f, hi = length;
        // The x position only grows, so halving closes in on the moment it reaches 4; a hundred
        // rounds are more than a float can resolve.
        for (int i = 0; i < 100; ++i) {
            const float mid = lo + (hi - lo) * 0.5f;
            (Sample(value, mid).mTrans.x < point.x ? lo : hi) = mid;
        }
        // Two and a half of the finest steps plus two float spacings at that time. Near 18000 s
        // the spacing is about 0.002, far coarser than the step itself.
        const float tolerance = 2.5e-4f + 2.0f * (std::nextafter(hi, length * 2.0f) - hi);

        const float found = Nav().FindBestFramingTime(point);
        EXPECT_NEAR(found, hi, tolerance);
        EXPECT_GT(found, 0.85f * length);
        const int64_t samples = Nav().GetFramingSampleCount();
        const int64_t coarse = int64_t(std::ceil(length / 0.1f));
        EXPECT_GE(samples, coarse - 1);
        // One coarse pass plus three finer ones, each spanning two steps of the pass before, which
        // makes 20 samples and one for the rounded end.
        EXPECT_LE(samples, coarse + 1 + 3 * 21);

        const float adding = AddingStepScan(value, length, point, camera);
        // The best time is nine tenths of the length, so 900 s is below the limit of 2048 while
        // 3600 s and 18000 s are above it.
        if (seconds < 2048)
            EXPECT_NEAR(found, adding, tolerance);
        else
            EXPECT_TRUE(std::isnan(adding)) << adding;

        // Asked again for the same point: the kept answer, no sample.
        EXPECT_EQ(Nav().FindBestFramingTime(point), found);
        EXPECT_EQ(Nav().GetFramingSampleCount(), 0);
        // Another point is scanned again.
        const Vector3 other(-4.0f, 1.0f, 4.0f);
        // x = -4 is passed a tenth of the way along, so an answer kept from the first point would
        // be far off.
        EXPECT_LT(Nav().FindBestFramingTime(other), 0.15f * length);
        EXPECT_GE(Nav().GetFramingSampleCount(), coarse - 1);
    }
}

// The kept answer goes with what it was found for: another animation, or a
// frustum that changed, scans again; a frame of a standing target does not.
TEST_F(NavCamTest, TheKeptFramingTimeGoesWhenTheAnimationOrTheFrustumChanges)
{
    Animation* track = AddAnimation("cam_track.anm", kTrackText);
    SetKey(*mCam, "NavCam - Animation", AnimationNamed("cam_track.anm"));
    SetKey(*mCam, "NavCam - Target Agent", String("hero"));
    SetMode(Mode::eAnimation_Track);
    SnapUpdate();
    // Shows that the first update really scanned; without this the zero count further down would
    // prove nothing.
    EXPECT_GT(Nav().GetFramingSampleCount(), 0);
    const float first = Nav().mAnimationTime;
    NavCam::PeriodicCall();
    EXPECT_EQ(Nav().GetFramingSampleCount(), 0);
    EXPECT_EQ(Nav().mAnimationTime, first);

    // A narrower view: the same point, scanned again.
    NavigationCamera& camera = *CameraOf(*mCam);
    // Halving the angle changes the frustum while point and animation stay the same, so only the
    // frustum can cause the new scan.
    SetKey(*mCam, "Field of View", camera.GetFOV() * 0.5f);
    NavCam::PeriodicCall();
    EXPECT_GT(Nav().GetFramingSampleCount(), 0);
    const Vector3 point = TargetPoint();
    // The brute-force scan uses the narrowed camera too, so this checks the new answer and not
    // just that a scan took place.
    EXPECT_NEAR(Nav().mAnimationTime, BruteForceFraming(*track->mValues[0], 2.0f, point, camera), 2e-4f);

    // The name is the same as before: setting the key is enough to discard the kept time.
    SetKey(*mCam, "NavCam - Animation", AnimationNamed("cam_track.anm"));
    NavCam::PeriodicCall();
    EXPECT_GT(Nav().GetFramingSampleCount(), 0);
}

// A chore flagged for it resets the cameras on completion, including the second one, which is made
// without being active.
TEST_F(NavCamTest, AChoreCompletionResetsEveryCameraAndHoldsTheRender)
{
    Ptr<Agent> second = MakeNavCamAgent(*mpScene, "cam2", false);
    Agent::SetupPendingAgents();
    // With this key on, a reset could already be pending, and the checks after the completion
    // would pass without the chore.
    SetKey(*mCam, "NavCam - Reset on Activate", false);
    SetKey(*second, "NavCam - Reset on Activate", false);
    ASSERT_FALSE(Nav(*mCam).mbResetPending);
    ASSERT_FALSE(Nav(*second).mbResetPending);

    auto* chore = static_cast<Chore*>(GetMetaClassDescription<Chore>()->New());
    chore->mName = "cut.chore";
    chore->mLength = 1.0f;
    chore->mFlags.mFlags |= Chore::eChoreResetsNavCams;
    Cache().AddObject<Chore>(String("cut.chore"), chore);
    // The playback hangs on this controller, and completing the controller is what sets off the
    // reset.
    Ptr<PlaybackController> controller(PlaybackController::Create());
    ASSERT_NE(chore->CreatePlayback(0, nullptr, controller, false), nullptr);
    controller->Play();
    controller->Complete();
    EXPECT_TRUE(Nav(*mCam).mbResetPending);
    EXPECT_TRUE(Nav(*second).mbResetPending);
    // A lower bound, since the test needs a hold to be in place and not a certain number of
    // frames.
    EXPECT_GE(ObjCacheMgr::GetFrameRenderHold(), 1);
}

TEST_F(NavCamTest, ATargetNameThatNamesNobodyPrintsOnceAndTheCameraRunsWithoutATarget)
{
    SetKey(*mCam, "NavCam - Target Agent", String("nobody"));
    NavCam::PeriodicCall();
    // The target point is the origin.
    ExpectNear(Facing(Written()), Direction(kStartPosition, Vector3()), 1e-3f);
    // The second frame with the same unknown name must stay silent, or a wrong name would fill the
    // console frame after frame.
    NavCam::PeriodicCall();
    EXPECT_EQ(ConsoleTexts(), std::vector<std::string>{"NavCam::PeriodicCall: Unable to find \"nobody\""});
    // A new name is looked up again.
    mCapture.Clear();
    // Changing the key brings a fresh lookup, so one failed name does not block later ones.
    SetKey(*mCam, "NavCam - Target Agent", String("hero"));
    NavCam::PeriodicCall();
    EXPECT_TRUE(ConsoleTexts().empty());
    ExpectNear(Facing(Written()), Direction(kStartPosition, TargetPoint()), 1e-3f);
}

TEST_F(NavCamTest, KeyValuesThatAreNotFiniteAreRefusedWithOneLineEach)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A good value first, different from the default, so the check can tell keeping the last value
    // from falling back to the default.
    SetKey(*mCam, "NavCam - Dampen", 3.0f);
    SetKey(*mCam, "NavCam - Dampen", nan);
    SetKey(*mCam, "NavCam - Trigger Horizontal Percentage", inf);
    SetKey(*mCam, "NavCam - Trigger Vertical Percentage", -inf);
    EXPECT_EQ(Nav().mDampenValue, 3.0f);
    // No finite value was set here before, so the camera keeps the 0.4 it started with.
    EXPECT_EQ(Nav().mHorizontalTriggerPercentage, 0.4f);
    EXPECT_EQ(Nav().mVerticalTriggerPercentage, 0.4f);
    EXPECT_EQ(ConsoleTexts(),
              (std::vector<std::string>{
                  "Warning, NavCam key \"NavCam - Dampen\" is not a finite number; the camera keeps 3",
                  "Warning, NavCam key \"NavCam - Trigger Horizontal Percentage\" is not a finite number; the "
                  "camera keeps 0.4",
                  "Warning, NavCam key \"NavCam - Trigger Vertical Percentage\" is not a finite number; the "
                  "camera keeps 0.4"}));
    SetKey(*mCam, "NavCam - Target Agent", String("hero"));
    // NaN or infinity taken into the easing or the trigger box would spread into the written
    // position, which is checked last.
    SnapUpdate();
    EXPECT_TRUE(std::isfinite(Written().mTrans.x));
}

TEST_F(NavCamTest, ACameraThatIsNotActiveIsSkippedAndSnapsWhenActiveAgain)
{
    Ptr<Agent> second = MakeNavCamAgent(*mpScene, "cam2", false);
    Agent::SetupPendingAgents();
    SetKey(*second, "NavCam - Home Position", Vector3(2.0f, 3.0f, -4.0f));
    // Takes the snap out of the picture, so any later movement has to come from easing.
    SetKey(*second, "NavCam - Reset on Activate", false);
    // Above one half the target can never be inside the box, so an update that does reach this
    // camera will move it.
    SetKey(*second, "NavCam - Trigger Horizontal Percentage", 0.6f);
    const Transform before = Nav(*second).mpAbsoluteValue->mValue;
    // The new home is already set, so an unchanged value means that the update passed this camera
    // over.
    NavCam::PeriodicCall();
    EXPECT_EQ(Nav(*second).mpAbsoluteValue->mValue.mTrans, before.mTrans);
    EXPECT_FALSE(Nav(*second).mbResetPending);

    SetKey(*second, "NavCam - Always Active", true);
    // The same call as before; only Always Active differs, so that key is what lets the update in.
    NavCam::PeriodicCall();
    // Eased, not snapped: reset on activate is off.
    EXPECT_NE(Nav(*second).mpAbsoluteValue->mValue.mTrans, Vector3(2.0f, 3.0f, -4.0f));
    EXPECT_TRUE(Nav(*second).IsMoving());
}

} // namespace
} // namespace navcam_test
