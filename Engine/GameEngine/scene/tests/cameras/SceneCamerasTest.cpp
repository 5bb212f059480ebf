#include <string>
#include <vector>

#include "resource/ObjCacheMgr.h"
#include "scene/modules/AgentModules.h"
#include "scene/tests/CameraTestSupport.h"
#include "scene/tests/SceneTestSupport.h"

namespace scene_test {
namespace {

using Names = std::vector<std::string>;

// A live scene "A.scene" with the agents Cam1, Cam2 and Cam3, each with a
// camera, and one camera-change callback named "OnCamera".
class SceneCamerasTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        mpScene = &NewScene("A.scene");
        for (const char* name : {"Cam1", "Cam2", "Cam3"})
            mpScene->AddAgent(String(name), Handle<PropertySet>());
        mpScene->Initialize();
        for (const char* name : {"Cam1", "Cam2", "Cam3"})
            mCams.push_back(mCameras.Give(*AgentNamed(name)));
        mpScene->mCameraChangeCallbacks.Add(String("OnCamera"));
        ObjCacheMgr::ClearFrameRenderHold();
    }

    void TearDown() override
    {
        ObjCacheMgr::ClearFrameRenderHold();
        SceneTest::TearDown();
    }

    Agent* AgentNamed(const char* name) const { return mpScene->FindAgentInfo(Symbol(name))->mpAgent.get(); }
    Camera* Cam(int number) const { return mCams[size_t(number - 1)]; }
    Scene::CameraLayer& Base() const { return *mpScene->GetCameraLayer(); }

    static std::string NameOf(Camera* camera)
    {
        if (!camera)
            return "none";
        Ptr<Agent> agent = camera->GetAgent();
        return agent ? agent->GetName().ToStdString() : "no agent";
    }
    std::string Active() const { return NameOf(mpScene->GetActiveCamera()); }
    // The layer's entries from the top; "dead" for a destroyed camera.
    static Names Stack(const Scene::CameraLayer& layer)
    {
        Names names;
        for (const WeakPointer<Camera>& entry : layer.mCameraStack)
            names.push_back(entry.get() ? NameOf(entry.get()) : "dead");
        return names;
    }
    Names TakeCalls()
    {
        Names calls = mScripts.mCalls;
        mScripts.mCalls.clear();
        return calls;
    }

    FakeCameras mCameras;
    CameraScripts mScripts;
    Scene* mpScene = nullptr;
    std::vector<Camera*> mCams;
};

TEST_F(SceneCamerasTest, AChoreLayerWinsWhileItsCameraLivesAndTheBaseReturnsUnasked)
{
    mpScene->ActivateCamera(Cam(1));
    EXPECT_EQ(Active(), "Cam1");
    Scene::CameraLayer* chore = mpScene->AddCameraLayer("walk.chore", 42);
    chore->PushCamera(Cam(2));
    EXPECT_EQ(Active(), "Cam2");
    EXPECT_EQ(TakeCalls(), (Names{"OnCamera(Cam1)", "OnCamera(Cam2)"}));

    // The chore's camera dies: nobody tells the scene, yet the base layer's
    // camera is active again and the dead entry goes when it is met.
    mCameras.Destroy(*AgentNamed("Cam2"));
    EXPECT_EQ(Stack(*chore), Names{"dead"});
    EXPECT_EQ(Active(), "Cam1");
    EXPECT_EQ(Stack(*chore), Names{});
    EXPECT_EQ(TakeCalls(), Names{});
}

TEST_F(SceneCamerasTest, PushingTheTopCameraAgainDoesNotNotify)
{
    mpScene->PushCamera(Cam(1));
    mpScene->PushCamera(Cam(1));
    mpScene->PushCamera(nullptr);
    EXPECT_EQ(TakeCalls(), Names{"OnCamera(Cam1)"});
    mpScene->PushCamera(Cam(2));
    EXPECT_EQ(TakeCalls(), Names{"OnCamera(Cam2)"});
    EXPECT_EQ(Stack(Base()), (Names{"Cam2", "Cam1"}));
}

TEST_F(SceneCamerasTest, OnePopRemovesEveryEntryOfACamera)
{
    for (int number : {1, 2, 1, 3, 1})
        mpScene->PushCamera(Cam(number));
    EXPECT_EQ(Stack(Base()), (Names{"Cam1", "Cam3", "Cam1", "Cam2", "Cam1"}));
    TakeCalls();

    // Cam3 is not the active camera: it leaves without a notification.
    mpScene->PopCamera(Cam(3));
    EXPECT_EQ(Stack(Base()), (Names{"Cam1", "Cam1", "Cam2", "Cam1"}));
    EXPECT_EQ(TakeCalls(), Names{});

    mpScene->PopCamera(Cam(1));
    EXPECT_EQ(Stack(Base()), Names{"Cam2"});
    EXPECT_EQ(Active(), "Cam2");
    EXPECT_EQ(TakeCalls(), Names{"OnCamera(Cam2)"});

    // A camera the layer does not hold changes nothing.
    mpScene->PopCamera(Cam(3));
    mpScene->PopCamera(nullptr);
    EXPECT_EQ(TakeCalls(), Names{});
}

