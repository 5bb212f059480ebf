/*
 * Checks what a scene does with the render objects and viewports that join it, and how a scene's
 * look and a camera merge into after effects. Logging objects and viewports write to the fixture's
 * mLog when the scene calls them, so comparing that list checks which calls were made and in what
 * order. The camera's answer sits in a static that a test fills and the fixture resets.
 * Preparation is tied to the scene's start, so the order of joining, Initialize and
 * PrepareToRender matters.
 */
#include "scene/cameras/Camera.h"
#include "scene/render/SceneAfterEffects.h"
#include "scene/render/SceneLook.h"
#include "scene/render/SceneRenderListStandIn.h"
#include "scene/tests/NeutralCamera.h"
#include "scene/tests/RenderLoggingObjects.h"
#include "SceneTestSupport.h"
#include "shell/seams/SceneSeam.h"

using scene_test::LoggingObject;
using scene_test::LoggingViewport;
using scene_test::SceneTest;
using scene_test::ScopedSceneSeams;

namespace {

// What the camera answers.
struct RenderHookLog {
    static inline CameraAfterEffects sCamera;
};

// A camera whose own after effects are the log's.
class EffectsCamera : public scene_test::NeutralCamera {
public:
    Ptr<Agent> GetAgent() const override { return {}; }
    Vector2 WindowToViewport(float x, float y) override { return Vector2(x, y); }
    Vector3 ScreenToWorld(float, float) override { return Vector3(); }
    void SetFOV(float) override {}
    void SetOrthographic(bool) override {}
    bool IsBoundingBoxVisible(const BoundingBox&, const Transform&, const Vector3&) override { return true; }
    bool GetAfterEffects(CameraAfterEffects& out) override
    {
        out = RenderHookLog::sCamera;
        return true;
    }
};

// The list a scene makes while no render-object library is installed.
SceneRenderListStandIn& ListOf(Scene& scene)
{
    return static_cast<SceneRenderListStandIn&>(scene.GetRenderList());
}

class SceneRenderTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // The static outlives a test, so without this reset the effects one test set would leak
        // into the next.
        RenderHookLog::sCamera = CameraAfterEffects();
    }
    void TearDown() override
    {
        for (Ptr<Agent>& agent : mAgents)
            Agent::DestroyAgent(agent);
        SceneTest::TearDown();
    }

    // An agent of the scene that is hidden; destroyed with the test.
    Agent* HiddenAgent(Scene& scene)
    {
        mAgents.push_back(Agent::Create("Hidden", Ptr<Scene>(&scene)));
        mAgents.back()->mbHidden = true;
        return mAgents.back().get();
    }

    Camera* TheCamera() { return &mCamera; }

    std::vector<std::string> mLog;
    std::vector<Ptr<Agent>> mAgents;
    EffectsCamera mCamera;
};

TEST_F(SceneRenderTest, RenderObjectsAreOrderedByPriorityAndKeepTheirOrderWithinOne)
{
    Scene& scene = NewScene("Dock.scene");
    LoggingObject a(mLog, "2a", 2), b(mLog, "1", 1), c(mLog, "2b", 2), d(mLog, "0", 0);
    for (LoggingObject* object : {&a, &b, &c, &d})
        object->Join(scene);
    auto order = [&] {
        std::vector<std::string> names;
        for (RenderObjectInterface* o = scene.GetRenderObjects().GetHead(); o; o = Scene::RenderObjectList::Next(o))
            names.push_back(static_cast<LoggingObject*>(o)->mName);
        return names;
    };
    EXPECT_EQ(order(), (std::vector<std::string>{"0", "1", "2a", "2b"}));

    // A priority change moves the object behind those of its new priority.
    a.mRenderLayer = 0;
    // Writing mRenderLayer alone leaves the list as it is; adding an object that is already in it
    // moves it without making a second entry. With layer 0, "2a" lands behind "0" and ahead of
    // "1"; the names keep the old layers.
    scene.AddRenderObject(&a);
    EXPECT_EQ(order(), (std::vector<std::string>{"0", "2a", "1", "2b"}));
    scene.RemoveRenderObject(&b);
    scene.RemoveRenderObject(&b);
    EXPECT_EQ(order(), (std::vector<std::string>{"0", "2a", "2b"}));
    EXPECT_EQ(scene.GetRenderObjects().GetCount(), 3);
}

