// The whole effect library the build makes from Engine/Effects: every effect
// the frame can ask for is there with every variant validation keeps, and
// each post effect and lighting variant draws its picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "render/device/RenderDevice.h"
#include "render/effects/binaries/Z6EffectBinary.h"
#include "render/effects/binaries/Z6EffectBinaryDataGlsl.h"
#include "render/effects/parameters/ShaderParameters.h"
#include "render/effects/selection/EffectBinaryName.h"
#include "render/effects/types/EffectFeatures.h"
#include "render/effects/types/EffectTypes.h"
#include "render/instances/Z6RenderInst.h"
#include "render/tests/effects/ShippedEffectsGLFixture.h"
#include "render/textures/Z6Texture.h"

namespace {

using effect_test::CubeScene;
using effect_test::DrawValues;
using effect_test::KeptVariances;
using effect_test::MakeTexture;
using effect_test::Mesh;
using effect_test::ReferencePath;
using effect_test::ShippedEffectsGLTest;

// The feature sets a type can be asked for: every set of the features it
// honours (validation folds them into the binaries each level keeps), but
// none for movies, whose quads are never skinned.
std::vector<uint32_t> RequestedFeatures(int type)
{
    if (type == eEffect_Movie)
        return {0};
    const uint32_t allowed = GetEffectTypeInfo(type)->mAllowedFeatures;
    std::vector<uint32_t> sets;
    // Walks the subsets of the allowed bits from the full set down to none. Subtracting one and
    // masking skips the bits that are not allowed: for 0b101 it gives 101, 100, 001 and 000. A
    // type with n allowed features yields 2^n sets.
    for (uint32_t subset = allowed;; subset = (subset - 1) & allowed) {
        sets.push_back(subset);
        // The stop comes after the push, so the empty set is included. It cannot wait for the loop
        // step, as 0 - 1 wraps to all ones and the mask would start again from the full set.
        if (subset == 0)
            break;
    }
    return sets;
}

// Walks type, quality level and feature set, and compares the variants found in each distinct
// binary with those that KeptVariances lists for it. Only absent variants count as failures; a
// binary may hold more than the list.
TEST_F(ShippedEffectsGLTest, EveryRequestedEffectLoadsWithEveryKeptVariant)
{
    int checked = 0;
    for (int type = 0; type < kEffectTypeCount; ++type) {
        const EffectTypeInfo& info = *GetEffectTypeInfo(type);
        // Levels count upwards as quality falls, and mLowestQuality is itself included. The second
        // bound keeps the walk inside the levels that exist.
        for (int quality = 0; quality <= info.mLowestQuality && quality < kEffectQualityLevelCount; ++quality) {
            std::set<std::string> names;
            for (uint32_t features : RequestedFeatures(type)) {
                // Sets that validate alike name one binary: it is checked once.
                uint32_t validated = features, none = 0;
                // Validation changes its arguments, so it works on copies. The set as first asked
                // stays in features and is what Binary gets below, which puts the lookup's own
                // folding to the test as well.
                ValidateEffectFeatures(type, quality, validated, none);
                if (!names.insert(std::string(GetEffectBinaryName(type, validated, quality))).second)
                    continue;
                SCOPED_TRACE(std::string(info.mName) + " features " + std::to_string(features) + " level " +
                             std::to_string(quality));
                Z6EffectBinary* binary = Binary(type, features, quality);
                // A binary that is not there ends the whole test, since the lines below read
                // through the pointer. Missing variants are only recorded, and the walk goes on.
                ASSERT_NE(binary, nullptr);
                // Gathered in a std::set because set_difference needs both ranges sorted.
                std::set<uint32_t> variances;
                for (Z6EffectBinaryData* data = binary->GetVariants().GetHead(); data;
                     data = LinkedList<Z6EffectBinaryData, 0>::Next(data))
                    variances.insert(data->mVariance);
                // The expected list is built from the features the loaded binary reports, not from
                // the requested ones, and without the variance bits that are never asked for.
                const std::set<uint32_t> asked = KeptVariances(type, quality, binary->mEffectFeatures,
                                                               info.mAllowedVariance & ~kEffectVarianceNeverAsked);
                std::vector<uint32_t> missing;
                // Keeps what is asked for but not present: asked {0, 1, 4} against present {0, 1,
                // 2} leaves {4}, and the extra 2 is ignored.
                std::set_difference(asked.begin(), asked.end(), variances.begin(), variances.end(),
                                    std::back_inserter(missing));
                // The message is built only when the check fails, so missing[0] is never read from
                // an empty vector.
                EXPECT_TRUE(missing.empty())
                    << missing.size() << " variants missing, the first " << std::hex << missing[0];
                // Empties the list of handles before the next binary, so it does not grow over the
                // whole walk. The binary pointer is not used after this.
                mHandles.clear();
                ++checked;
            }
        }
    }
    // The lit mesh alone keeps 68, 62, 62 and 27 feature sets at the four levels.
    EXPECT_GT(checked, 219);
    // Load failures are also looked for in the console text, which covers the loads made during
    // the whole walk.
    for (const velmora_test::ConsoleLine& line : mCapture.Lines())
        EXPECT_EQ(line.text.find("Failed to load effect"), std::string::npos) << line.text;
}

// The device's static white and black textures sample as their solid
// colours (254, as solid colours are made) on the OpenGL device.
TEST_F(ShippedEffectsGLTest, StaticTexturesSampleAsTheirColours)
{
    // Creates the white and black textures that the probes below point to, so it must come before
    // the table is filled. ReleaseRenderGlobals at the end is its counterpart.
    RenderDevice::InitStaticResources();
    Z6EffectBinary* binary = Binary(eEffect_FX_Simple, 0, 0);
    ASSERT_NE(binary, nullptr);
    Z6Effect* effect = binary->GetEffect(0);
    ASSERT_TRUE(effect && effect->IsValid());
    Mesh quad;
    ASSERT_TRUE(quad.MakeScreenQuad());
    const struct {
        Z6Texture* mpTexture;
        uint32_t mPixel;
    } probes[] = {{RenderDevice::State().mWhiteTexture, 0xFFFEFEFEu},
                  {RenderDevice::State().mBlackTexture, 0xFF000000u}};
    for (const auto& probe : probes) {
        ASSERT_NE(probe.mpTexture, nullptr);
        DrawValues values;
        values.Set(eShaderParam_sRenderTargetMap, {}, probe.mpTexture);
        Z6RenderInst instance;
        instance.mState = Z6RenderStateBlock::MakeDefault();
        quad.Fill(instance);
        values.File(instance);
        // The ground is a blue-grey that matches neither expected pixel, so a draw that left the
        // target untouched fails for both textures.
        mDevice->Clear(0, nullptr, eClearTarget | eClearZBuffer, 0xFF406080, 1.0f, 0);
        Draw(*effect, instance);
        const Image image = ReadBack();
        // Two pixels far apart are read, so a quad that covers only part of the target is noticed.
        EXPECT_EQ(velmora_test::PixelAt(image.GetLevel(0), 3, 5), probe.mPixel) << probe.mpTexture->mName.c_str();
        EXPECT_EQ(velmora_test::PixelAt(image.GetLevel(0), 30, 28), probe.mPixel) << probe.mpTexture->mName.c_str();
    }
    RenderDevice::ReleaseRenderGlobals();
}

// ---- post effects: one picture each from fixed inputs ----

constexpr int kSide = 32;

// The frame: colour ramps over a checker, a white square, alpha rising to
// the right (the depth-of-field blur amount).
std::vector<uint32_t> FrameTexels()
{
    std::vector<uint32_t> texels;
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x) {
            const bool square = x >= 8 && x < 16 && y >= 8 && y < 16;
            // Packed as alpha, red, green, blue. Texel (20, 4) lies outside the square and gets
            // red 160, green 32, blue 60 (5 + 1 is even) and alpha 160, which is 0xA0A0203C.
            // Inside the square the colour is white, but alpha still follows x.
            const uint32_t r = square ? 255 : x * 8, g = square ? 255 : y * 8;
            const uint32_t b = square ? 255 : ((x / 4 + y / 4) & 1 ? 200 : 60);
            texels.push_back((x * 8) << 24 | r << 16 | g << 8 | b);
        }
    return texels;
}

