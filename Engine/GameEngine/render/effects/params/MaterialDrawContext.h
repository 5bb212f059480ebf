#pragma once

#include "core/math/Color.h"
#include "core/math/Vector3.h"

// What a material block takes from the mesh render object that draws and
// from its scene and active camera. The render objects and cameras sit above
// the renderer, so the draw copies these values in rather than the block
// reading them.
struct MaterialDrawContext {
    // ---- the render object ----
    float mAmbientOcclusion = 1.0f;
    float mAmbientOcclusionFalloff = 1.0f;
    float mAmbientOcclusionLightmap = 0.0f;
    float mSpecularFresnel = 0.0f;
    // -1: the material's receive-shadow intensity.
    float mRecShadowsIntensity = -1.0f;
    bool mbFXColorActive = false;
    // The triangle set's pivot for spherical toon normals.
    Vector3 mPivotPoint;

    // ---- its scene ----
    float mLightmapOcclusionFactor = 0.0f;
    bool mbEccentricityScaling = false;
    float mEccentricityScale = 1.0f;
    float mOcclusionStrength = 1.0f;
    float mOcclusionFalloff = 1.0f;
    Color mShadowColor{0.0f, 0.0f, 0.0f, 1.0f};
    bool mbSceneFXColorActive = false;
    Color mSceneFXColor{0.0f, 0.0f, 0.0f, 1.0f};
    float mSceneFXColorOpacity = 0.0f;

    // ---- the scene's active camera (all off without one) ----
    bool mbCameraFXColorActive = false;
    Color mCameraFXColor{0.0f, 0.0f, 0.0f, 1.0f};
    float mCameraFXColorOpacity = 0.0f;
};
