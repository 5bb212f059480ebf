// The path mover walks its agent along a path over the walk boxes: its
// controller, the speed, the end of the walk, the distance keys, a second
// request mid-walk and the facing.
#include <cmath>
#include <string>
#include <vector>

#include "animation/controllers/PlaybackController.h"
#include "Authoring/WalkBoxesText.h"
#include "navigation/movers/Mover.h"
#include "navigation/paths/Path.h"
#include "navigation/paths/PathMover.h"
#include "navigation/paths/PathTo.h"
#include "navigation/tests/movers/AgentMotionTestSupport.h"
#include "navigation/walkboxes/WalkBoxes.h"
#include "resource/Handle.h"
#include "shell/Periodic.h"

namespace motion_test {
namespace {

// A floor of 1 x 1 quads from (0, 0) to (n, n), at height rise * z.
std::string Grid(int n, float rise = 0.0f)
{
    // Vertices are written row by row, x running fastest, so the one at (x, z) has index z * (n +
    // 1) + x. The triangles below rely on this order. A grid of n = 10 has 121 vertices and 200
    // triangles.
    std::string text;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x)
            text += "v " + std::to_string(x) + " " + std::to_string(rise * float(z)) + " " + std::to_string(z) + "\n";
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            // The quad's corners: a at (x, z), b one step along x, c one step along z, d opposite
            // a. For n = 10, x = 2, z = 1 they are 13, 14, 24 and 25. Both triangles share the
            // edge a-d and wind the same way.
            const int a = z * (n + 1) + x;
            const int b = a + 1;
            const int c = a + n + 1;
            const int d = c + 1;
            text += "tri " + std::to_string(a) + " " + std::to_string(c) + " " + std::to_string(d) + "\n";
            text += "tri " + std::to_string(a) + " " + std::to_string(d) + " " + std::to_string(b) + "\n";
        }
    return text;
}

// Puts the hero in the middle of the first quad of a flat 10 x 10 floor, so a walk along one axis
// has a length that can be read off the coordinates.
class PathMoverTest : public AgentMotionTest {
protected:
    void SetUp() override
    {
        AgentMotionTest::SetUp();
        UseFloor(Grid(10));
        mHero->GetNode()->SetLocalPosition(Vector3(0.5f, 0.0f, 0.5f));
        // Leaves the clock with a frame time of 0.1 s, the same step that Frame uses.
        Tick(100);
        Tick(100);
    }

    void TearDown() override
    {
        // The scene lets go of its floor before the base fixture takes the scene down.
        mpScene->mhWalkBoxes.Clear();
        AgentMotionTest::TearDown();
    }

    void UseFloor(const std::string& text)
    {
        auto* boxes = static_cast<WalkBoxes*>(GetMetaClassDescription<WalkBoxes>()->New());
        std::string error;
        ASSERT_TRUE(BuildWalkBoxesFromText(text, *boxes, error)) << error;
        // A new number for each call, so a test that replaces the floor from SetUp adds
        // floor2.wbox beside floor1.wbox instead of reusing a cached name.
        const std::string name = "floor" + std::to_string(++mFloors) + ".wbox";
        Cache().AddObject<WalkBoxes>(String(name.c_str()), boxes);
        mpScene->SetWalkBoxes(Handle<WalkBoxes>(String(name.c_str())));
    }

    PathMover& Walker()
    {
        // The second argument makes the path mover on first use; later calls return the same one
        // with its walk in progress.
        PathMover* mover = PathMover::Find(*mHero, true);
        EXPECT_NE(mover, nullptr);
        mover->SetAgent(mHero);
        return *mover;
    }

    // One frame of 0.1 s in the engine's order: controllers, movers, the
    // periodic pass.
    static void Frame()
    {
        // The clock steps first because the delta is read from it. Movers run before the periodic
        // pass, so a path value written in this frame reaches the node in the next one; swapping
        // the two would shift the expected positions by a step.
        Tick(100);
        const float delta = GameEngine::GetFrameTimer().GetFrameTime();
        PlaybackController::UpdateAll(delta, delta);
        Mover::UpdateAll(delta);
        Periodic::UpdateAll();
    }

    int mFloors = 0;
};

