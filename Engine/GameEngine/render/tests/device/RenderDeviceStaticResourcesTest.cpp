/*
 * Checks the textures and the vertex stream that RenderDevice makes for itself: their contents,
 * how effect parameter blocks bind them, and what becomes of them on a reset and at shutdown. They
 * are made during device creation, which the fixture leaves to the test, so each test calls
 * CreateWindowed before it looks at them. RenderDevice::State() holds the pointers, and
 * EffectStaticTextures holds a second set for the parameter blocks that has to follow each change.
 * RecordingEffect stands in for an effect and keeps what was bound to it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/gfx/GfxTexture.h"
#include "render/buffers/Z6VertexBuffer.h"
#include "render/effects/parameters/ShaderParameters.h"
#include "render/effects/parameters/Z6EffectParameters.h"
#include "render/effects/params/EffectStaticTextures.h"
#include "render/effects/params/Z6EffectAEScreenSpaceInterface.h"
#include "render/effects/params/Z6EffectTexturesInterface.h"
#include "render/tests/device/RenderDeviceTestSupport.h"
#include "render/tests/effects/params/RecordingEffect.h"
#include "render/textures/Z6Texture.h"

namespace {

using render_test::RenderDeviceTest;
using StaticResourcesTest = RenderDeviceTest;

// Bytes 0..2 of texel (x, y) of level 0.
std::vector<uint8_t> Texel(Z6Texture& texture, uint32_t x = 0, uint32_t y = 0)
{
    void* data = nullptr;
    int32_t pitch = 0;
    // A failed lock gives an empty vector, which equals none of the three-byte colours expected
    // below, so the comparison fails instead of reading through a null pointer.
    if (!texture.LockRect(0, &data, &pitch))
        return {};
    GfxSurfaceDesc desc;
    texture.GetD3DTexture()->GetLevelDesc(0, desc);
    // Right only for formats of 3 or 4 bytes a texel; a static texture of another size would need
    // its own case here.
    const uint32_t size = desc.mFormat == eFormatR8G8B8 ? 3 : 4;
    // Rows are pitch bytes apart, which may be more than width * size. With 4-byte texels and a
    // pitch of 512, texel (64, 64) starts at 64 * 512 + 64 * 4 = 33024.
    const auto* bytes = static_cast<const uint8_t*>(data) + size_t(y) * pitch + x * size;
    // Copied before the unlock, because the locked pointer must not be used after it.
    std::vector<uint8_t> texel(bytes, bytes + 3);
    texture.UnlockRect(0);
    return texel;
}

TEST_F(StaticResourcesTest, CreationMakesAndNamesEveryStaticResource)
{
    CreateWindowed();
    // One expected texture. The name also labels failures, so the bump lookup, whose name is
    // empty, shows up with a blank label.
    struct Case {
        Z6Texture* mpTexture;
        const char* mName;
        uint32_t mWidth, mHeight;
    } cases[] = {
        {RenderDevice::State().mWhiteTexture, "Static White Texture", 4, 4},
        {RenderDevice::State().mBlackTexture, "Static Black Texture", 4, 4},
        {RenderDevice::State().mSpotLightWhiteTexture, "Static Spot Light White Texture", 4, 4},
        {RenderDevice::State().mBumpLookupTexture, "", 256, 1},
        {RenderDevice::State().mDiffuseEnvMap, "Static Diffuse Env Map", 128, 128},
        {RenderDevice::State().mDiffuseBumpLightmapEnvMap, "Static Diffuse Bump Lightmap Env Map", 128, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        // Stops the test here, since the checks below go through the pointer.
        ASSERT_NE(c.mpTexture, nullptr);
        EXPECT_STREQ(c.mpTexture->mName.c_str(), c.mName);
        EXPECT_NE(c.mpTexture->GetD3DTexture(), nullptr);
        EXPECT_EQ(c.mpTexture->mWidth, c.mWidth);
        EXPECT_EQ(c.mpTexture->mHeight, c.mHeight);
    }
    // Solid colours are made at 254 a channel.
    EXPECT_EQ(Texel(*RenderDevice::State().mWhiteTexture), (std::vector<uint8_t>{254, 254, 254}));
    EXPECT_EQ(Texel(*RenderDevice::State().mBlackTexture), (std::vector<uint8_t>{0, 0, 0}));
    // Near the disc's centre and at its corner: up to 127 + intensity, 127 - intensity outside.
    EXPECT_EQ(Texel(*RenderDevice::State().mDiffuseEnvMap, 64, 64), (std::vector<uint8_t>{253, 253, 253}));
    // 87 is 127 - 40: the corner lies outside the disc, where the intensity of 40 is subtracted.
    EXPECT_EQ(Texel(*RenderDevice::State().mDiffuseBumpLightmapEnvMap, 0, 0), (std::vector<uint8_t>{87, 87, 87}));

    // Spot light: border addressing with a transparent border, point sampled.
    const Z6SamplerStateBlock& spot = RenderDevice::State().mSpotLightWhiteTexture->mSamplerState;
    EXPECT_EQ(spot.GetSamplerState(Z6SamplerStateBlock::eSSAddressU), Z6SamplerStateBlock::eSSBorder);
    EXPECT_EQ(spot.GetSamplerState(Z6SamplerStateBlock::eSSAddressV), Z6SamplerStateBlock::eSSBorder);
    EXPECT_EQ(spot.GetSamplerState(Z6SamplerStateBlock::eSSFiltered), 0u);
    EXPECT_EQ(spot.GetSamplerState(Z6SamplerStateBlock::eSSBorderColor), 0u);
    // The plain white texture keeps wrapping, so it can't take the place of the spot light's,
    // which needs its border.
    EXPECT_EQ(RenderDevice::State().mWhiteTexture->mSamplerState.GetSamplerState(Z6SamplerStateBlock::eSSAddressU),
              Z6SamplerStateBlock::eSSWrap);

    Z6VertexBuffer* ones = RenderDevice::State().mConstantOneStream;
    ASSERT_NE(ones, nullptr);
    // One float a vertex, 65535 * 4 = 262140 bytes in all.
    EXPECT_EQ(ones->mNumVerts, 65535);
    EXPECT_EQ(ones->mVertSize, 4);
    EXPECT_EQ(ones->mType, 6);
    EXPECT_EQ(ones->mUsage, 0);
    EXPECT_EQ(ones->GetVertexComponent(eSlotVertexAlpha).mCount, 1u);
    std::vector<float> values;
    uint32_t stride = 0;
    ASSERT_TRUE(ones->ReadComponent(values, stride, 65535, eSlotVertexAlpha));
    // Has to hold before front() and back() are used, which are undefined on an empty vector. Only
    // the two ends are compared, so a wrong value in between would not show.
    ASSERT_EQ(values.size(), 65535u);
    EXPECT_EQ(values.front(), 1.0f);
    EXPECT_EQ(values.back(), 1.0f);

    // What the parameter blocks bind.
    const EffectStaticTextures& statics = EffectStaticTextures::Get();
    EXPECT_EQ(statics.mpWhite, RenderDevice::State().mWhiteTexture);
    EXPECT_EQ(statics.mpBlack, RenderDevice::State().mBlackTexture);
    EXPECT_EQ(statics.mpBumpLightmapLookup, RenderDevice::State().mBumpLookupTexture);
    // The ramps run backwards through the device's array: ramp 0 is toon texture 5 and ramp 5 is
    // toon texture 0. The number in a texture's name isn't its index either, as index 5 is called
    // ToonTexture_7.
    EXPECT_EQ(statics.mpToonRamps[0], RenderDevice::State().mToonTextures[5]);
    EXPECT_EQ(statics.mpToonRamps[5], RenderDevice::State().mToonTextures[0]);
    EXPECT_STREQ(statics.mpToonRamps[0]->mName.c_str(), "ToonTexture_7");
}

TEST_F(StaticResourcesTest, TheBlocksBindTheDevicesLookupTexturesWhenTheirPassSamplesThem)
{
    auto* beckmann = static_cast<Z6Texture*>(GetMetaClassDescription<Z6Texture>()->New());
    // Both textures enter the object cache before the device is created, under the file names they
    // are looked up by. The next test leaves them out to get the missing-file case.
    mpEngine->mObjCache.AddObject<Z6Texture>("beckmann_lookup.d3dtx", beckmann);
    auto* mlaa = static_cast<Z6Texture*>(GetMetaClassDescription<Z6Texture>()->New());
    mpEngine->mObjCache.AddObject<Z6Texture>("mlaa_lookup.d3dtx", mlaa);
    CreateWindowed();
    Z6EffectTexturesInterface textures;
    Z6EffectAEScreenSpaceInterface screen;
    RecordingEffect unused;
    // Empty parameters mean that the pass samples neither texture. The counts of 0 below show that
    // no bind was made at all, which is different from binding null.
    textures.Apply(unused, Z6EffectParameters(), nullptr);
    screen.Apply(unused, Z6EffectParameters(), nullptr);
    EXPECT_EQ(unused.mTextures.count(eShaderParam_sBeckmannLookup), 0u);
    EXPECT_EQ(unused.mTextures.count(eShaderParam_sMLAALookup), 0u);

    Z6EffectParameters used;
    used.Add(eShaderParam_sBeckmannLookup);
    used.Add(eShaderParam_sMLAALookup);
    // A fresh effect, so that what it holds can only come from the Apply calls with the parameters
    // set.
    RecordingEffect effect;
    textures.Apply(effect, used, nullptr);
    screen.Apply(effect, used, nullptr);
    EXPECT_EQ(effect.mTextures[eShaderParam_sBeckmannLookup], beckmann);
    EXPECT_EQ(effect.mTextures[eShaderParam_sMLAALookup], mlaa);
}

TEST_F(StaticResourcesTest, AMissingLookupFileBindsNothing)
{
    CreateWindowed();
    Z6EffectTexturesInterface textures;
    Z6EffectParameters used;
    used.Add(eShaderParam_sBeckmannLookup);
    RecordingEffect effect;
    textures.Apply(effect, used, nullptr);
    // Checked before the lookup with [], which would itself insert a null entry and make a bind
    // that never happened look like a bind of null.
    ASSERT_EQ(effect.mTextures.count(eShaderParam_sBeckmannLookup), 1u);
    EXPECT_EQ(effect.mTextures[eShaderParam_sBeckmannLookup], nullptr);
}

TEST_F(StaticResourcesTest, AResetRemakesTheTexturesAndKeepsTheStream)
{
    CreateWindowed();
    Z6VertexBuffer* ones = RenderDevice::State().mConstantOneStream;
    GfxVertexBuffer* onesBuffer = ones->GetDeviceBuffer();
    // Taken after creation as the baseline; a texture remade without releasing the old one would
    // raise the count after the reset.
    const uint32_t live = Device()->GetLiveResourceCount();
    std::vector<uint32_t> serials;
    // Serials are kept instead of pointers because a remade texture may land at the address of the
    // old one, and the pointers would then compare equal.
    for (Z6Texture* texture : {RenderDevice::State().mWhiteTexture, RenderDevice::State().mBlackTexture,
                               RenderDevice::State().mBumpLookupTexture, RenderDevice::State().mDiffuseEnvMap})
        serials.push_back(texture->GetSerial());

    mTestDevice.State().mResetRequested = true;
    // Present is what acts on the reset request; setting the flag alone does nothing to the
    // device.
    RenderDevice::Present();
    ASSERT_EQ(Device()->GetResetCount(), 1u);
    EXPECT_EQ(RenderDevice::State().mConstantOneStream, ones);
    EXPECT_EQ(ones->GetDeviceBuffer(), onesBuffer);
    size_t i = 0;
    // Must list the textures in the same order as the loop above, because the serials are matched
    // by position.
    for (Z6Texture* texture : {RenderDevice::State().mWhiteTexture, RenderDevice::State().mBlackTexture,
                               RenderDevice::State().mBumpLookupTexture, RenderDevice::State().mDiffuseEnvMap}) {
        ASSERT_NE(texture, nullptr);
        EXPECT_NE(texture->GetSerial(), serials[i++]);
        EXPECT_NE(texture->GetD3DTexture(), nullptr);
    }
    // The parameter blocks' own pointer has to move to the new texture, or they would go on
    // binding the old one.
    EXPECT_EQ(EffectStaticTextures::Get().mpWhite, RenderDevice::State().mWhiteTexture);
    // The old textures went with their device textures: nothing piles up.
    EXPECT_EQ(Device()->GetLiveResourceCount(), live);
}

TEST_F(StaticResourcesTest, ShutdownReleasesThemAndTheBlocksBindNothing)
{
    CreateWindowed();
    // TearDown shuts the device down once more, so a second Shutdown has to be harmless.
    RenderDevice::Shutdown();
    for (Z6Texture* texture : {RenderDevice::State().mWhiteTexture, RenderDevice::State().mBlackTexture,
                               RenderDevice::State().mSpotLightWhiteTexture, RenderDevice::State().mBumpLookupTexture,
                               RenderDevice::State().mDiffuseEnvMap, RenderDevice::State().mDiffuseBumpLightmapEnvMap})
        EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(RenderDevice::State().mConstantOneStream, nullptr);
    const EffectStaticTextures& statics = EffectStaticTextures::Get();
    // Clearing State() alone would leave the parameter blocks with pointers to released textures.
    EXPECT_EQ(statics.mpWhite, nullptr);
    EXPECT_EQ(statics.mpBlack, nullptr);
    EXPECT_EQ(statics.mpBumpLightmapLookup, nullptr);
    EXPECT_EQ(statics.mpToonRamps[3], nullptr);
}

TEST_F(StaticResourcesTest, MissingTexturesBindTheStaticBlack)
{
    CreateWindowed();
    GfxTexture* black = RenderDevice::State().mBlackTexture->GetD3DTexture();
    RenderDevice::SetBaseTexture(2, nullptr);
    EXPECT_EQ(Device()->GetBoundTexture(2), black);
    // A texture object that was never given a device texture counts as missing, just like a null
    // pointer.
    Z6Texture empty;
    RenderDevice::SetTexture(4, &empty);
    EXPECT_EQ(Device()->GetBoundTexture(4), black);
    RenderDevice::SetTexture(5, RenderDevice::State().mWhiteTexture);
    EXPECT_EQ(RenderDevice::GetBoundTexture(5), RenderDevice::State().mWhiteTexture->GetD3DTexture());
    // Stage 16 is outside the stages that RenderDevice keeps: even with a valid texture nothing is
    // reported as bound there.
    RenderDevice::SetTexture(16, RenderDevice::State().mWhiteTexture);
    EXPECT_EQ(RenderDevice::GetBoundTexture(16), nullptr);
}

} // namespace
