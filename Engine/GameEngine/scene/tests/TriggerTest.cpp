/*
 * Tests what a trigger reports to scripts when agents enter, leave, hide, die or are removed. A
 * test starts a live scene, adds trigger agents and walkers through the fixture, changes something
 * and runs one frame with Frame, which returns the recorded script calls as text. Triggers
 * remember who is inside from frame to frame, so what a frame reports depends on the frames run
 * before it. Where the order of calls is not the point, the tests sort them before comparing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ModuleTestSupport.h"
#include "scene/modules/Selectable.h"
#include "scene/modules/Trigger.h"

namespace scene_test {
namespace {

using Calls = std::vector<std::string>;

// A live scene with a trigger agent "Gate" at the origin (the trigger
// module's box: x and z within ±0.5, y from 0 to 0.25) and selectable agents
// placed by the tests. Script calls are recorded, not made.
class TriggerTest : public ModuleAgentTest {
protected:
    void SetUp() override
    {
        ModuleAgentTest::SetUp();
        // The functions the scripts claim to have. The two Guard names are default callback names,
        // used when a trigger has no callback key; Cook deliberately has none.
        mScripts.mFunctions = {"OnEnter", "OnExit", "GuardEnteredGate", "GuardExitedGate"};
    }

    // The scene is initialized before agents are added, because set-up leaves the agents of an
    // inactive scene pending.
    Scene& LiveScene(const char* name = "A.scene")
    {
        Scene& scene = NewScene(name);
        scene.Initialize();
        return scene;
    }

    // An empty callback name means the default one and an empty target means any agent. The keys
    // are written before set-up so that the trigger module starts with them.
    Agent& MakeTrigger(Scene& scene, const char* name, const char* entered = "", const char* exited = "",
                       const char* target = "")
    {
        Ptr<Agent> agent = MakeModuleAgent(scene, name, {AgentModules::eTrigger});
        PropertySet* keys = agent->GetSceneProperties().GetObject();
        keys->SetKeyValue(Symbol("Trigger Entered Callback"), String(entered), true);
        keys->SetKeyValue(Symbol("Trigger Exited Callback"), String(exited), true);
        keys->SetKeyValue(Symbol("Trigger Target Name"), String(target), true);
        Agent::SetupPendingAgents();
        return *agent;
    }

    Agent& MakeWalker(Scene& scene, const char* name, float x)
    {
        Ptr<Agent> agent = MakeModuleAgent(scene, name, {AgentModules::eSelectable});
        // Its record, where a trigger's target is looked up.
        scene.AddAgentInfo(String(name), Handle<PropertySet>(), Vector3(), Quaternion(), false)->mpAgent = agent;
        Agent::SetupPendingAgents();
        MoveTo(*agent, x);
        return *agent;
    }

    // Sets the whole position, so y and z go back to 0.
    static void MoveTo(Agent& agent, float x) { agent.GetNode()->SetLocalPosition(Vector3(x, 0, 0)); }

    // The script calls of one frame of triggers.
    Calls Frame()
    {
        // Clearing first limits the result to this frame. The log is left filled afterwards, so
        // ScriptCalls can be asked again for what was added since.
        mSeams.mLog.mCalls.clear();
        Trigger::UpdateAll();
        return ScriptCalls();
    }

    // Drops the questions about whether a function exists, which run nothing, and the calls of
    // other seams.
    Calls ScriptCalls() const
    {
        Calls calls;
        for (const std::string& call : mSeams.mLog.mCalls)
            if (call.rfind("ScriptManager::", 0) == 0 && call.rfind("ScriptManager::FunctionExists", 0) != 0)
                calls.push_back(call);
        return calls;
    }

    // The agent must carry a trigger module, as the pointer is followed without a check.
    static Trigger& TriggerOf(Agent& agent) { return *ModuleOf<Trigger>(agent); }

    // Destroys the agent the way its scene's deletion step does (its record,
    // if any, goes with it).
    static void Kill(const char* name)
    {
        Ptr<Agent> agent = Agent::FindAgent(Symbol(name));
        // A name that is already gone is no error, so callbacks can kill agents without knowing
        // what is left.
        if (!agent)
            return;
        Scene* scene = agent->GetScene();
        scene->DestroyAgent(agent);
        // The scene's DestroyAgent is followed by its deletion step at once, so the agent is gone
        // when this returns, even in the middle of a frame.
        scene->ProcessAgentDeletions();
    }

    // What a scene's shutdown does to agents made from its records (these
    // are made by hand, without records).
    static void RemoveEverything()
    {
        Scene::RemoveAll();
        // Reads the head again on each turn, since destroying an agent takes it off the list.
        while (Agent* agent = Agent::GetAgentList().GetHead()) {
            Ptr<Agent> doomed(agent);
            Agent::DestroyAgent(doomed);
        }
    }

    // Spells the call as the recorder logs it for an untargeted trigger whose key names OnEnter;
    // other callback shapes are written out in the tests.
    static const std::string Enter(const char* who, const char* trigger)
    {
        return std::string("ScriptManager::CallFunctionWithObjects(\"OnEnter\", \"") + who + "\", \"" + trigger + "\")";
    }
    static const std::string Exit(const char* who, const char* trigger)
    {
        return std::string("ScriptManager::CallFunctionWithObjects(\"OnExit\", \"") + who + "\", \"" + trigger + "\")";
    }
};

TEST_F(TriggerTest, AnAgentEntersOnceAndLeavesOnce)
{
    Scene& scene = LiveScene();
    MakeTrigger(scene, "Gate", "OnEnter", "OnExit");
    Agent& guard = MakeWalker(scene, "Guard", 5);
    // An agent that starts outside gives no exit: calls come from changes, and the trigger's list
    // starts empty.
    EXPECT_EQ(Frame(), Calls{});
    MoveTo(guard, 0.2f);
    EXPECT_EQ(Frame(), Calls{Enter("Guard", "Gate")});
    EXPECT_EQ(Frame(), Calls{}) << "staying inside is reported once";
    MoveTo(guard, 3);
    EXPECT_EQ(Frame(), Calls{Exit("Guard", "Gate")});
    EXPECT_EQ(Frame(), Calls{});
}

TEST_F(TriggerTest, TheVolumesAreTestedWhereTheyStandTurnedInTheWorld)
{
    Scene& scene = LiveScene();
    Agent& gate = MakeTrigger(scene, "Gate", "OnEnter", "OnExit");
    Agent& guard = MakeWalker(scene, "Guard", 0);
    // The guard's box hangs below its origin. From 0.9 it must stay above the flat volume's top at
    // 0.25 and reach the turned one's top at 0.5, so both results hold for a box reaching down
    // between 0.4 and 0.65.
    guard.GetNode()->SetLocalPosition(Vector3(0, 0.9f, 0));
    EXPECT_EQ(Frame(), Calls{}) << "above the flat volume";
    // A quarter turn about Z stands the volume up: y now spans -0.5 to 0.5.
    gate.GetNode()->SetLocalRotation(Quaternion(0, 0, 0.70710678f, 0.70710678f));
    EXPECT_EQ(Frame(), Calls{Enter("Guard", "Gate")});
    // The turned volume spans x from -0.25 to 0: moved right, the guard is out.
    guard.GetNode()->SetLocalPosition(Vector3(0.6f, 0.9f, 0));
    EXPECT_EQ(Frame(), Calls{Exit("Guard", "Gate")});
}

TEST_F(TriggerTest, HidingInsideLeavesAndShowingAgainEnters)
{
    Scene& scene = LiveScene();
    Agent& gate = MakeTrigger(scene, "Gate", "OnEnter", "OnExit");
    Agent& guard = MakeWalker(scene, "Guard", 0);
    EXPECT_EQ(Frame(), Calls{Enter("Guard", "Gate")});
    // The guard does not move in this test; the flag alone decides whether it counts as inside.
    guard.mbHidden = true;
    EXPECT_EQ(Frame(), Calls{Exit("Guard", "Gate")});
    guard.mbHidden = false;
    EXPECT_EQ(Frame(), Calls{Enter("Guard", "Gate")});
    // The trigger's own hidden flag plays no part.
    gate.mbHidden = true;
    EXPECT_EQ(Frame(), Calls{});
}

TEST_F(TriggerTest, TheCallbackShapesFollowTheKeys)
{
    struct Case {
        const char* mName;
        const char* mEntered;
        const char* mTarget;
        Calls mExpected;
    };
    // The expected calls are written in sorted order, to match the sorting of the recorded ones
    // below.
    const Case cases[] = {
        {"untargeted: the entering agent, then the trigger agent",
         "OnEnter",
         "",
         {Enter("Cook", "Gate"), Enter("Guard", "Gate")}},
        {"targeted: the trigger agent alone, and only the target",
         "OnEnter",
         "Guard",
         {"ScriptManager::CallFunctionWithObjects(\"OnEnter\", \"Gate\")"}},
        {"no key: the default name without arguments",
         "",
         "",
         // The cook's default name has no function.
         {"ScriptManager::ExecuteFunction(\"GuardEnteredGate\")"}},
        {"a named function that does not exist: nothing, not even the default", "Missing", "", {}},
    };
    int index = 0;
    for (const Case& c : cases) {
        Scene& scene = LiveScene(("S" + std::to_string(index++) + ".scene").c_str());
        MakeTrigger(scene, "Gate", c.mEntered, "", c.mTarget);
        MakeWalker(scene, "Guard", 0);
        // Both walkers stand within the gate's half width of 0.5, so each case shows which of two
        // entering agents is reported and how.
        MakeWalker(scene, "Cook", 0.1f);
        Calls calls = Frame();
        std::sort(calls.begin(), calls.end());
        EXPECT_EQ(calls, c.mExpected) << c.mName;
        // Each case makes a new Gate, Guard and Cook. Old ones left alive would keep their names
        // and their places in the trigger list.
        RemoveEverything();
    }
}

TEST_F(TriggerTest, ADisabledTriggerIsSilentAndResumesFromItsList)
{
    Scene& scene = LiveScene();
    Agent& gate = MakeTrigger(scene, "Gate", "OnEnter", "OnExit");
    Agent& guard = MakeWalker(scene, "Guard", 0);
    EXPECT_EQ(Frame(), Calls{Enter("Guard", "Gate")});
    // Disabling stops the tests but does not empty the list, so the guard's departure goes
    // unnoticed for now.
    SetKey(gate, "Trigger Enabled", false);
    MoveTo(guard, 5);
    Agent& cook = MakeWalker(scene, "Cook", 0);
    EXPECT_EQ(Frame(), Calls{});
    EXPECT_TRUE(TriggerOf(gate).IsInside(ModuleOf<Selectable>(guard)));
    SetKey(gate, "Trigger Enabled", true);
    // The first frame after enabling compares the world with the old list and reports both changes
    // at once: the cook who came and the guard who left.
    Calls calls = Frame();
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (Calls{Enter("Cook", "Gate"), Exit("Guard", "Gate")}));
    (void)cook;
}

TEST_F(TriggerTest, DestructionAndRemovalGiveNoExit)
{
    Scene& scene = LiveScene();
    Agent& gate = MakeTrigger(scene, "Gate", "OnEnter", "OnExit");
    Agent& guard = MakeWalker(scene, "Guard", 0);
    Agent& cook = MakeWalker(scene, "Cook", 0);
    // Two calls, one for each walker; from here on the gate's list holds both.
    EXPECT_EQ(Frame().size(), 2u);

    (void)guard;
    Kill("Guard");
    // The dead guard is taken off the list at once, with no frame needed and no exit reported.
    EXPECT_EQ(TriggerOf(gate).GetAgentsInside().GetSize(), 1);
    EXPECT_EQ(Frame(), Calls{});

    // A trigger that dies with the cook inside is forgotten by the cook's box
    // (ASan reports a dead trigger reached when that box goes below).
    Ptr<Agent> porch(&MakeTrigger(scene, "Porch", "OnEnter", "OnExit"));
    // The porch stands on the gate, and each has a box, so they report each other. The cook enters
    // the porch but is already inside the gate, which makes three calls and not four.
    Calls porchCalls = Frame();
    std::sort(porchCalls.begin(), porchCalls.end());
    EXPECT_EQ(porchCalls, (Calls{Enter("Cook", "Porch"), Enter("Gate", "Porch"), Enter("Porch", "Gate")}));
    Agent::DestroyAgent(porch);
    porch.reset();
    // The porch had entered the gate's list in the last frame; its destruction removes it and
    // leaves the cook.
    EXPECT_EQ(TriggerOf(gate).GetAgentsInside().GetSize(), 1);
    EXPECT_EQ(Frame(), Calls{});

    // A reset of the cook's modules drops its old box from the list; the new
    // one enters afresh.
    Selectable* old = ModuleOf<Selectable>(cook);
    cook.ResetModules();
    // Asked before the next frame, while no new box has entered the list that might stand at the
    // old one's address.
    EXPECT_FALSE(TriggerOf(gate).IsInside(old));
    EXPECT_EQ(TriggerOf(gate).GetAgentsInside().GetSize(), 0);
    EXPECT_EQ(Frame(), Calls{Enter("Cook", "Gate")});

    Scene::RemoveAll();
    // The log was last cleared by the frame above, so it still shows that frame's enter. An exit
    // given during removal would appear as a second entry.
    EXPECT_EQ(ScriptCalls(), Calls{Enter("Cook", "Gate")}) << "no exit at removal";
}

TEST_F(TriggerTest, OverlappingTriggersReportEachOther)
{
    Scene& scene = LiveScene();
    Scene& other = LiveScene("B.scene");
    MakeTrigger(scene, "Gate", "OnEnter", "OnExit");
    Agent& arch = MakeTrigger(scene, "Arch", "OnEnter", "OnExit");
    // Moved by 0.5, the arch spans x from 0 to 1 and the gate from -0.5 to 0.5, so they overlap by
    // half and each finds the other's box.
    MoveTo(arch, 0.5f);
    MakeWalker(other, "Ghost", 0); // another scene: never tested
    Calls calls = Frame();
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (Calls{Enter("Arch", "Gate"), Enter("Gate", "Arch")}));
}

// Callbacks that tear down what the walk stands on.
TEST_F(TriggerTest, CallbacksMayDestroyTheWalkUnderfoot)
{
    // The callback runs inside the recorder while Trigger::UpdateAll is still walking, at the
    // first enter call of the frame.
    struct Case {
        const char* mName;
        std::function<void()> mInCallback;
    };
    // Captured by reference, because the cases are built before the scene they act on exists.
    Scene* current = nullptr;
    const Case cases[] = {
        {"every scene and agent removed", [] { RemoveEverything(); }},
        {"new walkers and a trigger made",
         [&] {
             MakeWalker(*current, "Late", 0);
             MakeTrigger(*current, "Door", "OnEnter", "OnExit");
         }},
        {"the trigger's own agent destroyed", [] { Kill("Gate"); }},
        {"every walker destroyed",
         [] {
             for (const char* name : {"Cook", "Guard", "Maid"})
                 Kill(name);
         }},
        {"the next trigger destroyed", [] { Kill("Arch"); }},
        {"the trigger's modules reset",
         [] {
             if (Ptr<Agent> gate = Agent::FindAgent(Symbol("Gate")))
                 gate->ResetModules();
         }},
    };
    int index = 0;
    for (const Case& c : cases) {
        Scene& scene = LiveScene(("S" + std::to_string(index++) + ".scene").c_str());
        current = &scene;
        MakeTrigger(scene, "Gate", "OnEnter", "OnExit");
        MakeTrigger(scene, "Arch", "OnEnter", "OnExit");
        for (const char* name : {"Guard", "Cook", "Maid"})
            MakeWalker(scene, name, 0);
        int calls = 0;
        mSeams.mLog.mOnCall = [&](const std::string& call) {
            // The count goes up before the callback runs, so calls logged from within it cannot
            // start it a second time.
            if (call.rfind("ScriptManager::CallFunctionWithObjects", 0) == 0 && calls++ == 0)
                c.mInCallback();
        };
        Trigger::UpdateAll();
        // The hook refers to this round's locals and must be gone before they are.
        mSeams.mLog.mOnCall = nullptr;
        // Proves that the callback ran at all; without a first call the case would test nothing.
        EXPECT_GE(calls, 1) << c.mName;
        // Whatever is left keeps working.
        Trigger::UpdateAll();
        RemoveEverything();
        Trigger::UpdateAll();
        // Empty global lists show that nothing the callback made or tore down stayed linked, and
        // the next case starts clean.
        EXPECT_EQ(Trigger::GetList().GetCount(), 0) << c.mName;
        EXPECT_EQ(Selectable::GetList().GetCount(), 0) << c.mName;
    }
}

TEST_F(TriggerTest, ATriggerWithoutABoxOrTargetTestsNothing)
{
    Scene& scene = LiveScene();
    // The target names no agent, so the guard goes unreported although it stands inside.
    Agent& gate = MakeTrigger(scene, "Gate", "OnEnter", "OnExit", "Nobody");
    MakeWalker(scene, "Guard", 0);
    EXPECT_EQ(Frame(), Calls{});
    SetKey(gate, "Trigger Target Name", String());
    EXPECT_EQ(Frame(), Calls{Enter("Guard", "Gate")});
    // Changing the target keeps the list: the guard is not reported again.
    SetKey(gate, "Trigger Target Name", String("Guard"));
    EXPECT_EQ(Frame(), Calls{});
    gate.GetNode()->RemoveObjData<Selectable>(Symbol());
    EXPECT_EQ(Frame(), Calls{}) << "no box: skipped";
}

} // namespace
} // namespace scene_test
