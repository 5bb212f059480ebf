/*
 * Collects the material constants of one draw, derives a hash and variance flags from them, and
 * hands them to an effect. SetupForMesh fills most fields from the material and the draw context,
 * and SetSilhouetteSize adds the outline value, which also needs a camera and a world point.
 * ComputeHash reads the finished fields, so it has to run after both. Apply changes nothing in the
 * block: it packs the stored values into shader vectors and leaves out many that the effect's
 * parameter set does not contain.
 */
#include "render/effects/params/Z6EffectMaterialInterface.h"

#include <algorithm>
#include <cmath>

#include "core/memory/LinearHeap.h"
#include "render/effects/effect/Z6Effect.h"
#include "render/effects/parameters/ShaderParameters.h"
#include "render/effects/parameters/Z6EffectParameters.h"
#include "render/effects/params/FitSpecularPower.h"
#include "render/effects/params/MaterialDrawContext.h"
#include "render/effects/selection/EffectSelection.h"
#include "render/effects/types/EffectFeatures.h"
#include "scene/cameras/Camera.h"
#include "scene/render/ShaderParams.h"

namespace {

constexpr float kBumpScale = 2.6f;

} // namespace

// Hash and flags are a snapshot of the fields: after a later change to a folded field they stay as
// they were until this runs again.
void Z6EffectMaterialInterface::ComputeHash()
{
    EffectParameterHash hash;
    hash.FoldFloat(mAlphaValue);
    hash.FoldFloat(mDetailAlpha);
    hash.FoldFloat(mEccentricity);
    hash.FoldFloat(mSpecularFresnel);
    hash.FoldColor(mDiffuseColor);
    hash.FoldFloat(mReflectivity);
    hash.FoldFloat(mBumpHeight);
    hash.FoldFloat(mDetailBumpHeight);
    hash.FoldFloat(mShadowIntensity);
    hash.FoldFloat(mGlowIntensity);
    hash.FoldColor(mSilhouetteColor);
    hash.FoldFloat(mSilhouetteSize);
    hash.FoldFloat(mSpecularOnAlpha);
    hash.FoldFloat(mSphericalNormals);
    hash.FoldVector(mPivotPoint);
    hash.FoldFloat(mSubsurfaceRadius);
    hash.Fold(mbColorPlaneOn ? 1u : 0u);
    hash.FoldColor(mColorPlaneColor);
    hash.FoldFloat(mOcclusionStrength);
    hash.FoldFloat(mOcclusionFalloff);
    hash.FoldFloat(mLightmapOcclusion);
    hash.FoldFloat(mAlphaReference);
    mHash = hash.GetValue();
    // The flags are derived from the values, not set by callers. A light-map occlusion of 1e-6 or
    // less counts as none and leaves the AO bit clear.
    mFlags = (mbColorPlaneOn ? eEffectVariance_CC : 0u) | (mLightmapOcclusion > 1e-6f ? eEffectVariance_AO : 0u);
}