// Linear depth in red: 0.2 at the top to 0.9 at the bottom, a near block (0.1).
std::vector<uint32_t> DepthTexels()
{
    std::vector<uint32_t> texels;
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x) {
            const bool near = x >= 18 && x < 28 && y >= 4 && y < 14;
            // Depth is scaled to 255: 51 is 0.2, the last row's 51 + 180 = 231 is about 0.9 and
            // the block's 25 is about 0.1. The product comes before the division, because y / 31
            // in whole numbers would be 0 until the last row. Row 10 gives 51 + 1800 / 31 = 109.
            const uint32_t d = near ? 25 : 51 + y * 180 / (kSide - 1);
            texels.push_back(0xFF000000u | d << 16 | d << 8 | d);
        }
    return texels;
}

// A soft-edged disc on black: a sky-blue colour fading with its coverage,
// which alpha holds (glow, masks, layers, occlusion).
std::vector<uint32_t> DiscTexels()
{
    std::vector<uint32_t> texels;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // The disc's centre (20, 18) is off the middle of the picture, so a mirrored or
            // flipped result differs from the right one.
            const float d = std::sqrt(float((x - 20) * (x - 20) + (y - 18) * (y - 18)));
            // Coverage is 1 up to 6 texels from the centre and 0 from 10 texels on. Halfway, at
            // distance 8, it is 0.5.
            const float a = std::clamp((10.0f - d) / 4.0f, 0.0f, 1.0f);
            const auto channel = [&](float c) { return uint32_t(c * a); };
            // The colour is already multiplied by its coverage: at 0.5 the texel is 0x7F205078,
            // where full coverage gives 0xFF40A0F0.
            texels.push_back(uint32_t(a * 255.0f) << 24 | channel(0x40) << 16 | channel(0xA0) << 8 | channel(0xF0));
        }
    return texels;
}

