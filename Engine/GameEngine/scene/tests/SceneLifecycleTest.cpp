/*
 * Follows a scene through Initialize, Preload and Shutdown, and checks which agents, records,
 * cache counts and list entries each step makes or takes away. Most tests add records to a scene
 * that is not yet live, initialize it and then look at the records' agents. Shutdown has to undo
 * what Initialize took and leave the scene fit to be initialized again. Repeated or unmatched
 * calls must leave the counts and the list of live scenes as they were.
 */
#include "scene/agents/AgentKeys.h"
#include "scene/lights/LightGroup.h"
#include "SceneTestSupport.h"

using scene_test::Line;
using scene_test::Lines;
using scene_test::SceneTest;
using Names = std::vector<std::string>;

namespace {

class SceneLifecycleTest : public SceneTest {
protected:
    static Scene::AgentInfo* AddRecord(Scene& scene, const char* name, bool transient = false)
    {
        // The flag is a key in the record's own scene set, so it has to be written before
        // Initialize, which reads it to decide whether to make an agent.
        Scene::AgentInfo* record = scene.AddAgent(name, Handle<PropertySet>());
        if (transient)
            record->mAgentSceneProps.SetKeyValue<bool>(AgentKeys::kSceneTransient, true, true);
        return record;
    }
};

TEST_F(SceneLifecycleTest, InitializeCreatesTheAgentsOfTheRecordsThatAreNotTransient)
{
    Scene& scene = NewScene("Dock.scene");
    AddRecord(scene, "Crate");
    // A record with the scene's own name gives the agent that stands for the scene. Its links to
    // the scene and to its node are checked below.
    AddRecord(scene, "Dock.scene");
    AddRecord(scene, "Gull", true);
    scene.Initialize();

    EXPECT_TRUE(scene.IsInitialized());
    EXPECT_FALSE(scene.mbShuttingDown);
    EXPECT_TRUE(scene.FindAgentInfo(Symbol("Crate"))->mpAgent);
    const Ptr<Agent> own = scene.FindAgentInfo(Symbol("Dock.scene"))->mpAgent;
    ASSERT_TRUE(own);
    EXPECT_EQ(own->mpScene.get(), &scene);
    EXPECT_EQ(own->mpNode->GetAgent(), own.get());
    EXPECT_FALSE(scene.FindAgentInfo(Symbol("Gull"))->mpAgent);

    // The base camera layer carries the scene's name and owner 0.
    ASSERT_EQ(scene.GetCameraLayers().GetCount(), 1);
    EXPECT_EQ(scene.GetCameraLayer()->mName, String("Dock.scene"));
    EXPECT_EQ(scene.GetCameraLayer()->mOwnerId, 0);
    EXPECT_EQ(scene.GetCameraLayer()->mpScene, &scene);
    ASSERT_EQ(scene.GetLightGroups().GetCount(), 1);
    EXPECT_EQ(scene.GetLightGroups().GetHead()->mName, Symbol("default"));
}

TEST_F(SceneLifecycleTest, RecordsOfLoadedReferencedScenesAndExistingAgentsAreNotCreatedAgain)
{
    Scene& shared = NewScene("Shared.scene");
    Scene& scene = NewScene("Street.scene");
    Scene::AgentInfo* borrowed = AddRecord(scene, "Lamp");
    // Only the record names the other scene; the scene's list of references stays empty. So
    // Initialize passes over Lamp and no borrowing makes its agent either.
    borrowed->mhReferenceScene = shared.GetHandle();
    Scene::AgentInfo* missingReference = AddRecord(scene, "Sign");
    // No scene of this name exists, so the handle finds no object and the record is treated like
    // one of the scene's own.
    missingReference->mhReferenceScene = Handle<Scene>("missing.scene");
    Scene::AgentInfo* existing = AddRecord(scene, "Dog");
    scene.CreateAgentFromInfo(existing);
    // The weak pointer does not keep the agent alive. Had Initialize replaced the agent, the two
    // pointers would no longer match.
    const WeakPointer<Agent> dog(existing->mpAgent.get());
    scene.Initialize();
    EXPECT_FALSE(borrowed->mpAgent);
    EXPECT_TRUE(missingReference->mpAgent);
    EXPECT_EQ(existing->mpAgent.get(), dog.get());
}

TEST_F(SceneLifecycleTest, ALiveSceneHoldsACountAndALockOnItsCacheRecord)
{
    Scene& scene = NewScene("Pier.scene");
    HandleObjectInfo* record = scene.GetCacheInfo();
    ASSERT_NE(record, nullptr);
    // The counts are compared with their values from before Initialize, because other handles may
    // already hold this record.
    const int32_t handles = record->mHandleCount;
    const int32_t locks = record->mLockCount;
    scene.Initialize();
    EXPECT_EQ(record->mHandleCount, handles + 1);
    EXPECT_EQ(record->mLockCount, locks + 1);
    scene.Shutdown();
    EXPECT_EQ(record->mHandleCount, handles);
    EXPECT_EQ(record->mLockCount, locks);
    // A second shutdown takes nothing off again.
    scene.Shutdown();
    EXPECT_EQ(record->mHandleCount, handles);
    EXPECT_EQ(record->mLockCount, locks);
}

TEST_F(SceneLifecycleTest, InitializingALiveScenePrintsOneLineAndChangesNothing)
{
    Scene& scene = NewScene("Inn.scene");
    AddRecord(scene, "Keeper");
    scene.Initialize();
    const Ptr<Agent> keeper = scene.FindAgentInfo(Symbol("Keeper"))->mpAgent;
    const int32_t locks = scene.GetCacheInfo()->mLockCount;
    // Drops the output of the first call, so the comparison sees just the line of the second.
    mCapture.Clear();
    scene.Initialize();
    EXPECT_EQ(CapturedLines(), (Lines{{0, "", "Scene \"Inn.scene\" is already active, can't initialize twice!"}}));
    EXPECT_EQ(scene.GetCacheInfo()->mLockCount, locks);
    EXPECT_EQ(scene.GetCameraLayers().GetCount(), 1);
    EXPECT_EQ(scene.FindAgentInfo(Symbol("Keeper"))->mpAgent.get(), keeper.get());
    EXPECT_EQ(LiveSceneNames(), (Names{"Inn.scene"}));
}

TEST_F(SceneLifecycleTest, ShutdownDestroysAgentsAndDeletesOnlyTransientRecords)
{
    Scene& scene = NewScene("Mill.scene");
    AddRecord(scene, "Miller");
    AddRecord(scene, "Dust", true);
    AddRecord(scene, "Sack");
    scene.Initialize();
    // A transient record gets its agent from a script, not from the scene.
    scene.CreateAgentFromInfo(scene.FindAgentInfo(Symbol("Dust")));
    // Weak pointers, so that the test itself does not keep the agents alive past the shutdown.
    const WeakPointer<Agent> miller(scene.FindAgentInfo(Symbol("Miller"))->mpAgent.get());
    const WeakPointer<Agent> dust(scene.FindAgentInfo(Symbol("Dust"))->mpAgent.get());
    // This group, the callback and the prepared flag are added to what Initialize set up, so that
    // Shutdown has something of each kind to clear.
    scene.GetLightGroup(Symbol("candles"), true);
    scene.mCameraChangeCallbacks.Add(String("OnCamera"));
    scene.mbPrepared = true;

    scene.Shutdown();
    EXPECT_FALSE(miller);
    EXPECT_FALSE(dust);
    EXPECT_EQ(RecordNames(scene), (Names{"Miller", "Sack"}));
    EXPECT_EQ(scene.FindAgentInfo(Symbol("Dust")), nullptr);
    EXPECT_FALSE(scene.FindAgentInfo(Symbol("Miller"))->mpAgent);
    EXPECT_TRUE(scene.mbShuttingDown);
    EXPECT_FALSE(scene.IsInitialized());
    EXPECT_FALSE(scene.mbPrepared);
    EXPECT_TRUE(scene.GetCameraLayers().IsEmpty());
    EXPECT_TRUE(scene.GetLightGroups().IsEmpty());
    EXPECT_TRUE(scene.mCameraChangeCallbacks.IsEmpty());

    // The next initialization creates the kept records' agents again.
    scene.Initialize();
    EXPECT_FALSE(scene.mbShuttingDown);
    EXPECT_TRUE(scene.FindAgentInfo(Symbol("Miller"))->mpAgent);
    EXPECT_TRUE(scene.FindAgentInfo(Symbol("Sack"))->mpAgent);
}

TEST_F(SceneLifecycleTest, AgentsAttachedAcrossTheSceneLeaveTheHierarchyBeforeDeletion)
{
    Scene& scene = NewScene("Yard.scene");
    AddRecord(scene, "Cart");
    AddRecord(scene, "Wheel");
    AddRecord(scene, "Driver");
    scene.Initialize();
    const Ptr<Agent> cart = scene.FindAgentInfo(Symbol("Cart"))->mpAgent;
    const Ptr<Agent> wheel = scene.FindAgentInfo(Symbol("Wheel"))->mpAgent;
    const Ptr<Agent> driver = scene.FindAgentInfo(Symbol("Driver"))->mpAgent;
    // This node belongs to no agent and outlives the shutdown. The chain is outside, Cart, Wheel,
    // Driver; if Cart were not detached before its deletion, outside would still list it as a
    // child.
    Ptr<Node> outside = Node::Create();
    cart->mpNode->AttachToParent(outside.get(), false);
    wheel->mpNode->AttachToParent(cart->mpNode.get(), false);
    driver->mpNode->AttachToParent(wheel->mpNode.get(), false);
    scene.Shutdown();
    EXPECT_EQ(outside->GetFirstChild(), nullptr);
}

TEST_F(SceneLifecycleTest, PreloadPrintsItsLineAndMarksTheScenePrepared)
{
    Scene& scene = NewScene("Hall.scene");
    scene.Initialize();
    // The frame number is part of the expected line, so it is fixed here.
    ObjCacheMgr::SetCurrentFrame(41);
    mCapture.Clear();
    scene.Preload();
    EXPECT_EQ(CapturedLines(), (Lines{{2, "", "Preloading Scene 'Hall.scene' on frame 41..."}}));
    EXPECT_TRUE(scene.mbPrepared);

    Scene& quiet = NewScene("Quiet.scene");
    // With this flag off, Preload neither prints nor marks the scene prepared.
    quiet.mbPreloadable = false;
    quiet.Initialize();
    mCapture.Clear();
    quiet.Preload();
    EXPECT_TRUE(CapturedLines().empty());
    EXPECT_FALSE(quiet.mbPrepared);
}

TEST_F(SceneLifecycleTest, ShuttingDownASceneThatWasNeverLiveTouchesNothingButItsAgents)
{
    Scene& scene = NewScene("Cellar.scene");
    Scene::AgentInfo* record = AddRecord(scene, "Rat");
    // The agent is made directly and Initialize is never called, so the scene took no count and no
    // lock. A shutdown that released them regardless would leave both below the values read here.
    scene.CreateAgentFromInfo(record);
    const int32_t locks = scene.GetCacheInfo()->mLockCount;
    const int32_t handles = scene.GetCacheInfo()->mHandleCount;
    // A second scene is live, so the list has an entry that the shutdown of an unlisted scene must
    // leave in place.
    NewScene("Other.scene").Initialize();
    scene.Shutdown();
    EXPECT_FALSE(record->mpAgent);
    EXPECT_TRUE(scene.mbShuttingDown);
    EXPECT_EQ(scene.GetCacheInfo()->mLockCount, locks);
    EXPECT_EQ(scene.GetCacheInfo()->mHandleCount, handles);
    EXPECT_EQ(LiveSceneNames(), (Names{"Other.scene"}));
}

} // namespace
