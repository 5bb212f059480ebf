#pragma once

#include "render/effects/params/Z6EffectParameterInterface.h"

struct ScreenSpaceFrameValues;

// The constants and render-target textures of a screen-space pass (parameter
// group 7). Its hash is always the FNV basis, so a pass applies it once; its
// variance is the post-processing quality, or the depth variant.
class Z6EffectAEScreenSpaceInterface : public Z6EffectParameterInterface {
public:
    void ComputeHash() override;
    // Reads ScreenSpaceFrameValues::Get().
    void Apply(Z6Effect& effect, const Z6EffectParameters& parameters,
               const RenderInstParameterBlock* previous) const override;
    void Apply(Z6Effect& effect, const Z6EffectParameters& parameters, const ScreenSpaceFrameValues& values) const;
};
