// The shadows parameter block: its records from the scene's shadow manager,
// the variance that counts the maps a draw uses, the hash and the values.
#include <gtest/gtest.h>

#include <vector>

#include "render/device/ScopedTestDevice.h"
#include "render/effects/parameters/ShaderParameters.h"
#include "render/effects/parameters/Z6EffectParameters.h"
#include "render/effects/params/Z6EffectShadowsInterface.h"
#include "render/effects/types/EffectFeatures.h"
#include "render/targets/Z6RenderTarget.h"
#include "render/tests/effects/params/RecordingEffect.h"
#include "render/tests/shadows/ShadowTestSupport.h"

namespace {

using shadow_test::TestCaster;

// A block whose records use `used` maps of eight, spread over two lights.
Z6EffectShadowsInterface BlockUsing(int used)
{
    Z6EffectShadowsInterface block;
    block.recordCount = 2;
    for (int r = 0; r < 2; ++r) {
        block.records[r].count = 4;
        for (int i = 0; i < 4; ++i)
            block.records[r].valid[i] = r * 4 + i < used ? 1 : 0;
    }
    return block;
}

TEST(ShadowsBlockVariance, CountsTheUsedMapsAndMarksLowQualityShadows)
{
    struct Case {
        int used;
        uint32_t variance;
    };
    // Eight maps, like none, set no count bit.
    const Case cases[] = {
        {0, 0u},
        {1, eEffectVariance_1SL},
        {2, eEffectVariance_2SL},
        {3, eEffectVariance_3SL},
        {4, eEffectVariance_4SL},
        {5, eEffectVariance_5SL},
        {6, eEffectVariance_6SL},
        {7, eEffectVariance_7SL},
        {8, 0u},
    };
    ScopedTestDevice device;
    for (int mode : {0, 1, 2}) {
        device.State().mShadowRenderingMode = mode;
        for (const Case& c : cases) {
            Z6EffectShadowsInterface block = BlockUsing(c.used);
            block.ComputeHash();
            const uint32_t low = mode == 1 ? uint32_t(eEffectVariance_ShadowLQ) : 0u;
            EXPECT_EQ(block.mFlags, c.variance | low) << c.used << " maps, mode " << mode;
        }
    }

    // Maps past a record's count, and records past the count, are not used.
    Z6EffectShadowsInterface block = BlockUsing(8);
    block.records[1].count = 1;
    EXPECT_EQ(block.CountUsedMaps(), 5);
    block.recordCount = 1;
    EXPECT_EQ(block.CountUsedMaps(), 4);
}

TEST(ShadowsBlockHash, FollowsTheValidMapsAndTheReceiver)
{
    Z6EffectShadowsInterface a = BlockUsing(3);
    Z6EffectShadowsInterface b = BlockUsing(3);
    a.ComputeHash();
    b.ComputeHash();
    EXPECT_EQ(a.mHash, b.mHash);
    b.records[0].valid[1] = 0;
    b.ComputeHash();
    EXPECT_NE(a.mHash, b.mHash);
    b = BlockUsing(3);
    b.worldPosition = Vector3(0.0f, 0.0f, 1.0f);
    b.ComputeHash();
    EXPECT_NE(a.mHash, b.mHash);
}

class ShadowsBlockTest : public shadow_test::ShadowTest {};

TEST_F(ShadowsBlockTest, RecordsTheScenesLightsWithTheMapsTheirCamerasSaw)
{
    LightInstance& sun = MakeLight("Sun", LightType::eDirectionalShadows);
    LightInstance& lamp = MakeLight("Lamp", LightType::ePointShadows);
    TestCaster first(TheScene(), {"default"});
    TestCaster second(TheScene(), {"default"});
    ASSERT_TRUE(Manager().Update({}));
    sun.SetShadowCameraValid(1, false);
    lamp.SetShadowCameraValid(0, false);

    Ptr<Agent> receiver = MakeAgent(TheScene(), "Floor");
    const Transform world(Quaternion(), Vector3(1.0f, 2.0f, 3.0f));
    scene_test::NeutralCamera camera;
    Z6EffectShadowsInterface block;
    ASSERT_TRUE(block.SetupShadows(receiver.get(), world, &camera, false));
    EXPECT_EQ(block.agent, receiver.get());
    EXPECT_EQ(block.camera, &camera);
    EXPECT_EQ(block.worldPosition, Vector3(1.0f, 2.0f, 3.0f));
    ASSERT_EQ(block.recordCount, 2);
    std::vector<Z6RenderTarget*> maps;
    ASSERT_TRUE(Manager().GetLightTargets(&sun, maps));
    EXPECT_EQ(block.records[0].light, &sun);
    EXPECT_EQ(block.records[0].count, 2);
    EXPECT_EQ(block.records[0].targets[0], &maps[0]->GetTexture());
    EXPECT_EQ(block.records[0].valid[0], 1);
    EXPECT_EQ(block.records[0].valid[1], 0);
    EXPECT_EQ(block.records[1].light, &lamp);
    EXPECT_EQ(block.records[1].valid[0], 0);
    EXPECT_EQ(block.records[1].valid[1], 1);
    block.ComputeHash();
    EXPECT_EQ(block.mFlags & ~uint32_t(eEffectVariance_ShadowLQ), uint32_t(eEffectVariance_2SL));

    // Deformed receivers use every map.
    ASSERT_TRUE(block.SetupShadows(receiver.get(), world, &camera, true));
    EXPECT_EQ(block.CountUsedMaps(), 4);

    // A scene without shadow lights gives no block.
    Scene& other = NewScene("Other.scene");
    Ptr<Agent> elsewhere = MakeAgent(other, "Rock");
    EXPECT_FALSE(block.SetupShadows(elsewhere.get(), world, &camera, false));
    EXPECT_EQ(block.recordCount, 0);
    Manager().ReleaseShadowTargets();
}

TEST_F(ShadowsBlockTest, AppliesEachUsedMapInTurn)
{
    LightInstance& sun = MakeLight("Sun", LightType::eDirectionalShadows);
    sun.SetIntensity(2.0f);
    TestCaster first(TheScene(), {"default"});
    TestCaster second(TheScene(), {"default"});
    second.mAlpha = 0.5f;
    TestCaster third(TheScene(), {"default"});
    third.mAlpha = 0.25f;
    ASSERT_TRUE(Manager().Update({}));
    // The first map was not seen: the second becomes map 0.
    sun.SetShadowCameraValid(0, false);
    // The shadow cameras look down world -x.
    Ptr<Agent> cameraAgent = sun.GetShadowCamera(1)->GetAgent();
    ASSERT_TRUE(cameraAgent);
    Ptr<Agent> receiver = MakeAgent(TheScene(), "Floor");
    // The receiver is turned 90 degrees about y.
    const float h = 0.70710678f;
    const Transform world(Quaternion(0.0f, h, 0.0f, h), Vector3());
    scene_test::NeutralCamera camera;
    Z6EffectShadowsInterface block;
    ASSERT_TRUE(block.SetupShadows(receiver.get(), world, &camera, false));
    std::vector<Z6RenderTarget*> maps;
    ASSERT_TRUE(Manager().GetLightTargets(&sun, maps));

    Z6EffectParameters parameters;
    parameters.Add(eShaderParam_sLightDirShadow0Matrix);
    RecordingEffect effect;
    block.Apply(effect, parameters, nullptr);
    EXPECT_EQ(effect.Get(eShaderParam_sLightDirShadow0Intensity), (std::vector<float>{1.0f}));
    EXPECT_EQ(effect.Get(eShaderParam_sLightDirShadow1Intensity), (std::vector<float>{0.5f}));
    // The maps after the used ones shadow nothing, whatever an earlier draw left there.
    for (int m = 2; m < 8; ++m) {
        EXPECT_EQ(effect.Get(eShaderParam_sLightDirShadow0Intensity + m), (std::vector<float>{0.0f})) << m;
        EXPECT_FALSE(effect.Has(eShaderParam_sLightDirShadow0ViewMatrix + m)) << m;
    }
    EXPECT_EQ(effect.mTextures[eShaderParam_sShadowMap], &maps[1]->GetTexture());
    EXPECT_EQ(effect.mTextures[eShaderParam_sShadowMap1], &maps[2]->GetTexture());
    // Identity cameras: the matrix into the map is the identity; only the
    // used parameter set asked for it.
    const std::vector<float>& toMap = effect.Get(eShaderParam_sLightDirShadow0Matrix);
    ASSERT_EQ(toMap.size(), 16u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(toMap[size_t(i)], i % 5 == 0 ? 1.0f : 0.0f) << i;
    EXPECT_FALSE(effect.Has(eShaderParam_sLightDirShadow1Matrix));
    EXPECT_TRUE(effect.Has(eShaderParam_sLightDirShadow1ViewMatrix));
    // The shadow camera's +z in the receiver's space, w = 1.
    const Vector3 forward = cameraAgent->GetWorldTransform().mRot.Rotate(Vector3(0.0f, 0.0f, 1.0f));
    const Vector3 expected = world.mRot.Conjugate().Rotate(forward);
    const std::vector<float>& direction = effect.Get(eShaderParam_sLightDirShadow0Direction);
    ASSERT_EQ(direction.size(), 4u);
    EXPECT_NEAR(direction[0], expected.x, 1e-6f);
    EXPECT_NEAR(direction[1], expected.y, 1e-6f);
    EXPECT_NEAR(direction[2], expected.z, 1e-6f);
    EXPECT_EQ(direction[3], 1.0f);

    // No receiver: nothing written.
    RecordingEffect untouched;
    block.agent = nullptr;
    block.Apply(untouched, parameters, nullptr);
    EXPECT_TRUE(untouched.mValues.empty());
    Manager().ReleaseShadowTargets();
}

} // namespace
