/*
 * Checks the global list of live scenes: its order, the lookups over it and how scenes leave it.
 * Initialize puts a scene in by render priority, lowest first and behind those of equal priority,
 * and Shutdown or deletion takes it out. The RemoveAll tests compare the calls recorded by the
 * test seams, which show the order in which the other subsystems are stopped and the scenes shut
 * down.
 */
#include "SceneTestSupport.h"

using scene_test::Calls;
using scene_test::SceneTest;
using Names = std::vector<std::string>;

namespace {

class SceneListTest : public SceneTest {};

TEST_F(SceneListTest, InitializedScenesAreListedByPriorityAfterEqualOnes)
{
    Scene& first5 = NewScene("first5.scene", 5);
    Scene& zero = NewScene("zero.scene", 0);
    Scene& second5 = NewScene("second5.scene", 5);
    // Initialized in the order 5, 0, 5: zero goes ahead of first5, and second5 goes behind it as
    // the later of two equals.
    first5.Initialize();
    zero.Initialize();
    second5.Initialize();
    EXPECT_EQ(LiveSceneNames(), (Names{"zero.scene", "first5.scene", "second5.scene"}));

    // The same priority again moves the scene behind its equals.
    first5.SetRenderPriority(5);
    EXPECT_EQ(LiveSceneNames(), (Names{"zero.scene", "second5.scene", "first5.scene"}));
    zero.SetRenderPriority(9);
    EXPECT_EQ(LiveSceneNames(), (Names{"second5.scene", "first5.scene", "zero.scene"}));
    // With priority -1 the scene belongs at the front, where it already is, so the order stays the
    // same.
    second5.SetRenderPriority(-1);
    EXPECT_EQ(LiveSceneNames(), (Names{"second5.scene", "first5.scene", "zero.scene"}));
}

TEST_F(SceneListTest, AnUninitializedSceneOnlyStoresItsPriorityUntilItIsInitialized)
{
    Scene& live = NewScene("live.scene", 3);
    Scene& later = NewScene("later.scene", 0);
    live.Initialize();
    // The scene is not live, so the list does not change. The stored 7 counts at Initialize and
    // puts it behind the 3 of live.scene.
    later.SetRenderPriority(7);
    EXPECT_EQ(later.GetRenderPriority(), 7);
    EXPECT_EQ(LiveSceneNames(), (Names{"live.scene"}));
    later.Initialize();
    EXPECT_EQ(LiveSceneNames(), (Names{"live.scene", "later.scene"}));
    later.Shutdown();
    // After a shutdown the priority is again just stored: 1 takes effect at the next Initialize
    // and now sorts ahead of 3.
    later.SetRenderPriority(1);
    EXPECT_EQ(LiveSceneNames(), (Names{"live.scene"}));
    later.Initialize();
    EXPECT_EQ(LiveSceneNames(), (Names{"later.scene", "live.scene"}));
}

TEST_F(SceneListTest, TheBottomSceneIsTheFirstVisibleOneWhileLookupsFindHiddenScenes)
{
    Scene& low = NewScene("Low.scene", 0);
    Scene& high = NewScene("High.scene", 4);
    EXPECT_FALSE(Scene::GetBottomScene());
    EXPECT_EQ(Scene::GetBottomSceneName(), String());
    // The scene with the higher priority goes first, so the bottom scene is shown to follow
    // priority and not the order of initialization.
    high.Initialize();
    low.Initialize();
    EXPECT_EQ(Scene::GetBottomScene().get(), &low);
    low.SetHidden(true);
    EXPECT_EQ(Scene::GetBottomScene().get(), &high);
    EXPECT_EQ(Scene::GetBottomSceneName(), String("High.scene"));
    high.SetHidden(true);
    EXPECT_FALSE(Scene::GetBottomScene());
    EXPECT_EQ(Scene::GetBottomSceneName(), String());

    // Lookups ignore letter case but need the whole name with its extension, so "low" alone finds
    // nothing below.
    EXPECT_EQ(Scene::FindByName("low.SCENE").get(), &low);
    EXPECT_EQ(Scene::FindByName("HIGH.scene").get(), &high);
    EXPECT_TRUE(Scene::IsActive("high.scene"));
    EXPECT_FALSE(Scene::FindByName("low"));
    EXPECT_FALSE(Scene::IsActive("other.scene"));
}

TEST_F(SceneListTest, LookupsFindOnlyLiveScenes)
{
    Scene& scene = NewScene("Town.scene");
    EXPECT_FALSE(Scene::IsActive("town.scene"));
    scene.Initialize();
    EXPECT_TRUE(Scene::IsActive("town.scene"));
    scene.Shutdown();
    EXPECT_FALSE(Scene::IsActive("town.scene"));
    EXPECT_TRUE(Scene::GetSceneList().IsEmpty());
}

TEST_F(SceneListTest, RemoveAllShutsEveryLiveSceneDownAfterTheOtherSubsystems)
{
    NewScene("a.scene", 1).Initialize();
    NewScene("b.scene", 0).Initialize();
    // Drops the calls made while the scenes were initialized.
    mSeams.Clear();
    Scene::RemoveAll();
    EXPECT_TRUE(Scene::GetSceneList().IsEmpty());
    // PlaybackController::DeleteUnreferenced comes once for each scene shut down, here twice, and
    // after the calls that stop the other subsystems.
    EXPECT_EQ(mSeams.Calls(),
              (Calls{"ClearActingRuntimeState", "DlgIsSystem20Enabled", "DialogUI::ClearPending",
                     "DialogManager::Reset", "Physics::StopAllMovingAgents(false)",
                     "PlaybackController::DeleteUnreferenced", "PlaybackController::DeleteUnreferenced"}));
}

TEST_F(SceneListTest, RemoveAllRunsItsFirstStepsWithoutScenesAndStopsNodeGraphDialogs)
{
    // With this switch on, RemoveAll stops the DlgManager in place of the two dialog calls of the
    // test above. No scene is live, so no DeleteUnreferenced follows.
    mSeams.mDlg.mbSystem20Enabled = true;
    Scene::RemoveAll();
    EXPECT_EQ(mSeams.Calls(), (Calls{"ClearActingRuntimeState", "DlgIsSystem20Enabled",
                                     "DlgManager::StopAllAndClearRemap", "Physics::StopAllMovingAgents(false)"}));
}

TEST_F(SceneListTest, RemoveAllFromInsideAShutdownLeavesThatSceneToFinishItself)
{
    Scene& a = NewScene("a.scene", 0);
    Scene& b = NewScene("b.scene", 1);
    Scene& c = NewScene("c.scene", 2);
    a.Initialize();
    b.Initialize();
    c.Initialize();
    int nested = 0;
    // The hook runs in the middle of b's shutdown and calls RemoveAll once. The shutdowns of a and
    // c make the same call, so without the counter each of them would start another RemoveAll.
    mSeams.mLog.mOnCall = [&](const std::string& call) {
        if (call == "PlaybackController::DeleteUnreferenced" && nested++ == 0)
            Scene::RemoveAll();
    };
    b.Shutdown();
    // The hook holds a reference to the local counter, so it is taken off before the counter goes
    // out of scope.
    mSeams.mLog.mOnCall = nullptr;
    EXPECT_TRUE(Scene::GetSceneList().IsEmpty());
    EXPECT_FALSE(a.IsInitialized());
    EXPECT_FALSE(b.IsInitialized());
    EXPECT_FALSE(c.IsInitialized());
    // b's own shutdown ran once; a and c were shut down by the nested call.
    int shutdowns = 0;
    for (const std::string& call : mSeams.Calls())
        shutdowns += call == "PlaybackController::DeleteUnreferenced";
    EXPECT_EQ(shutdowns, 3);
}

TEST_F(SceneListTest, ASceneDeletedWhileLiveLeavesTheList)
{
    // Made through the class description and not by NewScene, because this test deletes the scene
    // itself while it is still live.
    auto* scene = static_cast<Scene*>(GetMetaClassDescription<Scene>()->New());
    scene->SetName("loose.scene");
    scene->Initialize();
    EXPECT_EQ(LiveSceneNames(), (Names{"loose.scene"}));
    WeakPointer<Scene> watch(scene);
    GetMetaClassDescription<Scene>()->Delete(scene);
    EXPECT_TRUE(Scene::GetSceneList().IsEmpty());
    EXPECT_FALSE(watch);
}

TEST_F(SceneListTest, TheObjectNameAndTheCacheRecordComeFromTheCache)
{
    Scene& scene = NewScene("Bar.scene");
    // The cache finds the record although the case of the name differs.
    EXPECT_EQ(scene.GetCacheInfo(), Cache().FindObject("bar.scene"));
    EXPECT_EQ(scene.GetHandle().GetObject(), &scene);
    String objectName;
    // The operation writes its answer through the last argument; the name is the class name, a
    // colon and the object's name.
    PerformMetaOperation(&scene, GetMetaClassDescription<Scene>(), nullptr, eMetaOpGetObjectName,
                         &MetaOperation_NotImplemented, &objectName);
    EXPECT_EQ(objectName, String("Scene: Bar.scene"));
    EXPECT_EQ(MetaClassDescription::FindByExtension("scene"), GetMetaClassDescription<Scene>());
}

} // namespace
