#pragma once

#include "core/math/Color.h"
#include "core/math/Vector3.h"
#include "render/effects/params/Z6EffectParameterInterface.h"

class Camera;
class LinearHeap;
class ShaderParams;
struct MaterialDrawContext;

// The material constants of one draw (parameter group 2). The specular fit
// runs only when the eccentricity changes, and its three values stay out of
// the hash since the eccentricity decides them.
class Z6EffectMaterialInterface : public Z6EffectParameterInterface {
public:
    void ComputeHash() override;
    void Apply(Z6Effect& effect, const Z6EffectParameters& parameters,
               const RenderInstParameterBlock* previous) const override;

    void SetupForMesh(ShaderParams& material, float alphaValue, float alphaReference, bool useObjectOcclusion,
                      const MaterialDrawContext& context);
    void SetSilhouetteSize(ShaderParams& material, const Vector3& worldPoint, Camera& camera);

    static Z6EffectMaterialInterface* New(LinearHeap& heap);

    float mAlphaValue = 0.0f;
    float mDetailAlpha = 1.0f;
    float mEccentricity = 0.0f;
    float mSpecularFresnel = 0.0f;
    Color mDiffuseColor{0.0f, 0.0f, 0.0f, 1.0f};
    float mReflectivity = 0.0f;
    // Both already times 2.6.
    float mBumpHeight = 0.0f;
    float mDetailBumpHeight = 0.0f;
    float mShadowIntensity = 0.0f;
    float mGlowIntensity = 0.0f;
    Color mSilhouetteColor{0.0f, 0.0f, 0.0f, 1.0f};
    float mSilhouetteSize = 0.0f;
    float mSpecularOnAlpha = 0.0f;
    float mSphericalNormals = 0.0f;
    Vector3 mPivotPoint;
    float mSubsurfaceRadius = 0.0f;
    Color mShadowColor{0.0f, 0.0f, 0.0f, 1.0f};
    Color mColorPlaneColor{0.0f, 0.0f, 0.0f, 1.0f};
    bool mbColorPlaneOn = false;
    float mOcclusionStrength = 1.0f;
    float mOcclusionFalloff = 1.0f;
    float mLightmapOcclusion = 0.0f;
    // Quantised to 1/255.
    float mAlphaReference = 0.0f;
    float mSpecularExponent = 0.0f;
    float mFitScale = 0.0f;
    float mFitBias = 0.0f;
    bool mbSpecularFitted = false;
};
