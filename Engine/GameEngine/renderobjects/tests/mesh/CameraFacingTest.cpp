#include <gtest/gtest.h>

#include <numbers>

#include "render/effects/params/Z6EffectMatricesInterface.h"
#include "renderobjects/mesh/CameraFacing.h"
#include "scene/tests/ModuleTestSupport.h"

namespace {

constexpr float kQuarter = std::numbers::pi_v<float> * 0.5f;

// The camera agent of a scene, turned as each test needs.
class CameraFacingTest : public scene_test::AgentTest {
protected:
    void SetUp() override
    {
        scene_test::AgentTest::SetUp();
        mpScene = &NewScene("facing.scene");
        mpScene->mLook.m2DShadowZMin = 0.25f;
        mpScene->mLook.m2DShadowZMax = 0.75f;
        mAgent = MakeAgent(*mpScene, "cam");
        mpCamera = std::make_unique<scene_test::FakeCamera>(mAgent.get());
    }
    void TearDown() override
    {
        mpCamera.reset();
        mAgent = Ptr<Agent>();
        scene_test::AgentTest::TearDown();
    }

    void TurnCamera(const Quaternion& rotation) { mAgent->GetNode()->SetLocalRotation(rotation); }

    static void ExpectRows(const Matrix4& m, const std::vector<Vector3>& rows)
    {
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(m.m[r][c], (&rows[r].x)[c], 1e-5f) << "row " << r << " column " << c;
            EXPECT_EQ(m.m[r][3], r == 3 ? 1.0f : 0.0f) << "row " << r;
        }
    }

    Scene* mpScene = nullptr;
    Ptr<Agent> mAgent;
    std::unique_ptr<scene_test::FakeCamera> mpCamera;
};

// A node turned a quarter about Z (x to y) at (10, 20, 30), a piece turned a
// quarter about X (y to z) and moved one along x, scales (1, 2, 3) and 2.
struct Placement {
    Transform mNode;
    Transform mLocal;
    Vector3 mAxisScale{1.0f, 2.0f, 3.0f};
    float mScale = 2.0f;
    Placement()
    {
        mNode.mRot = Quaternion(Vector3(0.0f, 0.0f, 1.0f), kQuarter);
        mNode.mTrans = Vector3(10.0f, 20.0f, 30.0f);
        mLocal.mRot = Quaternion(Vector3(1.0f, 0.0f, 0.0f), kQuarter);
        mLocal.mTrans = Vector3(1.0f, 0.0f, 0.0f);
    }
};

TEST_F(CameraFacingTest, WithoutFacingTheLocalRotationAppliesBeforeTheNodes)
{
    const Placement p;
    Z6EffectMatricesInterface block;
    ComputeCameraFacingMatrix(block, p.mNode, mpCamera.get(), p.mAxisScale, p.mScale, p.mLocal, false, 0);
    // x stays x under the piece, then turns to y; y turns to z, then stays;
    // z turns to -y, then to x. Only the local translation turns with the node.
    ExpectRows(block.mWorld, {{0.0f, 2.0f, 0.0f}, {0.0f, 0.0f, 4.0f}, {6.0f, 0.0f, 0.0f}, {10.0f, 21.0f, 30.0f}});
    EXPECT_EQ(block.mpCamera, mpCamera.get());
    // The world axes in the node's frame.
    EXPECT_NEAR(block.mEnvAxisX.y, -1.0f, 1e-6f);
    EXPECT_NEAR(block.mEnvAxisY.x, 1.0f, 1e-6f);
    EXPECT_EQ(block.m2DShadowNear, 0.25f);
    EXPECT_EQ(block.m2DShadowFar, 0.75f);
}

TEST_F(CameraFacingTest, FacingTheCameraIgnoresTheNodeAndLocalRotations)
{
    const Placement p;
    Z6EffectMatricesInterface block;
    ComputeCameraFacingMatrix(block, p.mNode, mpCamera.get(), p.mAxisScale, p.mScale, p.mLocal, true,
                              eCameraFacingFull);
    // A camera at rest: the half turn about Y. The uniform scale scales the
    // turned local translation, not the node position.
    ExpectRows(block.mWorld, {{-2.0f, 0.0f, 0.0f}, {0.0f, 4.0f, 0.0f}, {0.0f, 0.0f, -6.0f}, {10.0f, 22.0f, 30.0f}});

    // Turned a quarter about Y, the camera turns the piece with it.
    TurnCamera(Quaternion(Vector3(0.0f, 1.0f, 0.0f), kQuarter));
    ComputeCameraFacingMatrix(block, Transform(), mpCamera.get(), Vector3(1.0f, 1.0f, 1.0f), 1.0f, Transform(), true,
                              eCameraFacingFull);
    ExpectRows(block.mWorld, {{0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}});
}

