/*
 * Checks the per-draw material block: which values it takes from the material and the draw
 * context, what its hash and variance flags depend on, and which parameters it writes.
 * SetupForMesh comes first, then ComputeHash, which sets both the hash and the flags; Apply sends
 * the stored values to a recording effect. The block remembers its last specular fit between
 * setups, so reusing one block behaves differently from using a fresh one. The silhouette size has
 * its own setter because it needs a camera.
 */
#include <gtest/gtest.h>

#include "render/effects/parameters/ShaderParameters.h"
#include "render/effects/parameters/Z6EffectParameters.h"
#include "render/effects/params/FitSpecularPower.h"
#include "render/effects/params/MaterialDrawContext.h"
#include "render/effects/params/Z6EffectMaterialInterface.h"
#include "render/effects/types/EffectFeatures.h"
#include "render/tests/effects/params/RecordingEffect.h"
#include "scene/render/ShaderParams.h"
#include "scene/tests/NeutralCamera.h"

namespace {

// Returns fixed numbers for the getters whose results are checked, and fields for those a test
// varies.
class TestMaterial : public ShaderParams {
public:
    float GetEccentricity() override { return mEccentricity; }
    float GetBumpHeight() override { return 0.5f; }
    float GetReflectivity() override { return 0.4f; }
    // The material's own address stands for any non-null light map; it is not a texture and must
    // not be dereferenced.
    Z6Texture* GetLightMap() override { return mbLightMap ? reinterpret_cast<Z6Texture*>(this) : nullptr; }
    float GetReceiveShadowIntensity() override { return 0.7f; }
    float GetToonOutlineSize() override { return 2.0f; }
    float GetToonMaxZConstOutlineSize() override { return mMaxDepth; }

