// The camera's own screen effects as the scene hands them to the renderer.
#include "navigation/cameras/NavigationCamera.h"
#include "scene/render/SceneAfterEffects.h"

// Copies every value whether or not its effect is on, so the reader has to check each enable flag
// before using the numbers behind it. The result is true even when all effects are off.
bool NavigationCamera::GetAfterEffects(CameraAfterEffects& out)
{
    out.mbColorEnabled = mFXColorActive;
    out.mColorOpacity = mFXColorOpacity;
    out.mColorTint = mFXColor;
    out.mbLevelsEnabled = mFXLevelsActive;
    // The receiver knows the levels only by index, so this order is fixed: mLevels[0] is black,
    // mLevels[3] the red saturation and mLevels[6] the combined one.
    const float levels[7] = {mFXLevelsBlack,       mFXLevelsWhite,       mFXLevelsIntensity,    mFXLevelsSaturationR,
                             mFXLevelsSaturationG, mFXLevelsSaturationB, mFXLevelsSaturationRGB};
    for (int i = 0; i < 7; ++i)
        out.mLevels[i] = levels[i];
    out.mbRadialBlurEnabled = mFXRadialBlurActive;
    out.mRadialBlur.mIntensity = mFXRadialBlurIntensity;
    out.mRadialBlur.mInnerRadius = mFXRadialBlurInnerRadius;
    out.mRadialBlur.mOuterRadius = mFXRadialBlurOuterRadius;
    out.mRadialBlur.mTint = mFXRadialBlurTint;
    out.mRadialBlur.mTintIntensity = mFXRadialBlurTintIntensity;
    out.mRadialBlur.mScale = mFXRadialBlurScale;
    // The camera's effect switch and value are its motion blur.
    out.mbFXEnabled = mbFXMotionBlurActive;
    out.mFXExtraValue = mFXMotionBlurIntensity;
    out.mbDOFEnabled = mbDOFEnabled;
    // GetDOF writes straight into the four slots, in its own parameter order.
    GetDOF(out.mDepthOfField[0], out.mDepthOfField[1], out.mDepthOfField[2], out.mDepthOfField[3]);
    return true;
}
