/*
 * Checks how a scene queues agents for deletion, how an agent record lets go of its runtime
 * property set, and how records are added by name. The deletion tests fill the queue through
 * DestroyAgent, then run a scene step, a direct ProcessAgentDeletions or a shutdown, and look at
 * the agents, the records and the queue. The release tests wire a record, its scene set and a
 * runtime set together by hand, call ReleaseRuntimeProps and compare the outcome with a table row.
 */
#include "scene/agents/AgentKeys.h"
#include "scene/tests/SceneTestSupport.h"

using scene_test::Lines;
using scene_test::SceneTest;
using Names = std::vector<std::string>;

namespace {

class SceneAgentsTest : public SceneTest {
protected:
    // Adding the record and creating its agent are separate steps, and the agent is made from the
    // record. The record is returned because it leads to both the agent and its property sets.
    Scene::AgentInfo* AddLiveAgent(Scene& scene, const char* name)
    {
        Scene::AgentInfo* record = scene.AddAgent(name, Handle<PropertySet>());
        scene.CreateAgentFromInfo(record);
        return record;
    }
};

TEST_F(SceneAgentsTest, AnAgentQueuedTwiceIsQueuedOnce)
{
    Scene& scene = NewScene("Farm.scene");
    const Ptr<Agent> cow = AddLiveAgent(scene, "Cow")->mpAgent;
    const Ptr<Agent> hen = AddLiveAgent(scene, "Hen")->mpAgent;
    scene.DestroyAgent(cow);
    scene.DestroyAgent(hen);
    // The repeated cow and the empty pointer add no entry, so the queue stays cow, hen in the
    // order of the first requests.
    scene.DestroyAgent(cow);
    scene.DestroyAgent(Ptr<Agent>());
    ASSERT_EQ(scene.GetAgentsToDelete().GetSize(), 2);
    EXPECT_EQ(scene.GetAgentsToDelete()[0].get(), cow.get());
    EXPECT_EQ(scene.GetAgentsToDelete()[1].get(), hen.get());
}

TEST_F(SceneAgentsTest, QueuedAgentsAreDeletedWithTheirRecordsAtTheNextSceneStep)
{
    Scene& scene = NewScene("Farm.scene");
    scene.Initialize();
    Scene::AgentInfo* cow = AddLiveAgent(scene, "Cow");
    AddLiveAgent(scene, "Hen");
    // A weak pointer shows the agent's fate: it still tests true while the agent is merely queued
    // and turns false after the step. The record goes in the same step, so the cow pointer must
    // not be used afterwards.
    const WeakPointer<Agent> cowAgent(cow->mpAgent.get());
    scene.DestroyAgent(cow->mpAgent);
    EXPECT_TRUE(cowAgent);

    Scene::ProcessPendingOpens();
    EXPECT_FALSE(cowAgent);
    EXPECT_EQ(scene.FindAgentInfo(Symbol("Cow")), nullptr);
    EXPECT_EQ(RecordNames(scene), (Names{"Hen"}));
    EXPECT_TRUE(scene.GetAgentsToDelete().IsEmpty());
}

TEST_F(SceneAgentsTest, DeletionPassesOverAgentsWithoutARecordOrAlreadyGone)
{
    Scene& scene = NewScene("Farm.scene");
    Scene& other = NewScene("Other.scene");
    Scene::AgentInfo* stranger = AddLiveAgent(other, "Stranger");
    Scene::AgentInfo* goat = AddLiveAgent(scene, "Goat");
    // Two entries that deletion has to skip: the stranger's record belongs to the other scene, and
    // the goat's agent is destroyed directly while still queued. The queue is emptied all the
    // same, the stranger lives on and the goat's record stays.
    scene.DestroyAgent(stranger->mpAgent);
    scene.DestroyAgent(goat->mpAgent);
    Agent::DestroyAgent(goat->mpAgent);
    scene.ProcessAgentDeletions();
    EXPECT_TRUE(stranger->mpAgent);
    EXPECT_EQ(RecordNames(scene), (Names{"Goat"}));
    EXPECT_TRUE(scene.GetAgentsToDelete().IsEmpty());
}

TEST_F(SceneAgentsTest, DeletionIsRefusedWhileTheSceneShutsDown)
{
    Scene& scene = NewScene("Farm.scene");
    scene.Initialize();
    const Ptr<Agent> cow = AddLiveAgent(scene, "Cow")->mpAgent;
    // The animation step of the shutdown runs after the scene is marked.
    mSeams.mLog.mOnCall = [&](const std::string& call) {
        if (call == "PlaybackController::DeleteUnreferenced")
            scene.DestroyAgent(cow);
    };
    mCapture.Clear();
    scene.Shutdown();
    // The cache's chattier lines about the agent's released sets are not the point.
    Lines warnings;
    for (const scene_test::Line& line : CapturedLines())
        if (line.level == 0)
            warnings.push_back(line);
    // Comparing the whole list also proves that the hook ran. Had the request not been made during
    // the shutdown, the list would be empty.
    EXPECT_EQ(warnings, (Lines{{0, "", "Unable to delete agent; scene is shutting down."}}));
    EXPECT_TRUE(scene.GetAgentsToDelete().IsEmpty());
}

// What becomes of an agent's runtime set when the agent goes.
struct ReleaseCase {
    // Becomes part of the generated test name, so it must be unique in the table and use just
    // letters, digits and underscores.
    const char* mName;
    bool mbExcludedScene;
    bool mbTransient;
    bool mbLocked;
    // Own keys of the runtime set: "Runtime: Visible" and "Counter" (-1: absent).
    int mVisible;
    int mCounter;
    bool mbStartVisible;
    // Expected: the record lets go of the set (cleared and purgeable).
    bool mbReleased;
    // Counts the runtime set's own keys, without those of its parents.
    int mKeysLeft;
};

class ReleaseRuntimePropsTest : public SceneAgentsTest, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(ReleaseRuntimePropsTest, FollowsTheRules)
{
    const ReleaseCase& c = GetParam();
    Scene& scene = NewScene("Barn.scene");
    scene.SetExcludeFromSaveGames(c.mbExcludedScene);
    Scene::AgentInfo* record = scene.AddAgent("Horse", Handle<PropertySet>());
    // This set becomes the parent of the runtime set. A runtime Counter of 3 therefore repeats the
    // parent's value, while 7 is a real change.
    record->mAgentSceneProps.SetKeyValue<bool>(AgentKeys::kSceneStartVisibility, c.mbStartVisible, true);
    record->mAgentSceneProps.SetKeyValue<int>(Symbol("Counter"), 3, true);
    if (c.mbTransient)
        record->mAgentSceneProps.SetKeyValue<bool>(AgentKeys::kSceneTransient, true, true);