void Z6EffectMaterialInterface::SetupForMesh(ShaderParams& material, float alphaValue, float alphaReference,
                                             bool useObjectOcclusion, const MaterialDrawContext& context)
{
    // Neutral values for a draw without object occlusion: the ones leave the context's strength
    // and falloff unchanged in the products below, and the zero keeps light-map occlusion off. A
    // material without a light map keeps that zero in either case.
    float strength = 1.0f;
    float falloff = 1.0f;
    float lightmap = 0.0f;
    if (useObjectOcclusion) {
        strength = context.mAmbientOcclusion;
        falloff = context.mAmbientOcclusionFalloff;
        if (material.HasLightMap())
            lightmap = context.mAmbientOcclusionLightmap * context.mLightmapOcclusionFactor;
    }

    // A scale of 4 halves the eccentricity, so 0.5 becomes 0.25; the lower bound prevents a
    // division by zero. The scaled value is the one compared and stored, so a new scale alone also
    // causes a new fit.
    float eccentricity = material.GetEccentricity();
    if (context.mbEccentricityScaling)
        eccentricity = eccentricity / std::max(std::sqrt(context.mEccentricityScale), 1e-6f);
    // The fit is the costly part; equal eccentricities keep the last one. A
    // block not fitted yet fits even for the default 0, which would otherwise
    // keep exponent 0 instead of 1e6.
    if (eccentricity != mEccentricity || !mbSpecularFitted) {
        mbSpecularFitted = true;
        mEccentricity = eccentricity;
        // An eccentricity of 0.25 gives 1 / 0.0625 = 16. The bound limits the exponent to about
        // 1e6 as the eccentricity nears zero.
        mSpecularExponent = 1.0f / std::max(eccentricity * eccentricity, 1e-6f);
        const SpecularFit fit = FitSpecularPower(mSpecularExponent, 2.0f);
        mFitScale = fit.mScale;
        mFitBias = fit.mBias;
    }

    // Rounds down to a whole step of 255: 0.5 becomes 127 / 255, about 0.498.
    mAlphaReference = std::floor(alphaReference * 255.0f) / 255.0f;
    mOcclusionStrength = context.mOcclusionStrength * strength;
    mOcclusionFalloff = context.mOcclusionFalloff * falloff;
    mLightmapOcclusion = lightmap;
    mSpecularFresnel = context.mSpecularFresnel;
    mReflectivity = material.GetReflectivity();
    mSilhouetteColor = material.GetToonOutlineColor();
    mBumpHeight = material.GetBumpHeight() * kBumpScale;
    mDetailBumpHeight = material.GetDetailBumpHeight() * kBumpScale;
    mGlowIntensity = material.GetGlowIntensity();
    mSphericalNormals = material.IsToonSphericalNormals() ? 1.0f : 0.0f;
    mPivotPoint = context.mPivotPoint;
    mSpecularOnAlpha = material.GetSpecularOnAlpha();

    // Exactly -1 in the context means no override, so the material's own intensity is used; any
    // other value, 0 included, replaces it.
    mShadowIntensity =
        context.mRecShadowsIntensity == -1.0f ? material.GetReceiveShadowIntensity() : context.mRecShadowsIntensity;

    // Cleared first so that a block filled a second time does not keep an earlier plane. The
    // camera's colour wins over the scene's, and the separate opacity takes the place of the
    // colour's own alpha.
    mbColorPlaneOn = false;
    if (context.mbFXColorActive) {
        if (context.mbCameraFXColorActive) {
            const Color& c = context.mCameraFXColor;
            mColorPlaneColor = Color(c.r, c.g, c.b, context.mCameraFXColorOpacity);
            mbColorPlaneOn = true;
        } else if (context.mbSceneFXColorActive) {
            const Color& c = context.mSceneFXColor;
            mColorPlaneColor = Color(c.r, c.g, c.b, context.mSceneFXColorOpacity);
            mbColorPlaneOn = true;
        }
    }

    mSubsurfaceRadius = material.GetSubsurfaceScatteringRadius();
    mShadowColor = context.mShadowColor;
    mAlphaValue = alphaValue;
}

void Z6EffectMaterialInterface::SetSilhouetteSize(ShaderParams& material, const Vector3& worldPoint, Camera& camera)
{
    const float size = material.GetToonOutlineSize();
    const float maxDepth = material.GetToonMaxZConstOutlineSize();
    const float minDepth = material.GetToonMinZConstOutlineSize();
    // The clamped pixel scale is used as soon as one depth limit is non-zero; two zeros mean that
    // the material sets no limits.
    const float scale = maxDepth != 0.0f || minDepth != 0.0f
                            ? camera.GetPixelScaleClamped(worldPoint, maxDepth, minDepth)
                            : camera.GetPixelScale(worldPoint);
    const float screen = scale * 5.0f;
    const float outline = screen * 0.006f;
    const float grown = outline * size;
    // Stored as one minus the growth: a pixel scale of 2 and an outline size of 3 give 2 * 5 *
    // 0.006 * 3 = 0.18, hence 0.82. A size of zero gives exactly 1.
    mSilhouetteSize = 1.0f - grown;
}

