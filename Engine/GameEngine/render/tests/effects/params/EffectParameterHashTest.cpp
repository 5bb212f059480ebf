/*
 * Checks how values are folded into an effect parameter hash, and what the screen-space block
 * derives from the device state and the frame values. The hash tests rebuild each expected value
 * with a local step function, so the order and width of every fold are fixed. The screen-space
 * tests change global state (post-processing quality, running after effect, back buffer size),
 * which has to be put back afterwards. Applied parameters are caught by a recording effect, which
 * shows both what was written and what was left out.
 */
#include <gtest/gtest.h>

#include <bit>

#include "render/device/RenderDevice.h"
#include "render/device/ScopedTestDevice.h"
#include "render/effects/parameters/ShaderParameters.h"
#include "render/effects/parameters/Z6EffectParameters.h"
#include "render/effects/params/ScreenSpaceFrameValues.h"
#include "render/effects/params/Z6EffectAEScreenSpaceInterface.h"
#include "render/effects/params/Z6EffectParameterInterface.h"
#include "render/effects/types/EffectFeatures.h"
#include "render/tests/effects/params/RecordingEffect.h"

namespace {

// One fold: multiply first, then xor in the value, with the product wrapping at 32 bits. The
// expected hashes are chains of this, so swapping the two operations would change them all.
uint32_t Step(uint32_t h, uint32_t v)
{
    return (h * 16777619u) ^ v;
}

TEST(EffectParameterHash, FoldsAFloatAsTwoHalvesHighFirst)
{
    EffectParameterHash hash;
    hash.FoldFloat(1.5f); // 0x3FC00000
    // The high half 0x3FC0 goes in first. The zero low half still costs a step, because the
    // multiplication changes the hash even when the xor does not.
    EXPECT_EQ(hash.GetValue(), Step(Step(0x811C9DC5u, 0x3FC0u), 0x0000u));
    EXPECT_EQ(EffectParameterHash().GetValue(), 0x811C9DC5u);
}

TEST(EffectParameterHash, FoldsAVectorAsItsFloatsInOrder)
{
    EffectParameterHash hash;
    hash.FoldVector(Vector3(1.0f, -2.0f, 0.5f));
    uint32_t expected = 0x811C9DC5u;
    for (float f : {1.0f, -2.0f, 0.5f}) {
        const uint32_t bits = std::bit_cast<uint32_t>(f);
        expected = Step(Step(expected, bits >> 16), bits & 0xFFFFu);
    }
    EXPECT_EQ(hash.GetValue(), expected);

    // The same three floats in another order must give another hash, so the fold cannot be a plain
    // sum or xor.
    EffectParameterHash swapped;
    swapped.FoldVector(Vector3(-2.0f, 1.0f, 0.5f));
    EXPECT_NE(swapped.GetValue(), expected);
}

TEST(EffectParameterHash, BytesAreWordsAndTransformsFoldRotationThenTranslation)
{
    // A byte takes a single step, like one 16-bit half of a float, and is not padded into two.
    EffectParameterHash byte;
    byte.FoldByte(0xABu);
    EXPECT_EQ(byte.GetValue(), Step(0x811C9DC5u, 0xABu));

    Transform t;
    t.mRot = Quaternion(0.5f, -0.5f, 0.25f, 0.75f);
    t.mTrans = Vector3(3.0f, 4.0f, -5.0f);
    EffectParameterHash hash;
    hash.FoldTransform(t);
    uint32_t expected = 0x811C9DC5u;
    // Seven floats make fourteen steps: the four rotation components in constructor order, then
    // the translation.
    for (float f : {0.5f, -0.5f, 0.25f, 0.75f, 3.0f, 4.0f, -5.0f}) {
        const uint32_t bits = std::bit_cast<uint32_t>(f);
        expected = Step(Step(expected, bits >> 16), bits & 0xFFFFu);
    }
    EXPECT_EQ(hash.GetValue(), expected);
}

TEST(EffectParameterHash, AddressesThatShareTheirLow32BitsHashApart)
{
    EffectParameterHash a;
    EffectParameterHash b;
    // The two addresses differ only above bit 31 (1 against 2), so a fold that cut the pointer to
    // 32 bits would make them collide. They are made-up numbers and must not be dereferenced.
    a.FoldAddress(reinterpret_cast<const void*>(uintptr_t(0x0000000112345678ull)));
    b.FoldAddress(reinterpret_cast<const void*>(uintptr_t(0x0000000212345678ull)));
    EXPECT_NE(a.GetValue(), b.GetValue());
}

class ScreenSpaceBlock : public ::testing::Test {
protected:
    ScopedTestDevice mTestDevice;
    // Both values live outside the fixture, so without this reset the last case of one test would
    // leak into the next.
    void TearDown() override
    {
        mTestDevice.State().mPostProcessingQuality = ePostProcessingHigh;
        ScreenSpaceFrameValues::Get().mRunningAfterEffectId = -1;
    }
};

TEST_F(ScreenSpaceBlock, HashIsTheBasisAndVarianceFollowsTheQuality)
{
    struct Case {
        PostProcessingQuality mQuality;
        int mAfterEffect;
        uint32_t mVariance;
    };
    // After effect 30 selects the DPT variance whatever the quality, even with post-processing
    // off. Id 29 does not, and falls back to the quality's own variance.
    const Case cases[] = {
        {ePostProcessingHigh, -1, eEffectVariance_HQ},  {ePostProcessingMedium, -1, eEffectVariance_MQ},
        {ePostProcessingLow, -1, eEffectVariance_LQ},   {ePostProcessingOff, -1, 0u},
        {ePostProcessingHigh, 30, eEffectVariance_DPT}, {ePostProcessingOff, 30, eEffectVariance_DPT},
        {ePostProcessingLow, 29, eEffectVariance_LQ},
    };
    for (const Case& c : cases) {
        mTestDevice.State().mPostProcessingQuality = c.mQuality;
        ScreenSpaceFrameValues::Get().mRunningAfterEffectId = c.mAfterEffect;
        Z6EffectAEScreenSpaceInterface block;
        // A junk start value shows that ComputeHash sets the hash itself instead of folding onto
        // what was there.
        block.mHash = 1234;
        block.ComputeHash();
        EXPECT_EQ(block.mHash, 0x811C9DC5u);
        EXPECT_EQ(block.mFlags, c.mVariance) << int(c.mQuality) << " " << c.mAfterEffect;
    }
}

TEST_F(ScreenSpaceBlock, ApplyGuardsItsDivisionsAndSkipsUnusedGroups)
{
    ScreenSpaceFrameValues values;
    values.mDepthOfField[0] = 40.0f;
    values.mDepthOfField[2] = 0.05f; // at most 0.1 counts as 0.1
    values.mDepthOfField[3] = 4.0f;
    // A frame time of zero must still give a motion blur scale of exactly 1, not an infinity or
    // NaN.
    values.mFrameSeconds = 0.0f;
    values.mMotionBlurIntensity = 1.0f;
    RenderDevice::SetBackBufferSize(200, 100);
    Z6EffectAEScreenSpaceInterface block;

    RecordingEffect plain;
    block.Apply(plain, Z6EffectParameters(), values);
    EXPECT_FALSE(plain.Has(eShaderParam_sDepthOfFieldFar));
    EXPECT_FALSE(plain.Has(eShaderParam_sFxaaConsoleRcpFrameOpt));
    EXPECT_EQ(plain.Get(eShaderParam_sMotionBlurScale)[0], 1.0f);
    EXPECT_FLOAT_EQ(plain.Get(eShaderParam_sMotionBlurIntensity)[0], 0.9f);
    // Start values of the render globals: FX colour red at half opacity.
    EXPECT_EQ(plain.Get(eShaderParam_sFXColorPlaneColor), (std::vector<float>{1.0f, 0.0f, 0.0f, 0.5f}));

    Z6EffectParameters used;
    // One id from each group is enough to have the group's other parameters written: the near ramp
    // brings the far distance, and the console constant brings the reciprocal frame sizes.
    used.Add(eShaderParam_sDepthOfFieldNearRamp);
    used.Add(eShaderParam_sFxaaConsole360ConstDir);
    RecordingEffect effect;
    block.Apply(effect, used, values);
    EXPECT_EQ(effect.Get(eShaderParam_sDepthOfFieldFar)[0], 40.0f);
    // The ramps are reciprocals: 1 / 0.1 = 10 for the raised far range, and 1 / 4 = 0.25 for the
    // near one.
    EXPECT_FLOAT_EQ(effect.Get(eShaderParam_sDepthOfFieldFarRamp)[0], 10.0f);
    EXPECT_FLOAT_EQ(effect.Get(eShaderParam_sDepthOfFieldNearRamp)[0], 0.25f);
    EXPECT_EQ(effect.Get(eShaderParam_sFxaaConsoleRcpFrameOpt),
              (std::vector<float>{-0.5f / 200.0f, -0.5f / 100.0f, 0.5f / 200.0f, 0.5f / 100.0f}));
    EXPECT_EQ(effect.Get(eShaderParam_sFxaaConsole360RcpFrameOpt2),
              (std::vector<float>{8.0f / 200.0f, 8.0f / 100.0f, -4.0f / 200.0f, -4.0f / 100.0f}));
    // The back buffer size is global too, and the fixture's TearDown does not reset it.
    RenderDevice::SetBackBufferSize(0, 0);
}

} // namespace