    PropertySet& runtime = NewSet("\"Horse:Barn.scene\" Runtime Properties");
    HandleObjectInfo* cacheRecord = runtime.GetHandleObjectInfo();
    // Set beforehand so that a release has a flag to clear; the check below reads the same flag.
    cacheRecord->SetNonPurgeable(true);
    ASSERT_TRUE(runtime.AddParent(record->mAgentSceneProps.GetHandle(), false));
    if (c.mVisible >= 0)
        runtime.SetKeyValue<bool>(AgentKeys::kRuntimeVisible, c.mVisible != 0, true);
    if (c.mCounter >= 0)
        runtime.SetKeyValue<int>(Symbol("Counter"), c.mCounter, true);
    record->mhAgentRuntimeProps = Handle<PropertySet>(cacheRecord);
    // The extra lock acts as another user of the set, which makes the record keep its handle.
    if (c.mbLocked)
        cacheRecord->ModifyLockCount(1);

    record->ReleaseRuntimeProps(scene);
    EXPECT_EQ(record->mhAgentRuntimeProps.GetHandleObjectInfo() == nullptr, c.mbReleased);
    EXPECT_EQ(!cacheRecord->HasFlag(HandleObjectInfo::eNoPurge), c.mbReleased);
    EXPECT_EQ(runtime.GetNumKeys(false), c.mKeysLeft);
    // The parent link is gone in every row, even where the set itself is kept.
    EXPECT_TRUE(runtime.GetParentList().empty());
    if (c.mbLocked)
        cacheRecord->ModifyLockCount(-1);
}

// Keys equal to the parent's are pruned before the rest is judged. With visible 1 and counter 3,
// the counter goes, the visibility matching the start value is all that remains, and the set is
// released. With counter 3 alone nothing remains, yet the set is kept. A lock blocks the release:
// in an excluded scene both keys survive, while a transient agent still loses them.
INSTANTIATE_TEST_SUITE_P(
    Rules, ReleaseRuntimePropsTest,
    ::testing::Values(
        // name, excluded, transient, locked, visible, counter, start visible, released, keys left
        ReleaseCase{"ExcludedSceneDropsChanges", true, false, false, 0, 7, true, true, 0},
        ReleaseCase{"TwoChangedKeysAreKept", false, false, false, 0, 7, true, false, 2},
        ReleaseCase{"OnlyTheStartVisibilityIsDropped", false, false, false, 1, -1, true, true, 0},
        ReleaseCase{"OnlyAChangedVisibilityIsKept", false, false, false, 0, -1, true, false, 1},
        ReleaseCase{"OneOtherChangedKeyIsKept", false, false, false, -1, 7, true, false, 1},
        ReleaseCase{"KeysEqualToTheParentsArePrunedAndTheEmptySetKept", false, false, false, -1, 3, true, false, 0},
        ReleaseCase{"APrunedKeyLeavesTheVisibilityAlone", false, false, false, 1, 3, true, true, 0},
        ReleaseCase{"TransientAgentsLoseEverything", false, true, false, 0, 7, true, true, 0},
        ReleaseCase{"ALockedSetKeepsItsKeys", true, false, true, 0, 7, true, false, 2},
        ReleaseCase{"ALockedTransientSetLosesItsKeysButStays", false, true, true, 0, 7, true, false, 0}),
    [](const ::testing::TestParamInfo<ReleaseCase>& info) { return std::string(info.param.mName); });

TEST_F(SceneAgentsTest, ARecordWithoutARuntimeSetIsLeftAlone)
{
    Scene& scene = NewScene("Barn.scene");
    Scene::AgentInfo* record = scene.AddAgent("Horse", Handle<PropertySet>());
    record->ReleaseRuntimeProps(scene);
    // This handle names a set that the test does not create. Unlike the empty handle before it, it
    // has an object info, which must still be there after the call.
    record->mhAgentRuntimeProps = Handle<PropertySet>("gone.prop");
    record->ReleaseRuntimeProps(scene);
    EXPECT_NE(record->mhAgentRuntimeProps.GetHandleObjectInfo(), nullptr);
}

TEST_F(SceneAgentsTest, AddAgentMakesOneRecordPerName)
{
    Scene& scene = NewScene("Barn.scene");
    Scene::AgentInfo* first = scene.AddAgent("Horse", Handle<PropertySet>());
    EXPECT_EQ(scene.AddAgent("Horse", Handle<PropertySet>()), first);
    EXPECT_EQ(first->mAgentNameSymbol, Symbol("Horse"));
    EXPECT_FALSE(first->mpAgent);
    // The lower-case lookup finds the same record, so names match without regard to case.
    EXPECT_EQ(scene.FindAgentInfo(Symbol("horse")), first);
    EXPECT_EQ(RecordNames(scene), (Names{"Horse"}));
}

} // namespace
