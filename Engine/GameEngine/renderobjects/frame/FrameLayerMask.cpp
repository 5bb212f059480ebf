/*
 * Turns the frame's quality level, shadow result, feature flags and cartoon settings into a bit
 * mask of layers, starting from a fixed base and adding groups.
 */
#include "renderobjects/frame/FrameLayerMask.h"

#include "render/device/RenderDevice.h"
#include "render/effects/selection/RenderQualityLevels.h"

uint32_t BuildFrameLayerMask(const FrameLayerInputs& in)
{
    const auto has = [&](uint32_t feature) { return (in.mFeatures & feature) != 0; };
    uint32_t mask = FrameLayers({0, 3, 9, 14});
    if (in.mbFullEffects) {
        mask |= FrameLayers({1});
        if (in.mbShadowsUpdated)
            mask |= FrameLayers({2});
        if (has(RenderDevice::eFeatureCameraFX))
            mask |= FrameLayers({4, 5});
        if (has(RenderDevice::eFeature2DShadow))
            mask |= FrameLayers({19});
        // Dimming wins over glow, as in RenderGlowPass, where both use the same slot.
        if (has(RenderDevice::eFeatureSelectDim))
            mask |= FrameLayers({18});
        else if (has(RenderDevice::eFeatureGlow))
            mask |= FrameLayers({8, 16, 17});
    }
    if (in.mbShadowsUpdated)
        mask |= FrameLayers({11, 12, 15});
    if (has(RenderDevice::eFeatureSortedAlpha))
        mask |= FrameLayers({6, 7});
    // With post-processing off only layer 24 remains, which the main pass draws in any post mode.
    if (in.mbCartoonValue)
        mask |= in.mPostMode != ePostProcessingOff ? FrameLayers({21, 22, 23, 24, 25, 26}) : FrameLayers({24});
    return mask;
}
