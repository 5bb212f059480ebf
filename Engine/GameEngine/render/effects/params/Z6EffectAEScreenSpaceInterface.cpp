/*
 * Feeds a screen-space pass its constants and input textures. ComputeHash picks the shader
 * variance from the running after effect or the quality setting, and Apply then copies the frame
 * values into the effect. The public override just forwards the shared ScreenSpaceFrameValues to
 * the overload that does the work. Textures come from the device's render-target slots, so what a
 * pass reads depends on which passes filled those slots before it.
 */
#include "render/effects/params/Z6EffectAEScreenSpaceInterface.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "render/device/RenderDevice.h"
#include "render/effects/effect/Z6Effect.h"
#include "render/effects/parameters/ShaderParameterGroups.h"
#include "render/effects/parameters/ShaderParameters.h"
#include "render/effects/params/EffectStaticTextures.h"
#include "render/effects/params/ScreenSpaceFrameValues.h"
#include "render/effects/types/EffectFeatures.h"
#include "render/targets/Z6RenderTarget.h"

namespace {

constexpr int kDepthAfterEffect = 30;
// Kept out of the table below because an empty slot here gets a white texture instead of being
// skipped.
constexpr int kDynamicLightSlot = 28;

struct SlotTexture {
    int mId;
    int mSlot;
};

// Render-target slots read by the screen-space passes.
constexpr SlotTexture kSlotTextures[] = {
    {eShaderParam_sRenderTargetMap, 0},
    {eShaderParam_sGaussX1Map, 1},
    {eShaderParam_sGaussX2Map, 2},
    {eShaderParam_sGaussX3Map, 3},
    {eShaderParam_sGaussX4Map, 4},
    {eShaderParam_sGlowMap, 6},
    {eShaderParam_s2DShadowTexture, 7},
    {eShaderParam_s2DShadowMaskTexture, 8},
    {eShaderParam_sNormalTargetMap, 19},
    {eShaderParam_sOutlineTargetMap, 20},
    {eShaderParam_sDepthtTargetMap, 21},
    {eShaderParam_sSortedAlphaMap, 22},
    {eShaderParam_sLinearDepthMap, 23},
    {eShaderParam_sLinearDepthQuarterMap, 24},
    {eShaderParam_sBlurredLinearDepthMap, 25},
    {eShaderParam_sEdgesMap, 26},
    {eShaderParam_sEdgeLengthMap, 27},
    {eShaderParam_sOcclusionMap, 30},
    {eShaderParam_sOcclusionQuarterMap, 31},
    {eShaderParam_sVelocityMap, 32},
    {eShaderParam_sVelocityMapPrev, 33},
};

// A negative slot means none. When the slot has no target, SetTexture is not called and the
// effect's texture is left as it was.
void SetSlotTexture(Z6Effect& effect, const Z6EffectParameters& parameters, int id, int slot)
{
    if (slot < 0 || !parameters.Contains(id))
        return;
    if (Z6RenderTarget* target = RenderDevice::GetSlotInput(slot))
        effect.SetTexture(id, &target->GetTexture());
}

// A ramp of 0.1 or less counts as 0.1.
float InverseRamp(float ramp)
{
    // The floor keeps the result finite and at most 10: a ramp of 0.5 gives 2, while 0 or a
    // negative ramp gives 10.
    return 1.0f / (ramp > 0.1f ? ramp : 0.1f);
}

} // namespace

void Z6EffectAEScreenSpaceInterface::ComputeHash()
{
    mHash = kFnv1OffsetBasis;
    // Tested before the quality, so the depth effect uses the same variant at each quality
    // setting.
    if (ScreenSpaceFrameValues::Get().mRunningAfterEffectId == kDepthAfterEffect) {
        mFlags = eEffectVariance_DPT;
        return;
    }
    // The default case clears the flags, so a variance from an earlier call does not survive a
    // quality outside the three listed.
    switch (RenderDevice::State().mPostProcessingQuality) {
    case ePostProcessingHigh: mFlags = eEffectVariance_HQ; break;
    case ePostProcessingMedium: mFlags = eEffectVariance_MQ; break;
    case ePostProcessingLow: mFlags = eEffectVariance_LQ; break;
    default: mFlags = 0; break;
    }
}

