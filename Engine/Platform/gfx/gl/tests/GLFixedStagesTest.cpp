// The fixed-function stages of draws without a pixel shader: four of them,
// with the operations device creation asks for before it keeps the high
// quality render mode.
#include "Platform/gfx/gl/tests/GLTestDevice.h"

using namespace gl_test;

TEST_F(GLDeviceTest, CapsOfferWhatTheHighQualityModeNeeds)
{
    GfxCaps caps;
    ASSERT_EQ(mDevice->GetDeviceCaps(caps), eResultOk);
    EXPECT_GE(caps.mMaxTextureBlendStages, 4u);
    EXPECT_GE(caps.mMaxSimultaneousTextures, 4u);
    EXPECT_NE(caps.mTextureOpCaps & eTextureOpCapModulate2X, 0u);
    EXPECT_NE(caps.mTextureOpCaps & eTextureOpCapModulateAlphaAddColor, 0u);
}

// Stage 0 takes the vertex colour, stages 1 and 2 modulate by a texture each,
// stage 3 adds its texture's colour to its alpha times the result so far.
TEST_F(GLDeviceTest, FourStagesCombineInOrder)
{
    const uint32_t texels[4] = {0xFFFFFFFFu, 0xFF808080u, 0xFFFFFFFFu, 0x80102030u};
    GfxRef<GfxTexture> textures[4];
    for (uint32_t stage = 1; stage < 4; ++stage) {
        ASSERT_EQ(
            mDevice->CreateTexture(1, 1, 1, 0, eFormatA8R8G8B8, ePoolManaged, textures[stage].ReleaseAndGetAddressOf()),
            eResultOk);
        Fill(textures[stage].Get(), 0, [&](uint32_t, uint32_t) { return texels[stage]; });
        mDevice->SetTexture(stage, textures[stage].Get());
    }
    mDevice->SetTextureStageState(0, eStageColorOp, eTextureOpSelectArg1);
    mDevice->SetTextureStageState(0, eStageColorArg1, eTextureArgDiffuse);
    mDevice->SetTextureStageState(0, eStageAlphaOp, eTextureOpSelectArg1);
    mDevice->SetTextureStageState(0, eStageAlphaArg1, eTextureArgDiffuse);
    for (uint32_t stage = 1; stage < 4; ++stage) {
        mDevice->SetTextureStageState(stage, eStageColorOp,
                                      stage == 3 ? eTextureOpModulateAlphaAddColor : eTextureOpModulate);
        mDevice->SetTextureStageState(stage, eStageColorArg1, eTextureArgTexture);
        mDevice->SetTextureStageState(stage, eStageColorArg2, eTextureArgCurrent);
        mDevice->SetTextureStageState(stage, eStageAlphaOp, eTextureOpSelectArg2);
        mDevice->SetTextureStageState(stage, eStageAlphaArg2, eTextureArgCurrent);
    }
    mDevice->SetRenderState(eRenderLighting, 0);
    mDevice->SetRenderState(eRenderZEnable, 0);
    ASSERT_EQ(mDevice->Clear(0, nullptr, eClearTarget, 0xFF000000, 1.0f, 0), eResultOk);
    DrawQuad(0.5f, 0xFF406080u);
    // (0x40, 0x60, 0x80) halved by stage 2, then (0x10, 0x20, 0x30) + 128/255 of it.
    const float half = 128.0f / 255.0f;
    const float expected[3] = {16 + half * 64 * half, 32 + half * 96 * half, 48 + half * 128 * half};
    const uint32_t pixel = Pixel(Read(), kWidth / 2, kHeight / 2);
    for (int channel = 0; channel < 3; ++channel) {
        const float value = float((pixel >> (16 - 8 * channel)) & 0xFF);
        EXPECT_NEAR(value, expected[channel], 2.0f) << channel;
    }
    EXPECT_EQ(pixel >> 24, 0xFFu);
    for (uint32_t stage = 1; stage < 4; ++stage)
        mDevice->SetTexture(stage, nullptr);
}
