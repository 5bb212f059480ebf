#include "resource/seams/RenderSeam.h"
#include "scene/cameras/Camera.h"
#include "scene/render/SceneRenderListStandIn.h"
#include "scene/tests/NeutralCamera.h"
#include "SceneTestSupport.h"
#include "shell/seams/SceneSeam.h"

using scene_test::SceneTest;
using scene_test::ScopedSceneSeams;

namespace {

// Logs every step the scene runs on it.
class LoggingObject : public RenderObjectInterface {
public:
    LoggingObject(std::vector<std::string>& log, std::string name, int32_t priority, Agent* agent = nullptr)
        : mLog(log), mName(std::move(name))
    {
        mRenderLayer = priority;
        mpAgent = agent;
    }
    void PrepareToRender() override { mLog.push_back("prepare " + mName); }
    // The stand-in list never calls it: it has no context to give.
    void SubmitToRenderLists(const RenderSubmitContext&) override { mLog.push_back("submit " + mName); }
    uint32_t SetDirty(uint32_t bits) override
    {
        mLog.push_back("dirty " + mName + " " + std::to_string(bits));
        return RenderObjectInterface::SetDirty(bits);
    }
    // Leaves its scene as a real render object does when it is destroyed.
    ~LoggingObject() override
    {
        if (mpJoined)
            mpJoined->RemoveRenderObject(this);
    }
    void Join(Scene& scene)
    {
        mpJoined = &scene;
        scene.AddRenderObject(this);
    }

    Scene* mpJoined = nullptr;

    std::vector<std::string>& mLog;
    std::string mName;
};

class LoggingViewport : public SceneViewportObject {
public:
    LoggingViewport(std::vector<std::string>& log, std::string name, Agent* agent = nullptr)
        : mLog(log), mName(std::move(name))
    {
        mpAgent = agent;
    }
    void BuildRenderList(uint32_t layerMask) override
    {
        mLog.push_back("viewport " + mName + " mask " + std::to_string(layerMask));
    }
    void ClearRenderList() override { mLog.push_back("end " + mName); }
    ~LoggingViewport() override
    {
        if (mpJoined)
            mpJoined->RemoveViewportObject(this);
    }
    void Join(Scene& scene)
    {
        mpJoined = &scene;
        scene.AddViewportObject(this);
    }

    Scene* mpJoined = nullptr;

