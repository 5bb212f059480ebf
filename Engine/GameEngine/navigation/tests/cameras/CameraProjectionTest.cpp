#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "CameraMath.h"
#include "CameraTestSupport.h"
#include "scene/render/SceneAfterEffects.h"
#include "shell/seams/NavigationSeam.h"

namespace camera_test {
namespace {

using testing::ElementsAre;

TEST_F(CameraTest, ANewCameraHasItsStartValuesAndJoinsTheCameraList)
{
    const int before = NavigationCamera::GetCameraList().GetCount();
    NavigationCamera camera;
    EXPECT_EQ(NavigationCamera::GetCameraList().GetCount(), before + 1);
    EXPECT_EQ(NavigationCamera::GetCameraList().GetTail(), &camera);
    EXPECT_TRUE(camera.mView.IsIdentity(1e-30f));
    EXPECT_TRUE(camera.mProjection.IsIdentity(1e-30f));
    EXPECT_FALSE(camera.GetAgent());
    EXPECT_EQ(camera.mHFOV, -1.0f);
    EXPECT_EQ(camera.mNearClip, -1.0f);
    EXPECT_EQ(camera.mFarClip, -1.0f);
    EXPECT_FALSE(camera.mbCustomProjection);
    EXPECT_FALSE(camera.mbProjectionLocked);
    EXPECT_EQ(std::vector<float>({camera.mOrthoLeft, camera.mOrthoRight, camera.mOrthoBottom, camera.mOrthoTop,
                                  camera.mOrthoNear, camera.mOrthoFar}),
              std::vector<float>({0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(camera.mFXColor, Color(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(camera.mFXRadialBlurTint, Color(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(camera.mFXRadialBlurInnerRadius, 0.0f);
    EXPECT_EQ(camera.mFXRadialBlurOuterRadius, 1.0f);
    float farDistance = 0, nearDistance = 0, farRamp = 0, nearRamp = 0;
    camera.GetDOF(farDistance, nearDistance, farRamp, nearRamp);
    EXPECT_EQ(std::vector<float>({nearDistance, farDistance, nearRamp, farRamp}), std::vector<float>({2, 4, 1, 4}));
    EXPECT_FALSE(camera.mbDOFEnabled);
    EXPECT_FALSE(camera.mbPushed);
    EXPECT_TRUE(camera.mbViewDirty);
    // Fields the keys supply start at the keys' defaults rather than unset.
    EXPECT_TRUE(camera.mbCullObjects);
    EXPECT_EQ(camera.mFXColorOpacity, 0.5f);
    for (const FrustumPlane& plane : camera.mLocalPlanes)
        EXPECT_EQ(plane.mNormal, Vector3(0.0f, 0.0f, 0.0f));
}

TEST_F(CameraTest, TheAfterEffectsCarryTheDepthOfFieldAndTheMotionBlur)
{
    NavigationCamera camera;
    camera.SetDOF(9.0f, 3.0f, 5.0f, 0.5f);
    camera.SetDOFEnabled(true);
    camera.SetFXMotionBlurIntensity(0.75f);
    CameraAfterEffects fx;
    ASSERT_TRUE(camera.GetAfterEffects(fx));
    EXPECT_TRUE(fx.mbDOFEnabled);
    EXPECT_THAT(fx.mDepthOfField, ElementsAre(9.0f, 3.0f, 5.0f, 0.5f));
    EXPECT_EQ(fx.mFXExtraValue, 0.75f);
}

TEST_F(CameraTest, AnAgentCameraTakesTheSchemaDefaultsAtSetUp)
{
    Scene& scene = NewScene("A.scene");
    NavigationCamera* camera = MakeCamera(scene, "cam");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->mHFOV, 60.0f);
    EXPECT_EQ(camera->mNearClip, 0.01f);
    EXPECT_EQ(camera->mFarClip, 200.0f);
    EXPECT_TRUE(camera->mbCullObjects);
    EXPECT_EQ(camera->mFXRadialBlurIntensity, 1.0f);
    EXPECT_EQ(camera->mFXMotionBlurRotateThreshold, 12.0f);
    EXPECT_EQ(camera->mLocalPlanes[eFrustumNear].mNormal, Vector3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(camera->mLocalPlanes[eFrustumNear].mDistance, -0.01f);
    EXPECT_EQ(camera->GetAgent()->GetName().ToStdString(), "cam");
    for (const std::string& line : ConsoleTexts())
        EXPECT_NE(line.rfind("Camera:", 0), 0u) << line;
}

TEST_F(CameraTest, ProjectionMatricesMatchTheRightHandedPerspective)
{
    struct Case {
        float fov, nearClip, farClip;
        int width, height;
        bool forced;
    };
    const Case cases[] = {
        {60.0f, 0.01f, 200.0f, 800, 600, false}, {60.0f, 0.01f, 200.0f, 1280, 720, false},
        {90.0f, 0.5f, 50.0f, 640, 480, false},   {30.0f, 1.0f, 1000.0f, 1000, 1000, false},
        {60.0f, 0.01f, 200.0f, 1024, 768, true}, {120.0f, 0.1f, 10.0f, 800, 600, true},
    };
    Scene& scene = NewScene("A.scene");
    NavigationCamera* camera = MakeCamera(scene, "cam");
    for (const Case& c : cases) {
        if (c.forced)
            ForceAspect(c.width, c.height);
        else
            mWindow->Resize(c.width, c.height);
        camera->SetFOV(c.fov);
        camera->SetFarClip(c.farClip);
        camera->SetNearClip(c.nearClip);
        NextFrame();
        const Matrix4& m = camera->GetProjectionMatrix();

        const double aspect = c.forced ? 16.0 / 9.0 : double(c.width) / double(c.height);
        const double t = std::tan(VerticalAngle(c.fov) / 2.0);
        const double n = c.nearClip, f = c.farClip;
        const double expected[4][4] = {
            {1.0 / (aspect * t), 0, 0, 0}, {0, 1.0 / t, 0, 0}, {0, 0, f / (n - f), -1}, {0, 0, n * f / (n - f), 0}};
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col)
                EXPECT_NEAR(m.m[row][col], expected[row][col], 2e-6 * (1.0 + std::fabs(expected[row][col])))
                    << c.fov << " " << c.width << "x" << c.height << " [" << row << "][" << col << "]";
    }
}

TEST_F(CameraTest, ViewMatricesLookDownTheNodesForwardAxis)
{
    const Vector3 points[] = {Vector3(0, 0, 5), Vector3(1, -2, 3), Vector3(-7, 4, -1), Vector3(10, 10, 10)};
    Scene& scene = NewScene("A.scene");
    Ptr<Agent> agent = MakeCameraAgent(scene, "cam");
    scene.Initialize();
    for (const Placement& place : kPlacements) {
        NavigationCamera* camera = Place(*agent, place.position, place.rotation);
        const Matrix4& view = camera->GetViewMatrix();
        for (const Vector3& point : points) {
            // Camera space has +x to the viewer's left and +z forward; view
            // space has +x right and the camera looking down -z.
            const D3 local = Rotate(place.rotation, D3(point) - D3(place.position), true);
            const Vector3 v = view.TransformPoint(point);
            EXPECT_NEAR(v.x, -local.x, 1e-5);
            EXPECT_NEAR(v.y, local.y, 1e-5);
            EXPECT_NEAR(v.z, -local.z, 1e-5);
        }
    }
}

TEST_F(CameraTest, TheForcedAspectGivesAFortyFiveDegreeViewAndAnEightyDegreeCullingAngle)
{
    ForceAspect(1024, 768);
    Scene& scene = NewScene("A.scene");
    NavigationCamera* camera = MakeCamera(scene, "cam");
    float horizontal = 0.0f;
    float vertical = 0.0f;
    camera->GetAspectAndFOV(horizontal, vertical);
    EXPECT_NEAR(vertical * 180.0 / kPi, 45.0, 1e-5);
    EXPECT_NEAR(horizontal * 180.0 / kPi, 80.0, 1e-4);
    // Plane A leans out by half the culling angle.
    const Vector3 a = camera->mLocalPlanes[eFrustumA].mNormal;
    EXPECT_NEAR(a.x, -std::cos(40.0 * kPi / 180.0), 1e-6);
    EXPECT_NEAR(a.z, std::sin(40.0 * kPi / 180.0), 1e-6);
}

TEST_F(CameraTest, WithoutAGameWindowTheAnglesAndPlanesStayAsTheyAre)
{
    NavigationCamera camera;
    mWindow.reset();
    float horizontal = 7.0f;
    float vertical = 8.0f;
    camera.GetAspectAndFOV(horizontal, vertical);
    EXPECT_EQ(horizontal, 7.0f);
    EXPECT_EQ(vertical, 8.0f);
    camera.SetFOV(60.0f);
    EXPECT_EQ(camera.mHFOV, 60.0f);
    EXPECT_EQ(camera.mLocalPlanes[eFrustumA].mNormal, Vector3(0.0f, 0.0f, 0.0f));
}

TEST_F(CameraTest, AFieldOfViewChangeReachesThePlanesAtOnceAndTheProjectionNextFrame)
{
    Scene& scene = NewScene("A.scene");
    NavigationCamera* camera = MakeCamera(scene, "cam");
    NextFrame();
    const float before = camera->GetProjectionMatrix().m[1][1];
    const Vector3 planeBefore = camera->mLocalPlanes[eFrustumD].mNormal;
    SetKey(*camera->GetAgent(), "Field of View", 90.0f);
    EXPECT_EQ(camera->mHFOV, 90.0f);
    EXPECT_NE(camera->mLocalPlanes[eFrustumD].mNormal, planeBefore);
    EXPECT_EQ(camera->GetProjectionMatrix().m[1][1], before);
    NextFrame();
    EXPECT_NEAR(camera->GetProjectionMatrix().m[1][1], 1.0 / std::tan(VerticalAngle(90.0) / 2.0), 1e-6);
}

TEST_F(CameraTest, AResizedWindowGivesEveryCameraPlanesOfTheNewAspect)
{
    Scene& scene = NewScene("A.scene");
    NavigationCamera* camera = MakeCamera(scene, "cam");
    mWindow->Resize(1600, 600);
    // As the window's size message asks it.
    NavigationSeam::Get().CameraUpdateAllProjections();
    const double horizontal = VerticalAngle(60.0) * 1600.0 / 600.0;
    EXPECT_NEAR(camera->mLocalPlanes[eFrustumA].mNormal.x, -std::cos(horizontal / 2.0), 1e-6);
    EXPECT_NEAR(camera->mLocalPlanes[eFrustumB].mNormal.z, std::sin(horizontal / 2.0), 1e-6);
}

// Values that would make the matrices divide by zero or take a tangent of
// half a turn are refused; the camera keeps working with what it had.
TEST_F(CameraTest, HostileClipAndFieldOfViewValuesAreRefusedWithAConsoleLine)
{
    Scene& scene = NewScene("A.scene");
    NavigationCamera* camera = MakeCamera(scene, "cam");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Agent& agent = *camera->GetAgent();
    mCapture.Clear();
    SetKey(agent, "Field of View", 0.0f);
    SetKey(agent, "Field of View", nan);
    SetKey(agent, "Field of View", 300.0f);
    SetKey(agent, "Field of View", 1e-30f);
    SetKey(agent, "Clip Plane - Near", 200.0f);
    SetKey(agent, "Clip Plane - Near", -1.0f);
    SetKey(agent, "Clip Plane - Far", 0.005f);
    SetKey(agent, "Clip Plane - Far", std::numeric_limits<float>::infinity());
    SetKey(agent, "Clip Plane - Near", nan);
    EXPECT_THAT(
        ConsoleTexts(),
        ElementsAre(
            "Camera: field of view 0 refused (at least 0.1 and below 240 degrees); the camera keeps its value",
            "Camera: field of view nan refused (at least 0.1 and below 240 degrees); the camera keeps its value",
            "Camera: field of view 300 refused (at least 0.1 and below 240 degrees); the camera keeps its value",
            "Camera: field of view 1e-30 refused (at least 0.1 and below 240 degrees); the camera keeps its "
            "value",
            "Camera: near clip 200 is not below far clip 200; the camera keeps 0.01 to 200 until it is",
            "Camera: near clip -1 refused (above 0); the camera keeps its value",
            "Camera: near clip 200 is not below far clip 0.005; the camera keeps 0.01 to 200 until it is",
            "Camera: far clip inf refused (above 0); the camera keeps its value",
            "Camera: near clip nan refused (above 0); the camera keeps its value"));
    EXPECT_EQ(camera->mHFOV, 60.0f);
    EXPECT_EQ(camera->mNearClip, 0.01f);
    EXPECT_EQ(camera->mFarClip, 200.0f);
    NextFrame();
    const Matrix4& projection = camera->GetProjectionMatrix();
    const Matrix4& view = camera->GetViewMatrix();
    for (int i = 0; i < 16; ++i) {
        EXPECT_TRUE(std::isfinite(projection.m[i / 4][i % 4]));
        EXPECT_TRUE(std::isfinite(view.m[i / 4][i % 4]));
    }
    EXPECT_TRUE(camera->IsSphereVisible(Sphere(Vector3(0, 0, 5), 1.0f), Transform(), NavigationCamera::kUnitScale));
}

// Moving both clips past each other gives the same pair in either order of
// the two keys: a near clip beyond the old far one waits for the new far one.
TEST_F(CameraTest, ClipKeysGiveTheSamePairInEitherOrder)
{
    const struct {
        const char* mFirst;
        float mFirstValue;
        const char* mSecond;
        float mSecondValue;
    } orders[] = {{"Clip Plane - Near", 300.0f, "Clip Plane - Far", 1000.0f},
                  {"Clip Plane - Far", 1000.0f, "Clip Plane - Near", 300.0f}};
    int index = 0;
    for (const auto& order : orders) {
        Scene& scene = NewScene(("A" + std::to_string(index++) + ".scene").c_str());
        NavigationCamera* camera = MakeCamera(scene, "cam");
        ASSERT_NE(camera, nullptr);
        ASSERT_EQ(camera->mNearClip, 0.01f);
        ASSERT_EQ(camera->mFarClip, 200.0f);
        Agent& agent = *camera->GetAgent();
        SetKey(agent, order.mFirst, order.mFirstValue);
        SetKey(agent, order.mSecond, order.mSecondValue);
        EXPECT_EQ(camera->mNearClip, 300.0f) << order.mFirst;
        EXPECT_EQ(camera->mFarClip, 1000.0f) << order.mFirst;
        NextFrame();
        EXPECT_FLOAT_EQ(camera->GetProjectionMatrix().m[3][2], 300.0f * 1000.0f / (300.0f - 1000.0f)) << order.mFirst;
    }
}

TEST_F(CameraTest, ACameraWhoseClipKeysNeverCameKeepsAnIdentityProjection)
{
    NavigationCamera camera;
    camera.SetFOV(60.0f);
    NextFrame();
    EXPECT_TRUE(camera.GetProjectionMatrix().IsIdentity(1e-30f));
}

} // namespace
} // namespace camera_test
