#include "renderobjects/frame/FrameLayerMask.h"

#include <initializer_list>

#include "render/device/RenderDevice.h"
#include "render/effects/RenderQualityLevels.h"

namespace {

uint32_t Layers(std::initializer_list<int> layers)
{
    uint32_t mask = 0;
    for (int layer : layers)
        mask |= 1u << layer;
    return mask;
}

} // namespace

uint32_t BuildFrameLayerMask(const FrameLayerInputs& in)
{
    const auto has = [&](uint32_t feature) { return (in.mFeatures & feature) != 0; };
    uint32_t mask = Layers({0, 3, 9, 14});
    if (in.mbFullEffects) {
        mask |= Layers({1});
        if (in.mbShadowsUpdated)
            mask |= Layers({2});
        if (has(RenderDevice::eFeatureCameraFX))
            mask |= Layers({4, 5});
        if (has(RenderDevice::eFeature2DShadow))
            mask |= Layers({19});
        if (has(RenderDevice::eFeatureSelectDim))
            mask |= Layers({18});
        else if (has(RenderDevice::eFeatureGlow))
            mask |= Layers({8, 16, 17});
    }
    if (in.mbShadowsUpdated)
        mask |= Layers({11, 12, 15});
    if (has(RenderDevice::eFeatureSortedAlpha))
        mask |= Layers({6, 7});
    if (in.mbCartoonValue)
        mask |= in.mPostMode != ePostProcessingOff ? Layers({21, 22, 23, 24, 25, 26}) : Layers({24});
    return mask;
}
