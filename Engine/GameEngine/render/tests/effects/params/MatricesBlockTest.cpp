/*
 * Checks the matrices block by giving it a known world transform, camera and previous-frame
 * matrices, then comparing what Apply writes with products worked out separately in double. The
 * parameter set passed to Apply names the ids a pass uses, and the recording effect keeps the
 * results for reading back by id. Because that effect holds its values across calls, checks that
 * something was not written come before any later Apply that would write it. The last test leaves
 * Apply out and looks only at ComputeHash, which fills both the hash and the variance flags.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/math/Matrix4.h"
#include "render/effects/parameters/ShaderParameters.h"
#include "render/effects/parameters/Z6EffectParameters.h"
#include "render/effects/params/Z6EffectMatricesInterface.h"
#include "render/effects/types/EffectFeatures.h"
#include "render/tests/effects/params/RecordingEffect.h"
#include "scene/tests/NeutralCamera.h"

namespace {

// A camera with given matrices and angles, without an agent.
class FixedCamera : public scene_test::NeutralCamera {
public:
    const Matrix4& GetViewMatrix() override { return mView; }
    const Matrix4& GetProjectionMatrix() override { return mProjection; }
    // With no agent to ask, the block has to find the eye from the view matrix, which is the path
    // the camera position test follows.
    Ptr<Agent> GetAgent() const override { return {}; }
    void GetAspectAndFOV(float& horizontal, float& vertical) const override
    {
        // Both are full angles in radians. CameraParametersAndFog expects tangents of their
        // halves, 0.6 and 0.45.
        horizontal = 1.2f;
        vertical = 0.9f;
    }
    float GetFarClip() const override { return 250.0f; }
    Vector2 WindowToViewport(float, float) override { return {}; }
    Vector3 ScreenToWorld(float, float) override { return {}; }
    void SetFOV(float) override {}
    void SetOrthographic(bool) override {}
    bool IsBoundingBoxVisible(const BoundingBox&, const Transform&, const Vector3&) override { return true; }

    Matrix4 mView;
    Matrix4 mProjection;
};

using Rows = double[4][4];

// Row-vector product in double, written out apart from Matrix4.
void Product(const float (&a)[4][4], const float (&b)[4][4], Rows& out)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // Cleared here because callers pass uninitialised arrays and the loop below only adds.
            out[r][c] = 0.0;
            for (int k = 0; k < 4; ++k)
                out[r][c] += double(a[r][k]) * double(b[k][c]);
        }
}

void ExpectMatrix(const std::vector<float>& written, const Rows& expected, const char* what)
{
    // Reading an id that was never written yields an empty vector, so the size is checked before
    // indexing. A failure leaves only this helper; the calling test goes on.
    ASSERT_EQ(written.size(), 16u) << what;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(written[size_t(i)], expected[i / 4][i % 4], 1e-4) << what << " element " << i;
}

// Builds the set of ids a pass is said to use, which decides the optional matrices Apply works
// out.
Z6EffectParameters Uses(std::initializer_list<int> ids)
{
    Z6EffectParameters parameters;
    for (int id : ids)
        parameters.Add(id);
    return parameters;
}

class MatricesBlock : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A turn of 0.7 radians about y, since a quaternion holds the sine and cosine of half the
        // angle.
        const Quaternion turn(0.0f, std::sin(0.35f), 0.0f, std::cos(0.35f));
        Matrix4::LookAt(mCamera.mView, Vector3(3.0f, 2.0f, -6.0f), Vector3(0.0f, 0.5f, 0.0f), Vector3::Up);
        Matrix4::PerspectiveFovRH(mCamera.mProjection, 0.9f, 4.0f / 3.0f, 0.5f, 250.0f);
        // The scale of 2 matters: the transpose of the upper 3x3 is then no longer its inverse, so
        // a shortcut of that kind would fail the inverse test.
        mBlock.SetWorldTransform(Vector3(1.0f, -2.0f, 4.0f), turn, Vector3(2.0f, 2.0f, 2.0f));
        mBlock.mpCamera = &mCamera;
        // The previous world and view-projection are set apart from the current ones, so mixing up
        // the two frames changes the product.
        mBlock.mPreviousWorld.m[3][0] = 7.0f;
        Matrix4::Scale(mBlock.mPreviousViewProjection, 0.5f, 0.25f, 1.0f);
    }

    FixedCamera mCamera;
    Z6EffectMatricesInterface mBlock;
    RecordingEffect mEffect;
};

TEST_F(MatricesBlock, ApplyWritesTheCombinedMatrices)
{
    // Only two ids are named, yet the checks also read related values such as the world-view
    // matrix, the previous-frame product and the second environment row.
    mBlock.Apply(mEffect, Uses({eShaderParam_sWorldViewProjectionMatrix, eShaderParam_sEnvMapMatrix0}), nullptr);

    Rows worldView;
    Product(mBlock.mWorld.m, mCamera.mView.m, worldView);
    ExpectMatrix(mEffect.Get(eShaderParam_sWorldViewMatrix), worldView, "world view");
    // Product takes float input, so the double result is rounded back first; the tolerance of 1e-4
    // covers the loss.
    float wv[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            wv[r][c] = float(worldView[r][c]);
    Rows wvp;
    Product(wv, mCamera.mProjection.m, wvp);
    ExpectMatrix(mEffect.Get(eShaderParam_sWorldViewProjectionMatrix), wvp, "world view projection");
    Rows previous;
    Product(mBlock.mPreviousWorld.m, mBlock.mPreviousViewProjection.m, previous);
    ExpectMatrix(mEffect.Get(eShaderParam_sWorldViewProjectionMatrixPrev), previous, "previous");
    // Four floats holding the third column of world-view, one from each row: the part that yields
    // view-space z.
    const std::vector<float>& column = mEffect.Get(eShaderParam_sTransposeWorldViewZ);
    for (int r = 0; r < 4; ++r)
        EXPECT_NEAR(column[size_t(r)], worldView[r][2], 1e-4) << r;

    // Environment rows: the world's rotation part into texture space.
    const std::vector<float>& env0 = mEffect.Get(eShaderParam_sEnvMapMatrix0);
    const std::vector<float>& env1 = mEffect.Get(eShaderParam_sEnvMapMatrix1);
    for (int r = 0; r < 3; ++r) {
        // Half scale plus the 0.5 offset checked below takes -1..1 to 0..1, and the minus sign
        // flips y: a y of 1 goes to 0 and -1 goes to 1.
        EXPECT_NEAR(env0[size_t(r)], 0.5 * mBlock.mWorld.m[r][0], 1e-5) << r;
        EXPECT_NEAR(env1[size_t(r)], -0.5 * mBlock.mWorld.m[r][1], 1e-5) << r;
    }
    EXPECT_FLOAT_EQ(env0[3], 0.5f);
    EXPECT_FLOAT_EQ(env1[3], 0.5f);

    Rows world;
    for (int i = 0; i < 16; ++i)
        world[i / 4][i % 4] = mBlock.mWorld.m[i / 4][i % 4];
    ExpectMatrix(mEffect.Get(eShaderParam_sWorldMatrix), world, "world");
}

TEST_F(MatricesBlock, InversesOnlyWhenThePassUsesThem)
{
    mBlock.Apply(mEffect, Uses({eShaderParam_sWorldMatrix}), nullptr);
    EXPECT_FALSE(mEffect.Has(eShaderParam_sInvWorldMatrix));
    EXPECT_FALSE(mEffect.Has(eShaderParam_sCameraPosition));
    EXPECT_FALSE(mEffect.Has(eShaderParam_sWorldViewMatrix));
    EXPECT_FALSE(mEffect.Has(eShaderParam_sCameraParams));
    // These two are expected although the pass named only the world matrix.
    EXPECT_TRUE(mEffect.Has(eShaderParam_sViewMatrix));
    EXPECT_TRUE(mEffect.Has(eShaderParam_s2DShadowFar));

    // The inverse world matrix is not named here but is read below: asking for the camera position
    // must bring it along, as that position is given in object space.
    mBlock.Apply(mEffect, Uses({eShaderParam_sCameraPosition, eShaderParam_sInvViewMatrix}), nullptr);
    const std::vector<float>& inverse = mEffect.Get(eShaderParam_sInvWorldMatrix);
    float inv[4][4];
    for (int i = 0; i < 16; ++i)
        inv[i / 4][i % 4] = inverse[size_t(i)];
    Rows identity;
    // Multiplying back to the identity tests the inverse without relying on a second inversion
    // routine.
    Product(mBlock.mWorld.m, inv, identity);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(identity[i / 4][i % 4], i / 4 == i % 4 ? 1.0 : 0.0, 1e-4) << i;
    // The eye (no agent: where the view places it) in object space, w = 1.
    const Matrix4 inverseView = mCamera.mView.Inverse();
    const Vector3 eye(inverseView.m[3][0], inverseView.m[3][1], inverseView.m[3][2]);
    // Guards the expectation itself: the inverted view must give back the eye x of 3 passed to
    // LookAt in SetUp.
    EXPECT_NEAR(eye.x, 3.0f, 1e-4f);
    const std::vector<float>& position = mEffect.Get(eShaderParam_sCameraPosition);
    // The written position is taken from object space back to world space, where it must meet the
    // eye.
    const Vector3 back = mBlock.mWorld.TransformPoint(Vector3(position[0], position[1], position[2]));
    EXPECT_NEAR(back.x, eye.x, 1e-4f);
    EXPECT_NEAR(back.y, eye.y, 1e-4f);
    EXPECT_NEAR(back.z, eye.z, 1e-4f);
    EXPECT_EQ(position[3], 1.0f);
}

TEST_F(MatricesBlock, CameraParametersAndFog)
{
    mBlock.SetFog(10.0f, 10.0f, Color(0.25f, 0.5f, 0.75f, 1.0f));
    mBlock.Apply(mEffect, Uses({eShaderParam_sCameraParams}), nullptr);
    const std::vector<float>& camera = mEffect.Get(eShaderParam_sCameraParams);
    // The extent of the view at distance 1: 2 * tan(1.2 / 2) is about 1.368 across, and 2 *
    // tan(0.9 / 2) about 0.966 down.
    EXPECT_NEAR(camera[0], 2.0 * std::tan(0.6), 1e-5);
    EXPECT_NEAR(camera[1], 2.0 * std::tan(0.45), 1e-5);
    EXPECT_EQ(camera[2], 250.0f);
    EXPECT_EQ(camera[3], 1.0f / 250.0f);
    // Equal fog planes: the range is held at 1e-6 rather than dividing by zero.
    const std::vector<float>& fog = mEffect.Get(eShaderParam_sFogParams);
    EXPECT_EQ(fog[0], 10.0f);
    EXPECT_EQ(fog[1], 1.0f / 1e-6f);
}

TEST_F(MatricesBlock, HashFollowsEveryFieldAndFogSetsItsVariance)
{
    mBlock.ComputeHash();
    const uint32_t base = mBlock.mHash;
    EXPECT_EQ(mBlock.mFlags, 0u);

    // Hashing the copy afresh shows that the result depends on the fields and not on which object
    // holds them.
    Z6EffectMatricesInterface copy = mBlock;
    copy.ComputeHash();
    EXPECT_EQ(copy.mHash, base);

    Z6EffectMatricesInterface moved = mBlock;
    // A small step, from -2 to -1.999, must still change the hash, so close positions are not
    // merged.
    moved.mWorld.m[3][1] += 0.001f;
    moved.ComputeHash();
    EXPECT_NE(moved.mHash, base);

    FixedCamera other;
    Z6EffectMatricesInterface previousCamera = mBlock;
    previousCamera.mpPreviousCamera = &other;
    previousCamera.ComputeHash();
    EXPECT_NE(previousCamera.mHash, base);

    Z6EffectMatricesInterface fogged;
    fogged.SetFog(1.0f, 5.0f, Color(1.0f, 1.0f, 1.0f, 1.0f));
    fogged.ComputeHash();
    EXPECT_EQ(fogged.mFlags, uint32_t(eEffectVariance_FOG));
    // Both blocks are otherwise freshly made, so equal hashes mean CopyFog carried over all the
    // fog state that the hash covers.
    Z6EffectMatricesInterface copied;
    copied.CopyFog(fogged);
    copied.ComputeHash();
    EXPECT_EQ(copied.mHash, fogged.mHash);
}

} // namespace
