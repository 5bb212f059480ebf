#pragma once

#include "core/math/Color.h"

class Camera;
class Scene;
class ShadowManager;

// A radial blur: its strength, the radii it runs between, its tint and scale.
struct RadialBlurEffect {
    float mIntensity = 0.0f;
    float mInnerRadius = 0.0f;
    float mOuterRadius = 1.0f;
    Color mTint{0.0f, 0.0f, 0.0f, 1.0f};
    float mTintIntensity = 0.0f;
    float mScale = 0.5f;
};

// The after-effect values a scene hands the renderer when it builds its
// lists: the colour effect, the seven levels values (black, white,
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

// A camera's own after effects; each group counts only when enabled.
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
};

// The render device's and the cameras' side of a scene, installed from
// above. Any entry may be null: no shadow manager is made, a camera has no
// effects of its own, the renderer's parameters are not told anything.
struct SceneRenderHooks {
    ShadowManager* (*mpCreateShadowManager)(Scene* scene) = nullptr;
    void (*mpDeleteShadowManager)(ShadowManager* manager) = nullptr;
    // ShadowManager::Update and its result.
    bool (*mpUpdateShadowManager)(ShadowManager* manager) = nullptr;
    // The shadow manager's end-of-frame step.
    void (*mpEndShadowFrame)(ShadowManager* manager) = nullptr;
    // Fills `out` from the camera; false when the camera offers none.
    bool (*mpGetCameraAfterEffects)(Camera* camera, CameraAfterEffects& out) = nullptr;
    // The renderer's 2D-shadow background and contour intensities.
    void (*mpSet2DShadowIntensities)(float background, float contour) = nullptr;
    // The renderer's after-effect parameters.
    void (*mpSetAfterEffects)(const SceneAfterEffects& effects) = nullptr;
};