    float mEccentricity = 0.25f;
    bool mbLightMap = false;
    float mMaxDepth = 0.0f;
};

// The two pixel scale functions return different numbers, 3 and 1.5, so the resulting silhouette
// size tells which of them was called. The other overrides only make the class concrete.
class ScaleCamera : public scene_test::NeutralCamera {
public:
    Ptr<Agent> GetAgent() const override { return {}; }
    Vector2 WindowToViewport(float, float) override { return {}; }
    Vector3 ScreenToWorld(float, float) override { return {}; }
    void SetFOV(float) override {}
    void SetOrthographic(bool) override {}
    bool IsBoundingBoxVisible(const BoundingBox&, const Transform&, const Vector3&) override { return true; }
    float GetPixelScale(const Vector3&) override { return 3.0f; }
    float GetPixelScaleClamped(const Vector3&, float, float) override { return 1.5f; }
};

// Two separate materials with the same values must hash alike, so the hash may not depend on the
// address of the material or the block.
TEST(MaterialBlock, EqualValuesFromDifferentDrawsHashEqual)
{
    TestMaterial first;
    TestMaterial second;
    MaterialDrawContext context;
    Z6EffectMaterialInterface a;
    Z6EffectMaterialInterface b;
    a.SetupForMesh(first, 0.5f, 0.25f, false, context);
    b.SetupForMesh(second, 0.5f, 0.25f, false, context);
    a.ComputeHash();
    b.ComputeHash();
    EXPECT_EQ(a.mHash, b.mHash);

    // What stays out of the hash: the shadow colour and the specular fit.
    b.mShadowColor = Color(1.0f, 0.0f, 0.0f, 1.0f);
    // The block is changed directly, without another setup, so the following hash differs only if
    // the field itself is folded in.
    b.mFitScale = 9.0f;
    b.ComputeHash();
    EXPECT_EQ(a.mHash, b.mHash);

    b.mDiffuseColor.g = 0.5f;
    b.ComputeHash();
    EXPECT_NE(a.mHash, b.mHash);
}

// The colour plane needs the object's own switch plus an active camera or scene colour; when both
// are active, the camera's opacity is used.
TEST(MaterialBlock, VarianceFromColourPlaneAndLightMapOcclusion)
{
    struct Case {
        bool mObjectFX;
        bool mCameraFX;
        bool mSceneFX;
        bool mLightMap;
        uint32_t mVariance;
        float mPlaneAlpha;
    };
    const Case cases[] = {
        {false, true, true, false, 0u, 0.0f},
        {true, false, false, false, 0u, 0.0f},
        {true, true, true, false, eEffectVariance_CC, 0.3f}, // the camera wins
        {true, false, true, false, eEffectVariance_CC, 0.6f},
        {false, false, false, true, eEffectVariance_AO, 0.0f},
        {true, false, true, true, eEffectVariance_CC | eEffectVariance_AO, 0.6f},
    };
    for (const Case& c : cases) {
        TestMaterial material;
        material.mbLightMap = c.mLightMap;
        MaterialDrawContext context;
        context.mbFXColorActive = c.mObjectFX;
        context.mbCameraFXColorActive = c.mCameraFX;
        context.mCameraFXColorOpacity = 0.3f;
        context.mbSceneFXColorActive = c.mSceneFX;
        context.mSceneFXColorOpacity = 0.6f;
        // Both occlusion values are set in every case, yet only the rows with a light map get the
        // AO flag.
        context.mAmbientOcclusionLightmap = 0.5f;
        context.mLightmapOcclusionFactor = 0.5f;
        Z6EffectMaterialInterface block;
        block.SetupForMesh(material, 1.0f, 0.0f, true, context);
        block.ComputeHash();
        EXPECT_EQ(block.mFlags, c.mVariance);
        // The plane colour is only compared while the plane is on; the 0 in the other rows is a
        // filler.
        if (block.mbColorPlaneOn) {
            EXPECT_EQ(block.mColorPlaneColor.a, c.mPlaneAlpha);
        }
    }
}

// Runs one block through several setups, so each step builds on the state left by the one before.
TEST(MaterialBlock, SetupTakesTheDrawValuesAndFitsOnlyOnChange)
{
    TestMaterial material;
    material.mEccentricity = 0.0f;
    MaterialDrawContext context;
    // A negative intensity means the context has no value of its own, so the material's 0.7 is
    // used; the later 0.2 replaces it.
    context.mRecShadowsIntensity = -1.0f;
    Z6EffectMaterialInterface block;
    block.SetupForMesh(material, 0.8f, 0.5f, false, context);
    // Eccentricity 0, even on a fresh block, uses exponent 1e6.
    EXPECT_FLOAT_EQ(block.mSpecularExponent, 1e6f);
    const SpecularFit sharp = FitSpecularPower(1e6f, 2.0f);
    EXPECT_EQ(block.mFitScale, sharp.mScale);
    EXPECT_EQ(block.mFitBias, sharp.mBias);
    EXPECT_FLOAT_EQ(block.mAlphaReference, 127.0f / 255.0f);
    EXPECT_FLOAT_EQ(block.mBumpHeight, 0.5f * 2.6f);
    EXPECT_EQ(block.mShadowIntensity, 0.7f);
    EXPECT_EQ(block.mAlphaValue, 0.8f);

    // Same eccentricity: the fit is kept, not redone.
    block.mFitScale = -1.0f;
    // The planted -1 survives only if the fit is skipped, as a new fit would overwrite it.
    block.SetupForMesh(material, 0.8f, 0.5f, false, context);
    EXPECT_EQ(block.mFitScale, -1.0f);

    // Scene scaling divides by the square root of its scale.
    material.mEccentricity = 0.5f;
    context.mbEccentricityScaling = true;
    context.mEccentricityScale = 4.0f;
    context.mRecShadowsIntensity = 0.2f;
    block.SetupForMesh(material, 0.8f, 0.5f, false, context);
    // 0.5 / sqrt(4) = 0.25, and the exponent is 1 / 0.25 squared = 16. The changed eccentricity
    // also forces a new fit, which replaces the planted -1.
    EXPECT_FLOAT_EQ(block.mEccentricity, 0.25f);
    EXPECT_FLOAT_EQ(block.mSpecularExponent, 16.0f);
    EXPECT_EQ(block.mFitScale, FitSpecularPower(16.0f, 2.0f).mScale);
    EXPECT_EQ(block.mShadowIntensity, 0.2f);
}

// With a maximum depth of 0 the plain pixel scale is used: 1 - 3 * 5 * 0.006 * 2 = 0.82. A
// positive depth switches to the clamped scale and gives 0.91.
TEST(MaterialBlock, SilhouetteSizeFromThePixelScale)
{
    TestMaterial material;
    ScaleCamera camera;
    Z6EffectMaterialInterface block;
    block.SetSilhouetteSize(material, Vector3(), camera);
    EXPECT_FLOAT_EQ(block.mSilhouetteSize, 1.0f - 3.0f * 5.0f * 0.006f * 2.0f);
    material.mMaxDepth = 10.0f;
    block.SetSilhouetteSize(material, Vector3(), camera);
    EXPECT_FLOAT_EQ(block.mSilhouetteSize, 1.0f - 1.5f * 5.0f * 0.006f * 2.0f);
}

// With an empty parameter set the specular and colour plane constants are skipped, while glow and
// bump are still written. These absence checks must come before the second Apply, which records
// into the same effect.
TEST(MaterialBlock, ApplySkipsWhatThePassDoesNotUse)
{
    Z6EffectMaterialInterface block;
    block.mBumpHeight = 0.25f;
    block.mSpecularOnAlpha = 2.0f;
    block.mSpecularFresnel = 0.125f;
    RecordingEffect effect;
    block.Apply(effect, Z6EffectParameters(), nullptr);
    EXPECT_FALSE(effect.Has(eShaderParam_sMaterialSpecularParams0));
    EXPECT_FALSE(effect.Has(eShaderParam_sColorPlaneColor));
    EXPECT_TRUE(effect.Has(eShaderParam_sGlowIntensity));
    // Scale and offset together map 0..1 to -0.25..0.25 in x and y, following the bump height, and
    // to -1..1 in z, which does not depend on it.
    EXPECT_EQ(effect.Get(eShaderParam_sMaterialBumpScale), (std::vector<float>{0.5f, 0.5f, 2.0f, 1.0f}));
    EXPECT_EQ(effect.Get(eShaderParam_sMaterialBumpOffset), (std::vector<float>{-0.25f, -0.25f, -1.0f, 0.0f}));

    Z6EffectParameters specular;
    // Asking for the second specular vector also brings the first. Its colour weights are scaled
    // by the specular-on-alpha factor of 2, and the fresnel value goes unscaled into the last
    // component.
    specular.Add(eShaderParam_sMaterialSpecularParams1);
    block.Apply(effect, specular, nullptr);
    EXPECT_TRUE(effect.Has(eShaderParam_sMaterialSpecularParams0));
    EXPECT_EQ(effect.Get(eShaderParam_sMaterialSpecularParams1),
              (std::vector<float>{2.0f * 0.45f, 2.0f * 0.885f, 2.0f * 0.165f, 0.125f}));
}

} // namespace