// Edge marks and run lengths along a staircase, as the first anti-aliasing steps leave them.
std::vector<uint32_t> EdgeTexels(bool lengths)
{
    std::vector<uint32_t> texels;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // Each step of the stair is four texels wide and up to four high. Row 3 marks x 4 to
            // 7, rows 4 to 7 mark x 8 to 11, and so on. Rows 0 to 2 are left out by the second
            // condition, and the last four rows have no marks because their step would start at x
            // 32.
            const bool edge = x / 4 == y / 4 + 1 && y > 2;
            // The run grows by 32 per texel along a step: 0, 32, 64, 96. The other two channels
            // hold what is left to 96, so x 5 on row 3 gives 0x20204040.
            const uint32_t run = lengths && edge ? uint32_t((x % 4) * 32) : 0;
            texels.push_back(edge ? (lengths ? run << 24 | run << 16 | (96 - run) << 8 | (96 - run)
                                             : 0xFFFF0000u | (x % 4 == 0 ? 0xFF00u : 0u))
                                  : 0xFF000000u);
        }
    return texels;
}

// Adds one fixed set of input textures and a screen quad to the shipped-effects fixture. Input
// decides which texture a parameter reads and SetFrameValues supplies the numbers, so a post
// effect needs only a row in the test's table unless it reads a parameter not listed here.
class PostEffectsGLTest : public ShippedEffectsGLTest {
protected:
    void SetUp() override
    {
        ShippedEffectsGLTest::SetUp();
        // A return from the base SetUp leaves only the base, so this one has to stop by itself
        // when there is no device to make textures on.
        if (!mDevice)
            return;
        ASSERT_TRUE(MakeTexture(mFrame, kSide, kSide, FrameTexels()));
        ASSERT_TRUE(MakeTexture(mDepth, kSide, kSide, DepthTexels()));
        ASSERT_TRUE(MakeTexture(mDisc, kSide, kSide, DiscTexels()));
        ASSERT_TRUE(MakeTexture(mEdges, kSide, kSide, EdgeTexels(false)));
        ASSERT_TRUE(MakeTexture(mLengths, kSide, kSide, EdgeTexels(true)));
        std::vector<uint32_t> motion(kSide * kSide, 0xFF809A00u); // to the right and a little down
        ASSERT_TRUE(MakeTexture(mVelocity, kSide, kSide, motion));
        // Blurred inputs sample between texels.
        for (Z6Texture* texture : {&mFrame, &mDisc})
            texture->mSamplerState.SetSamplerState(Z6SamplerStateBlock::eSSFiltered, 1);
        ASSERT_TRUE(mQuad.MakeScreenQuad());
    }

    // Each of these is set for each case, whether or not the effect reads it. An effect that reads
    // another map needs its parameter added here, and a line in Input too if the plain frame does
    // not suit it.
    static constexpr int kInputs[] = {
        eShaderParam_sRenderTargetMap,
        eShaderParam_sGaussX1Map,
        eShaderParam_sGaussX2Map,
        eShaderParam_sGaussX3Map,
        eShaderParam_sGaussX4Map,
        eShaderParam_sGlowMap,
        eShaderParam_s2DShadowTexture,
        eShaderParam_s2DShadowMaskTexture,
        eShaderParam_sOutlineTargetMap,
        eShaderParam_sDepthtTargetMap,
        eShaderParam_sSortedAlphaMap,
        eShaderParam_sLinearDepthMap,
        eShaderParam_sLinearDepthQuarterMap,
        eShaderParam_sEdgesMap,
        eShaderParam_sEdgeLengthMap,
        eShaderParam_sOcclusionQuarterMap,
        eShaderParam_sVelocityMap,
    };

