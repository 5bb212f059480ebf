#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "CameraTestSupport.h"
#include "meta/MathTypeDescriptions.h"
#include "navigation/cameras/CameraDistanceCompare.h"
#include "scene/lights/LightInstance.h"
#include "scene/modules/Selectable.h"
#include "scene/render/SceneAfterEffects.h"
#include "scene/tests/CameraTestSupport.h"
#include "shell/seams/NavigationSeam.h"

namespace camera_test {
namespace {

TEST_F(CameraTest, TheSchemaFileHoldsEveryKeyWithItsDefault)
{
    PropertySet* schema = AgentModules::GetHandle(AgentModules::eCamera).GetObject();
    ASSERT_NE(schema, nullptr);
    float fov = 0.0f;
    bool exclude = true;
    Color tint;
    EXPECT_TRUE(schema->GetKeyValue(Symbol("Field of View"), fov, 0));
    EXPECT_EQ(fov, 60.0f);
    EXPECT_TRUE(schema->GetKeyValue(Symbol("Exclude from Auto Director"), exclude, 0));
    EXPECT_FALSE(exclude);
    EXPECT_TRUE(schema->GetKeyValue(Symbol("FX Radial Blur Tint"), tint, 0));
    EXPECT_EQ(tint, Color(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(schema->GetNumKeys(false), 36);
}

TEST_F(CameraTest, OnlyAgentsInheritingTheModuleGetACamera)
{
    Scene& scene = NewScene("A.scene");
    Ptr<Agent> camera = MakeCameraAgent(scene, "cam");
    Ptr<Agent> plain = MakeAgent(scene, "plain", &NewSceneSet("plain"));
    scene.Initialize();
    EXPECT_NE(CameraOf(*camera), nullptr);
    EXPECT_EQ(NavigationCamera::GetAgentCamera(*plain), nullptr);
}

TEST_F(CameraTest, RadialBlurKeysAreClampedAndKeepTheRadiiInOrder)
{
    Scene& scene = NewScene("A.scene");
    NavigationCamera* camera = MakeCamera(scene, "cam");
    Agent& agent = *camera->GetAgent();
    SetKey(agent, "FX Radial Blur Intensity", -1.0f);
    EXPECT_EQ(camera->GetFXRadialBlurIntensity(), 0.0f);
    SetKey(agent, "FX Radial Blur Intensity", 5.0f);
    EXPECT_EQ(camera->GetFXRadialBlurIntensity(), 2.0f);
    SetKey(agent, "FX Radial Blur Tint Intensity", 1.5f);
    EXPECT_EQ(camera->GetFXRadialBlurTintIntensity(), 1.5f);
    SetKey(agent, "FX Radial Blur Scale", -3.0f);
    EXPECT_EQ(camera->GetFXRadialBlurScale(), 0.0f);

    SetKey(agent, "FX Radial Blur Out Radius", 0.5f);
    SetKey(agent, "FX Radial Blur In Radius", 0.7f);
    EXPECT_EQ(camera->GetFXRadialBlurInnerRadius(), 0.0f);
    SetKey(agent, "FX Radial Blur In Radius", 0.3f);
    SetKey(agent, "FX Radial Blur Out Radius", 0.3f);
    EXPECT_EQ(camera->GetFXRadialBlurOuterRadius(), 0.5f);
    SetKey(agent, "FX Radial Blur Out Radius", 7.0f);
    EXPECT_EQ(camera->GetFXRadialBlurOuterRadius(), 1.0f);
}

TEST_F(CameraTest, ColourTintKeysMarkTheScenesRenderObjectsOnlyWhenTheyChange)
{
    Scene& scene = NewScene("A.scene");
    NavigationCamera* camera = MakeCamera(scene, "cam");
    scene_test::DirtyCounter counter(scene);
    Agent& agent = *camera->GetAgent();
    // The scene sends each change bit once a frame: start each step afresh.
    auto set = [&](const char* key, const auto& value) {
        scene.mRenderDirtyMask = 0;
        SetKey(agent, key, value);
    };
    set("FX Color Enabled", false);
    set("FX Color Opacity", 0.5f);
    set("FX Color Tint", Color(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(counter.mBits.empty());
    set("FX Color Enabled", true);
    set("FX Color Tint", Color(0.0f, 1.0f, 0.0f, 1.0f));
    set("FX Color Opacity", 0.25f);
    EXPECT_EQ(counter.mBits, std::vector<uint32_t>({1, 1, 1}));
    EXPECT_TRUE(camera->mFXColorActive);
    EXPECT_EQ(camera->mFXColor, Color(0.0f, 1.0f, 0.0f, 1.0f));
}

TEST_F(CameraTest, TheActiveCamerasOwnEffectsWinOverTheScenesWhereEnabled)
{
    Scene& scene = NewScene("A.scene");
    Ptr<Agent> agent = MakeCameraAgent(scene, "cam");
    agent->GetAgentProps()->SetKeyValue(Symbol("Camera Push"), true, true);
    scene.Initialize();
    scene.mLook.mbAfterEffectEnabled = true;
    scene.mLook.mFXColor = Color(0.0f, 0.0f, 1.0f, 1.0f);
    scene.mLook.mFXColorOpacity = 0.75f;
    SetKey(*agent, "FX Radial Blur Enabled", true);
    SetKey(*agent, "FX Radial Blur Intensity", 1.5f);
    SetKey(*agent, "FX Radial Blur Out Radius", 0.5f);
    SetKey(*agent, "FX Motion Blur Enabled", true);
    SetKey(*agent, "FX Motion Blur Intensity", 0.25f);
    const SceneAfterEffects toldEffects = MergeAfterEffects(scene.mLook, scene.GetActiveCamera());
    EXPECT_EQ(toldEffects.mRadialBlur.mIntensity, 1.5f);
    EXPECT_EQ(toldEffects.mRadialBlur.mOuterRadius, 0.5f);
    EXPECT_EQ(toldEffects.mRadialBlur.mTint, Color(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(toldEffects.mCameraEffectValue, 0.25f);
    // The camera's colour effect is off: the scene's holds.
    EXPECT_EQ(toldEffects.mColorTint, Color(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(toldEffects.mColorOpacity, 0.75f);
}

TEST_F(CameraTest, TheDelayedMotionBlurIsResetThroughItsKey)
{
    Scene& scene = NewScene("A.scene");
    NavigationCamera* camera = MakeCamera(scene, "cam");
    SetKey(*camera->GetAgent(), "FX Delay Motion Blur", true);
    EXPECT_TRUE(camera->mbFXDelayMotionBlur);
    camera->ResetDelayMotionBlur();
    EXPECT_TRUE(camera->mbFXDelayMotionBlur);
    PropertySet::UpdateAllPendingCallbacks();
    EXPECT_FALSE(camera->mbFXDelayMotionBlur);
}

TEST_F(CameraTest, APushedCameraIsActiveUntilItIsPoppedOrDestroyed)
{
    Scene& scene = NewScene("A.scene");
    Ptr<Agent> first = MakeCameraAgent(scene, "first");
    Ptr<Agent> second = MakeCameraAgent(scene, "second");
    // Already true when the camera is attached: pushed at once.
    second->GetAgentProps()->SetKeyValue(Symbol("Camera Push"), true, true);
    scene.Initialize();
    EXPECT_EQ(scene.GetActiveCamera(), CameraOf(*second));
    EXPECT_EQ(second->GetCamera(), CameraOf(*second));

    SetKey(*first, "Camera Push", true);
    EXPECT_EQ(scene.GetActiveCamera(), CameraOf(*first));
    SetKey(*first, "Camera Push", false);
    EXPECT_EQ(scene.GetActiveCamera(), CameraOf(*second));

    Agent::DestroyAgent(second);
    EXPECT_EQ(scene.GetActiveCamera(), nullptr);
}

TEST_F(CameraTest, ACameraMadeActiveWithoutAPushTellsItsSceneWhenItIsDestroyed)
{
    Scene& scene = NewScene("A.scene");
    Ptr<Agent> agent = MakeCameraAgent(scene, "cam");
    scene.Initialize();
    scene.ActivateCamera(CameraOf(*agent));
    ASSERT_EQ(scene.GetActiveCamera(), CameraOf(*agent));
    scene_test::DirtyCounter counter(scene);
    scene.mRenderDirtyMask = 0;
    Agent::DestroyAgent(agent);
    // The camera change reached the scene's render objects at once.
    EXPECT_EQ(counter.mBits, std::vector<uint32_t>({1}));
    EXPECT_EQ(scene.GetActiveCamera(), nullptr);
}

TEST_F(CameraTest, AShadowFitPlacesTheNodeBehindTheSphere)
{
    Scene& scene = NewScene("A.scene");
    NavigationCamera* camera = MakeCamera(scene, "cam");
    EXPECT_FALSE(camera->FitOrthoToSphere(Sphere(Vector3(), 1.0f), Vector3(0, 0, 1)));
    camera->SetOrthographic(true);
    ASSERT_TRUE(camera->FitOrthoToSphere(Sphere(Vector3(1, 2, 3), 1.0f), Vector3(0, 0, 1)));
    EXPECT_EQ(camera->mFarClip, 50.0f);
    EXPECT_EQ(camera->mNearClip, 0.1f);
    EXPECT_EQ(camera->GetAgent()->GetWorldPosition(), Vector3(1, 2, 3.0f - 1.1f));
    EXPECT_EQ(camera->mLocalPlanes[eFrustumA].mDistance, 1.0f);
    // Radius 0 is taken as 0.005; a second fit leaves the near plane at +0.1.
    ASSERT_TRUE(camera->FitOrthoToSphere(Sphere(Vector3(), 0.0f), Vector3(1, 0, 0)));
    EXPECT_EQ(camera->mOrthoRight, 0.005f);
    EXPECT_EQ(camera->mLocalPlanes[eFrustumNear].mDistance, 0.1f);
    EXPECT_EQ(camera->GetAgent()->GetWorldPosition(), Vector3(-1.1f * 0.005f, 0, 0));
    // The view follows the moved node.
    EXPECT_NEAR(camera->GetViewMatrix().m[3][0], -1.1f * 0.005f, 1e-7);
}

// A shadow-casting light makes its shadow cameras as camera agents, turns
// them orthographic and fits them to what they must see.
TEST_F(CameraTest, ALightsShadowCamerasAreOrthographicCamerasThatFit)
{
    Scene& scene = NewScene("A.scene");
    scene.Initialize();
    Ptr<Agent> lamp = MakeAgent(scene, "Lamp", &NewSceneSet("Lamp", {AgentModules::GetHandle(AgentModules::eLight)}));
    lamp->GetSceneProperties()->SetKeyValue(Symbol("Light Type"), LightType(LightType::eDirectionalShadows), true);
    Agent::SetupPendingAgents();
    auto* light = lamp->GetNode()->GetObjData<LightInstance>(Symbol(), false);
    ASSERT_NE(light, nullptr);
    ASSERT_TRUE(light->UpdateShadowCameras(1));
    auto* camera = dynamic_cast<NavigationCamera*>(light->GetShadowCamera(0));
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetAgent()->GetName().ToStdString(), "LampLIGHT_CAM_0");
    EXPECT_TRUE(camera->mbCustomProjection);
    EXPECT_EQ(camera->mHFOV, 180.0f);
    EXPECT_EQ(camera->mLocalPlanes[eFrustumA].mNormal, Vector3(-1, 0, 0));
    ASSERT_TRUE(camera->FitOrthoToSphere(Sphere(Vector3(0, 0, 20), 2.0f), Vector3(0, 0, 1)));
    // The fitted box holds the sphere and nothing beside it.
    const Transform none;
    EXPECT_TRUE(camera->IsSphereVisible(Sphere(Vector3(0, 0, 20), 2.0f), none, NavigationCamera::kUnitScale));
    EXPECT_FALSE(camera->IsSphereVisible(Sphere(Vector3(10, 0, 20), 2.0f), none, NavigationCamera::kUnitScale));
    const Matrix4& projection = camera->GetProjectionMatrix();
    EXPECT_EQ(projection.m[0][0], 2.0f / 4.0f);
    EXPECT_EQ(projection.m[2][3], 0.0f);
}

TEST_F(CameraTest, CamerasSortNearestFirst)
{
    Scene& scene = NewScene("A.scene");
    std::vector<Ptr<Agent>> agents;
    for (const char* name : {"five", "two", "nine"})
        agents.push_back(MakeCameraAgent(scene, name));
    Ptr<Agent> reference = MakeAgent(scene, "reference", &NewSceneSet("reference"));
    scene.Initialize();
    Place(*reference, Vector3(1, 1, 1), Quaternion());
    Place(*agents[0], Vector3(1, 1, 6), Quaternion());
    Place(*agents[1], Vector3(1, 3, 1), Quaternion());
    Place(*agents[2], Vector3(-8, 1, 1), Quaternion());
    std::vector<Ptr<Camera>> cameras;
    for (const Ptr<Agent>& agent : agents)
        cameras.emplace_back(CameraOf(*agent));
    std::sort(cameras.begin(), cameras.end(), CameraDistanceCompare(reference));
    std::vector<std::string> order;
    for (const Ptr<Camera>& camera : cameras)
        order.push_back(camera->GetAgent()->GetName().ToStdString());
    EXPECT_EQ(order, std::vector<std::string>({"two", "five", "nine"}));
    EXPECT_FALSE(CameraDistanceCompare(reference)(cameras[0], cameras[0]));
}

// Picking asks the real camera for the ray under the window position.
TEST_F(CameraTest, PickingFindsTheAgentUnderTheScreenPoint)
{
    Scene& scene = NewScene("A.scene");
    Ptr<Agent> cam = MakeCameraAgent(scene, "cam");
    cam->GetAgentProps()->SetKeyValue(Symbol("Camera Push"), true, true);
    auto selectable = [&](const char* name) {
        PropertySet& set = NewSceneSet(name, {AgentModules::GetHandle(AgentModules::eSelectable)});
        set.SetKeyValue(Symbol("Extents Min"), Vector3(-0.5f, -0.5f, -0.5f), true);
        set.SetKeyValue(Symbol("Extents Max"), Vector3(0.5f, 0.5f, 0.5f), true);
        return MakeAgent(scene, name, &set);
    };
    Ptr<Agent> ahead = selectable("ahead");
    Ptr<Agent> left = selectable("left");
    scene.Initialize();
    Place(*ahead, Vector3(0, 0, 10), Quaternion());
    Place(*left, Vector3(3, 0, 10), Quaternion());
    Vector3 screen;
    CameraOf(*cam)->WorldToScreen(screen, Vector3(3, 0, 10));
    const int leftX = int(screen.x * 800.0f);

    Selectable* centre = Selectable::Pick(400, 300, false, nullptr);
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->mpAgent.get(), ahead.get());
    Selectable* atLeft = Selectable::Pick(leftX, 300, false, nullptr);
    ASSERT_NE(atLeft, nullptr);
    EXPECT_EQ(atLeft->mpAgent.get(), left.get());
    EXPECT_EQ(Selectable::Pick(790, 10, false, nullptr), nullptr);
}

} // namespace
} // namespace camera_test
