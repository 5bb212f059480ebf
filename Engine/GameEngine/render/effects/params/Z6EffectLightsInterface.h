#pragma once

#include "core/math/Color.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"
#include "render/effects/params/Z6EffectParameterInterface.h"

class Camera;
class LightGroupInstance;
class LightInstance;
class LinearHeap;
class Scene;
class ShaderParams;

// Adds one light of unit direction d (towards the light) and colour C to nine
// spherical-harmonic colour coefficients; `wrap` softens the terminator by
// moving energy from band 2 into bands 0 and 1.
void AddLightToSH(Color* sh, const Vector3& d, const Color& colour, float wrap);

// The lighting of one draw (parameter group 4): up to four lights lit per
// pixel, every other light that reaches the object folded into nine SH
// colours and four specular directions, the ambient term and the ambient
// occlusion ratio. The hash covers only what the flags say the shader reads.
class Z6EffectLightsInterface : public Z6EffectParameterInterface {
public:
    struct Light {
        LightInstance* mpLight = nullptr;
        float mWeight = 0.0f;
    };
    static constexpr int kLightCount = 4;
    static constexpr int kSHCount = 9;

    Z6EffectLightsInterface();

    // `scene` gives the scene's specular, light-map and ambient settings (null:
    // all off). `extraAmbient` is added to the ambient term as it is,
    // `brightness` scales the material's diffuse and specular colours.
    void ComputeLighting(const Scene* scene, const Quaternion& objectRotation, const Vector3& objectPosition,
                         const LightGroupInstance& instance, const Color& extraAmbient, float brightness,
                         const Color& diffuseColor, float specularScale, bool ambientOcclusionRequested,
                         ShaderParams& material);
    void ComputeHash() override;
    void Apply(Z6Effect& effect, const Z6EffectParameters& parameters,
               const RenderInstParameterBlock* previous) const override;

    static Z6EffectLightsInterface* New(LinearHeap& heap);

    Quaternion worldRotation;
    Vector3 worldPosition;
    Light lights[kLightCount];
    Color sh[kSHCount];
    Vector3 specularDirections[4];
    float specularColorR[4] = {};
    float specularColorG[4] = {};
    float specularColorB[4] = {};
    Color diffuseMultiplier{0.0f, 0.0f, 0.0f, 1.0f};
    Color specularMultiplier{0.0f, 0.0f, 0.0f, 1.0f};
    float ambientOcclusionRatio = 0.0f;
    float hdrLightmapIntensity = 0.0f;
    // Set by the draw before filling; its agent's position is the eye of
    // the specular half vectors.
    Camera* camera = nullptr;
    bool hasLightMap = false;
    bool toonRendering = false;
    bool aoRequested = false;
    bool perPixelDiffuse = false;
    bool perPixelSpecular = false;
    bool shDiffuse = false;
    bool shSpecular = false;
    bool aoPresent = false;
};