// An object made for a scene joins it, moves when its layer changes and
// leaves it when destroyed.
TEST_F(SceneRenderTest, AnObjectMadeForASceneJoinsMovesAndLeavesIt)
{
    struct Member : RenderObjectInterface {
        using RenderObjectInterface::RenderObjectInterface;
        void SubmitToRenderLists(const RenderSubmitContext&) override {}
    };
    Scene& scene = NewScene("Dock.scene");
    Member low(&scene), high(&scene);
    high.SetRenderLayer(2);
    EXPECT_EQ(high.mRenderDirty, 7u);
    auto first = [&] { return scene.GetRenderObjects().GetHead(); };
    {
        // At this point low is at layer 0 and high at 2, so third, starting at 0, goes in between:
        // behind its equal and ahead of the higher layer.
        Member third(&scene);
        EXPECT_EQ(Scene::RenderObjectList::Next(first()), &third);
        // The same layer leaves it where it is; a new one moves it behind its equals.
        third.SetRenderLayer(0);
        EXPECT_EQ(Scene::RenderObjectList::Next(first()), &third);
        // Moving low to 1 makes the order third (0), low (1), high (2). When the block ends, third
        // leaves the list as it is destroyed, which makes low the head again.
        low.SetRenderLayer(1);
        EXPECT_EQ(first(), &third);
        EXPECT_EQ(scene.GetRenderObjects().GetCount(), 3);
    }
    EXPECT_EQ(scene.GetRenderObjects().GetCount(), 2);
    EXPECT_EQ(first(), &low);
    EXPECT_EQ(low.SetDirty(8), 15u);
    low.ClearDirty();
    EXPECT_EQ(low.mRenderDirty, 0u);
}

// An object that outlives its scene by mistake no longer points at it.
TEST_F(SceneRenderTest, ASceneThatGoesFirstLetsGoOfItsObjects)
{
    struct Member : RenderObjectInterface {
        using RenderObjectInterface::RenderObjectInterface;
        void SubmitToRenderLists(const RenderSubmitContext&) override {}
    };
    struct View : SceneViewportObject {
        void BuildRenderList(uint32_t) override {}
        void ClearRenderList() override {}
    };
    // Made on the heap so that it can be deleted ahead of the member and the view, which live
    // until the test ends. Their pointers must be cleared by then, or the member's destructor
    // would try to leave a scene that is gone.
    auto* scene = new Scene;
    Member member(scene);
    View view;
    view.mpScene = scene;
    scene->AddViewportObject(&view);
    delete scene;
    EXPECT_EQ(member.mpScene, nullptr);
    EXPECT_EQ(view.mpScene, nullptr);
}

TEST_F(SceneRenderTest, EndFrameClearsEveryLayerOfHiddenScenesToo)
{
    Scene& scene = NewScene("Dock.scene");
    LoggingViewport v(mLog, "v");
    v.Join(scene);
    // Hiding a scene keeps it from being prepared by the frame render but not from ending its
    // frame; its render list and viewports still have to be cleared.
    scene.SetHidden(true);
    scene.EndFrame();
    EXPECT_EQ(ListOf(scene).mClearCount, 1);
    EXPECT_EQ(mLog, (std::vector<std::string>{"end v"}));
    scene.RemoveViewportObject(&v);
    scene.RemoveViewportObject(&v);
    EXPECT_EQ(scene.GetViewports().GetCount(), 0);
}