TEST_F(PathMoverTest, AWalkHasItsNamedControllerAndReachesTheDestinationAtOneUnitASecond)
{
    Ptr<PlaybackController> walk = Walker().PathToPos(Vector3(4.5f, 0.0f, 0.5f));
    ASSERT_TRUE(walk);
    EXPECT_EQ(walk->mName, Symbol("hero - Path mover controller"));
    EXPECT_EQ(walk->mPriority, -599);
    EXPECT_TRUE(walk->mFlags & 0x40000);
    EXPECT_TRUE(walk->mFlags & PlaybackController::eLooping);
    EXPECT_TRUE(walk->IsActive());
    EXPECT_TRUE(Walker().IsPathing());
    // From x = 0.5 to 4.5 is 4 units. A first request does not advance the walk by itself, so the
    // whole length is still left.
    EXPECT_NEAR(Walker().GetPathDistanceRemaining(), 4.0f, 1e-4f);

    // The value written in one frame places the agent in the next.
    Frame();
    Frame();
    ExpectNear(PositionOf(mHero), Vector3(0.6f, 0.0f, 0.5f), 1e-3f);
    // The walk has covered 0.2 while the agent stands only 0.1 from its start at 0.5, one frame
    // behind.
    EXPECT_NEAR(Walker().mDistanceAlongPath, 0.2f, 1e-4f);

    // Counts the two frames already run. The limit of 100 turns a walk that never ends into a
    // failed check instead of a hang.
    int frames = 2;
    while (Walker().IsPathing() && frames < 100) {
        Frame();
        ++frames;
    }
    EXPECT_FALSE(walk->IsActive());
    EXPECT_TRUE(walk->mFlags & PlaybackController::eDone);
    // The end of the walk releases both the controller and the path; the test's own reference is
    // what keeps the controller readable here.
    EXPECT_FALSE(Walker().GetController());
    EXPECT_EQ(Walker().GetPath(), nullptr);
    // 40 frames of 0.1 m (one more when the sum of the steps rounds below
    // 4), and the end seen one update later.
    EXPECT_GE(frames, 41);
    EXPECT_LE(frames, 42);
    // One more frame after the controller is done shows that the agent stays at the destination.
    Frame();
    ExpectNear(PositionOf(mHero), Vector3(4.5f, 0.0f, 0.5f), 1e-3f);
}

TEST_F(PathMoverTest, TheSpeedScaleAndTheSceneTimeScaleBothScaleTheWalk)
{
    Walker().mScale = 2.0f;
    mpScene->mTimeScale = 0.5f;
    ASSERT_TRUE(Walker().PathToPos(Vector3(4.5f, 0.0f, 0.5f)));
    Frame();
    EXPECT_NEAR(Walker().mDistanceAlongPath, 0.1f, 1e-5f); // 0.1 s x 0.5 x 1 x 2
    // The scale is applied to the step and never folded into the speed, which keeps its value of
    // 1.
    EXPECT_EQ(Walker().mSpeed, 1.0f);
}

TEST_F(PathMoverTest, TheMaxPathLengthStopsTheWalkEarlyAndDistanceTraveledGrows)
{
    // The path mover takes its limits from this object on the agent's node; the last argument
    // creates it if the node has none.
    auto* pathTo = mHero->GetNode()->GetObjData<PathTo>(Symbol(), true);
    ASSERT_NE(pathTo, nullptr);
    pathTo->SetAgent(mHero);
    pathTo->mEnablePathing = true;
    pathTo->mMaxPathLength = 3.0f;
    pathTo->mDistanceTraveled = 2.0f;
    // The path is 9 units long, so the limit of 3 ends the walk a third of the way along, after
    // about 30 frames.
    Ptr<PlaybackController> walk = Walker().PathToPos(Vector3(9.5f, 0.0f, 0.5f));
    ASSERT_TRUE(walk);
    for (int i = 0; i < 100 && Walker().IsPathing(); ++i)
        Frame();
    EXPECT_FALSE(Walker().IsPathing());
    // The distance stays readable after the end, and the last step does not carry it past the
    // limit.
    EXPECT_NEAR(Walker().mDistanceAlongPath, 3.0f, 1e-4f);
    float traveled = 0.0f;
    EXPECT_TRUE(mHero->GetAgentProps()->GetKeyValue(Symbol("Distance Traveled"), traveled, 1));
    // The 2 units set beforehand plus the 3 walked. The sum is read from the agent's properties,
    // so the mover's update has to reach them and not only its own fields.
    EXPECT_NEAR(traveled, 5.0f, 1e-4f);

    // Pathing switched off: no walk and no line.
    pathTo->mEnablePathing = false;
    mCapture.Clear();
    EXPECT_FALSE(Walker().PathToPos(Vector3(5.5f, 0.0f, 5.5f)));
    EXPECT_TRUE(ConsoleTexts().empty());
}