TEST_F(SceneCamerasTest, SetCameraReplacesTheStackUnlessItIsAlreadyTheOnlyEntry)
{
    struct Case {
        const char* name;
        std::vector<int> before; // pushed in order
        int set;                 // 0: null
        Names after;
        bool notifies;
    };
    const Case cases[] = {
        {"the only camera again", {1}, 1, {"Cam1"}, false},   {"another camera", {1}, 2, {"Cam2"}, true},
        {"a camera under others", {1, 2}, 1, {"Cam1"}, true}, {"null on a full layer", {1, 2}, 0, {}, true},
        {"null on an empty layer", {}, 0, {}, true},
    };
    DirtyCounter object(*mpScene);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Base().SetCamera(nullptr);
        for (int number : c.before)
            mpScene->PushCamera(Cam(number));
        TakeCalls();
        mpScene->mRenderDirtyMask = 0;
        object.mBits.clear();
        mpScene->ActivateCamera(c.set ? Cam(c.set) : nullptr);
        EXPECT_EQ(Stack(Base()), c.after);
        EXPECT_EQ(Active(), c.after.empty() ? "none" : c.after.front());
        // Without an active camera the callback is not called, but the
        // render objects still hear of the change.
        const bool called = !TakeCalls().empty();
        EXPECT_EQ(called, c.notifies && c.set != 0);
        EXPECT_EQ(object.mBits, c.notifies ? std::vector<uint32_t>{1} : std::vector<uint32_t>{});
    }
}