    // The texture each input parameter reads.
    Z6Texture* Input(int id)
    {
        // Parameters without a case read the frame. Of those in kInputs, these are the render
        // target and the first three Gauss maps; the fourth Gauss map reads the disc.
        switch (id) {
        case eShaderParam_sLinearDepthMap:
        case eShaderParam_sLinearDepthQuarterMap:
        case eShaderParam_sDepthtTargetMap: return &mDepth;
        case eShaderParam_sGlowMap:
        case eShaderParam_sGaussX4Map:
        case eShaderParam_sOutlineTargetMap:
        case eShaderParam_sSortedAlphaMap:
        case eShaderParam_s2DShadowMaskTexture:
        case eShaderParam_s2DShadowTexture:
        case eShaderParam_sOcclusionQuarterMap: return &mDisc;
        case eShaderParam_sEdgesMap: return &mEdges;
        case eShaderParam_sEdgeLengthMap: return &mLengths;
        case eShaderParam_sVelocityMap: return &mVelocity;
        default: return &mFrame;
        }
    }

    // The frame values every screen pass may read.
    void SetFrameValues(DrawValues& values) const
    {
        const float w = float(kSide);
        // The step from one texel to the next in texture coordinates, 1 / 32 = 0.03125. It follows
        // kSide, so the inputs and these steps change together.
        values.Set(eShaderParam_sDeltaU, {1 / w});
        values.Set(eShaderParam_sDeltaV, {1 / w});
        // The depth texture reaches past both limits: its near block (about 0.1) lies below 0.15,
        // and from row 18 on (155 / 255, about 0.61) it exceeds 0.6. The rows between lie inside
        // the limits, so one picture covers all three ranges.
        values.Set(eShaderParam_sDepthOfFieldFar, {0.6f});
        values.Set(eShaderParam_sDepthOfFieldNear, {0.15f});
        values.Set(eShaderParam_sDepthOfFieldFarRamp, {5.0f});
        values.Set(eShaderParam_sDepthOfFieldNearRamp, {10.0f});
        values.Set(eShaderParam_sDimSelectionIntensity, {0.7f});
        values.Set(eShaderParam_sFXColorPlaneColor, {1.0f, 0.5f, 0.2f, 0.6f});
        values.Set(eShaderParam_levelsBlack, {0.1f});
        values.Set(eShaderParam_levelsWhite, {0.8f});
        values.Set(eShaderParam_levelsIntensity, {1.5f});
        values.Set(eShaderParam_sContourStrenght, {1.0f});
        values.Set(eShaderParam_sCartoonNearZ, {0.0f});
        values.Set(eShaderParam_sCartoonFarZ, {1.0f});
        values.Set(eShaderParam_sOutlineDistFader, {0.5f});
        values.Set(eShaderParam_sOutlineDistFaderColors, {0.0f});
        values.Set(eShaderParam_sOutlineAlpha, {1.0f});
        values.Set(eShaderParam_sBackgroundStrenght, {0.5f});
        values.Set(eShaderParam_sRadialBlurIntensity, {1.0f});
        values.Set(eShaderParam_sRadialBlurInRadius, {0.2f});
        values.Set(eShaderParam_sRadialBlurOutRadius, {0.8f});
        values.Set(eShaderParam_sRadialBlurTint, {1.0f, 0.8f, 0.6f, 1.0f});
        values.Set(eShaderParam_sRadialBlurTintIntensity, {0.5f});
        values.Set(eShaderParam_sRadialBlurScale, {0.3f});
        values.Set(eShaderParam_sMotionBlurScale, {1.0f});
        values.Set(eShaderParam_sMotionBlurIntensity, {0.9f});
        values.Set(eShaderParam_sFXCameraParameters, {0.83f, 0.83f, 0, 0});
        values.Set(eShaderParam_sFXAmbientOcclusionParams, {0.3f, 2.0f, 0.01f, 0});
        // Offsets to both sides in texture coordinates: half a texel here (0.015625) and two
        // texels in the next value (0.0625).
        values.Set(eShaderParam_sFxaaConsoleRcpFrameOpt, {-0.5f / w, -0.5f / w, 0.5f / w, 0.5f / w});
        values.Set(eShaderParam_sFxaaConsoleRcpFrameOpt2, {-2 / w, -2 / w, 2 / w, 2 / w});
        values.Set(eShaderParam_sFxaaConsole360ConstDir, {1, -1, 0.25f, -0.25f});
    }

