/*
 * Tests an agent's life from creation to destruction: its name, its property sets, the pending
 * pass that sets it up, attachment, visibility and script set-up functions. A created agent joins
 * the agent list and the pending list, and waits there until Scene::Initialize or
 * Agent::SetupPendingAgents runs a pass while its scene is active. The tests therefore write an
 * agent's scene keys first, make the agent and then start the pass. The lists are global, and the
 * fixtures build on one another, the last one adding a Lua state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lauxlib.h"
#include "lua.h"
#include "meta/MetaOperations.h"
#include "scene/tests/AgentTestSupport.h"
#include "script/ScriptManager.h"
#include "shell/seams/SceneSeam.h"

namespace scene_test {
namespace {

using Names = std::vector<std::string>;

class AgentLifetimeTest : public AgentTest {};

TEST_F(AgentLifetimeTest, TheFirstAgentOfANameKeepsTheName)
{
    Scene& scene = NewScene("A.scene");
    Ptr<Agent> first = Agent::Create("Guard", Ptr<Scene>(&scene));
    Ptr<Agent> second = Agent::Create("Guard", Ptr<Scene>(&scene));
    Ptr<Agent> cook = Agent::Create("Cook", Ptr<Scene>(&scene));

    EXPECT_EQ(Agent::FindAgent(Symbol("Guard")), first);
    EXPECT_EQ(Agent::FindAgent(Symbol("guard")), first) << "names compare as Symbols, ignoring case";
    EXPECT_EQ(Agent::FindAgent(Symbol("Cook")), cook);
    EXPECT_EQ(Agent::GetAgentList().GetHead(), first.get());
    EXPECT_EQ(Agent::GetAgentList().GetTail(), cook.get());
    // The scene is not initialized here, so all three agents still wait for set-up, the one with
    // the repeated name included.
    EXPECT_EQ(Agent::GetPendingList().GetCount(), 3);
    EXPECT_EQ(first->GetNode()->mName, Symbol("Guard"));
    EXPECT_EQ(first->GetNode()->GetAgent(), first.get());

    // Destroying through a pointer also clears that pointer.
    Agent::DestroyAgent(first);
    EXPECT_FALSE(first);
    EXPECT_EQ(Agent::FindAgent(Symbol("Guard")), Ptr<Agent>()) << "the second agent never entered the set";
    // The list holds agents of equal name side by side; it is the lookup by name that knows one of
    // them.
    EXPECT_EQ(Agent::GetAgentList().GetHead(), second.get());
    EXPECT_EQ(Agent::GetPendingList().GetCount(), 2);
}

TEST_F(AgentLifetimeTest, RenamingReKeysTheAgentAndItsRecord)
{
    Scene& scene = NewScene("A.scene");
    // A record added before the scene starts has its agent made by Initialize, so mpAgent is read
    // after that call.
    Scene::AgentInfo* record = scene.AddAgent("Guard", Handle<PropertySet>());
    scene.Initialize();
    Ptr<Agent> guard = record->mpAgent;
    ASSERT_TRUE(guard);
    Ptr<Agent> cook = Agent::Create("Cook", Ptr<Scene>(&scene));

    guard->SetName("Sentry");
    EXPECT_EQ(Agent::FindAgent(Symbol("Guard")), Ptr<Agent>());
    EXPECT_EQ(Agent::FindAgent(Symbol("Sentry")), guard);
    EXPECT_EQ(guard->mNameSymbol, Symbol("Sentry"));
    EXPECT_EQ(guard->GetNode()->mName, Symbol("Sentry"));
    EXPECT_EQ(scene.FindAgentInfo(Symbol("Guard")), nullptr);
    // The same record object under its new key: pointers to a record stay good across a rename.
    EXPECT_EQ(scene.FindAgentInfo(Symbol("Sentry")), record);
    EXPECT_EQ(record->mAgentName, String("Sentry"));

    // A name that is taken stays with its first owner.
    cook->SetName("Sentry");
    EXPECT_EQ(Agent::FindAgent(Symbol("Sentry")), guard);
    EXPECT_EQ(Agent::FindAgent(Symbol("Cook")), Ptr<Agent>());
}

// Logs the value and description each destroy callback receives, and asks
// for the same destruction again, as a script may.
class DestroyLog : public FunctionBase {
public:
    explicit DestroyLog(std::vector<std::string>& log) : mLog(log) {}
    // Compares by identity: two logs writing to one vector are still different callbacks.
    bool IsEqual(const FunctionBase* other) const override { return other == this; }
    void Call(void* value, MetaClassDescription* description) override
    {
        auto* agent = static_cast<Agent*>(value);
        mLog.push_back(agent->GetName().ToStdString() + " as " + description->GetTypeName().ToStdString());
        // The agent is already being destroyed here. The request must neither run the callbacks
        // again nor delete the agent twice; the test expects a single log entry.
        Ptr<Agent> again(agent);
        Agent::DestroyAgent(again);
    }
    // Belongs to the test and has to outlive the agent's callback list.
    std::vector<std::string>& mLog;
};

TEST_F(AgentLifetimeTest, DestructionCallsBackDeletesModulesAndLetsThePropertiesGo)
{
    FakeUpperModules upper;
    Scene& scene = NewScene("A.scene");
    PropertySet& mesh = NewSet("module_renderable.prop");
    // The scene set takes the module's set as a parent, and that parent is what gives the guard
    // its FakeMesh module at set-up.
    PropertySet& sceneSet = NewSceneSet("Guard", {mesh.GetHandle()});
    AgentModules::InitializeModuleKeys();
    Ptr<Agent> guard = MakeAgent(scene, "Guard", &sceneSet);
    scene.Initialize();
    ASSERT_EQ(ModuleNames(*guard), (Names{"FakeMesh"}));
    std::vector<std::string> log;
    guard->GetOnDestroyCallbacks().Add(new DestroyLog(log));
    // Turns null when the agent is deleted, which shows that no reference kept it alive after
    // DestroyAgent.
    WeakPointer<Agent> watch(guard.get());
    // Copied now, because the agent cannot be asked for it after its destruction.
    const String propsName = guard->GetAgentProps().GetObjectName();
    // Makes the later absence from the cache mean removal and not that the set was never there.
    ASSERT_NE(Cache().FindObject(propsName), nullptr);

    Agent::DestroyAgent(guard);
    EXPECT_EQ(log, (Names{"Guard as Agent"}));
    EXPECT_EQ(watch.get(), nullptr);
    EXPECT_EQ(Cache().FindObject(propsName), nullptr) << "an agent set nothing else holds leaves the cache";
    EXPECT_EQ(Agent::GetAgentList().GetCount(), 0);
}

TEST_F(AgentLifetimeTest, TheTypeDescriptionNamesLocksAndListsTheMembers)
{
    Scene& scene = NewScene("A.scene");
    Ptr<Agent> guard = Agent::Create("Guard", Ptr<Scene>(&scene));
    MetaClassDescription* description = GetMetaClassDescription<Agent>();
    String name;
    PerformMetaOperation(guard.get(), description, nullptr, eMetaOpGetObjectName, nullptr, &name);
    EXPECT_EQ(name, String("Agent: Guard"));
    // Two locks and one unlock leave 1: the lock is a count and not a flag, so each holder has to
    // release its own.
    PerformMetaOperation(guard.get(), description, nullptr, eMetaOpScriptLock, nullptr, nullptr);
    PerformMetaOperation(guard.get(), description, nullptr, eMetaOpScriptLock, nullptr, nullptr);
    PerformMetaOperation(guard.get(), description, nullptr, eMetaOpScriptUnlock, nullptr, nullptr);
    EXPECT_EQ(guard->mScriptLockCount, 1);
    Names members;
    // Follows the description's linked list, so the comparison covers the order of the members as
    // well as their names.
    for (MetaMemberDescription* member = description->mFirstMember; member; member = member->mNext)
        members.push_back(member->mName);
    EXPECT_EQ(members, (Names{"mName", "mNameSymbol", "mpNode", "mpScene", "mhAgentProps", "mAgentTransientProps",
                              "mhRuntimeProps", "mbHidden", "mbReferenced", "mScriptLockCount"}));
    EXPECT_EQ(description->New(), nullptr) << "only Create makes agents";
    EXPECT_TRUE(guard->mAgentTransientProps.mPropertyFlags.Test(Agent::kTransientPropsFlag));
}

class AgentPropsTest : public AgentTest {};

TEST_F(AgentPropsTest, TheAgentSetIsNamedFlaggedAndKeptFromPurging)
{
    const char* const kName = "\"Guard:Guard\" Agent Properties";
    // A handle that named the set before it existed sees the new set.
    Handle<PropertySet> early{String(kName)};
    ASSERT_EQ(early.GetHandleObjectInfo()->mpObject, nullptr);

    Handle<PropertySet> props = Agent::CreateAgentProperties("Guard");
    PropertySet* set = props.GetObject();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(Cache().FindObject(kName), props.GetHandleObjectInfo());
    EXPECT_EQ(early.GetObject(), set);
    EXPECT_TRUE(set->mPropertyFlags.Test(0x80 | 0x28280));
    EXPECT_TRUE(props.GetHandleObjectInfo()->HasFlag(HandleObjectInfo::eNoPurge));
    EXPECT_TRUE(props.GetHandleObjectInfo()->HasFlag(HandleObjectInfo::eLoaded));

    // Asking again empties the same set.
    set->SetKeyValue(Symbol("Left Over"), 1, true);
    set->AddParent(NewSet("class.prop").GetHandle(), false);
    // Returns the same handle but strips the set of its keys and parents, so whatever was stored
    // there before is lost.
    EXPECT_EQ(Agent::CreateAgentProperties("Guard"), props);
    EXPECT_EQ(set->GetNumKeys(false), 0);
    EXPECT_TRUE(set->GetParentList().empty());

    // Released while another handle holds it: emptied and purgeable, but kept.
    Handle<PropertySet> released = props;
    Agent::ReleaseAgentProps(released);
    EXPECT_FALSE(released.GetHandleObjectInfo());
    EXPECT_FALSE(props.GetHandleObjectInfo()->HasFlag(HandleObjectInfo::eNoPurge));
    // With the no-purge flag off the set may go, but the handle still held keeps it in the cache.
    // In the destruction test above nothing else holds the set and it leaves.
    EXPECT_EQ(Cache().FindObject(kName), props.GetHandleObjectInfo());
}

TEST_F(AgentPropsTest, TheChainAnswersTheSceneFirstParentAndClassSets)
{
    Scene& scene = NewScene("A.scene");
    PropertySet& guardClass = NewSet("guard_class.prop");
    PropertySet& otherRuntime = NewSet("other runtime");
    // Marks this parent as a runtime set. That is what leaves it out of the class properties
    // below, where only guard_class.prop remains.
    otherRuntime.mPropertyFlags.Set(PropertySet::eRunTimeSet, true);
    PropertySet& sceneSet = NewSceneSet("Guard", {guardClass.GetHandle(), otherRuntime.GetHandle()});
    Ptr<Agent> guard = MakeAgent(scene, "Guard", &sceneSet);

    EXPECT_EQ(guard->GetSceneProperties().GetObject(), &sceneSet);
    EXPECT_EQ(guard->GetFirstParentProps().GetObject(), &sceneSet);
    Set<Handle<PropertySet>> classes = guard->GetClassProperties();
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes.begin()->GetObject(), &guardClass);
    // The agent set passes writes on to the runtime set, so code that writes to an agent's
    // properties leaves the agent set itself untouched.
    EXPECT_EQ(guard->GetAgentProps()->GetRedirectTarget(), guard->GetRuntimeProps().GetObject());

    // A key made through the agent set lands in the runtime set.
    guard->GetAgentProps()->SetKeyValue(Symbol("Mood"), 3, true);
    EXPECT_TRUE(guard->GetRuntimeProps()->ExistKey(Symbol("Mood"), false));
    EXPECT_FALSE(guard->GetAgentProps()->ExistKey(Symbol("Mood"), false));

    // Made without a scene set, so each of the three questions gets an empty answer and not an
    // error.
    Ptr<Agent> loose = Agent::Create("Loose", Ptr<Scene>(&scene));
    EXPECT_FALSE(loose->GetSceneProperties().GetHandleObjectInfo());
    EXPECT_FALSE(loose->GetFirstParentProps().GetHandleObjectInfo());
    EXPECT_TRUE(loose->GetClassProperties().empty());
}

class AgentSetupTest : public AgentTest {
protected:
    // The line has to equal the captured one in each field, the quotes around the agent's name
    // included.
    static Line SetupLine(const char* name)
    {
        return {4, "", std::string("Agent::SetupAgent: Setting up \"") + name + "\""};
    }
    // The set-up lines among the captured ones (key writes add lines of their own).
    Lines SetupLines() const
    {
        Lines lines;
        for (const Line& line : CapturedLines())
            if (line.text.rfind("Agent::SetupAgent", 0) == 0)
                lines.push_back(line);
        return lines;
    }
};

TEST_F(AgentSetupTest, SetUpPrintsItsLineAndTakesTheStartVisibility)
{
    Scene& scene = NewScene("A.scene");
    PropertySet& hiddenStart = NewSceneSet("Ghost");
    hiddenStart.SetKeyValue(AgentKeys::kSceneStartVisibility, false, true);
    Ptr<Agent> ghost = MakeAgent(scene, "Ghost", &hiddenStart);
    Ptr<Agent> guard = MakeAgent(scene, "Guard", &NewSceneSet("Guard"));
    // Drops what making the sets and agents printed, so the lines below come from the pass.
    mCapture.Clear();

    scene.Initialize();
    // Agents are set up in the order they were made.
    EXPECT_EQ(SetupLines(), (Lines{SetupLine("Ghost"), SetupLine("Guard")}));
    EXPECT_TRUE(Agent::GetPendingList().IsEmpty());
    // Starts as the opposite of the expected answer, so a read that left it alone would fail. The
    // false it then receives serves the guard's check in the same way.
    bool visible = true;
    EXPECT_TRUE(RuntimeVisible(*ghost, visible));
    EXPECT_FALSE(visible);
    EXPECT_TRUE(ghost->IsHidden());
    EXPECT_TRUE(RuntimeVisible(*guard, visible));
    EXPECT_TRUE(visible) << "no start visibility means visible";
    EXPECT_FALSE(guard->IsHidden());

    // The stored key drives the agent from now on.
    guard->GetRuntimeProps()->SetKeyValue(AgentKeys::kRuntimeVisible, false, true);
    // Writing the key does not hide the agent by itself; the change reaches it when the pending
    // property callbacks are run.
    PropertySet::UpdateAllPendingCallbacks();
    EXPECT_TRUE(guard->IsHidden());
}

TEST_F(AgentSetupTest, AgentsOfAnInactiveSceneWaitForTheirScene)
{
    Scene& later = NewScene("B.scene");
    Ptr<Agent> waiting = MakeAgent(later, "Waiter", &NewSceneSet("Waiter"));
    // Without a scene it has no active scene to wait for, so it stays pending through both passes.
    Ptr<Agent> homeless = Agent::Create("Homeless", Ptr<Scene>());
    Agent::SetupPendingAgents();
    EXPECT_EQ(Agent::GetPendingList().GetCount(), 2);
    // Set to false so that the key has to be found; the set-up itself has not happened yet.
    bool visible = false;
    EXPECT_TRUE(RuntimeVisible(*waiting, visible)) << "every pending agent gets its visibility key";

    mCapture.Clear();
    later.Initialize();
    EXPECT_EQ(SetupLines(), (Lines{SetupLine("Waiter")}));
    EXPECT_EQ(Agent::GetPendingList().GetHead(), homeless.get());
    EXPECT_EQ(Agent::GetPendingList().GetCount(), 1);
}

// One row of scene keys with the parent they should lead to. keysCleared says whether the pass is
// expected to empty the attach keys in the scene set.
struct AttachCase {
    const char* label;
    bool transient;
    bool attached;
    const char* agent;
    const char* node;
    const char* parent; // name of the node the agent's root ends under, "" for none
    bool keysCleared;
};

class AttachTest : public AgentSetupTest, public ::testing::WithParamInterface<AttachCase> {};

TEST_P(AttachTest, ThePendingPassAttachesAsTheSceneSetSays)
{
    const AttachCase& c = GetParam();
    FakeUpperModules upper;
    Scene& scene = NewScene("A.scene");
    Ptr<Agent> guard = MakeAgent(scene, "Guard", &NewSceneSet("Guard"));
    // Gives the guard a second node besides its root, so a case can tell attaching to a bone from
    // attaching to the root.
    AddBone(*guard, "hand", upper);
    PropertySet& sceneSet = NewSceneSet("Cook");
    sceneSet.SetKeyValue(AgentKeys::kSceneTransient, c.transient, true);
    sceneSet.SetKeyValue(AgentKeys::kSceneAttached, c.attached, true);
    sceneSet.SetKeyValue(AgentKeys::kSceneAttachAgent, String(c.agent), true);
    sceneSet.SetKeyValue(AgentKeys::kSceneAttachNode, Symbol(c.node), true);
    Ptr<Agent> cook = MakeAgent(scene, "Cook", &sceneSet);

    scene.Initialize();
    // Compared by name: a root left without a parent counts as the empty Symbol, which matches a
    // case whose parent is empty.
    Node* parent = cook->GetNode()->GetParent();
    EXPECT_EQ(parent ? parent->mName : Symbol(), Symbol(c.parent));
    String agentKey;
    Symbol nodeKey;
    sceneSet.GetKeyValue<String>(AgentKeys::kSceneAttachAgent, agentKey, 1);
    sceneSet.GetKeyValue<Symbol>(AgentKeys::kSceneAttachNode, nodeKey, 1);
    // Read back from the scene set itself. A target that cannot be found leaves the keys as they
    // were; attaching to itself is the one case that empties them.
    EXPECT_EQ(agentKey, String(c.keysCleared ? "" : c.agent));
    EXPECT_EQ(nodeKey, Symbol(c.keysCleared ? "" : c.node));
}

// Being transient wins over being attached. An unknown node does not fall back to the other
// agent's root, and an agent naming its own root stays free, since the link would make it its own
// parent.
INSTANTIATE_TEST_SUITE_P(Keys, AttachTest,
                         ::testing::Values(AttachCase{"ToABone", false, true, "Guard", "hand", "hand", false},
                                           AttachCase{"ToARoot", false, true, "Guard", "Guard", "Guard", false},
                                           AttachCase{"ToItselfClearsTheKeys", false, true, "Cook", "Cook", "", true},
                                           AttachCase{"TransientNever", true, true, "Guard", "hand", "", false},
                                           AttachCase{"NotAttached", false, false, "Guard", "hand", "", false},
                                           AttachCase{"UnknownAgent", false, true, "Nobody", "hand", "", false},
                                           AttachCase{"UnknownNode", false, true, "Guard", "foot", "", false}),
                         [](const ::testing::TestParamInfo<AttachCase>& info) {
                             // The label becomes part of the test's name, which GoogleTest allows
                             // to hold letters and digits and requires to be unique.
                             return std::string(info.param.label);
                         });

TEST_F(AgentSetupTest, APassStartedInsideAPassReturnsAndTheNewAgentWaits)
{
    FakeUpperModules upper;
    Scene& scene = NewScene("A.scene");
    PropertySet& camera = NewSet("module_camera.prop");
    AgentModules::InitializeModuleKeys();
    // The camera module is there for its hook: attaching it during set-up gives the test a place
    // to run code in the middle of a pass.
    MakeAgent(scene, "Guard", &NewSceneSet("Guard", {camera.GetHandle()}));
    bool lateWasPending = false;
    upper.mOnCameraAttach = [&](Agent& agent) {
        if (agent.GetName() != String("Guard"))
            return;
        Ptr<Agent> late = MakeAgent(scene, "Late", &NewSceneSet("Late"));
        // The inner pass must return without setting up Late. Its state is noted inside the hook,
        // as the outer pass is still running then.
        Agent::SetupPendingAgents();
        lateWasPending = Agent::GetPendingList().Contains(late.get());
    };
    mCapture.Clear();

    scene.Initialize();
    EXPECT_TRUE(lateWasPending);
    EXPECT_EQ(SetupLines(), (Lines{SetupLine("Guard")}));
    // The outer pass did not pick up the agent added during it, so it takes a second one to set up
    // Late.
    Agent::SetupPendingAgents();
    EXPECT_EQ(SetupLines(), (Lines{SetupLine("Guard"), SetupLine("Late")}));
    EXPECT_TRUE(Agent::GetPendingList().IsEmpty());
}

TEST_F(AgentSetupTest, ASetUpThatDestroysAgentsLeavesThePassSound)
{
    FakeUpperModules upper;
    Scene& scene = NewScene("A.scene");
    PropertySet& camera = NewSet("module_camera.prop");
    AgentModules::InitializeModuleKeys();
    // All four carry the camera module, so the hook runs in the set-up of each agent that gets its
    // turn.
    for (const char* name : {"Guard", "Cook", "Dog", "Cat"})
        MakeAgent(scene, name, &NewSceneSet(name, {camera.GetHandle()}));
    // Guard's set-up destroys the next agent and itself; Dog's destroys itself.
    upper.mOnCameraAttach = [&](Agent& agent) {
        // A copy, because the agent may be gone by the time the name is compared for the last
        // time.
        const std::string name = agent.GetName().ToStdString();
        Ptr<Agent> self(&agent);
        if (name == "Guard") {
            Ptr<Agent> cook = Agent::FindAgent(Symbol("Cook"));
            Agent::DestroyAgent(cook);
        }
        if (name == "Guard" || name == "Dog")
            Agent::DestroyAgent(self);
    };
    mCapture.Clear();

    scene.Initialize();
    // The line is printed before the modules are attached, so Guard and Dog appear although they
    // die in set-up. Cook is destroyed before its turn and never appears.
    EXPECT_EQ(SetupLines(), (Lines{SetupLine("Guard"), SetupLine("Dog"), SetupLine("Cat")}));
    EXPECT_TRUE(Agent::GetPendingList().IsEmpty());
    EXPECT_EQ(Agent::GetAgentList().GetCount(), 1);
    EXPECT_EQ(Agent::FindAgent(Symbol("Cat"))->GetName(), String("Cat"));
}

TEST_F(AgentLifetimeTest, TheRootTransformTakesTheRootBoneOutOfItsSkeletonPose)
{
    FakeUpperModules upper;
    Scene& scene = NewScene("A.scene");
    Ptr<Agent> guard = Agent::Create("Guard", Ptr<Scene>(&scene));
    guard->GetNode()->SetLocalPosition(Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(guard->GetRootTransform().mTrans, Vector3(1.0f, 2.0f, 3.0f)) << "without a skeleton: the root node";

    Node* root = AddBone(*guard, "root", upper);
    // The bone has no turn of its own and stands at (1, 3, 3) in the world, one unit above the
    // guard.
    root->SetLocalPosition(Vector3(0.0f, 1.0f, 0.0f));
    // A quarter turn about +Y in the skeleton pose, half a unit up.
    const Quaternion quarter(0.0f, 0.70710678f, 0.0f, 0.70710678f);
    upper.mBoneTransforms[root] = Transform(quarter, Vector3(0.0f, 0.5f, 0.0f));
    // The bone's world transform times the inverse of its skeleton pose. The height is 3 - 0.5 =
    // 2.5; the offset lies along the turn's axis, so the turn does not change it. The rotation
    // left is the quarter turn reversed, the conjugate below.
    const Transform result = guard->GetRootTransform();
    EXPECT_NEAR(result.mTrans.x, 1.0f, 1e-5f);
    EXPECT_NEAR(result.mTrans.y, 2.5f, 1e-5f);
    EXPECT_NEAR(result.mTrans.z, 3.0f, 1e-5f);
    const Quaternion expected = quarter.Conjugate();
    EXPECT_NEAR(result.mRot.y, expected.y, 1e-5f);
    EXPECT_NEAR(result.mRot.w, expected.w, 1e-5f);
    EXPECT_EQ(guard->FindNode(Symbol("root")), root);
}

class AgentVisibilityTest : public AgentTest {};

TEST_F(AgentVisibilityTest, TheCurrentValueWritesNothingAndAChangeReachesTheWalkAnimator)
{
    FakeUpperModules upper;
    Scene& scene = NewScene("A.scene");
    // The scene is left uninitialized on purpose for this check: a set-up pass would write the
    // visibility key itself and hide whether SetVisible did.
    Ptr<Agent> guard = MakeAgent(scene, "Guard", &NewSceneSet("Guard"));

    guard->SetVisible(true);
    EXPECT_FALSE(guard->GetRuntimeProps()->ExistKey(AgentKeys::kRuntimeVisible, true));
    EXPECT_TRUE(upper.mWalkAnimatorCalls.empty());

    // A real change: it stores the key in the runtime set and tells the walk animator once. The
    // scene stays visible, because the guard does not bear the scene's name.
    guard->SetHidden(true);
    bool visible = true;
    EXPECT_TRUE(RuntimeVisible(*guard, visible));
    EXPECT_FALSE(visible);
    EXPECT_FALSE(guard->GetAgentProps()->ExistKey(AgentKeys::kRuntimeVisible, false)) << "written through the redirect";
    EXPECT_EQ(upper.mWalkAnimatorCalls, (Names{"Guard hidden"}));
    EXPECT_FALSE(scene.IsHidden());
}

TEST_F(AgentVisibilityTest, HidingTheScenesOwnAgentHidesTheScene)
{
    Scene& scene = NewScene("A.scene");
    // The agent with the scene's own name stands for the scene, so hiding and showing it is passed
    // on to the scene.
    Ptr<Agent> own = MakeAgent(scene, "A.scene", &NewSceneSet("A.scene"));
    own->SetHidden(true);
    EXPECT_TRUE(scene.IsHidden());
    own->SetVisible(true);
    EXPECT_FALSE(scene.IsHidden());
}

TEST_F(AgentVisibilityTest, HidingChildrenReachesAgentsOnBonesAndTheirChildren)
{
    FakeUpperModules upper;
    Scene& scene = NewScene("A.scene");
    Ptr<Agent> guard = MakeAgent(scene, "Guard", &NewSceneSet("Guard"));
    AddBone(*guard, "hand", upper);
    // Writes the attach keys before the agent is made; the link itself is made by the pass that
    // Initialize runs below.
    auto attached = [&](const char* name, const char* to, const char* node) {
        PropertySet& set = NewSceneSet(name);
        set.SetKeyValue(AgentKeys::kSceneAttached, true, true);
        set.SetKeyValue(AgentKeys::kSceneAttachAgent, String(to), true);
        set.SetKeyValue(AgentKeys::kSceneAttachNode, Symbol(node), true);
        return MakeAgent(scene, name, &set);
    };
    Ptr<Agent> sword = attached("Sword", "Guard", "hand");
    Ptr<Agent> hat = attached("Hat", "Guard", "Guard");
    Ptr<Agent> gem = attached("Gem", "Sword", "Sword");
    scene.Initialize();
    // Confirms the chain from guard to hand to sword to gem. If the attachment had failed, the
    // checks below would be testing something else.
    ASSERT_EQ(gem->GetNode()->GetParent(), sword->GetNode());

    // Goes down the node tree: the sword hangs on a bone, the hat on the root and the gem on the
    // sword. The guard itself is not touched.
    guard->SetChildrenHidden(true, nullptr);
    EXPECT_FALSE(guard->IsHidden());
    EXPECT_TRUE(sword->IsHidden());
    EXPECT_TRUE(hat->IsHidden());
    EXPECT_TRUE(gem->IsHidden());
    guard->SetChildrenHidden(false, nullptr);
    EXPECT_FALSE(sword->IsHidden() || hat->IsHidden() || gem->IsHidden());
}

} // namespace
} // namespace scene_test

namespace scene_test {
namespace {

// A built Lua state beside the scenes.
class AgentScriptSetupTest : public AgentSetupTest {
protected:
    // The preferences set is in the cache and known to the engine before the script manager
    // starts.
    void SetUp() override
    {
        AgentSetupTest::SetUp();
        auto* prefs = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
        Cache().AddObject<PropertySet>("prefs.prop", prefs);
        mpEngine->mhPrefs = prefs->GetHandleObjectInfo();
        ASSERT_TRUE(ScriptManager::Initialize());
    }

    void TearDown() override
    {
        // The reverse of SetUp: the Lua state goes first, while the engine and the agents its
        // script objects refer to still exist.
        ScriptManager::Shutdown();
        AgentSetupTest::TearDown();
    }

    // A failed ASSERT leaves this function but not the test that called it; the test goes on,
    // already marked as failed.
    void Run(const char* chunk)
    {
        lua_State* L = ScriptManager::GetState();
        ASSERT_EQ(luaL_loadstring(L, chunk), 0);
        ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0);
    }

    void AddSetupFunction(const char* name)
    {
        lua_State* L = ScriptManager::GetState();
        lua_getglobal(L, name);
        // luaL_ref pops the function and stores it in the globals table under a number. That
        // number is what the script manager keeps, so it has to look it up in the same table.
        ScriptManager::AddAgentSetupRef(luaL_ref(L, LUA_GLOBALSINDEX));
    }

    AgentTypeSeam mAgentType{mSeams.mScenes};
};

TEST_F(AgentScriptSetupTest, SetUpCallsEachFunctionWithTheAgentAndDropsFailures)
{
    // Good notes the type of its argument and Bad fails by writing to a field of nil, so the
    // string shows which calls got through and what they received.
    Run("calls = ''\n"
        "function Good(agent) calls = calls .. type(agent) .. ';' end\n"
        "function Bad(agent) local missing = nil; missing.field = 1 end\n");
    AddSetupFunction("Good");
    // In Lua -1 is LUA_REFNIL, the reference to nil. It must be passed over without stopping the
    // functions after it.
    ScriptManager::AddAgentSetupRef(-1);
    AddSetupFunction("Bad");
    AddSetupFunction("Good");
    Scene& scene = NewScene("A.scene");
    Ptr<Agent> guard = MakeAgent(scene, "Guard", &NewSceneSet("Guard"));
    lua_State* L = ScriptManager::GetState();
    // Measured before set-up: neither the calls nor the error message of the failing one may leave
    // anything on the Lua stack.
    const int top = lua_gettop(L);
    mCapture.Clear();

    scene.Initialize();
    EXPECT_EQ(lua_gettop(L), top);
    lua_getglobal(L, "calls");
    // Two entries for the two registrations of Good, the second of them after Bad has failed. The
    // agent arrives as a table, its script object.
    EXPECT_STREQ(lua_tostring(L, -1), "table;table;");
    lua_pop(L, 1);
    EXPECT_NE(ScriptManager::FindScriptObject(guard.get()).get(), nullptr);
    EXPECT_EQ(SetupLines(), (Lines{SetupLine("Guard")}));
}

// Destroys the named agent at once.
int LuaDestroyAgent(lua_State* L)
{
    // luaL_checkstring raises a Lua error when the argument is not a string, and in that case no
    // agent is touched.
    Ptr<Agent> agent = Agent::FindAgent(Symbol(luaL_checkstring(L, 1)));
    Agent::DestroyAgent(agent);
    return 0;
}

TEST_F(AgentScriptSetupTest, ASetUpFunctionMayDestroyItsOwnAgent)
{
    lua_register(ScriptManager::GetState(), "DestroyAgent", &LuaDestroyAgent);
    Run("calls = 0\n"
        "function Doom(agent) calls = calls + 1; DestroyAgent('Guard') end\n");
    // Registered twice, so that a second function is still waiting when the first has destroyed
    // the agent.
    AddSetupFunction("Doom");
    AddSetupFunction("Doom");
    Scene& scene = NewScene("A.scene");
    Ptr<Agent> guard = MakeAgent(scene, "Guard", &NewSceneSet("Guard"));
    // The agent has its script object (and the lock it takes) before set-up.
    ASSERT_TRUE(ScriptManager::GetAgentScriptObject(guard.get()));

    scene.Initialize();
    EXPECT_FALSE(Agent::FindAgent(Symbol("Guard")));
    lua_State* L = ScriptManager::GetState();
    lua_getglobal(L, "calls");
    EXPECT_EQ(lua_tointeger(L, -1), 1) << "the second function is not called for a dead agent";
    lua_pop(L, 1);
}

} // namespace
} // namespace scene_test

namespace scene_test {
namespace {

TEST_F(AgentSetupTest, TheShellAndTheScriptRuntimeReachAgentsThroughTheirSeams)
{
    // Puts the scenes' real seam in place of the recorder, so the calls below reach the agents and
    // are not merely logged.
    ScopedSceneSeams seams;
    Scene& scene = NewScene("A.scene");
    scene.Initialize();
    // Made after the scene has started, so no pass has seen it yet and the one run through the
    // seam has something to set up.
    Ptr<Agent> guard = MakeAgent(scene, "Guard", &NewSceneSet("Guard"));

    SceneSeam::Get().AgentModulesInitializeModuleKeys();
    // The handle knows its set's name although the test made no such set.
    EXPECT_EQ(AgentModules::GetHandle(AgentModules::eLight).GetObjectName(), String("module_light.prop"));
    SceneSeam::Get().AgentSetupPendingAgents();
    EXPECT_TRUE(Agent::GetPendingList().IsEmpty());
    EXPECT_EQ(SceneSeam::Get().GetAgentDescription(), GetMetaClassDescription<Agent>());
    EXPECT_EQ(SceneSeam::Get().AgentGetAgentProps(guard.get()), guard->GetAgentProps());
    EXPECT_EQ(SceneSeam::Get().AgentGetName(guard.get()), String("Guard"));
    // The module handles are shared by all agents and outlast them, so they are let go explicitly;
    // afterwards the handle refers to nothing.
    SceneSeam::Get().AgentModulesReleaseAll();
    EXPECT_FALSE(AgentModules::GetHandle(AgentModules::eLight).GetHandleObjectInfo());
}

} // namespace
} // namespace scene_test