    std::vector<std::string>& mLog;
    std::string mName;
};

// What the renderer was told and what the camera answers.
struct RenderHookLog {
    static inline std::vector<SceneAfterEffects> sEffects;
    static inline std::vector<std::pair<float, float>> sShadows;
    static inline CameraAfterEffects sCamera;
    static inline bool sbShadowUpdate = false;
    static inline int sShadowFrames = 0;
    static inline bool sbShadowManagers = false;
};

// The renderer's side of the scenes, into the log; shadow managers once the
// test wants them.
class RenderHooks : public RenderSeam {
public:
    void SetAfterEffects(const SceneAfterEffects& effects) override { RenderHookLog::sEffects.push_back(effects); }
    void Set2DShadowIntensities(float background, float contour) override
    {
        RenderHookLog::sShadows.emplace_back(background, contour);
    }
    ShadowManager* ShadowManagerCreate(Scene*) override
    {
        static int manager = 0;
        return RenderHookLog::sbShadowManagers ? reinterpret_cast<ShadowManager*>(&manager) : nullptr;
    }
    bool ShadowManagerUpdate(ShadowManager*) override { return RenderHookLog::sbShadowUpdate; }
    void ShadowManagerEndFrame(ShadowManager*) override { ++RenderHookLog::sShadowFrames; }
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
        RenderHookLog::sEffects.clear();
        RenderHookLog::sShadows.clear();
        RenderHookLog::sCamera = CameraAfterEffects();
        RenderHookLog::sShadowFrames = 0;
        RenderHookLog::sbShadowManagers = false;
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
    RenderHooks mRenderHooks;
    ScopedSeam<RenderSeam> mInstallRenderHooks{&mRenderHooks};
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
        Member third(&scene);
        EXPECT_EQ(Scene::RenderObjectList::Next(first()), &third);
        // The same layer leaves it where it is; a new one moves it behind its equals.
        third.SetRenderLayer(0);
        EXPECT_EQ(Scene::RenderObjectList::Next(first()), &third);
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
    auto* scene = new Scene;
    Member member(scene);
    View view;
    view.mpScene = scene;
    scene->AddViewportObject(&view);
    delete scene;
    EXPECT_EQ(member.mpScene, nullptr);
    EXPECT_EQ(view.mpScene, nullptr);
}

TEST_F(SceneRenderTest, ChangeBitsAreSentOnceBetweenTwoBuilds)
{
    Scene& scene = NewScene("Dock.scene");
    Agent* hidden = HiddenAgent(scene);
    LoggingObject a(mLog, "a", 0), b(mLog, "b", 1, hidden);
    a.Join(scene);
    b.Join(scene);
    uint32_t mask = 1;

    scene.MarkRenderObjectsDirty(1);
    scene.MarkRenderObjectsDirty(1 | 4);
    scene.MarkRenderObjectsDirty(4);
    EXPECT_EQ(mLog, (std::vector<std::string>{"dirty a 1", "dirty b 1", "dirty a 4", "dirty b 4"}));

    // A hidden scene keeps its pending bits until its first build.
    mLog.clear();
    scene.SetHidden(true);
    scene.BuildRenderLists(TheCamera(), 0, mask);
    scene.MarkRenderObjectsDirty(1);
    EXPECT_TRUE(mLog.empty());
    scene.SetHidden(false);
    scene.BuildRenderLists(nullptr, 0, mask);
    scene.MarkRenderObjectsDirty(1);
    EXPECT_EQ(mLog, (std::vector<std::string>{"dirty a 1", "dirty b 1"}));
}

TEST_F(SceneRenderTest, BuildingSubmitsVisibleObjectsForTheCameraThenTheViewports)
{
    Scene& scene = NewScene("Dock.scene");
    Agent* hidden = HiddenAgent(scene);
    LoggingObject a(mLog, "a", 0), b(mLog, "b", 1, hidden), c(mLog, "c", 2);
    LoggingViewport v(mLog, "v"), w(mLog, "w", hidden);
    for (LoggingObject* object : {&a, &b, &c})
        object->Join(scene);
    v.Join(scene);
    w.Join(scene);
    EXPECT_EQ(scene.CountVisibleViewports(), 1);
    uint32_t mask = 6;

    scene.MarkRenderObjectsDirty(2);
    mLog.clear();
    scene.BuildRenderLists(TheCamera(), 3, mask);
    EXPECT_EQ(mLog, (std::vector<std::string>{"viewport v mask 6"}));
    EXPECT_EQ(scene.mRenderDirtyMask, 0u);
    const std::vector<SceneRenderListStandIn::Submission>& sent = ListOf(scene).mSubmissions;
    ASSERT_EQ(sent.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(sent[i].mpObject, i == 0 ? static_cast<RenderObjectInterface*>(&a) : &c);
        EXPECT_EQ(sent[i].mpCamera, TheCamera());
        EXPECT_EQ(sent[i].mCullingMode, 3);
        EXPECT_EQ(sent[i].mLayerMask, 6u);
        EXPECT_FALSE(sent[i].mbViewport);
    }
    EXPECT_EQ(ListOf(scene).mSortCounts[1], 1);
    EXPECT_EQ(ListOf(scene).mSortCounts[0], 0);

    // Without a camera only the viewports run, and the bits are still cleared.
    scene.MarkRenderObjectsDirty(2);
    mLog.clear();
    scene.BuildRenderLists(nullptr, 3, mask);
    EXPECT_EQ(mLog, (std::vector<std::string>{"viewport v mask 6"}));
    EXPECT_EQ(scene.mRenderDirtyMask, 0u);

    // A hidden scene builds nothing and tells the renderer nothing.
    scene.SetHidden(true);
    mLog.clear();
    RenderHookLog::sShadows.clear();
    scene.BuildRenderLists(TheCamera(), 3, mask);
    EXPECT_TRUE(mLog.empty());
    EXPECT_TRUE(RenderHookLog::sShadows.empty());
}

TEST_F(SceneRenderTest, EndFrameClearsEveryLayerOfHiddenScenesToo)
{
    Scene& scene = NewScene("Dock.scene");
    LoggingViewport v(mLog, "v");
    v.Join(scene);
    scene.SetHidden(true);
    scene.EndFrame();
    EXPECT_EQ(ListOf(scene).mClearCount, 1);
    EXPECT_EQ(mLog, (std::vector<std::string>{"end v"}));
    scene.RemoveViewportObject(&v);
    scene.RemoveViewportObject(&v);
    EXPECT_EQ(scene.GetViewports().GetCount(), 0);
}

TEST_F(SceneRenderTest, AfterEffectsComeFromTheCameraWhereItHasThemAndAreLeftAloneWhenOff)
{
    Scene& scene = NewScene("Dock.scene");
    scene.m2DShadowBIntensity = 0.25f;
    scene.m2DShadowCIntensity = 0.75f;
    scene.mFXColorOpacity = 0.5f;
    scene.mFXLevelsBlack = 0.1f;
    scene.mFXLevelsSaturationRGB = 0.7f;
    scene.mbFXCartoonEnabled = true;
    RenderHookLog::sCamera.mbRadialBlurEnabled = true;
    RenderHookLog::sCamera.mRadialBlur.mIntensity = 0.9f;
    RenderHookLog::sCamera.mRadialBlur.mScale = 2.0f;
    RenderHookLog::sCamera.mFXExtraValue = 5.0f;
    uint32_t mask = 1;

    // Effects off: the shadow values only, even with a blurring camera.
    scene.mbAfterEffectEnabled = false;
    scene.BuildRenderLists(TheCamera(), 0, mask);
    EXPECT_TRUE(RenderHookLog::sEffects.empty());
    ASSERT_EQ(RenderHookLog::sShadows.size(), 1u);
    EXPECT_EQ(RenderHookLog::sShadows[0], std::make_pair(0.25f, 0.75f));

    scene.mbAfterEffectEnabled = true;
    scene.BuildRenderLists(TheCamera(), 0, mask);
    scene.BuildRenderLists(nullptr, 0, mask);
    ASSERT_EQ(RenderHookLog::sEffects.size(), 2u);
    const SceneAfterEffects& withCamera = RenderHookLog::sEffects[0];
    EXPECT_EQ(withCamera.mRadialBlur.mIntensity, 0.9f);
    EXPECT_EQ(withCamera.mRadialBlur.mScale, 2.0f);
    EXPECT_EQ(withCamera.mCameraEffectValue, 0.0f); // its effect switch is off
    EXPECT_EQ(withCamera.mColorOpacity, 0.5f);
    EXPECT_EQ(withCamera.mLevels[0], 0.1f);
    EXPECT_EQ(withCamera.mLevels[6], 0.7f);
    EXPECT_TRUE(withCamera.mbCartoonEnabled);
    const SceneAfterEffects& without = RenderHookLog::sEffects[1];
    EXPECT_EQ(without.mRadialBlur.mIntensity, 0.0f);
    EXPECT_EQ(without.mRadialBlur.mOuterRadius, 1.0f);
    EXPECT_EQ(without.mRadialBlur.mScale, 0.5f);
    EXPECT_EQ(without.mRadialBlur.mTint.a, 1.0f);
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
    late.Join(scene);
    scene.PrepareToRender();
    EXPECT_EQ(mLog, (std::vector<std::string>{"prepare a"}));
    scene.Shutdown();
    scene.Initialize();
    scene.PrepareToRender();
    EXPECT_EQ(mLog, (std::vector<std::string>{"prepare a", "prepare a", "prepare late"}));
    scene.Shutdown();
}

TEST_F(SceneRenderTest, ShadowStepsNeedAShadowManager)
{
    Scene& plain = NewScene("Plain.scene");
    EXPECT_FALSE(plain.UpdateShadows());
    plain.FinishShadowFrame();

    RenderHookLog::sbShadowManagers = true;
    Scene& lit = NewScene("Lit.scene");
    RenderHookLog::sbShadowUpdate = true;
    EXPECT_TRUE(lit.UpdateShadows());
    RenderHookLog::sbShadowUpdate = false;
    EXPECT_FALSE(lit.UpdateShadows());
    lit.FinishShadowFrame();
    EXPECT_EQ(RenderHookLog::sShadowFrames, 1);
}

// The frame render reaches the scenes through the shell's seam: visible
// scenes prepare, in list order; every scene ends its frame.
TEST_F(SceneRenderTest, TheFrameRenderPreparesVisibleScenesAndEndsEveryScenesFrame)
{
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
