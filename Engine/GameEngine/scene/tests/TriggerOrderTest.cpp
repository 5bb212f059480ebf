/*
 * Checks the engine's frame of triggers against a plain walk over the global lists, comparing the
 * text and order of the script calls both produce. The tests change the world between frames, ask
 * ReferenceWalk for the expected calls, then run Trigger::UpdateAll and take the real ones from
 * the recorder's log. Both sides remember who stood inside from earlier frames, so each must see
 * the same frames from the first one on. The random generators start from fixed seeds, and a count
 * of reported calls keeps a run without any movement from passing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ModuleTestSupport.h"
#include "scene/modules/Selectable.h"
#include "scene/modules/Trigger.h"

namespace scene_test {
namespace {

using Calls = std::vector<std::string>;

// The triggers' frame as a walk over every selectable of the global list,
// one oriented-box test per pair of a trigger and a selectable of its scene:
// the reference the frame through the scenes' grids must match call for call.
class ReferenceWalk {
public:
    // Reads the world without changing it; the one state it moves on is its own inside lists. It
    // takes the callback names to be OnEnter and OnExit and knows no targets, so it matches gates
    // made by Make and no others.
    Calls Frame()
    {
        Calls calls;
        for (Trigger* trigger = Trigger::GetList().GetHead(); trigger; trigger = Trigger::List::Next(trigger)) {
            // A skipped trigger keeps its inside list as it was, so a later frame reports the
            // difference against the last frame in which it was tested.
            if (!trigger->mbEnabled || !trigger->mpAgent)
                continue;
            Agent& agent = *trigger->mpAgent;
            Selectable* own = agent.GetNode()->GetObjData<Selectable>(Symbol(), false);
            if (!own)
                continue;
            // The first look at a trigger makes an empty list, so whoever already stands inside
            // then is reported as entering.
            std::vector<Selectable*>& inside = mInside[trigger];
            for (Selectable* other = Selectable::GetList().GetHead(); other; other = Selectable::List::Next(other)) {
                // Gates carry a Selectable too, so a gate has to pass over its own box but does
                // test the boxes of other gates in its scene.
                if (other == own || !other->mpAgent || other->mpAgent->GetScene() != agent.GetScene())
                    continue;
                Agent& otherAgent = *other->mpAgent;
                auto at = std::find(inside.begin(), inside.end(), other);
                // Hidden counts as not colliding: an agent hidden while inside gives an exit, and
                // an enter when shown again in place.
                const bool colliding =
                    !otherAgent.IsHidden() &&
                    BoundingBox::CollideOriented(own->mBoundingBox, agent.GetNode()->GetWorldTransform(),
                                                 other->mBoundingBox, otherAgent.GetNode()->GetWorldTransform());
                // Calls come from changes alone. An agent that is out, in, in, out over four
                // frames gives nothing, OnEnter, nothing, OnExit.
                if (colliding && at == inside.end()) {
                    inside.push_back(other);
                    calls.push_back(Call("OnEnter", otherAgent, agent));
                } else if (!colliding && at != inside.end()) {
                    inside.erase(at);
                    calls.push_back(Call("OnExit", otherAgent, agent));
                }
            }
        }
        return calls;
    }

    // A selectable about to be destroyed: no trigger holds it any more.
    void Forget(const Selectable* selectable)
    {
        // The lists hold bare addresses. Without this, a new selectable placed at a dead one's
        // address would pass for one already inside and its enter would be missing.
        for (auto& [trigger, inside] : mInside)
            std::erase(inside, selectable);
    }

private:
    // Must spell the call exactly as the recorder does, with the moving agent first and the
    // trigger's agent second, because the frames are compared as strings.
    static std::string Call(const char* function, const Agent& who, const Agent& trigger)
    {
        return std::string("ScriptManager::CallFunctionWithObjects(\"") + function + "\", \"" +
               who.GetName().ToStdString() + "\", \"" + trigger.GetName().ToStdString() + "\")";
    }

    // Keyed by address and filled in order of entry. That order never shows in the calls, which
    // follow the global selectable list.
    std::map<Trigger*, std::vector<Selectable*>> mInside;
};

class TriggerOrderTest : public ModuleAgentTest {
protected:
    void SetUp() override
    {
        ModuleAgentTest::SetUp();
        // The scripts' FunctionExists answers from this set; a callback whose function it denies
        // is not called, and the frames would come back empty.
        mScripts.mFunctions = {"OnEnter", "OnExit"};
    }

    // Leaves the agent pending: the caller runs Agent::SetupPendingAgents before the first frame.
    // The keys are written before that, so the modules start out with these extents. The returned
    // reference stays good after the local pointer is gone, until the agent is destroyed.
    Agent& Make(Scene& scene, const std::string& name, bool trigger, const Vector3& min, const Vector3& max)
    {
        Ptr<Agent> agent = MakeModuleAgent(scene, name, {trigger ? AgentModules::eTrigger : AgentModules::eSelectable});
        PropertySet* keys = agent->GetSceneProperties().GetObject();
        keys->SetKeyValue(Symbol("Extents Min"), min, true);
        keys->SetKeyValue(Symbol("Extents Max"), max, true);
        if (trigger) {
            keys->SetKeyValue(Symbol("Trigger Entered Callback"), String("OnEnter"), true);
            keys->SetKeyValue(Symbol("Trigger Exited Callback"), String("OnExit"), true);
        }
        return *agent;
    }

    // Empties the log first so that it holds one frame, then keeps the object calls in their
    // logged order; the questions about which functions exist are dropped.
    Calls Frame()
    {
        mSeams.mLog.mCalls.clear();
        Trigger::UpdateAll();
        Calls calls;
        for (const std::string& call : mSeams.mLog.mCalls)
            if (call.rfind("ScriptManager::CallFunctionWithObjects", 0) == 0)
                calls.push_back(call);
        return calls;
    }
};

// Scenes of walkers that move, turn, hide, change their boxes and their
// place in the selectable list, some carried by others, beside a second
// scene standing on the same ground: each frame's enter and exit calls come
// in the reference walk's order.
TEST_F(TriggerOrderTest, TheSameCallsInTheSameOrderAsTheWalkOverEverySelectable)
{
    struct Case {
        const char* mName;
        unsigned mSeed;
        int mWalkers;
        int mTriggers;
        int mFrames;
        float mArea;     // walkers start within ±mArea on x and z
        float mStep;     // largest move per frame
        float mBoxScale; // largest half extent
    };
    // The cases differ in how box size compares with the field. In the first, half extents up to
    // 1.5 sit in a field 24 wide; in the last, half extents up to 40 can cover a field 40 wide
    // while a tenth of the boxes are specks.
    const Case cases[] = {
        {"a crowd ambling through small gates", 1, 90, 10, 24, 12.0f, 0.8f, 1.5f},
        {"few walkers leaping across a wide field", 2, 40, 8, 24, 60.0f, 30.0f, 8.0f},
        {"rooms as large as the field, and specks", 3, 50, 8, 20, 20.0f, 3.0f, 40.0f},
    };
    for (const Case& c : cases) {
        // Seeded anew for each case, so a case's draws do not depend on the cases before it.
        std::mt19937 random(c.mSeed);
        auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
        // The draw lies between 0 and 1, so it falls below p with probability p.
        auto chance = [&](float p) { return uniform(0.0f, 1.0f) < p; };
        auto place = [&]() { return Vector3(uniform(-c.mArea, c.mArea), uniform(-1, 1), uniform(-c.mArea, c.mArea)); };
        // The y part of the axis is at least 0.1, so its length is never zero and it can be
        // normalized.
        auto turn = [&]() {
            return Quaternion(Vector3(uniform(-1, 1), uniform(0.1f, 1), uniform(-1, 1)).Normalized(),
                              uniform(-3.1f, 3.1f));
        };
        // Each side is drawn on its own, so a box is seldom centred on its offset. Both sides lie
        // at least 0.01 from it, which keeps min below max on each axis; a speck, with size 0.01,
        // comes out 0.02 wide.
        auto box = [&](Vector3& min, Vector3& max) {
            // Some boxes far from their agent's origin, some specks.
            const float size = chance(0.1f) ? 0.01f : uniform(0.05f, c.mBoxScale);
            const Vector3 offset = chance(0.2f) ? Vector3(uniform(-2, 2), 0, uniform(-2, 2)) : Vector3();
            min = offset - Vector3(uniform(0.01f, size), uniform(0.01f, size), uniform(0.01f, size));
            max = offset + Vector3(uniform(0.01f, size), uniform(0.01f, size), uniform(0.01f, size));
        };

        Scene& scene = NewScene((std::string(c.mName) + ".scene").c_str());
        scene.Initialize();
        // The twin's agents move over the same field as the scene's, so a search that ignored
        // scenes would report pairs the reference walk skips.
        Scene& twin = NewScene((std::string(c.mName) + " twin.scene").c_str());
        twin.Initialize();
        std::vector<Agent*> movers;
        // Gates fill the first places of movers and walkers follow; the riders below are picked by
        // that order.
        for (int i = 0; i < c.mTriggers + c.mWalkers; ++i) {
            const bool trigger = i < c.mTriggers;
            Vector3 min, max;
            box(min, max);
            // Widens a gate to at least 1.02 on each axis, so that even one drawn as a speck can
            // catch walkers.
            if (trigger)
                max = max + Vector3(1, 1, 1);
            Agent& agent = Make(scene, (trigger ? "Gate" : "Walker") + std::to_string(i), trigger, min, max);
            movers.push_back(&agent);
        }
        // Ghost0 is a trigger, so the twin scene has enter and exit calls of its own.
        for (int i = 0; i < 10; ++i) {
            Vector3 min, max;
            box(min, max);
            movers.push_back(&Make(twin, "Ghost" + std::to_string(i), i == 0, min, max));
        }
        Agent::SetupPendingAgents();
        for (Agent* agent : movers) {
            agent->GetNode()->SetLocalPosition(place());
            agent->GetNode()->SetLocalRotation(turn());
        }
        // A few walkers ride on others (their world places follow the carrier).
        for (int i = 0; i < 5; ++i) {
            // With 10 triggers, movers 10 to 14 ride on movers 20 to 24. The two ranges do not
            // meet, so no agent can end up carrying itself; this needs at least 15 walkers.
            Agent* rider = movers[size_t(c.mTriggers + i)];
            rider->GetNode()->AttachToParent(movers[size_t(c.mTriggers + 10 + i)]->GetNode(), false);
        }

        // A fresh walk for each case, since the agents of the last case are gone and their
        // triggers' addresses may be used again.
        ReferenceWalk reference;
        int reported = 0;
        for (int frame = 0; frame < c.mFrames; ++frame) {
            for (Agent* agent : movers) {
                Node* node = agent->GetNode();
                // A rider's step is taken in its carrier's space, and a carrier's step moves its
                // rider although nothing on the rider itself was written.
                if (chance(0.6f))
                    node->SetLocalPosition(node->GetLocalTransform().mTrans +
                                           Vector3(uniform(-c.mStep, c.mStep), 0, uniform(-c.mStep, c.mStep)));
                if (chance(0.05f))
                    node->SetLocalPosition(place());
                if (chance(0.2f))
                    node->SetLocalRotation(turn());
                // Gates are among the movers as well. Hiding one takes its box away from other
                // gates but does not stop its own tests.
                if (chance(0.05f))
                    agent->mbHidden = !agent->mbHidden;
                if (chance(0.03f))
                    SetKey(*agent, "Game Selectable", chance(0.5f));
                if (chance(0.02f)) {
                    Vector3 min, max;
                    box(min, max);
                    // The two writes can leave the new min beside the old max for a moment; no
                    // frame runs between them.
                    SetKey(*agent, "Extents Min", min);
                    SetKey(*agent, "Extents Max", max);
                }
            }
            const Calls expected = reference.Frame();
            const Calls calls = Frame();
            // Stops at the first difference, because from then on the two sides remember different
            // agents inside and later frames would say nothing.
            ASSERT_EQ(calls, expected) << c.mName << ", frame " << frame;
            reported += int(calls.size());
        }
        // Two empty lists are equal too, so a case has to report more calls than it has frames, 25
        // or more for a case of 24.
        EXPECT_GT(reported, c.mFrames) << c.mName << ": the case must report moves to mean anything";
        Scene::RemoveAll();
        // These agents have no scene records and outlive Scene::RemoveAll. The head is read again
        // each time because destroying an agent takes it off the list; any left over would join
        // the next case's frames.
        while (Agent* agent = Agent::GetAgentList().GetHead()) {
            Ptr<Agent> doomed(agent);
            Agent::DestroyAgent(doomed);
        }
    }
}

// The grid's edges: gates and walkers on negative ground, far beyond the
// range of the cells, at places that are not numbers, a gate larger than
// every level, and a crowd that grows fortyfold and then mostly leaves (the
// cell edge chosen again each time): every frame's calls are the reference
// walk's.
TEST_F(TriggerOrderTest, TheGridsEdgesGiveTheSameCallsAsTheWalkOverEverySelectable)
{
    std::mt19937 random(7);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // At 3e7 neighbouring floats are 2 apart, so places there move in whole steps of 2, coarser
    // than the gate's half extent of 1.5.
    const Vector3 gates[] = {{-10, 0, -10}, {3e7f, 0, 3e7f}, {-3e7f, 0, 5}, {-40, 0, 60}};
    const Vector3 spots[] = {{-10, 0, -10}, {3e7f, 0, 3e7f}, {-3e7f, 0, 5}, {-40, 0, 60}, {nan, 0, 0}};

    Scene& scene = NewScene("edges.scene");
    scene.Initialize();
    std::vector<Agent*> walkers;
    // Counts on across the calls of addWalkers, giving names Walker0 to Walker399 without a
    // repeat, so each recorded call points at one agent.
    int made = 0;
    auto addWalkers = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const float half = uniform(0.1f, 1.0f);
            walkers.push_back(&Make(scene, "Walker" + std::to_string(made++), false, Vector3(-half, 0, -half),
                                    Vector3(half, half, half)));
        }
        Agent::SetupPendingAgents();
    };
    for (int i = 0; i < 4; ++i) {
        // The last gate reaches further than the largest cell of any level.
        const Vector3 half = i == 3 ? Vector3(2e7f, 1, 2e7f) : Vector3(1.5f, 1, 1.5f);
        Agent& gate = Make(scene, "Gate" + std::to_string(i), true, Vector3() - half, half);
        Agent::SetupPendingAgents();
        gate.GetNode()->SetLocalPosition(gates[i]);
    }
    addWalkers(10);

    ReferenceWalk reference;
    int reported = 0;
    for (int frame = 0; frame < 24; ++frame) {
        // The crowd goes from 10 to 100 here, to 400 at frame 8, and down to 30 at frame 14.
        if (frame == 4)
            addWalkers(90);
        if (frame == 8)
            addWalkers(300);
        if (frame == 14) {
            while (walkers.size() > 30) {
                Ptr<Agent> doomed(walkers.back());
                walkers.pop_back();
                // Has to come before the destruction, while the module can still be reached
                // through the node. Destroying an agent inside a gate gives no exit call, so the
                // reference must drop it silently as well.
                reference.Forget(doomed->GetNode()->GetObjData<Selectable>(Symbol(), false));
                Agent::DestroyAgent(doomed);
            }
        }
        for (Agent* walker : walkers) {
            if (uniform(0, 1) > 0.5f)
                continue;
            // The cut-off fraction gives 0 to 4. An upper bound of 4.99 keeps the index inside the
            // five spots even if the draw returns the bound itself.
            const Vector3 spot = spots[size_t(uniform(0, 4.99f))];
            // Shifts of up to 4 around gates of half extent 1.5 put some walkers inside and some
            // beside. The place that is not a number is used as it stands.
            walker->GetNode()->SetLocalPosition(std::isnan(spot.x) ? spot
                                                                   : spot + Vector3(uniform(-4, 4), 0, uniform(-4, 4)));
        }
        const Calls expected = reference.Frame();
        const Calls calls = Frame();
        ASSERT_EQ(calls, expected) << "frame " << frame;
        reported += int(calls.size());
    }
    EXPECT_GT(reported, 100) << "the case must report moves to mean anything";
}

} // namespace
} // namespace scene_test
