#pragma once

#include "core/math/Color.h"

// A radial blur: its strength, the radii it runs between, its tint and scale.
struct RadialBlurEffect {
    float mIntensity = 0.0f;
    float mInnerRadius = 0.0f;
    float mOuterRadius = 1.0f;
    Color mTint{0.0f, 0.0f, 0.0f, 1.0f};
    float mTintIntensity = 0.0f;
    float mScale = 0.5f;
};

// The after-effect values a scene hands the renderer (RenderSeam) when it
// builds its lists: the colour effect, the seven levels values (black, white,
// intensity, saturation R, G, B and RGB), the radial blur, the camera's
// extra effect value and the cartoon switch.
struct SceneAfterEffects {
    float mColorOpacity = 0.0f;
    Color mColorTint{0.0f, 0.0f, 0.0f, 1.0f};
    float mLevels[7] = {};
    RadialBlurEffect mRadialBlur;
    float mCameraEffectValue = 0.0f;
    bool mbCartoonEnabled = false;
};

// A camera's own after effects (Camera::GetAfterEffects); each group counts
// only when enabled.
struct CameraAfterEffects {
    bool mbColorEnabled = false;
    float mColorOpacity = 0.0f;
    Color mColorTint{0.0f, 0.0f, 0.0f, 1.0f};
    bool mbLevelsEnabled = false;
    float mLevels[7] = {};
    bool mbRadialBlurEnabled = false;
    RadialBlurEffect mRadialBlur;
    bool mbFXEnabled = false;
    float mFXExtraValue = 0.0f;
    bool mbDOFEnabled = false;
    // Far, near, far ramp, near ramp.
    float mDepthOfField[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};
