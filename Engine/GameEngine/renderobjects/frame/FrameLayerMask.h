#pragma once

#include <cstdint>
#include <initializer_list>

// One bit per layer number.
constexpr uint32_t FrameLayers(std::initializer_list<int> layers)
{
    uint32_t mask = 0;
    for (int layer : layers)
        mask |= 1u << layer;
    return mask;
}

// What decides which render layers the scenes collect in a frame.
struct FrameLayerInputs {
    // Effect quality level 0.
    bool mbFullEffects = false;
    // The first visible scene's shadow maps were drawn this frame.
    bool mbShadowsUpdated = false;
    // The render feature flags the after-effect selection set.
    uint32_t mFeatures = 0;
    // The last list build's "FX Cartoon Enabled", and the post-processing
    // quality (0 high to 3 off).
    bool mbCartoonValue = false;
    int mPostMode = 0;
};

// One bit per layer: only the layers some pass of the frame draws.
uint32_t BuildFrameLayerMask(const FrameLayerInputs& inputs);