TEST_F(SceneRenderTest, AfterEffectsComeFromTheCameraWhereItHasThem)
{
    // Look and camera get different values, so each result below shows its source. The scene's
    // colour opacity comes through although its colour switch was left unset, so a value can
    // arrive without its switch.
    SceneLook look;
    look.mFXColorOpacity = 0.5f;
    look.mFXLevelsBlack = 0.1f;
    look.mFXLevelsSaturationRGB = 0.7f;
    look.mbFXCartoonEnabled = true;
    look.mbSortedAlphaEnabled = true;
    look.mFXAmbientOcclusionRadius = 2.5f;
    RenderHookLog::sCamera.mbRadialBlurEnabled = true;
    RenderHookLog::sCamera.mRadialBlur.mIntensity = 0.9f;
    RenderHookLog::sCamera.mRadialBlur.mScale = 2.0f;
    RenderHookLog::sCamera.mFXExtraValue = 5.0f;
    RenderHookLog::sCamera.mDepthOfField[0] = 9.0f;

    const SceneAfterEffects withCamera = MergeAfterEffects(look, TheCamera());
    EXPECT_EQ(withCamera.mRadialBlur.mIntensity, 0.9f);
    EXPECT_EQ(withCamera.mRadialBlur.mScale, 2.0f);
    EXPECT_EQ(withCamera.mCameraEffectValue, 0.0f); // its effect switch is off
    EXPECT_EQ(withCamera.mColorOpacity, 0.5f);
    EXPECT_EQ(withCamera.mLevels[0], 0.1f);
    EXPECT_EQ(withCamera.mLevels[6], 0.7f);
    EXPECT_TRUE(withCamera.mbCartoonEnabled);
    // The switches of the same merge: the camera's blur, the scene's sorted
    // alpha and occlusion radius; its depth of field and motion blur values.
    EXPECT_TRUE(withCamera.mbRadialBlur);
    EXPECT_FALSE(withCamera.mbCameraFX);
    EXPECT_FALSE(withCamera.mbColor);
    EXPECT_TRUE(withCamera.mbSortedAlpha);
    EXPECT_EQ(withCamera.mAmbientOcclusionRadius, 2.5f);
    EXPECT_TRUE(withCamera.mbCameraValues);
    EXPECT_EQ(withCamera.mDepthOfField[0], 9.0f);
    EXPECT_EQ(withCamera.mMotionBlurIntensity, 5.0f);

    // No camera is a valid input: the blur falls back to neutral values, with intensity 0 and
    // scale 0.5 in place of the camera's 0.9 and 2.0, and mbCameraValues tells that no camera took
    // part.
    const SceneAfterEffects without = MergeAfterEffects(look, nullptr);
    EXPECT_EQ(without.mRadialBlur.mIntensity, 0.0f);
    EXPECT_EQ(without.mRadialBlur.mOuterRadius, 1.0f);
    EXPECT_EQ(without.mRadialBlur.mScale, 0.5f);
    EXPECT_EQ(without.mRadialBlur.mTint.a, 1.0f);
    EXPECT_FALSE(without.mbRadialBlur);
    EXPECT_FALSE(without.mbCameraValues);
}

TEST_F(SceneRenderTest, RenderObjectsArePreparedOncePerInitialization)
{
    Scene& scene = NewScene("Dock.scene");
    Agent* hidden = HiddenAgent(scene);
    LoggingObject a(mLog, "a", 0), b(mLog, "b", 0, hidden), late(mLog, "late", 0);
    a.Join(scene);
    b.Join(scene);
    scene.Initialize();
    scene.PrepareToRender();
    // Joining after the first preparation is too late for this run: the second call prepares
    // neither late nor a again.
    late.Join(scene);
    scene.PrepareToRender();
    EXPECT_EQ(mLog, (std::vector<std::string>{"prepare a"}));
    scene.Shutdown();
    // A restart makes the scene prepare afresh, and the objects are still members without joining
    // again. The log was not cleared, so it holds "prepare a" from the first run, then a and late;
    // b is skipped both times because its agent is hidden.
    scene.Initialize();
    scene.PrepareToRender();
    EXPECT_EQ(mLog, (std::vector<std::string>{"prepare a", "prepare a", "prepare late"}));
    scene.Shutdown();
}

// The frame render reaches the scenes through the shell's seam: visible
// scenes prepare, in list order; every scene ends its frame.
TEST_F(SceneRenderTest, TheFrameRenderPreparesVisibleScenesAndEndsEveryScenesFrame)
{
    // The numbers set the scene order, not the order of creation: 1, 3, 5 gives back, hidden,
    // front.
    Scene& front = NewScene("Front.scene", 5);
    Scene& back = NewScene("Back.scene", 1);
    Scene& hidden = NewScene("Hidden.scene", 3);
    LoggingObject f(mLog, "front", 0), b(mLog, "back", 0), h(mLog, "hidden", 0);
    LoggingViewport fv(mLog, "front view"), bv(mLog, "back view"), hv(mLog, "hidden view");
    f.Join(front);
    b.Join(back);
    h.Join(hidden);
    fv.Join(front);
    bv.Join(back);
    hv.Join(hidden);
    for (Scene* scene : {&front, &back, &hidden})
        scene->Initialize();
    hidden.SetHidden(true);

    ScopedSceneSeams seams;
    SceneSeam::Get().PrepareToRenderVisibleScenes();
    // The repeat logs nothing, since both visible scenes were already prepared after their start.
    SceneSeam::Get().PrepareToRenderVisibleScenes();
    EXPECT_EQ(mLog, (std::vector<std::string>{"prepare back", "prepare front"}));
    mLog.clear();
    SceneSeam::Get().EndFrameAllScenes();
    EXPECT_EQ(mLog, (std::vector<std::string>{"end back view", "end hidden view", "end front view"}));
    EXPECT_EQ(ListOf(hidden).mClearCount, 1);
    for (Scene* scene : {&front, &back, &hidden})
        scene->Shutdown();
}

} // namespace