void Z6EffectAEScreenSpaceInterface::Apply(Z6Effect& effect, const Z6EffectParameters& parameters,
                                           const RenderInstParameterBlock* /*previous*/) const
{
    Apply(effect, parameters, ScreenSpaceFrameValues::Get());
}

// Passing the values in does not cut it off from shared state: the texel size, slots and
// resolution still come from RenderDevice, and the white texture from EffectStaticTextures.
void Z6EffectAEScreenSpaceInterface::Apply(Z6Effect& effect, const Z6EffectParameters& parameters,
                                           const ScreenSpaceFrameValues& values) const
{
    const auto uses = [&](int id) { return parameters.Contains(id); };
    effect.SetFloat(eShaderParam_sDimSelectionIntensity, values.mSelectDimAmount);
    effect.SetFloat(eShaderParam_sDeltaU, RenderDevice::State().mTexelSize.x);
    effect.SetFloat(eShaderParam_sDeltaV, RenderDevice::State().mTexelSize.y);
    effect.SetFloat(eShaderParam_sBackgroundStrenght, values.mBackgroundStrength);
    effect.SetFloat(eShaderParam_sContourStrenght, values.mContourStrength);
    if (uses(eShaderParam_sOutlineDistFader))
        effect.SetFloat(eShaderParam_sOutlineDistFader, values.mOutlineDistFader);
    if (uses(eShaderParam_sOutlineDistFaderColors))
        effect.SetFloat(eShaderParam_sOutlineDistFaderColors, values.mOutlineDistFaderColors);
    if (uses(eShaderParam_sOutlineAlpha))
        effect.SetFloat(eShaderParam_sOutlineAlpha, values.mOutlineAlpha);
    if (uses(eShaderParam_sCartoonNearZ))
        effect.SetFloat(eShaderParam_sCartoonNearZ, values.mCartoonNearZ);
    if (uses(eShaderParam_sCartoonFarZ))
        effect.SetFloat(eShaderParam_sCartoonFarZ, values.mCartoonFarZ);

    for (const SlotTexture& slot : kSlotTextures)
        SetSlotTexture(effect, parameters, slot.mId, slot.mSlot);
    // The runner's output slot, as the pass before left it; never the target
    // this pass draws into (a single-pass effect has no other).
    const int temp = values.mTempTextureSlot;
    // The negative test comes first so that -1 is never handed to the slot getters; SetSlotTexture
    // then ignores it. Otherwise the texture is skipped only when the pass draws into this very
    // slot and the slot's input is the same target it renders to. A slot whose input is a separate
    // target can be read while it is drawn.
    if (temp < 0 || RenderDevice::State().mCurrentTargetSlot != temp ||
        RenderDevice::GetSlotInput(temp) != RenderDevice::GetSlotRenderTarget(temp))
        SetSlotTexture(effect, parameters, eShaderParam_sTempTextureMap, temp);
    if (parameters.Contains(eShaderParam_sDynamicLightMap)) {
        Z6RenderTarget* target = RenderDevice::GetSlotInput(kDynamicLightSlot);
        // Sets a texture even when the slot is empty, so one left by an earlier pass is not read
        // as this frame's light.
        effect.SetTexture(eShaderParam_sDynamicLightMap,
                          target ? &target->GetTexture() : EffectStaticTextures::Get().mpWhite);
    }
    if (parameters.Contains(eShaderParam_sMLAALookup))
        effect.SetTexture(eShaderParam_sMLAALookup, RenderDevice::GetMlaaLookupTexture());

    const SceneAfterEffects& fx = values.mAfterEffects;
    const Color& tint = fx.mColorTint;
    // The opacity travels in the alpha channel; the tint's own alpha is ignored.
    effect.SetColor(eShaderParam_sFXColorPlaneColor, Color(tint.r, tint.g, tint.b, fx.mColorOpacity), false);
    effect.SetFloat(eShaderParam_levelsBlack, fx.mLevels[0]);
    effect.SetFloat(eShaderParam_levelsWhite, fx.mLevels[1]);
    effect.SetFloat(eShaderParam_levelsIntensity, fx.mLevels[2]);

    // The four constants are sent as a group if the effect uses at least one parameter of it.
    if (parameters.Intersects(GetParameterSubGroup(eSubGroupDepthOfField))) {
        const float* dof = values.mDepthOfField;
        effect.SetFloat(eShaderParam_sDepthOfFieldFar, dof[0]);
        effect.SetFloat(eShaderParam_sDepthOfFieldNear, dof[1]);
        // The ramps go out as reciprocals, while the two distances go out unchanged.
        effect.SetFloat(eShaderParam_sDepthOfFieldFarRamp, InverseRamp(dof[2]));
        effect.SetFloat(eShaderParam_sDepthOfFieldNearRamp, InverseRamp(dof[3]));
    }

    const RadialBlurEffect& blur = fx.mRadialBlur;
    effect.SetFloat(eShaderParam_sRadialBlurIntensity, blur.mIntensity);
    effect.SetFloat(eShaderParam_sRadialBlurInRadius, blur.mInnerRadius);
    effect.SetFloat(eShaderParam_sRadialBlurOutRadius, blur.mOuterRadius);
    effect.SetColor(eShaderParam_sRadialBlurTint, blur.mTint, false);
    effect.SetFloat(eShaderParam_sRadialBlurTintIntensity, blur.mTintIntensity);
    effect.SetFloat(eShaderParam_sRadialBlurScale, blur.mScale);

    // A frame of no length (the first, or a paused clock) would divide by zero.
    const float frames = values.mFrameSeconds * 60.0f;
    // Scales by the frame length measured in sixtieths of a second: 1/60 s gives 1, 1/30 s gives
    // 0.5 and 1/120 s gives 2, so blur taken from per-frame movement keeps its length when the
    // frame rate changes.
    effect.SetFloat(eShaderParam_sMotionBlurScale, frames > 0.0f ? 1.0f / frames : 1.0f);
    effect.SetFloat(eShaderParam_sMotionBlurIntensity, values.mMotionBlurIntensity * 0.9f);

    // Twice the tangent of the half angle is the width or height of the view at distance 1. An
    // angle of 90 degrees gives 2 * tan(45 degrees) = 2.
    const float cameraParams[4] = {2.0f * std::tan(values.mCameraAngles[0] / 2.0f),
                                   2.0f * std::tan(values.mCameraAngles[1] / 2.0f), 0.0f, 0.0f};
    effect.SetVector(eShaderParam_sFXCameraParameters, cameraParams);
    effect.SetVector(eShaderParam_sFXAmbientOcclusionParams, values.mAmbientOcclusionParams);

    if (parameters.Intersects(GetParameterSubGroup(eSubGroupAntiAliasConstants))) {
        int width = 0;
        int height = 0;
        RenderDevice::GetResolution(width, height);
        // A resolution of zero or less counts as 1, which keeps the divisions below finite and
        // their signs as written.
        const float w = width > 0 ? float(width) : 1.0f;
        const float h = height > 0 ? float(height) : 1.0f;
        // Offsets in texture coordinates, counted in pixels: at 1280 wide, half a pixel is 0.5 /
        // 1280 = 0.00039 and two pixels are 0.00156.
        const float rcp[4] = {-0.5f / w, -0.5f / h, 0.5f / w, 0.5f / h};
        const float rcp2[4] = {-2.0f / w, -2.0f / h, 2.0f / w, 2.0f / h};
        const float rcp360[4] = {8.0f / w, 8.0f / h, -4.0f / w, -4.0f / h};
        const float constDir[4] = {1.0f, -1.0f, 0.25f, -0.25f};
        effect.SetVector(eShaderParam_sFxaaConsoleRcpFrameOpt, rcp);
        effect.SetVector(eShaderParam_sFxaaConsoleRcpFrameOpt2, rcp2);
        effect.SetVector(eShaderParam_sFxaaConsole360RcpFrameOpt2, rcp360);
        effect.SetVector(eShaderParam_sFxaaConsole360ConstDir, constDir);
    }
}
