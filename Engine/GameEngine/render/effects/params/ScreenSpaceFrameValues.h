#pragma once

#include "core/math/Color.h"
#include "scene/render/SceneAfterEffects.h"

// The render globals the screen-space block writes: copied from the scene and
// its camera by the render-list build and set by the after-effect runner each
// frame. Start values are what a frame reads before any scene set them.
// Main thread only.
struct ScreenSpaceFrameValues {
    // The after effect being run; 30 draws the depth variant.
    int mRunningAfterEffectId = -1;
    // The slot sTempTextureMap reads, named by the after-effect runner; -1: none.
    int mTempTextureSlot = -1;
    float mSelectDimAmount = 0.0f;
    float mBackgroundStrength = 0.0f;
    float mContourStrength = 0.0f;
    float mOutlineDistFader = 0.0f;
    float mOutlineDistFaderColors = 0.0f;
    float mOutlineAlpha = 0.0f;
    float mCartoonNearZ = 0.0f;
    float mCartoonFarZ = 0.0f;
    // FX colour and opacity, levels (black, white, intensity, saturations)
    // and radial blur, as the scene hands them over.
    SceneAfterEffects mAfterEffects = StartAfterEffects();
    // Depth of field of the after-effect camera: far, near, far ramp, near ramp.
    float mDepthOfField[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Horizontal and vertical angles of the after-effect camera, radians.
    float mCameraAngles[2] = {0.0f, 0.0f};
    float mAmbientOcclusionParams[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float mFrameSeconds = 1.0f / 60.0f;
    float mMotionBlurIntensity = 0.0f;

    static ScreenSpaceFrameValues& Get();

private:
    static constexpr SceneAfterEffects StartAfterEffects()
    {
        SceneAfterEffects effects;
        effects.mColorTint = Color(1.0f, 0.0f, 0.0f, 1.0f);
        effects.mColorOpacity = 0.5f;
        effects.mLevels[1] = 1.0f; // white
        effects.mLevels[2] = 1.0f; // intensity
        effects.mRadialBlur.mIntensity = 1.0f;
        effects.mRadialBlur.mScale = 1.0f;
        return effects;
    }
};