TEST_F(SceneCamerasTest, RemovingTheActiveLayerNotifiesAndEveryRemovalSkipsAFrame)
{
    struct Case {
        const char* name;
        const char* layer;
        int32_t owner;
        Names calls;
        int hold;
        Names layersLeft;
    };
    const Case cases[] = {
        {"the layer giving the active camera", "talk.chore", 2, {"OnCamera(Cam2)"}, 1, {"walk.chore", "A.scene"}},
        {"another layer", "walk.chore", 1, {}, 1, {"talk.chore", "A.scene"}},
        {"the right name with another owner", "talk.chore", 1, {}, 0, {"talk.chore", "walk.chore", "A.scene"}},
        {"a name in another letter case", "Talk.chore", 2, {}, 0, {"talk.chore", "walk.chore", "A.scene"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mpScene->ActivateCamera(Cam(1));
        mpScene->AddCameraLayer("walk.chore", 1)->PushCamera(Cam(2));
        mpScene->AddCameraLayer("talk.chore", 2)->PushCamera(Cam(3));
        EXPECT_EQ(Active(), "Cam3");
        TakeCalls();
        ObjCacheMgr::ClearFrameRenderHold();

        mpScene->RemoveCameraLayer(c.layer, c.owner);
        EXPECT_EQ(TakeCalls(), c.calls);
        EXPECT_EQ(ObjCacheMgr::GetFrameRenderHold(), c.hold);
        Names layers;
        for (Scene::CameraLayer* layer = mpScene->GetCameraLayers().GetHead(); layer;
             layer = LinkedList<Scene::CameraLayer, 0>::Next(layer))
            layers.push_back(layer->mName.ToStdString());
        EXPECT_EQ(layers, c.layersLeft);

        // Back to the base layer alone.
        while (mpScene->GetCameraLayers().GetHead() != &Base()) {
            Scene::CameraLayer* first = mpScene->GetCameraLayers().GetHead();
            mpScene->RemoveCameraLayer(first->mName, first->mOwnerId);
        }
    }
    // A larger hold is kept.
    mpScene->AddCameraLayer("walk.chore", 1);
    ObjCacheMgr::ClearFrameRenderHold();
    ObjCacheMgr::HoldFrameRender(4);
    mpScene->RemoveCameraLayer("walk.chore", 1);
    EXPECT_EQ(ObjCacheMgr::GetFrameRenderHold(), 4);
}

TEST_F(SceneCamerasTest, CallbacksGetTheAgentNameAndRenderObjectsAreMarkedOnce)
{
    DirtyCounter object(*mpScene);
    mpScene->mCameraChangeCallbacks.Add(String());
    mpScene->mCameraChangeCallbacks.Add(String("Second"));

    // No active camera: no call, but the render objects hear of the change.
    mpScene->OnCameraChanged();
    EXPECT_EQ(TakeCalls(), Names{});
    EXPECT_EQ(object.mBits, std::vector<uint32_t>{1});

    // Two changes in one frame: every callback each time, in order, the
    // empty name passed over; the objects are not marked again until the
    // lists are built.
    mpScene->PushCamera(Cam(1));
    mpScene->PushCamera(Cam(2));
    EXPECT_EQ(TakeCalls(), (Names{"OnCamera(Cam1)", "Second(Cam1)", "OnCamera(Cam2)", "Second(Cam2)"}));
    EXPECT_EQ(object.mBits, std::vector<uint32_t>{1});
    mpScene->MarkRenderListsBuilt();
    mpScene->PopCamera(Cam(2));
    EXPECT_EQ(TakeCalls(), (Names{"OnCamera(Cam1)", "Second(Cam1)"}));
    EXPECT_EQ(object.mBits, (std::vector<uint32_t>{1, 1}));

    // Without a Lua state nothing is called.
    mScripts.mbHasState = false;
    mpScene->PushCamera(Cam(3));
    EXPECT_EQ(TakeCalls(), Names{});

    // A camera whose agent is gone is active, yet nobody is named.
    mScripts.mbHasState = true;
    LayerCamera orphan(nullptr);
    mpScene->PushCamera(&orphan);
    EXPECT_EQ(TakeCalls(), Names{});
    mpScene->PopCamera(&orphan);
}

TEST_F(SceneCamerasTest, TheBaseLayerOperationsDoNothingOnASceneThatIsNotLiveAndShutdownForgetsTheCamera)
{
    Scene& dead = NewScene("B.scene");
    dead.mCameraChangeCallbacks.Add(String("OnCamera"));
    dead.PushCamera(Cam(1));
    dead.ActivateCamera(Cam(1));
    dead.PopCamera(Cam(1));
    dead.RemoveCameraFromBaseLayer(Cam(1));
    dead.RemoveCameraLayer("B.scene", 0);
    EXPECT_EQ(dead.GetActiveCamera(), nullptr);
    EXPECT_EQ(TakeCalls(), Names{});
    EXPECT_EQ(ObjCacheMgr::GetFrameRenderHold(), 0);

    // Shut down, a scene forgets the camera it showed, though it lives on.
    dead.Initialize();
    dead.PushCamera(Cam(1));
    EXPECT_EQ(dead.GetActiveCamera(), Cam(1));
    dead.Shutdown();
    EXPECT_EQ(dead.GetActiveCamera(), nullptr);
    TakeCalls();
}

TEST_F(SceneCamerasTest, RemovingAllEntriesOfNullDropsTheDeadOnesAndAlwaysNotifies)
{
    for (int number : {1, 2, 3, 2})
        mpScene->PushCamera(Cam(number));
    mCameras.Destroy(*AgentNamed("Cam2"));
    TakeCalls();
    mpScene->RemoveCameraFromBaseLayer(nullptr);
    EXPECT_EQ(Stack(Base()), (Names{"Cam3", "Cam1"}));
    EXPECT_EQ(TakeCalls(), Names{"OnCamera(Cam3)"});
    mpScene->RemoveCameraFromBaseLayer(Cam(1));
    EXPECT_EQ(Stack(Base()), Names{"Cam3"});
    EXPECT_EQ(TakeCalls(), Names{"OnCamera(Cam3)"});
}

TEST_F(SceneCamerasTest, ActiveCameraTextsChooseTheLayerBeforeTheColonAndTheAgentAfterIt)
{
    struct Case {
        const char* text;
        // The stacks of the layers "A.scene" (base), "Chore" (two of them)
        // and "Cam3", each from its top; "-" for an empty one.
        const char* stacks;
    };
    const Case cases[] = {
        {"A.scene:Cam2", "Cam2 | Cam2 | Cam2 | Cam1"},  {"Chore:Cam3", "Cam1 | Cam3 | Cam3 | Cam1"},
        {"A.scene:", "Cam1 | Cam2 | Cam2 | Cam1"},      {"Chore:", "Cam1 | - | - | Cam1"},
        {"Cam3", "Cam1 | Cam2 | Cam2 | Cam3"},          {"Cam2", "Cam1 | Cam2 | Cam2 | Cam1"},
        {":Cam2", "Cam1 | Cam2 | Cam2 | Cam1"},         {"", "Cam1 | Cam2 | Cam2 | Cam1"},
        {"A.scene:Ghost", "Cam1 | Cam2 | Cam2 | Cam1"}, {"A.scene:Nobody", "- | Cam2 | Cam2 | Cam1"},
        {"a.scene:Cam2", "Cam1 | Cam2 | Cam2 | Cam1"},  {"A.scene:Cam2:Cam3", "- | Cam2 | Cam2 | Cam1"},
        {"Chore:Prop", "Cam1 | - | - | Cam1"},
    };
    // An agent without a camera.
    mpScene->CreateAgentFromInfo(mpScene->AddAgent("Prop", Handle<PropertySet>()));
    ASSERT_TRUE(AgentNamed("Prop"));
    // A record whose agent is not created.
    mpScene->AddAgentInfo("Ghost", Handle<PropertySet>(), Vector3(), Quaternion::Identity, false);
    ASSERT_FALSE(mpScene->FindAgentInfo(Symbol("Ghost"))->mpAgent);
    Scene::CameraLayer* chore1 = mpScene->AddCameraLayer("Chore", 1);
    Scene::CameraLayer* named = mpScene->AddCameraLayer("Cam3", 3);
    Scene::CameraLayer* chore2 = mpScene->AddCameraLayer("Chore", 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Base().SetCamera(Cam(1));
        chore1->SetCamera(Cam(2));
        chore2->SetCamera(Cam(2));
        named->SetCamera(Cam(1));
        mpScene->SetActiveCameraByName(c.text);
        std::string stacks;
        for (const Scene::CameraLayer* layer : {&Base(), chore1, chore2, named}) {
            const Names entries = Stack(*layer);
            stacks += stacks.empty() ? "" : " | ";
            stacks += entries.empty() ? "-" : entries.front();
            EXPECT_LE(entries.size(), 1u);
        }
        EXPECT_EQ(stacks, c.stacks);
    }
}

TEST_F(SceneCamerasTest, ActiveCameraTextsOutliveCallbacksThatReplaceLayersOrTakeTheSceneAway)
{
    // Both "Chore" layers match; the change made on the newer one runs a
    // callback first.
    Scene::CameraLayer* older = mpScene->AddCameraLayer("Chore", 1);
    Scene::CameraLayer* newer = mpScene->AddCameraLayer("Chore", 2);

    // The callback ends the older chore and starts another, whose layer may
    // take the freed place: that layer is not the one the text named.
    Scene::CameraLayer* other = nullptr;
    mScripts.mOnCall = [&](const std::string&) {
        mScripts.mOnCall = nullptr;
        mpScene->RemoveCameraLayer("Chore", 1);
        other = mpScene->AddCameraLayer("Other", 3);
        other->PushCamera(Cam(3));
    };
    mpScene->SetActiveCameraByName("Chore:Cam2");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(Stack(*newer), Names{"Cam2"});
    EXPECT_EQ(Stack(*other), Names{"Cam3"});
    mpScene->RemoveCameraLayer("Other", 3);

    // The callback shuts the scene down and the cache lets it go.
    older = mpScene->AddCameraLayer("Chore", 1);
    older->SetCamera(Cam(1));
    newer->SetCamera(Cam(1));
    HandleObjectInfo* record = mpScene->GetCacheInfo();
    mScripts.mOnCall = [&](const std::string&) {
        mScripts.mOnCall = nullptr;
        mpScene->Shutdown();
        ASSERT_TRUE(record->Unload());
        mpScene = nullptr;
    };
    Scene* scene = mpScene;
    scene->SetActiveCameraByName("Chore:Cam2");
    EXPECT_EQ(mpScene, nullptr);
    EXPECT_EQ(record->mpObject, nullptr);
}

TEST_F(SceneCamerasTest, CameraAgentNamesComeFromCamerasAndFromRecordsNotCreatedYet)
{
    // Only agents with a camera count among the created ones.
    mCameras.Destroy(*AgentNamed("Cam3"));
    // Records without an agent count when their set inherits the camera
    // module, through parents of parents.
    PropertySet& cameraModule = NewSet("module_camera.prop");
    PropertySet& cameraClass = NewSet("class_camera.prop");
    cameraClass.AddParent(cameraModule.GetHandle(), false);
    AgentModules::InitializeModuleKeys();
    auto addRecord = [&](const char* name, PropertySet* parent) {
        Scene::AgentInfo* record =
            mpScene->AddAgentInfo(name, Handle<PropertySet>(), Vector3(), Quaternion::Identity, false);
        if (parent)
            record->mAgentSceneProps.AddParent(parent->GetHandle(), false);
    };
    addRecord("LaterCam", &cameraClass);
    addRecord("LaterProp", nullptr);
    Set<String> names;
    mpScene->GetCameraAgentNames(names);
    AgentModules::ReleaseAll();
    EXPECT_EQ(Names(names.begin(), names.end()), (Names{"Cam1", "Cam2", "LaterCam"}));

    Set<Ptr<Camera>> cameras;
    mpScene->GetCameras(cameras);
    EXPECT_EQ(cameras.size(), 2u);
    EXPECT_TRUE(cameras.Contains(Ptr<Camera>(Cam(1))));
}

} // namespace
} // namespace scene_test