TEST_F(PathMoverTest, AFailedSearchPrintsItsLineAndAWalkOfNoLengthIsRefused)
{
    mCapture.Clear();
    // The destination is the hero's own position. A path of no length counts as a failed search:
    // it returns no controller and prints the line below.
    EXPECT_FALSE(Walker().PathToPos(Vector3(0.5f, 0.0f, 0.5f)));
    EXPECT_EQ(ConsoleTexts(), std::vector<std::string>{"|PathMover::PathToPosFailed to find path..."});
    // ConsoleTexts drops the level, so it is checked on the captured line.
    EXPECT_EQ(mCapture.Lines().back().level, 2);
    // Without walk boxes nothing is said.
    mpScene->mhWalkBoxes.Clear();
    mCapture.Clear();
    EXPECT_FALSE(Walker().PathToPos(Vector3(4.5f, 0.0f, 0.5f)));
    EXPECT_TRUE(ConsoleTexts().empty());
}

TEST_F(PathMoverTest, ASecondRequestMidWalkCompletesTheFirstAndAdvancesInTheSameFrame)
{
    Ptr<PlaybackController> first = Walker().PathToPos(Vector3(4.5f, 0.0f, 0.5f));
    ASSERT_TRUE(first);
    Frame();
    Frame();
    // The hero is still on the way to x = 4.5 when the new destination arrives; no frame is run
    // between this call and the checks.
    Ptr<PlaybackController> second = Walker().PathToPos(Vector3(0.5f, 0.0f, 4.5f));
    ASSERT_TRUE(second);
    EXPECT_TRUE(first->mFlags & PlaybackController::eDone);
    EXPECT_FALSE(first->IsActive());
    EXPECT_TRUE(second->IsActive());
    // The first walk had reached 0.2. The distance starts again from zero and the request itself
    // takes one 0.1 step, unlike a request made while standing, which begins at 0.
    EXPECT_NEAR(Walker().mDistanceAlongPath, 0.1f, 1e-4f);
}

TEST_F(PathMoverTest, OnASlopeTheFacingStaysLevel)
{
    // Replaces the flat floor with one that rises half a unit for each unit of z.
    UseFloor(Grid(10, 0.5f));
    ASSERT_TRUE(Walker().PathToPos(Vector3(0.5f, 4.0f, 8.5f)));
    for (int i = 0; i < 30; ++i)
        Frame();
    const Vector3 facing = Walker().mFacingRot.Rotate(Vector3(0.0f, 0.0f, 1.0f));
    // Facing along the slope itself would be about (0, 0.447, 0.894); the expected (0, 0, 1) shows
    // the climb is removed from the direction before the rotation is made.
    EXPECT_NEAR(facing.y, 0.0f, 1e-5f);
    EXPECT_NEAR(facing.z, 1.0f, 1e-4f);
    EXPECT_GT(PositionOf(mHero).y, 0.5f); // it climbs all the same
}

// The description lists the animation part, the agent, the path and the
// controller before the five values, each at the mover's own field.
TEST_F(PathMoverTest, TheDescriptionListsItsNineMembersInOrder)
{
    MetaClassDescription* type = GetMetaClassDescription<PathMover>();
    std::vector<std::string> names;
    // Follows the description's linked list, so the comparison covers the order as well as the
    // names.
    for (MetaMemberDescription* m = type->mFirstMember; m; m = m->mNext)
        names.emplace_back(m->mName);
    EXPECT_EQ(names, (std::vector<std::string>{"Baseclass_Animation", "mpAgent", "mpPath", "mpController", "mbRun",
                                               "mScale", "mSpeed", "mDistanceAlongPath", "mMaxDistanceToTravel"}));
    MetaMemberDescription* base = type->FindMember(String("Baseclass_Animation"));
    ASSERT_NE(base, nullptr);
    // The base class is listed as a member like the others and told apart by this flag alone.
    EXPECT_TRUE(base->mFlags & eMetaMember_BaseClass);
    EXPECT_EQ(base->GetMemberTypeDescription(), GetMetaClassDescription<Animation>());

    PathMover& mover = Walker();
    // A walk must be under way, or the path and controller checks below would only compare null
    // with null.
    ASSERT_TRUE(mover.PathToPos(Vector3(4.5f, 0.0f, 0.5f)));
    auto* bytes = reinterpret_cast<char*>(&mover);
    // Adds the described offset to the mover's address, so a wrong offset in the description shows
    // up as a different pointer or value.
    auto at = [&](const char* name) { return bytes + type->FindMember(String(name))->mOffset; };
    // The cast to Animation yields the address of the base part within the mover, which need not
    // be the mover's own address.
    EXPECT_EQ(static_cast<void*>(at("Baseclass_Animation")), static_cast<void*>(static_cast<Animation*>(&mover)));
    EXPECT_EQ(reinterpret_cast<Ptr<Agent>*>(at("mpAgent"))->get(), mHero.get());
    EXPECT_EQ(*reinterpret_cast<Path**>(at("mpPath")), mover.GetPath());
    EXPECT_EQ(reinterpret_cast<Ptr<PlaybackController>*>(at("mpController"))->get(), mover.GetController().get());
}

} // namespace
} // namespace motion_test