    // Input hands out pointers to these members and the draw values hold them, so the textures
    // must stay in place until the draw is done.
    Z6Texture mFrame, mDepth, mDisc, mEdges, mLengths, mVelocity;
    Mesh mQuad;
};

TEST_F(PostEffectsGLTest, EachPostEffectDrawsItsPicture)
{
    // A row is an effect type, the variance to draw and the reference picture to compare with. A
    // type may appear twice, as the outline does, to cover two of its variants.
    const struct Case {
        int mType;
        uint32_t mVariance;
        const char* mImage;
    } cases[] = {
        {eEffect_FX_GaussianBlurX1, 0, "fx-gauss-x1.png"},
        {eEffect_FX_GaussianBlurX1, eEffectVariance_DPT, "fx-gauss-x1-dpt.png"},
        {eEffect_FX_GaussianBlurX2, 0, "fx-gauss-x2.png"},
        {eEffect_FX_GaussianBlurX3, 0, "fx-gauss-x3.png"},
        {eEffect_FX_GaussianBlurX4, 0, "fx-gauss-x4.png"},
        {eEffect_FX_ShadowMap0Blur, 0, "fx-shadow-map-blur.png"},
        {eEffect_FX_Glow, 0, "fx-glow.png"},
        {eEffect_FX_DepthOfField, 0, "fx-depth-of-field.png"},
        {eEffect_FX_DimSelection, 0, "fx-dim-selection.png"},
        {eEffect_FX_SimpleAlpha, 0, "fx-simple-alpha.png"},
        {eEffect_FX_Color, 0, "fx-color.png"},
        {eEffect_FX_Levels, 0, "fx-levels.png"},
        {eEffect_FX_Outline, eEffectVariance_HQ, "fx-outline-hq.png"},
        {eEffect_FX_Outline, eEffectVariance_LQ, "fx-outline-lq.png"},
        {eEffect_FX_OutlineBlur, 0, "fx-outline-blur.png"},
        {eEffect_FX_FinalOutline, 0, "fx-final-outline.png"},
        {eEffect_FX_SortedAlpha, 0, "fx-sorted-alpha.png"},
        {eEffect_FX_2DShadowDiffMask, 0, "fx-2d-shadow-mask.png"},
        {eEffect_FX_2DShadowFinal, 0, "fx-2d-shadow-final.png"},
        {eEffect_FX_EdgeDetect, 0, "fx-edge-detect.png"},
        {eEffect_FX_EdgeLength, 0, "fx-edge-length.png"},
        {eEffect_FX_Antialias, 0, "fx-antialias.png"},
        {eEffect_FX_FXAA, 0, "fx-fxaa.png"},
        {eEffect_FX_RadialBlur, 0, "fx-radial-blur.png"},
        {eEffect_FX_MotionBlur, 0, "fx-motion-blur.png"},
        {eEffect_FX_DepthBlur, 0, "fx-depth-blur.png"},
        {eEffect_FX_DownSampleDepth, 0, "fx-down-sample-depth.png"},
        {eEffect_FX_SSAO, 0, "fx-ssao.png"},
        {eEffect_FX_OcclusionUpSample, 0, "fx-occlusion-up-sample.png"},
        {eEffect_SceneSoftShadowMapClear, 0, "fx-soft-shadow-map-clear.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mImage);
        Z6EffectBinary* binary = Binary(c.mType, 0, 0);
        ASSERT_NE(binary, nullptr);
        Z6Effect* effect = binary->GetEffect(c.mVariance);
        ASSERT_TRUE(effect && effect->IsValid());
        // Made anew for each case, so no value carries over from the effect before and the order
        // of the rows does not matter.
        DrawValues values;
        SetFrameValues(values);
        for (int id : kInputs)
            values.Set(id, {}, Input(id));
        Z6RenderInst instance;
        // The draw starts from the default render state, so a case does not depend on the state
        // used by the one before it.
        instance.mState = Z6RenderStateBlock::MakeDefault();
        mQuad.Fill(instance);
        values.File(instance);
        // Opaque black gives effects that blend with the target the same ground in each case.
        mDevice->Clear(0, nullptr, eClearTarget | eClearZBuffer, 0xFF000000, 1.0f, 0);
        Draw(*effect, instance);
        // A picture that differs is recorded and the remaining cases still run, whereas a missing
        // binary or variant above ends the test.
        EXPECT_TRUE(MatchesReference(ReferencePath(c.mImage), {3, 2}));
    }
}

// ---- lighting variants on the lit cube ----

// 2 x 2 texels: a red-to-white ramp of four shades, a sky-and-ground
// reflection, a spot pattern and a shadow map with a caster in its middle.
class LitEffectsGLTest : public ShippedEffectsGLTest {
protected:
    void SetUp() override
    {
        ShippedEffectsGLTest::SetUp();
        if (!mDevice)
            return;
        ASSERT_TRUE(mScene.Make());
        // The texture sizes here are 1 x 1 for white, 4 x 1 for the ramp, 1 x 2 for the sky, and 8
        // x 8 for the spot pattern and the shadow map.
        ASSERT_TRUE(MakeTexture(mWhite, 1, 1, {0xFFFFFFFFu}));
        ASSERT_TRUE(MakeTexture(mRamp, 4, 1, {0xFF402020u, 0xFF904040u, 0xFFD08080u, 0xFFFFFFFFu}));
        ASSERT_TRUE(MakeTexture(mSky, 1, 2, {0xFF80C0FFu, 0xFF604020u}));
        mSky.mSamplerState.SetSamplerState(Z6SamplerStateBlock::eSSFiltered, 1);
        std::vector<uint32_t> spot, shadow;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // A disc of radius 3 around the middle of the 8 x 8 texels. Texel (1, 2) gives
                // 6.25 + 2.25 = 8.5 and is inside; (1, 1) gives 12.5 and is outside. Both textures
                // use the same test, so the spot's light and the shadow's caster cover the same
                // texels.
                const bool inside = (x - 3.5f) * (x - 3.5f) + (y - 3.5f) * (y - 3.5f) < 9.0f;
                // Two colours alternate inside the disc, which lets a shifted or turned projection
                // show in the picture. Outside it the spot is black.
                spot.push_back(inside ? ((x + y) & 1 ? 0xFFFFE080u : 0xFF80FFE0u) : 0xFF000000u);
                shadow.push_back(inside ? 0xFF000000u : 0xFFFFFFFFu);
            }
        ASSERT_TRUE(MakeTexture(mSpot, 8, 8, spot));
        ASSERT_TRUE(MakeTexture(mShadowMap, 8, 8, shadow));
    }

    CubeScene mScene;
    Z6Texture mWhite, mRamp, mSky, mSpot, mShadowMap;
};

