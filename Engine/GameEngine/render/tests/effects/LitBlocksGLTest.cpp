// The lit mesh effect drawn with the material and lights blocks the engine
// fills, on a square that faces the camera and whose world-view-projection
// is the identity: every pixel's surface point is known, and its colour is
// worked out here from the blocks' own values as the blocks define them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>

#include "core/math/Color.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"
#include "render/device/RenderDevice.h"
#include "render/effects/binaries/Z6EffectBinary.h"
#include "render/effects/parameters/ShaderParameterGroups.h"
#include "render/effects/parameters/ShaderParameters.h"
#include "render/effects/params/Z6EffectLightsInterface.h"
#include "render/effects/params/Z6EffectMaterialInterface.h"
#include "render/effects/selection/EffectSelection.h"
#include "render/effects/types/EffectFeatures.h"
#include "render/effects/types/EffectTypes.h"
#include "render/instances/Z6RenderInst.h"
#include "render/tests/effects/ShippedEffectsGLFixture.h"
#include "render/textures/Z6Texture.h"
#include "scene/lights/LightGroupInstance.h"
#include "scene/lights/LightInstance.h"
#include "scene/lights/LightType.h"
#include "scene/render/ShaderParams.h"

namespace {

using effect_test::DrawValues;
using effect_test::MakeTexture;
using effect_test::Mesh;
using effect_test::ShippedEffectsGLTest;

// White, fully reflective: the lights' own colours reach the block.
class ShinyMaterial : public ShaderParams {
public:
    Color GetSpecularColor() override { return Color(1.0f, 1.0f, 1.0f, 1.0f); }
    float GetReflectivity() override { return 1.0f; }
};

// A material that scatters light under its surface, as far as its radius says.
class ScatteringMaterial : public ShaderParams {
public:
    float GetSubsurfaceScatteringRadius() override { return 1.0f; }
};

// (bias + scale x)^2 from 0 up, nothing where the base falls below 0: the
// curve the material block fits to x^exponent.
float Lobe(const Z6EffectMaterialInterface& material, float cosine)
{
    const float base = std::max(material.mFitBias + material.mFitScale * std::clamp(cosine, 0.0f, 1.0f), 0.0f);
    return base * base;
}

Vector3 Towards(const Vector3& from, const Vector3& to)
{
    return (to - from).Normalized();
}

uint32_t Channel(uint32_t pixel, int shift)
{
    return (pixel >> shift) & 0xFF;
}

class LitBlocksGLTest : public ShippedEffectsGLTest {
protected:
    static constexpr float kEye[3] = {0.0f, 0.0f, -1.5f};

    void SetUp() override
    {
        ShippedEffectsGLTest::SetUp();
        if (!mDevice)
            return;
        ASSERT_TRUE(MakeTexture(mWhite, 1, 1, {0xFFFFFFFFu}));
        ASSERT_TRUE(mSquare.Make({-1, 1, 0.5f, 1, 1, 0.5f, -1, -1, 0.5f, 1, -1, 0.5f},
                                 {0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1}, {0, 0, 1, 0, 0, 1, 1, 1}, {},
                                 {0, 2, 1, 2, 3, 1}));
        ASSERT_TRUE(mSquare.AddTangents({1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1}));
    }
    void TearDown() override
    {
        RenderDevice::SetCurQualityLevel(9);
        ShippedEffectsGLTest::TearDown();
    }

    // A white point light of the object's space that reaches the whole square unfaded.
    LightInstance& Light(const Vector3& position, float grey, float diffuse, float specular)
    {
        LightInstance& light = mLights.emplace_back();
        light.mLightType = LightType(LightType::ePointLight);
        light.mColor = Color(grey, grey, grey, 1.0f);
        light.mIntensity = 1.0f;
        light.mDiffuseIntensity = diffuse;
        light.mSpecularIntensity = specular;
        light.mMinDistance = 100.0f;
        light.mMaxDistance = 200.0f;
        light.mWorldTransform.mTrans = position;
        return light;
    }

