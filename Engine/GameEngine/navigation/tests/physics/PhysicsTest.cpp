// Ballistic movements of agents: their start, closed-form arcs with bounces,
// the ends and the done-moving callbacks, stopping, and the ways a callback
// may change the movements while they are being updated.
#include <cmath>
#include <functional>
#include <limits>
#include <set>

#include "navigation/physics/Physics.h"
#include "navigation/physics/PhysicsState.h"
#include "navigation/tests/movers/AgentMotionTestSupport.h"
#include "shell/Periodic.h"

namespace motion_test {
namespace {

// Records the names the done-moving callbacks are called with and runs the
// test's reaction after each.
class DoneCallback : public FunctionBase {
public:
    // The names are held by reference, so the vector has to outlive the callback. A null reaction
    // is allowed: the call then only records.
    DoneCallback(std::vector<std::string>& names, std::function<void(const std::string&)> react = nullptr)
        : mNames(names), mReact(std::move(react))
    {
    }
    // Equality is identity, so two callbacks that record into the same vector still count as
    // different ones.
    bool IsEqual(const FunctionBase* other) const override { return other == this; }
    void Call(void* value, MetaClassDescription*) override
    {
        // The cast is unchecked: the value has to be a String. The name is copied out first,
        // because the reaction below may destroy the agent it belongs to.
        const std::string name = static_cast<String*>(value)->ToStdString();
        // Recorded before the reaction runs, since a reaction may end further movements and so
        // enter Call again; the outer name then stands before the inner ones.
        mNames.push_back(name);
        if (mReact)
            mReact(name);
    }

private:
    std::vector<std::string>& mNames;
    std::function<void(const std::string&)> mReact;
};

// Fixture that drives movements frame by frame and collects the names announced at their ends. A
// test that wants the announcements calls OnDone first.
class PhysicsTest : public AgentMotionTest {
protected:
    // The list owns the callback; it goes at uninstall.
    void OnDone(std::function<void(const std::string&)> react = nullptr)
    {
        // Each call adds one more callback, so after two calls each end is recorded twice.
        Physics::GetDoneMovingCallbacks().Add(new DoneCallback(mDone, std::move(react)));
    }
    static Physics::State* StateOf(const Ptr<Agent>& agent)
    {
        // Null when the agent has no movement, which the tests use to see that the state is gone.
        // Code that dereferences the result needs a movement still in progress.
        return agent->GetNode()->GetObjData<Physics::State>(Symbol(), false);
    }
    // One frame of the periodic pass after `milliseconds` of game time.
    static void Frame(uint32_t milliseconds = 100)
    {
        // Time moves on before the pass, so the update sees the new time. Calling UpdateAll
        // without Tick gives an update in which no time has passed.
        Tick(milliseconds);
        Periodic::UpdateAll();
    }
    static int MovingCount() { return Physics::GetMovingAgents().GetSize(); }