TEST_F(CameraFacingTest, UprightFacingTurnsAboutTheVerticalOnly)
{
    struct Case {
        const char* mName;
        Quaternion mCamera;
        std::vector<Vector3> mRows;
    };
    const Vector3 at(5.0f, 0.0f, 0.0f);
    const Case cases[] = {
        {"at rest", Quaternion(), {{-1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, at}},
        {"pitched down",
         Quaternion(Vector3(1.0f, 0.0f, 0.0f), 0.5f),
         {{-1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, at}},
        {"turned a quarter",
         Quaternion(Vector3(0.0f, 1.0f, 0.0f), kQuarter),
         {{0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, at}},
        // Looking along x with its up along z, the right vector is vertical
        // and its cross product with up vanishes: it is used as it is.
        {"on its side",
         Quaternion(0.5f, 0.5f, 0.5f, 0.5f),
         {{0.0f, -1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, at}},
    };
    Transform node;
    node.mRot = Quaternion(Vector3(0.0f, 0.0f, 1.0f), 1.0f); // ignored
    node.mTrans = at;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        TurnCamera(c.mCamera);
        Z6EffectMatricesInterface block;
        ComputeCameraFacingMatrix(block, node, mpCamera.get(), Vector3(1.0f, 1.0f, 1.0f), 1.0f, Transform(), true,
                                  eCameraFacingUpright);
        ExpectRows(block.mWorld, c.mRows);
    }
}

TEST_F(CameraFacingTest, AnUnknownFacingTypeKeepsThePreviousMatrices)
{
    const Placement p;
    Z6EffectMatricesInterface block;
    Matrix4::Translation(block.mWorld, Vector3(7.0f, 8.0f, 9.0f));
    Matrix4::Translation(block.mPreviousWorld, Vector3(1.0f, 2.0f, 3.0f));
    ComputeCameraFacingMatrix(block, p.mNode, mpCamera.get(), p.mAxisScale, p.mScale, p.mLocal, true, 2);
    ExpectRows(block.mWorld, {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {7.0f, 8.0f, 9.0f}});
    Matrix4 viewProjection;
    ComputeCameraFacingTransform(block, p.mNode, mpCamera.get(), p.mAxisScale, p.mScale, p.mLocal, true, -1,
                                 viewProjection);
    ExpectRows(block.mPreviousWorld, {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 2.0f, 3.0f}});
}

TEST_F(CameraFacingTest, ThePreviousFrameTransformFillsOnlyThePreviousFields)
{
    const Placement p;
    Z6EffectMatricesInterface block;
    Matrix4 viewProjection;
    Matrix4::Scale(viewProjection, 3.0f, 4.0f, 5.0f);
    const Matrix4& result = ComputeCameraFacingTransform(block, p.mNode, mpCamera.get(), p.mAxisScale, p.mScale,
                                                         p.mLocal, false, 0, viewProjection);
    EXPECT_EQ(&result, &block.mPreviousWorld);
    ExpectRows(block.mPreviousWorld,
               {{0.0f, 2.0f, 0.0f}, {0.0f, 0.0f, 4.0f}, {6.0f, 0.0f, 0.0f}, {10.0f, 21.0f, 30.0f}});
    EXPECT_EQ(block.mpPreviousCamera, mpCamera.get());
    EXPECT_EQ(block.mPreviousViewProjection.m[2][2], 5.0f);
    EXPECT_EQ(block.mpCamera, nullptr);
    ExpectRows(block.mWorld, {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}});
    EXPECT_EQ(block.m2DShadowFar, 0.0f);
}

TEST_F(CameraFacingTest, ACameraWithoutAnAgentFacesAsIfAtRest)
{
    scene_test::NeutralCamera loose;
    Z6EffectMatricesInterface block;
    ComputeCameraFacingMatrix(block, Transform(), &loose, Vector3(1.0f, 1.0f, 1.0f), 1.0f, Transform(), true,
                              eCameraFacingFull);
    ExpectRows(block.mWorld, {{-1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 0.0f}});
    EXPECT_EQ(block.m2DShadowNear, 0.0f);
    ComputeCameraFacingMatrix(block, Transform(), nullptr, Vector3(1.0f, 1.0f, 1.0f), 1.0f, Transform(), true,
                              eCameraFacingUpright);
    ExpectRows(block.mWorld, {{-1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 0.0f}});
}

} // namespace
