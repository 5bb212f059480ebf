/*
 * Merges the scene's look with the active camera's own settings into one set of after-effect
 * values. Colour and levels come from the camera when it enables them, otherwise from the look.
 * Radial blur and the camera effect come from the camera alone, cartoon and ambient occlusion from
 * the look alone.
 */
#include "scene/render/SceneAfterEffects.h"

#include <algorithm>
#include <iterator>

#include "scene/cameras/Camera.h"
#include "scene/render/SceneLook.h"

SceneAfterEffects MergeAfterEffects(const SceneLook& look, Camera* camera)
{
    CameraAfterEffects own;
    // With no camera, or one that reports no settings, every camera branch below is skipped.
    const bool hasOwn = camera && camera->GetAfterEffects(own);
    SceneAfterEffects effects;
    if (hasOwn && own.mbColorEnabled) {
        effects.mColorOpacity = own.mColorOpacity;
        effects.mColorTint = own.mColorTint;
    } else {
        effects.mColorOpacity = look.mFXColorOpacity;
        effects.mColorTint = look.mFXColor;
    }
    if (hasOwn && own.mbLevelsEnabled) {
        std::copy(std::begin(own.mLevels), std::end(own.mLevels), effects.mLevels);
    } else {
        // This order has to match the camera's mLevels, as both fill the same array.
        const float levels[7] = {look.mFXLevelsBlack,        look.mFXLevelsWhite,       look.mFXLevelsIntensity,
                                 look.mFXLevelsSaturationR,  look.mFXLevelsSaturationG, look.mFXLevelsSaturationB,
                                 look.mFXLevelsSaturationRGB};
        std::copy(std::begin(levels), std::end(levels), effects.mLevels);
    }
    if (hasOwn && own.mbRadialBlurEnabled)
        effects.mRadialBlur = own.mRadialBlur;
    if (hasOwn && own.mbFXEnabled)
        effects.mCameraEffectValue = own.mFXExtraValue;
    effects.mbCartoonEnabled = look.mbFXCartoonEnabled;

    effects.mbSortedAlpha = look.mbSortedAlphaEnabled;
    effects.mb2DShadow = look.mb2DShadowEnabled;
    // Either source switches colour on: with the camera's off and the look's active, the flag is
    // true and the look's values apply.
    effects.mbColor = (hasOwn && own.mbColorEnabled) || look.mFXColorActive;
    effects.mbLevels = (hasOwn && own.mbLevelsEnabled) || look.mFXLevelsActive;
    effects.mbRadialBlur = hasOwn && own.mbRadialBlurEnabled;
    effects.mbCameraFX = hasOwn && own.mbFXEnabled;
    effects.mbDepthOfField = hasOwn && own.mbDOFEnabled;
    effects.mbAmbientOcclusion = look.mbFXAmbientOcclusionEnabled;
    effects.mAmbientOcclusionRadius = look.mFXAmbientOcclusionRadius;
    if (hasOwn) {
        effects.mbCameraValues = true;
        // Copied even when mbDOFEnabled is false; mbDepthOfField carries the switch.
        std::copy(std::begin(own.mDepthOfField), std::end(own.mDepthOfField), effects.mDepthOfField);
        effects.mMotionBlurIntensity = own.mFXExtraValue;
    }
    return effects;
}