    std::vector<std::string> mDone;
};

TEST_F(PhysicsTest, AMoveToByTimeGoesStraightOrOnAnArcAndEndsAtItsTarget)
{
    OnDone();
    Physics::MoveAgentToByTime(mHero, Vector3(10, 0, 0), 2.0f, true, false);
    // 10 units in 2 seconds make a speed of 5.
    ExpectNear(StateOf(mHero)->mVelocity, Vector3(5, 0, 0));
    Physics::MoveAgentToByTime(mHero, Vector3(10, 0, 0), 2.0f, true, true);
    // The arc has to be back at its starting height after 2 seconds, so the upward speed is half
    // of 9.8 * 2, which is 9.8. The second start replaces the first movement.
    ExpectNear(StateOf(mHero)->mVelocity, Vector3(5, 9.8f, 0));
    ExpectNear(StateOf(mHero)->mAcceleration, Vector3(0, -9.8f, 0));
    // One second, half the way: x = 5 and y = 9.8 * 1 - 4.9 * 1 * 1 = 4.9.
    for (int i = 0; i < 5; ++i)
        Frame(200);
    ExpectNear(PositionOf(mHero), Vector3(5, 4.9f, 0)); // the apex
    // Now 1.8 of the 2 seconds are gone, so nothing may have been announced yet. The 250 ms frame
    // after it runs past the end, to 2.05.
    for (int i = 0; i < 4; ++i)
        Frame(200);
    EXPECT_TRUE(mDone.empty());
    Frame(250);
    // The last update places it on the target, not one frame short.
    ExpectNear(PositionOf(mHero), Vector3(10, 0, 0), 1e-5f);
    EXPECT_EQ(mDone, (std::vector<std::string>{"hero"}));
    EXPECT_EQ(MovingCount(), 0);
    EXPECT_EQ(StateOf(mHero), nullptr);
}

TEST_F(PhysicsTest, HalfTheSceneTimeScaleDoublesTheDuration)
{
    OnDone();
    // At half scale the 2 seconds last 4 seconds of ticks. After 19 frames of 200 ms, 3.8 of those
    // have passed and the hero is at 3.8 of the 4 units; the twentieth frame ends the movement.
    mpScene->mTimeScale = 0.5f;
    Physics::MoveAgentToByTime(mHero, Vector3(0, 0, 4), 2.0f, true, false);
    for (int i = 0; i < 19; ++i)
        Frame(200);
    EXPECT_TRUE(mDone.empty());
    ExpectNear(PositionOf(mHero), Vector3(0, 0, 3.8f), 1e-3f);
    Frame(200);
    EXPECT_EQ(mDone.size(), 1u);
}

TEST_F(PhysicsTest, ADropBouncesByItsFactorUntilShortFlightsKeepTheirHeight)
{
    mHero->GetNode()->SetLocalPosition(Vector3(0, 5, 0));
    Physics::MoveAgent(mHero, Vector3(), Vector3(0, -9.8f, 0), true, 2, 0.0f, true, 0.5f);
    // Falling 5 units gives an impact speed of sqrt(98), about 9.9, reached after about 1.01
    // seconds.
    const float impact = std::sqrt(2.0f * 9.8f * 5.0f);
    ASSERT_NEAR(StateOf(mHero)->mTimeToContact, impact / 9.8f, 1e-4f);
    float lowest = 5.0f;
    int contacts = 0;
    // Stays 0 until the bounce factor has become 1; from then on it holds the speed that each
    // later bounce has to repeat.
    float lastSpeed = 0.0f;
    for (int i = 0; i < 200; ++i) {
        // Read before the frame: time within an arc grows from frame to frame, so a value that has
        // not grown afterwards means that a contact began a new arc.
        const float arc = StateOf(mHero)->mArcTime;
        Frame(20);
        lowest = std::min(lowest, PositionOf(mHero).y);
        const Physics::State& state = *StateOf(mHero);
        // A contact starts a new arc.
        if (state.mArcTime > arc)
            continue;
        ++contacts;
        // Halving the speed halves the flight: about 1.01 seconds after the first contact, then
        // 0.505, then 0.253. Left to go on, the flights would soon be shorter than the 20 ms
        // frame.
        if (contacts == 1) {
            EXPECT_NEAR(state.mVelocity.y, 0.5f * impact, 1e-3f); // half the impact speed, upward
        }
        if (state.mBounce == 1.0f && lastSpeed == 0.0f) {
            lastSpeed = state.mVelocity.y;
        } else if (lastSpeed != 0.0f) {
            EXPECT_NEAR(state.mVelocity.y, lastSpeed, 1e-3f); // every later bounce as high
        }
    }
    EXPECT_GE(contacts, 7);
    // Without this the test could pass with the factor never reaching 1, and the comparison of
    // later bounces would not have run at all.
    EXPECT_NE(lastSpeed, 0.0f);
    // Each arc starts at its contact, so the agent never sinks into the ground.
    EXPECT_GT(lowest, -0.05f);
}

TEST_F(PhysicsTest, WithoutVerticalAccelerationTheGroundIsNeverMetAndPassedThrough)
{
    mHero->GetNode()->SetLocalPosition(Vector3(0, 1, 0));
    Physics::MoveAgent(mHero, Vector3(0, -1, 0), Vector3(), true, 2, 0.0f, true, 0.5f);
    // The start asked for the ground, yet the state has it switched off, and -1 stands for no
    // contact to come.
    EXPECT_FALSE(StateOf(mHero)->mbGround);
    EXPECT_EQ(StateOf(mHero)->mTimeToContact, -1.0f);
    // Two seconds at -1 per second take the agent from y = 1 through the ground to y = -1.
    for (int i = 0; i < 10; ++i)
        Frame(200);
    ExpectNear(PositionOf(mHero), Vector3(0, -1, 0), 1e-3f);
}

TEST_F(PhysicsTest, RestartingAndStoppingOneOfTwoCallNothingAndKeepTheOther)
{
    OnDone();
    Ptr<Agent> crate = NewAgent("crate", Vector3(0, 0, 1));
    Physics::MoveAgentToByTime(mHero, Vector3(4, 0, 0), 2.0f, true, false);
    Physics::MoveAgentToByTime(crate, Vector3(4, 0, 1), 2.0f, true, false);
    // Restarting the hero replaces its movement instead of adding a third, and puts it at the end
    // of the list, which leaves the crate at index 0.
    Physics::MoveAgentToByTime(mHero, Vector3(-4, 0, 0), 2.0f, true, false);
    EXPECT_EQ(MovingCount(), 2);
    EXPECT_EQ(Physics::GetMovingAgents()[0], crate);
    Frame(200);
    // The new movement covers -4 in 2 seconds, so 0.2 seconds give -0.4. The crate does 2 per
    // second and is at 0.8 after two frames.
    ExpectNear(PositionOf(mHero), Vector3(-0.4f, 0, 0));
    Physics::StopMovingAgent(mHero, false);
    EXPECT_EQ(MovingCount(), 1);
    EXPECT_EQ(StateOf(mHero), nullptr);
    Frame(200);
    ExpectNear(PositionOf(mHero), Vector3(-0.4f, 0, 0));
    ExpectNear(PositionOf(crate), Vector3(0.8f, 0, 1));
    Physics::StopMovingAgent(mHero, true); // not moving: nothing
    // Neither the restart, the stop without notification nor the stop of an agent at rest may have
    // announced anything.
    EXPECT_TRUE(mDone.empty());
    Physics::StopMovingAgent(crate, true);
    EXPECT_EQ(mDone, (std::vector<std::string>{"crate"}));
}

TEST_F(PhysicsTest, StopAllWithNotificationCallsBackOncePerAgentLastStartedFirst)
{
    OnDone();
    // The second callback shows that an agent's callbacks are all called before the next agent is
    // stopped: c, c and then b, b.
    OnDone();
    for (const char* name : {"a", "b", "c"})
        Physics::MoveAgent(NewAgent(name), Vector3(1, 0, 0), Vector3(), true, 1, 0.0f, false, 0.5f);
    Physics::StopAllMovingAgents(true);
    EXPECT_EQ(mDone, (std::vector<std::string>{"c", "c", "b", "b", "a", "a"}));
    EXPECT_EQ(MovingCount(), 0);
    Physics::MoveAgent(mHero, Vector3(1, 0, 0), Vector3(), true, 1, 0.0f, false, 0.5f);
    Physics::StopAllMovingAgents(false);
    // Still the six names of the first round, since the second stop asked for no notification.
    EXPECT_EQ(mDone.size(), 6u);
    EXPECT_EQ(MovingCount(), 0);
}

TEST_F(PhysicsTest, WithApplyOffOnlyThePhysicsPositionMoves)
{
    Physics::MoveAgentToByTime(mHero, Vector3(2, 0, 0), 2.0f, false, false);
    Frame(200);
    // 2 units in 2 seconds make 0.2 after one frame. The position kept by the physics has it,
    // while the agent's node stays at the origin.
    ExpectNear(Physics::GetMovingAgentPos(mHero), Vector3(0.2f, 0, 0));
    ExpectNear(PositionOf(mHero), Vector3());
    EXPECT_TRUE(mCapture.Lines().empty());
    Ptr<Agent> still = NewAgent("still");
    mCapture.Clear();
    ExpectNear(Physics::GetMovingAgentPos(still), Vector3());
    EXPECT_EQ(ConsoleTexts(),
              (std::vector<std::string>{"|Warning, unable to locate physics positions for agent: still"}));
}

TEST_F(PhysicsTest, AStartAtTheTargetStartsNothingAndNotifiesOnlyAMovingAgent)
{
    OnDone();
    // A target this near counts as reached. The hero was not moving, so there is no end to
    // announce.
    Physics::MoveAgentToByTime(mHero, Vector3(0, 0, 0.00005f), 1.0f, true, false);
    EXPECT_EQ(MovingCount(), 0);
    EXPECT_TRUE(mDone.empty());
    // With apply off the node stays at the origin, so the origin as the next target is where the
    // hero already is. That start ends the running movement, and its end is announced.
    Physics::MoveAgent(mHero, Vector3(1, 0, 0), Vector3(), false, 1, 0.0f, false, 0.5f);
    Physics::MoveAgentToByTime(mHero, Vector3(), 1.0f, true, false);
    EXPECT_EQ(MovingCount(), 0);
    EXPECT_EQ(mDone, (std::vector<std::string>{"hero"}));
}

TEST_F(PhysicsTest, ACallbackMayRestartTheMovementBeingUpdated)
{
    int restarts = 0;
    OnDone([&](const std::string&) {
        // The first two ends start another move and the third does not. Three moves of 0.5 seconds
        // need 15 frames of 100 ms; the sixteenth is to spare, and the hero ends at x = 3.
        if (++restarts < 3)
            Physics::MoveAgentToByTime(mHero, PositionOf(mHero) + Vector3(1, 0, 0), 0.5f, true, false);
    });
    Physics::MoveAgentToByTime(mHero, Vector3(1, 0, 0), 0.5f, true, false);
    for (int i = 0; i < 16; ++i)
        Frame(100);
    EXPECT_EQ(mDone.size(), 3u);
    ExpectNear(PositionOf(mHero), Vector3(3, 0, 0), 1e-4f);
    EXPECT_EQ(MovingCount(), 0);
}

TEST_F(PhysicsTest, ACallbackMayStopAllWhileTheMovementsAreUpdated)
{
    // The reaction asks for notifications too, so it runs again inside itself. A movement has to
    // be off the list before it is announced, or the nested stop would announce it a second time.
    OnDone([](const std::string&) { Physics::StopAllMovingAgents(true); });
    Ptr<Agent> crate = NewAgent("crate");
    Ptr<Agent> barrel = NewAgent("barrel");
    Physics::MoveAgentToByTime(mHero, Vector3(1, 0, 0), 0.5f, true, false);
    Physics::MoveAgentToByTime(crate, Vector3(0, 0, 1), 0.5f, true, false);
    // Needs 5 seconds on its own, so within these 0.6 seconds only the stop can end it.
    Physics::MoveAgentToByTime(barrel, Vector3(0, 0, 1), 5.0f, true, false);
    for (int i = 0; i < 6; ++i)
        Frame(100);
    // The first to end stops all; each movement is announced once.
    ASSERT_EQ(mDone.size(), 3u);
    // Compared as a set, because the test does not depend on the order in which the three are
    // announced.
    EXPECT_EQ(std::set<std::string>(mDone.begin(), mDone.end()), (std::set<std::string>{"hero", "crate", "barrel"}));
    EXPECT_EQ(MovingCount(), 0);
}

TEST_F(PhysicsTest, ACallbackMayDestroyItsAgent)
{
    OnDone([&](const std::string&) {
        // Looked up by name on each call, since the test later makes a second agent under the same
        // name. The crate is destroyed once from a direct stop and once from within the periodic
        // pass.
        Ptr<Agent> doomed = Agent::FindAgent(Symbol("crate"));
        Agent::DestroyAgent(doomed);
    });
    Ptr<Agent> crate = NewAgent("crate");
    Physics::MoveAgent(crate, Vector3(1, 0, 0), Vector3(), true, 1, 0.0f, false, 0.5f);
    Physics::StopMovingAgent(crate, true);
    EXPECT_EQ(MovingCount(), 0);
    crate = NewAgent("crate");
    Physics::MoveAgentToByTime(crate, Vector3(1, 0, 0), 0.1f, true, false);
    Frame(200);
    EXPECT_EQ(Agent::FindAgent(Symbol("crate")), nullptr);
    EXPECT_EQ(MovingCount(), 0);
}

TEST_F(PhysicsTest, ADurationOfZeroArrivesAtOnceAndEndsAtTheNextUpdate)
{
    OnDone();
    Physics::MoveAgentToByTime(mHero, Vector3(3, 1, 0), 0.0f, true, true);
    // A duration of 0 leaves nothing to divide the distance by, so the hero is placed on the
    // target by the start itself, even though an arc was asked for.
    ExpectNear(PositionOf(mHero), Vector3(3, 1, 0));
    EXPECT_TRUE(mDone.empty());
    // No Tick before this: the movement ends in the next pass although no time has gone by.
    Periodic::UpdateAll();
    ExpectNear(PositionOf(mHero), Vector3(3, 1, 0));
    EXPECT_EQ(mDone.size(), 1u);
    EXPECT_EQ(MovingCount(), 0);
}

TEST_F(PhysicsTest, BadTimesAndSpeedsPrintOneLineAndMoveNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::string badTime =
        "ScriptError|Physics: agent hero is not moved: its time is negative or not a finite number.";
    const std::string badSpeed =
        "ScriptError|Physics: agent hero is not moved: its speed is not a finite number above 0.";
    // The start is kept as a function so that it runs inside the loop, after the console capture
    // has been cleared, and its one line can be compared alone.
    struct Case {
        std::function<void()> start;
        std::string line;
    };
    const Vector3 target(1, 0, 0);
    // A speed of 0 is refused, while a time of 0 is a valid start, as the test before this one
    // shows.
    const Case cases[] = {
        {[&] { Physics::MoveAgentToByTime(mHero, target, nan, true, false); }, badTime},
        {[&] { Physics::MoveAgentToByTime(mHero, target, -1.0f, true, true); }, badTime},
        {[&] { Physics::MoveAgentToByTime(mHero, target, inf, true, false); }, badTime},
        {[&] { Physics::MoveAgentToBySpeed(mHero, target, 0.0f, true, false); }, badSpeed},
        {[&] { Physics::MoveAgentToBySpeed(mHero, target, -2.0f, true, false); }, badSpeed},
        {[&] { Physics::MoveAgentThroughBySpeed(mHero, target, nan, true, false, 1, 0.0f, false, 0.5f); }, badSpeed},
        {[&] { Physics::MoveAgentThroughByTime(mHero, target, 1.0f, true, false, 0, nan, false, 0.5f); }, badTime},
        {[&] { Physics::MoveAgent(mHero, target, Vector3(), true, 0, -3.0f, false, 0.5f); }, badTime},
        {[&] { Physics::MoveAgent(mHero, Vector3(nan, 0, 0), Vector3(), true, 1, 0.0f, false, 0.5f); },
         "ScriptError|Physics: agent hero is not moved: its velocity or acceleration is not a finite vector."},
    };
    for (const Case& c : cases) {
        mCapture.Clear();
        c.start();
        // The frame would carry the hero off if a movement had started in spite of the message;
        // the position is then compared with a tolerance of 0.
        Frame(100);
        EXPECT_EQ(ConsoleTexts(), std::vector<std::string>{c.line});
        EXPECT_EQ(MovingCount(), 0);
        ExpectNear(PositionOf(mHero), Vector3(), 0.0f);
    }
}

TEST_F(PhysicsTest, AComeToRestMovementStartedThisFrameGoesOn)
{
    OnDone();
    // The speed falls from 1 to 0 in one second, so the hero comes to rest at 1 - 0.5 = 0.5.
    Physics::MoveAgent(mHero, Vector3(1, 0, 0), Vector3(-1, 0, 0), true, 1, 0.0f, false, 0.5f);
    // Having moved 0 in an update without time must not be taken for having come to rest.
    Periodic::UpdateAll(); // no time since the start
    EXPECT_TRUE(mDone.empty());
    // At 0.8 seconds x is 0.48 and at 0.9 it is 0.495: the ninth frame still covers 0.015, more
    // than the 0.01 that counts as standing still. The tenth covers 0.005.
    for (int i = 0; i < 9; ++i)
        Frame(100);
    EXPECT_TRUE(mDone.empty());
    // At t = 1 it stands still: it moved at most 0.01 in the last frame.
    Frame(100);
    EXPECT_EQ(mDone.size(), 1u);
    EXPECT_NEAR(PositionOf(mHero).x, 0.5f, 0.01f);
}

} // namespace
} // namespace motion_test