void Z6EffectMaterialInterface::Apply(Z6Effect& effect, const Z6EffectParameters& parameters,
                                      const RenderInstParameterBlock* /*previous*/) const
{
    const auto uses = [&](int id) { return parameters.Contains(id); };
    if (uses(eShaderParam_sMaterialVertexParams)) {
        const float v[4] = {0.0f, 0.0f, 0.0f, mAlphaValue};
        effect.SetVector(eShaderParam_sMaterialVertexParams, v);
    }
    if (uses(eShaderParam_sMaterialPixelParams)) {
        const int quality = GetEffectQualityLevel();
        // Quality levels 2 and 3 weaken the reflection, so 0.5 is sent as 0.3. The stored field
        // keeps the full value.
        const float r = quality == 2 || quality == 3 ? mReflectivity * 0.6f : mReflectivity;
        const float v[4] = {r, r, r, mDetailAlpha};
        effect.SetVector(eShaderParam_sMaterialPixelParams, v);
    }
    // Either parameter being present sends both vectors.
    if (uses(eShaderParam_sMaterialSpecularParams0) || uses(eShaderParam_sMaterialSpecularParams1)) {
        const float v0[4] = {mFitScale, mFitBias, mEccentricity, mSpecularExponent};
        effect.SetVector(eShaderParam_sMaterialSpecularParams0, v0);
        const float o = mSpecularOnAlpha;
        const float v1[4] = {o * 0.45f, o * 0.885f, o * 0.165f, mSpecularFresnel};
        effect.SetVector(eShaderParam_sMaterialSpecularParams1, v1);
    }
    if (uses(eShaderParam_sAlphaParams)) {
        const float v[4] = {0.0f, 0.0f, 0.0f, mAlphaReference};
        effect.SetVector(eShaderParam_sAlphaParams, v);
    }
    if (uses(eShaderParam_sMaterialSilhouetteColor))
        effect.SetColor(eShaderParam_sMaterialSilhouetteColor, mSilhouetteColor, false);
    if (uses(eShaderParam_sMaterialSilhouetteSize))
        effect.SetFloat(eShaderParam_sMaterialSilhouetteSize, mSilhouetteSize);
    effect.SetFloat(eShaderParam_sMaterialShadowIntensity, mShadowIntensity);
    effect.SetFloat(eShaderParam_sGlowIntensity, mGlowIntensity);
    effect.SetColor(eShaderParam_sMaterialDiffuseColor, mDiffuseColor, false);
    const float h = mBumpHeight;
    // Scale and offset together map a sample s from 0..1 to h * (2s - 1) in x and y: with h = 2.6,
    // 0.75 becomes 1.3 and 0.5 becomes 0. The third component maps to -1..1 without the height,
    // and the fourth passes through unchanged.
    const float bumpScale[4] = {2.0f * h, 2.0f * h, 2.0f, 1.0f};
    const float bumpOffset[4] = {-h, -h, -1.0f, 0.0f};
    effect.SetVector(eShaderParam_sMaterialBumpScale, bumpScale);
    effect.SetVector(eShaderParam_sMaterialBumpOffset, bumpOffset);
    const float d = mDetailBumpHeight;
    const float detailScale[4] = {2.0f * d, 2.0f * d, 2.0f, 1.0f};
    const float detailOffset[4] = {-d, -d, -1.0f, 0.0f};
    effect.SetVector(eShaderParam_sMaterialDetailBumpScale, detailScale);
    effect.SetVector(eShaderParam_sMaterialDetailBumpOffset, detailOffset);
    if (uses(eShaderParam_sEnvLightUseSphericalNormals))
        effect.SetFloat(eShaderParam_sEnvLightUseSphericalNormals, mSphericalNormals);
    if (uses(eShaderParam_sEnvLightPivotPoint))
        effect.SetVector3(eShaderParam_sEnvLightPivotPoint, mPivotPoint, 1.0f);
    if (uses(eShaderParam_sSubsurfaceScatteringParameters)) {
        const float t = mSubsurfaceRadius;
        const float v[4] = {t * 0.55f, t * 0.35f, t * 0.3f, t};
        effect.SetVector(eShaderParam_sSubsurfaceScatteringParameters, v);
    }
    effect.SetColor(eShaderParam_sShadowColor, mShadowColor, false);
    // Depends on the block's own switch rather than on the parameter set, the same switch that
    // raises the CC flag in ComputeHash.
    if (mbColorPlaneOn)
        effect.SetColor(eShaderParam_sColorPlaneColor, mColorPlaneColor, false);
    if (uses(eShaderParam_sAmbientOcclusionParams)) {
        const float v[4] = {mOcclusionStrength, mLightmapOcclusion, 0.0f, mOcclusionFalloff};
        effect.SetVector(eShaderParam_sAmbientOcclusionParams, v);
    }
}

Z6EffectMaterialInterface* Z6EffectMaterialInterface::New(LinearHeap& heap)
{
    return heap.New<Z6EffectMaterialInterface>();
}
