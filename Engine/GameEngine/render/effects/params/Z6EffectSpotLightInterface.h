#pragma once

#include "core/math/Matrix4.h"
#include "render/effects/params/Z6EffectParameterInterface.h"

class LightGroup;
class LightInstance;
class LinearHeap;
class Z6Texture;

// The spot lights of one draw (parameter group 6): up to four projected
// textures of the object's light group, each with its projection, view and
// texture transform.
class Z6EffectSpotLightInterface : public Z6EffectParameterInterface {
public:
    static constexpr int kSpotCount = 4;

    // False for a null group or one without spot lights: the draw then does
    // not use the block. Spots without an agent or with no outer radius take
    // no place; only the first four accepted ones are used.
    bool SetupSpotLights(const LightGroup* group);
    void ComputeHash() override;
    void Apply(Z6Effect& effect, const Z6EffectParameters& parameters,
               const RenderInstParameterBlock* previous) const override;

    static Z6EffectSpotLightInterface* New(LinearHeap& heap);

    LightInstance* spotLights[kSpotCount] = {};
    Matrix4 spotMatrices[kSpotCount];
    Matrix4 spotViewMatrices[kSpotCount];
    float spotIntensities[kSpotCount] = {};
    Z6Texture* spotTextures[kSpotCount] = {};
    float spotTextureRow0[kSpotCount][4] = {};
    float spotTextureRow1[kSpotCount][4] = {};
    int spotCount = 0;
    bool multiply = false;
};