    // Draws the square with the lit effect of `level` and `features` for the blocks' variance.
    void Draw(int level, Z6EffectMaterialInterface& material, Z6EffectLightsInterface& lights, uint32_t features = 0)
    {
        ShinyMaterial shiny;
        lights.ComputeLighting(nullptr, Quaternion(), Vector3(), mInstance, Color(0, 0, 0, 0), 1.0f, Color(1, 1, 1, 1),
                               1.0f, false, shiny);
        lights.ComputeHash();
        Z6EffectBinary* binary = Binary(eEffect_NormalMap3Lights, features, level);
        ASSERT_NE(binary, nullptr);
        Z6Effect* effect = binary->GetEffect(lights.mFlags | material.mFlags);
        ASSERT_TRUE(effect && effect->IsValid()) << std::hex << lights.mFlags;
        DrawValues values;
        values.Set(eShaderParam_sWorldViewProjectionMatrix, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        values.Set(eShaderParam_sCameraPosition, {kEye[0], kEye[1], kEye[2], 1});
        values.Set(eShaderParam_sDiffuseMap, {}, &mWhite);
        // A flat normal map, and all of each channel scattering.
        values.Set(eShaderParam_sNormalMap, {}, &mWhite);
        values.Set(eShaderParam_sSubsurfaceScatteringMap, {}, &mWhite);
        values.SetBlock(eParameterGroupMaterial, material);
        values.Set(eShaderParam_sMaterialDiffuseColor, {1, 1, 1, 1});
        values.SetBlock(eParameterGroupLights, lights);
        Z6RenderInst instance;
        instance.mState = Z6RenderStateBlock::MakeDefault();
        instance.mState.SetRenderState(Z6RenderStateBlock::eRSCullMode, 1);
        mSquare.Fill(instance);
        values.File(instance);
        mDevice->Clear(0, nullptr, eClearTarget | eClearZBuffer, 0xFF000000, 1.0f, 0);
        ShippedEffectsGLTest::Draw(*effect, instance);
    }

    // The surface point at pixel (x, y): pixel centres lie on whole coordinates.
    static Vector3 PointAt(int x, int y) { return Vector3(-1.0f + float(x) / 16.0f, 1.0f - float(y) / 16.0f, 0.5f); }

    // Every pixel's grey against `expected` (0..1 at a surface point), within 2 of 255.
    template <typename Expected>
    void ExpectGreys(Expected expected)
    {
        const Image image = ReadBack();
        int wrong = 0;
        for (int y = 0; y < int(kSize); ++y)
            for (int x = 0; x < int(kSize); ++x) {
                const uint32_t pixel = velmora_test::PixelAt(image.GetLevel(0), uint32_t(x), uint32_t(y));
                const float want = std::clamp(expected(PointAt(x, y)), 0.0f, 1.0f) * 255.0f;
                for (int shift : {0, 8, 16})
                    if (std::fabs(float(Channel(pixel, shift)) - want) > 2.0f && wrong++ < 5)
                        ADD_FAILURE() << "pixel " << x << ", " << y << ": " << std::hex << pixel << std::dec
                                      << " where " << want << " was expected";
            }
        EXPECT_EQ(wrong, 0);
    }

    const Vector3 mNormal{0.0f, 0.0f, -1.0f};
    Z6Texture mWhite;
    Mesh mSquare;
    std::deque<LightInstance> mLights;
    LightGroupInstance mInstance;
};

// The specular of a light lit per pixel follows the material block's fit of
// its eccentricity (0.2: exponent 25), with no diffuse light anywhere.
TEST_F(LitBlocksGLTest, SpecularFollowsTheMaterialBlocksFit)
{
    Z6EffectMaterialInterface material;
    effect_test::SetUpMaterialBlock(material, 0.2f);
    ASSERT_NEAR(material.mSpecularExponent, 25.0f, 1e-4f);
    const Vector3 at(0.4f, 0.3f, -1.5f);
    mInstance.slots[0] = {&Light(at, 1.0f, 0.0f, 1.0f), 1.0f};
    Z6EffectLightsInterface lights;
    Draw(0, material, lights);
    ASSERT_EQ(lights.mFlags, eEffectVariance_VNDL | eEffectVariance_VNSH | eEffectVariance_VNSSH);

    const Vector3 eye(kEye[0], kEye[1], kEye[2]);
    ExpectGreys([&](const Vector3& p) {
        const Vector3 half = (Towards(p, at) + Towards(p, eye)).Normalized();
        return Lobe(material, half.Dot(mNormal));
    });
}

// Below the best effect quality the lights block moves the specular of
// slots 1 to 3 into the harmonic's directions: a light in slot 1 lights the
// square per pixel with its diffuse and once more only through its harmonic
// specular (whose half vector, without a camera, is its direction).
TEST_F(LitBlocksGLTest, BelowTheBestLevelSlotSpecularComesOnceFromTheHarmonics)
{
    ASSERT_EQ(RenderDevice::SetCurQualityLevel(5), 1);
    Z6EffectMaterialInterface material;
    effect_test::SetUpMaterialBlock(material, 0.5f);
    const Vector3 at(-0.5f, 0.4f, -1.2f);
    mInstance.bounds.mCenter = Vector3(0.0f, 0.0f, 0.5f);
    mInstance.slots[0] = {&Light(Vector3(0.3f, 0.0f, -1.0f), 1.0f, 0.0f, 0.0f), 1.0f};
    mInstance.slots[1] = {&Light(at, 0.25f, 1.0f, 2.0f), 1.0f};
    Z6EffectLightsInterface lights;
    Draw(1, material, lights);
    ASSERT_EQ(lights.mFlags, uint32_t(eEffectVariance_VNSH));
    ASSERT_FLOAT_EQ(lights.specularColorR[0], 0.5f);

    const float harmonic = 0.5f * Lobe(material, Towards(mInstance.bounds.mCenter, at).Dot(mNormal));
    ExpectGreys([&](const Vector3& p) { return 0.25f * std::max(Towards(p, at).Dot(mNormal), 0.0f) + harmonic; });
}

// Under a scattering surface each channel wraps past the terminator by its
// own share of the radius (red 0.55, green 0.35, blue 0.3): a light just
// behind the square's plane, which lights nothing of a plain surface,
// shows through in red most.
TEST_F(LitBlocksGLTest, SubsurfaceScatteringWrapsEachChannelPastTheTerminator)
{
    Z6EffectMaterialInterface material;
    ScatteringMaterial scattering;
    effect_test::SetUpMaterialBlock(material, scattering);
    const Vector3 at(3.0f, 0.0f, 0.8f);
    mInstance.slots[0] = {&Light(at, 1.0f, 1.0f, 0.0f), 1.0f};
    Z6EffectLightsInterface lights;
    Draw(0, material, lights, eEffectFeature_BMP | eEffectFeature_SSS);
    ASSERT_EQ(lights.mFlags, eEffectVariance_VNSL | eEffectVariance_VNSH | eEffectVariance_VNSSH);

    const Image image = ReadBack();
    int wrong = 0;
    for (int y = 0; y < int(kSize); y += 3)
        for (int x = 0; x < int(kSize); x += 3) {
            const float facing = Towards(PointAt(x, y), at).Dot(mNormal);
            ASSERT_LT(facing, 0.0f);
            const uint32_t pixel = velmora_test::PixelAt(image.GetLevel(0), uint32_t(x), uint32_t(y));
            const float spread[3] = {0.55f, 0.35f, 0.3f}; // red, green, blue
            for (int c = 0; c < 3; ++c) {
                const float want = std::clamp((facing + spread[c]) / (1.0f + spread[c]), 0.0f, 1.0f) * 255.0f;
                if (std::fabs(float(Channel(pixel, 16 - 8 * c)) - want) > 2.0f && wrong++ < 5)
                    ADD_FAILURE() << "pixel " << x << ", " << y << ": " << std::hex << pixel << std::dec << " channel "
                                  << c << " where " << want << " was expected";
            }
        }
    EXPECT_EQ(wrong, 0);
}

// The device draws a lit program in its form for the slots the draw's lights
// use (the last lit slot's count, an empty slot before it included), and
// each form gives the pixels of the program as written bit for bit, on a
// float target, with faded, wrapped and scattering lights and below the
// best level. Four lit slots use the program as written.
TEST_F(LitBlocksGLTest, EachLightSlotFormDrawsTheProgramAsWrittenBitForBit)
{
    struct Case {
        const char* mpName;
        int mLevel;
        uint32_t mFeatures;
        bool mSlots[4];
        int mFormSlots;
    };
    const Case cases[] = {
        {"one light", 0, 0, {true, false, false, false}, 1},
        {"two lights, scattering", 0, eEffectFeature_BMP | eEffectFeature_SSS, {true, true, false, false}, 2},
        {"slot 1 empty", 0, eEffectFeature_BMP, {true, false, true, false}, 3},
        {"below the best level", 1, 0, {true, true, false, false}, 2},
        {"four lights", 0, 0, {true, true, true, true}, 4},
    };
    const Vector3 places[4] = {Vector3(0.4f, 0.3f, -1.5f), Vector3(-0.8f, 0.2f, -0.6f), Vector3(0.1f, -0.9f, -0.3f),
                               Vector3(-0.2f, 0.7f, -2.0f)};
    GfxTexture* target = nullptr;
    ASSERT_EQ(mDevice->CreateTexture(kSize, kSize, 1, eUsageRenderTarget, eFormatA32B32G32R32F, ePoolDefault, &target),
              eResultOk);
    GfxRef<GfxTexture> owned = GfxRef<GfxTexture>::Adopt(target);
    GfxSurface* surface = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &surface), eResultOk);
    GfxRef<GfxSurface> targetSurface = GfxRef<GfxSurface>::Adopt(surface);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mpName);
        RenderDevice::SetCurQualityLevel(c.mLevel == 0 ? 9 : 5);
        mLights.clear();
        mInstance = LightGroupInstance();
        for (int slot = 0; slot < 4; ++slot)
            if (c.mSlots[slot]) {
                LightInstance& light = Light(places[slot], 0.3f + 0.15f * float(slot), 0.8f, 0.6f);
                // Slot 1 fades across the square, slot 2 wraps around it.
                if (slot == 1) {
                    light.mMinDistance = 0.5f;
                    light.mMaxDistance = 2.0f;
                }
                if (slot == 2)
                    light.mWrapAround = 0.5f;
                mInstance.slots[slot] = {&light, 1.0f};
            }
        Image pictures[2];
        for (bool forms : {true, false}) {
            mDevice->EnableLightSlotForms(forms);
            mDevice->ResetStats();
            ASSERT_EQ(mDevice->SetRenderTarget(0, targetSurface.Get()), eResultOk);
            Z6EffectMaterialInterface material;
            effect_test::SetUpMaterialBlock(material, 0.5f);
            Z6EffectLightsInterface lights;
            Draw(c.mLevel, material, lights, c.mFeatures);
            const GLDeviceStats& stats = mDevice->GetStats();
            EXPECT_EQ(stats.mLitDraws[forms ? c.mFormSlots : 4], 1u);
            EXPECT_EQ(stats.mSlotShaderCompiles, forms && c.mFormSlots < 4 ? 1u : 0u);
            pictures[forms ? 0 : 1] = ReadBack(targetSurface.Get());
        }
        mDevice->EnableLightSlotForms(true);
        const ConstSurfaceView formed = pictures[0].GetLevel(0), written = pictures[1].GetLevel(0);
        ASSERT_EQ(formed.mFormat, eFormatA32B32G32R32F);
        ASSERT_EQ(written.mFormat, eFormatA32B32G32R32F);
        int lit = 0, differing = 0;
        for (uint32_t y = 0; y < kSize; ++y) {
            const float* a = reinterpret_cast<const float*>(formed.mpData + y * formed.mPitch);
            const float* b = reinterpret_cast<const float*>(written.mpData + y * written.mPitch);
            lit += int(std::count_if(a, a + 4 * kSize, [](float v) { return v > 0.01f; }));
            differing += std::memcmp(a, b, 16 * kSize) != 0;
        }
        EXPECT_GT(lit, int(kSize * kSize)) << "the lights reach the square";
        EXPECT_EQ(differing, 0) << "rows differ";
    }
    GfxSurface* backBuffer = nullptr;
    ASSERT_EQ(mDevice->GetBackBuffer(&backBuffer), eResultOk);
    EXPECT_EQ(mDevice->SetRenderTarget(0, backBuffer), eResultOk);
    backBuffer->Release();
}

} // namespace
