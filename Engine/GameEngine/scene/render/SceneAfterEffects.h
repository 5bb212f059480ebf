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

// A scene's after effects for one frame, its look merged with its camera's
// own effects (MergeAfterEffects): the values the screen-space passes read
// (the colour effect, the seven levels values: black, white, intensity,
// saturation R, G, B and RGB, the radial blur, the camera's extra effect
// value, the cartoon switch) and the switches that choose which effects run.
struct SceneAfterEffects {
    float mColorOpacity = 0.0f;
    Color mColorTint{0.0f, 0.0f, 0.0f, 1.0f};
    float mLevels[7] = {};
    RadialBlurEffect mRadialBlur;
    float mCameraEffectValue = 0.0f;
    bool mbCartoonEnabled = false;

    bool mbSortedAlpha = false;
    bool mb2DShadow = false;
    bool mbColor = false;
    bool mbLevels = false;
    bool mbRadialBlur = false;
    bool mbCameraFX = false;
    bool mbDepthOfField = false;
    bool mbAmbientOcclusion = false;
    float mAmbientOcclusionRadius = 0.0f;
    // A camera with effects of its own also gives its depth of field (far,
    // near, far ramp, near ramp) and motion blur; without, the last ones stay.
    bool mbCameraValues = false;
    float mDepthOfField[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float mMotionBlurIntensity = 0.0f;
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

struct SceneLook;
class Camera;

// The one merge of a scene's look with its camera's own effects (null: none);
// the camera's effects win for each group it enables.
SceneAfterEffects MergeAfterEffects(const SceneLook& look, Camera* camera);
