#pragma once

#include "core/math/Color.h"
#include "core/math/Vector2.h"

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
    Color mFXColor{1.0f, 0.0f, 0.0f, 1.0f};
    float mFXOpacity = 0.5f;
    float mLevelsWhite = 1.0f;
    float mLevelsBlack = 0.0f;
    float mLevelsIntensity = 1.0f;
    float mRadialBlurIntensity = 1.0f;
    float mRadialBlurInnerRadius = 0.0f;
    float mRadialBlurOuterRadius = 1.0f;
    Color mRadialBlurTint{0.0f, 0.0f, 0.0f, 1.0f};
    float mRadialBlurTintIntensity = 0.0f;
    float mRadialBlurScale = 1.0f;
    // Depth of field of the after-effect camera: far, near, far ramp, near ramp.
    float mDepthOfField[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Horizontal and vertical angles of the after-effect camera, radians.
    float mCameraAngles[2] = {0.0f, 0.0f};
    float mAmbientOcclusionParams[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float mFrameSeconds = 1.0f / 60.0f;
    float mMotionBlurIntensity = 0.0f;

    static ScreenSpaceFrameValues& Get();
};
