#pragma once

#include "core/math/Color.h"

// A scene's look settings, as its file stores them and its agent's keys
// drive them: what the frame driver reads of a scene to choose its after
// effects, passes and fog. Those without a default here take their key's
// value when the scene agent's key callbacks are installed.
struct SceneLook {
    bool mbAfterEffectEnabled = false;
    Color mGlowClearColor{0.0f, 0.0f, 0.0f, 1.0f};
    bool mb2DShadowEnabled = false;
    float m2DShadowSize = 0.0f;
    float m2DShadowCIntensity = 0.0f;
    float m2DShadowBIntensity = 0.0f;
    float m2DShadowZMin = 0.0f;
    float m2DShadowZMax = 0.0f;
    bool mFXColorActive = false;
    Color mFXColor{0.0f, 0.0f, 0.0f, 1.0f};
    float mFXColorOpacity = 0.0f;
    bool mbFXCartoonEnabled = false;
    float mFXCartoonSize = 0.0f;
    float mFXCartoonColorSize = 0.0f;
    bool mFXLevelsActive = false;
    float mFXLevelsBlack = 0.0f;
    float mFXLevelsWhite = 0.0f;
    float mFXLevelsIntensity = 0.0f;
    float mFXLevelsSaturationR = 0.0f;
    float mFXLevelsSaturationG = 0.0f;
    float mFXLevelsSaturationB = 0.0f;
    float mFXLevelsSaturationRGB = 0.0f;
    bool mbFXAmbientOcclusionEnabled = false;
    float mFXAmbientOcclusionIntensity = 0.0f;
    float mFXAmbientOcclusionFalloff = 0.0f;
    float mFXAmbientOcclusionRadius = 0.0f;
    float mFXAmbientOcclusionLightmap = 0.0f;
    bool mbHDRLightmapsEnabled = false;
    float mHDRLightmapsIntensity = 1.0f;
    bool mbFogEnabled = false;
    Color mFogColor{0.0f, 0.0f, 0.0f, 1.0f};
    float mFogNearPlane = 0.0f;
    float mFogFarPlane = 0.0f;
    bool mbSpecularMultiplierEnabled = false;
    float mSpecularColorMultiplier = 1.0f;
    float mSpecularIntensityMultiplier = 1.0f;
    float mSpecularExponentMultiplier = 1.0f;
    bool mbSortedAlphaEnabled = false;
    bool mbFrameBufferScaleOverride = false;
    float mFrameBufferScaleFactor = 1.0f;
};