TEST_F(LitEffectsGLTest, EachLightingVariantDrawsItsPicture)
{
    // Shared by three rows below that each add one further bit, so their pictures differ from one
    // another only by that bit.
    constexpr uint32_t kOneLight = eEffectVariance_VNSH | eEffectVariance_VNSSH;
    // A camera-space projection that lays the cube's middle over the middle of
    // the spot and shadow maps (x and y halved, depth 0.5).
    const std::vector<float> onto = {0.4f, 0, 0, 0, 0, 0.4f, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f, 1};
    const struct Case {
        int mType;
        uint32_t mFeatures;
        uint32_t mVariance;
        const char* mImage;
    } cases[] = {
        {eEffect_NormalMap3Lights, 0, eEffectVariance_VNDL | eEffectVariance_VNSL | eEffectVariance_VNSSH,
         "lit-harmonics.png"},
        {eEffect_NormalMap3Lights, 0, kOneLight | eEffectVariance_AO, "lit-ambient-occlusion.png"},
        {eEffect_NormalMap3Lights, 0, kOneLight | eEffectVariance_CC, "lit-colour-plane.png"},
        {eEffect_NormalMap3Lights, 0, kOneLight | eEffectVariance_FOG, "lit-fog.png"},
        {eEffect_NormalMap3Lights, 0, 0, "lit-all-terms.png"},
        {eEffect_NPRendering, 0, 0, "lit-cartoon.png"},
        {eEffect_NPRendering, eEffectFeature_OUT, 0, "lit-cartoon-outline.png"},
        {eEffect_NPRenderingEnv, 0, 0, "lit-cartoon-env.png"},
        {eEffect_SceneEnvLighting, 0, 0, "lit-env-lighting.png"},
        {eEffect_SceneSpotLight, 0, eEffectVariance_1SPL, "lit-spot.png"},
        {eEffect_SceneShadowBufferHQ, 0, eEffectVariance_1SL, "lit-shadow-buffer-hq.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mImage);
        Z6EffectBinary* binary = Binary(c.mType, c.mFeatures, 0);
        ASSERT_NE(binary, nullptr);
        Z6Effect* effect = binary->GetEffect(c.mVariance);
        ASSERT_TRUE(effect && effect->IsValid());
        // As with the post effects, the values are made anew for each case. All of the inputs are
        // set for each row, so a new lighting variant can often be added to the table alone.
        DrawValues values;
        mScene.SetLightAndCamera(values);
        values.Set(eShaderParam_sMaterialDiffuseColor, {0.9f, 0.3f, 0.25f, 0.5f});
        values.Set(eShaderParam_sDiffuseMap, {}, &mWhite);
        // Harmonics: light from above, blue from the left.
        values.Set(eShaderParam_sSHParam, {0.5f, 0.45f, 0.4f, 0, 0, 0, 0, 0, -0.1f, -0.1f, 0.4f, 0, 0, 0, 0, 0});
        values.Set(eShaderParam_sLightAmbientParam, {0, 0, 0, 0.8f});
        values.Set(eShaderParam_sAmbientOcclusionParams, {1.0f, 0, 0, 0});
        values.Set(eShaderParam_sColorPlaneColor, {0.2f, 0.6f, 1.0f, 0.4f});
        // Read like the fog values in the next test, this starts the fog at 5 units and makes it
        // whole 4 units later, at 9. A point 7 units away gets (7 - 5) / 4 = 0.5.
        values.Set(eShaderParam_sFogParams, {5.0f, 1 / 4.0f, 0, 0});
        values.Set(eShaderParam_sFogColor, {0.5f, 0.5f, 0.55f, 1});
        values.Set(eShaderParam_sCartoonLightingMap, {}, &mRamp);
        values.Set(eShaderParam_sMaterialSilhouetteColor, {0.05f, 0.05f, 0.1f, 1});
        values.Set(eShaderParam_sMaterialSilhouetteSize, {0.35f});
        values.Set(eShaderParam_sReflectionMap, {}, &mSky);
        values.Set(eShaderParam_sEnvMapX, {1, 0, 0, 0});
        values.Set(eShaderParam_sEnvMapY, {0, -1, 0, 0});
        values.Set(eShaderParam_sEnvLightPivotPoint, {0, 0, 0, 1});
        values.Set(eShaderParam_sEnvLightUseSphericalNormals, {1.0f});
        values.Set(eShaderParam_sWorldMatrix, effect_test::AsList(mScene.mWorld));
        values.Set(eShaderParam_sWorldViewMatrix, effect_test::AsList(mScene.mWorldView));
        // The spot looks down the camera's axis from its place: the world-space cube maps as the view does.
        values.Set(eShaderParam_sLightSpot0Matrix, onto);
        values.Set(eShaderParam_sLightSpot0Intensity, {1.5f});
        values.Set(eShaderParam_sSpotTextureMatrix0_0, {1, 0, 0, 1});
        values.Set(eShaderParam_sSpotTextureMatrix1_0, {0, 0, 1, 1});
        values.Set(eShaderParam_sSpotLight1Map, {}, &mSpot);
        // A plain white mask takes nothing from the spot pattern, so the picture shows the pattern
        // alone.
        values.Set(eShaderParam_sSpotMaskTexture, {}, &mWhite);
        // The matrix drops z and puts a constant in its place: the point (1, 1, 5) goes to (0.4,
        // 0.4) at depth 0.5, so the cube's near and far faces read the same map texels.
        values.Set(eShaderParam_sLightDirShadow0Matrix, onto);
        values.Set(eShaderParam_sLightDirShadow0Intensity, {0.7f});
        values.Set(eShaderParam_sShadowMap, {}, &mShadowMap);
        Z6RenderInst instance;
        // The scene takes the values in this same call, with no separate File step as for the
        // screen quad, so they must all be set before it.
        mScene.Fill(instance, values);
        // The shadow buffer multiplies what lies below it: over white it shows its own value, squared
        // where the cube's near and far faces both multiply (no depth pre-pass here).
        const uint32_t below = c.mType == eEffect_SceneShadowBufferHQ ? 0xFFFFFFFFu : 0xFF000000u;
        // Over black a multiplying pass would leave black whatever it computed, so the shadow
        // buffer gets white ground. The other types start from black.
        mDevice->Clear(0, nullptr, eClearTarget | eClearZBuffer, below, 1.0f, 0);
        Draw(*effect, instance);
        EXPECT_TRUE(MatchesReference(ReferencePath(c.mImage), {6, 4}));
    }
}

// The shadow buffers and the spot lights fade themselves in fog: deep in
// red fog a shadow buffer lets all the light through (white, which leaves
// what lies below as it is), spots add nothing (black) or modulate by
// nothing (white). Fogged again by the device, each would turn red.
TEST_F(LitEffectsGLTest, PassesThatFadeInFogAreNotFoggedAgain)
{
    // A row gives the ground colour and the pixel expected after the draw. In the first four the
    // fogged pass must leave the ground as it was. The last one starts from black and expects
    // white, so there the draw has to write to the pixels.
    const struct Case {
        int mType;
        uint32_t mVariance;
        uint32_t mBelow;
        uint32_t mExpected;
    } cases[] = {
        {eEffect_SceneShadowBuffer, eEffectVariance_1SL, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {eEffect_SceneShadowBufferHQ, eEffectVariance_2SL, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {eEffect_SceneShadowBufferAlpha, 0, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {eEffect_SceneSpotLight, eEffectVariance_1SPL, 0xFF000000u, 0xFF000000u},
        {eEffect_SceneSpotLight, eEffectVariance_1SPL | eEffectVariance_MUL, 0xFF000000u, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        // The trace prints the variance as the table holds it, in decimal and without the fog bit
        // that is added at the lookup below.
        SCOPED_TRACE(std::string(GetEffectTypeInfo(c.mType)->mName) + " " + std::to_string(c.mVariance));
        Z6EffectBinary* binary = Binary(c.mType, 0, 0);
        ASSERT_NE(binary, nullptr);
        // The fog bit is added here for all rows, so the table lists only what sets the passes
        // apart.
        Z6Effect* effect = binary->GetEffect(c.mVariance | eEffectVariance_FOG);
        ASSERT_TRUE(effect && effect->IsValid());
        DrawValues values;
        mScene.SetLightAndCamera(values);
        values.Set(eShaderParam_sMaterialDiffuseColor, {1, 1, 1, 1});
        values.Set(eShaderParam_sDiffuseMap, {}, &mWhite);
        // Fog from 100 units before the camera, whole after one more unit.
        values.Set(eShaderParam_sFogParams, {-100.0f, 1.0f, 0, 0});
        // As bytes this red is about (204, 51, 51), clearly different from both black and white,
        // so a second fogging would show in any of the rows.
        values.Set(eShaderParam_sFogColor, {0.8f, 0.2f, 0.2f, 1});
        values.Set(eShaderParam_sWorldMatrix, effect_test::AsList(mScene.mWorld));
        values.Set(eShaderParam_sWorldViewMatrix, effect_test::AsList(mScene.mWorldView));
        // The same projection as in the picture test: it lays the middle of the spot pattern over
        // the middle of the cube, where the pixels are read.
        values.Set(eShaderParam_sLightSpot0Matrix, {0.4f, 0, 0, 0, 0, 0.4f, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f, 1});
        // Without the fade this light would show: the pattern is coloured in its middle and the
        // intensity is above zero. A black result therefore comes from the fog and not from an
        // absent light.
        values.Set(eShaderParam_sLightSpot0Intensity, {1.5f});
        values.Set(eShaderParam_sSpotTextureMatrix0_0, {1, 0, 0, 1});
        values.Set(eShaderParam_sSpotTextureMatrix1_0, {0, 0, 1, 1});
        values.Set(eShaderParam_sSpotLight1Map, {}, &mSpot);
        values.Set(eShaderParam_sSpotMaskTexture, {}, &mWhite);
        // Fills all eight shadow slots, whichever of them the variance reads. It counts up from
        // the first id, so the eight ids of each group must follow one another in the parameter
        // list; a gap would send a value to some other parameter.
        for (int m = 0; m < 8; ++m) {
            values.Set(eShaderParam_sLightDirShadow0Matrix + m,
                       {0.4f, 0, 0, 0, 0, 0.4f, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f, 1});
            values.Set(eShaderParam_sLightDirShadow0Intensity + m, {0.7f});
            // The caster in the middle of this map would darken the pixels read below if the fog
            // did not fade the shadow out.
            values.Set(eShaderParam_sShadowMap + m, {}, &mShadowMap);
        }
        Z6RenderInst instance;
        mScene.Fill(instance, values);
        mDevice->Clear(0, nullptr, eClearTarget | eClearZBuffer, c.mBelow, 1.0f, 0);
        Draw(*effect, instance);
        // Exact pixels are compared here instead of a reference picture, as the expected result is
        // plain black or white.
        const Image image = ReadBack();
        // Pixels in the middle of the cube.
        for (const auto& [x, y] : {std::pair{16u, 16u}, {13u, 14u}, {19u, 14u}, {16u, 19u}})
            EXPECT_EQ(velmora_test::PixelAt(image.GetLevel(0), x, y), c.mExpected) << x << ", " << y;
    }
}

} // namespace
