#include "renderobjects/frame/FramePasses.h"

#include <initializer_list>

#include "core/math/Color.h"
#include "render/device/RenderDevice.h"
#include "render/effects/EffectSelection.h"
#include "render/effects/RenderQualityLevels.h"
#include "renderobjects/buckets/Z6RenderBucket.h"
#include "renderobjects/lists/RenderList.h"
#include "scene/Scene.h"

namespace {

// What one pass asks of its bucket.
struct PassSetup {
    // Null: the back buffer.
    Z6RenderTarget* mpTarget = nullptr;
    const ViewportRect* mpRect = nullptr;
    // Null: the device clear colour.
    const Color* mpClearColor = nullptr;
    bool mbClearTarget = true;
    bool mbClearDepth = false;
};

// Each addition takes its own layers (drawn in ascending order), additions
// in the order given.
void DrawPass(const PassSetup& setup, RenderList& list, std::initializer_list<uint32_t> additions, bool isLast)
{
    Z6RenderBucket bucket(setup.mpTarget, false, setup.mpRect);
    if (setup.mpClearColor)
        bucket.SetClearColor(*setup.mpClearColor);
    bucket.mbClearTarget = setup.mbClearTarget;
    bucket.mbClearDepth = setup.mbClearDepth;
    for (uint32_t layers : additions) {
        bucket.AddRenderList(list);
        for (int layer = 0; layer < RenderList::kLayerCount; ++layer)
            if (layers & (1u << layer))
                bucket.EnableLayer(layer);
    }
    bucket.Render(isLast);
}

constexpr uint32_t Layers(std::initializer_list<int> layers)
{
    uint32_t mask = 0;
    for (int layer : layers)
        mask |= 1u << layer;
    return mask;
}

// The slot's target; marked drawn only when there is one to read back.
Z6RenderTarget* SlotTarget(int slot)
{
    return RenderDevice::GetSlotRenderTarget(slot);
}

void MarkRendered(int slot, const Z6RenderTarget* target)
{
    if (target)
        RenderDevice::MarkSlotRendered(slot);
}

bool PostLow()
{
    return RenderDevice::sPostProcessingQuality == ePostProcessingLow;
}

Color Opaque(const Color& color, float alpha)
{
    return Color(color.r, color.g, color.b, alpha);
}

const Color kTransparentBlack(0.0f, 0.0f, 0.0f, 0.0f);

} // namespace

void FramePasses::RenderNormalTargetPass(Scene& /*scene*/, RenderList& list, const ViewportRect* rect, bool isLast)
{
    const Color clear = Opaque(RenderDevice::sClearColor, PostLow() ? 0.0f : 0.5f);
    PassSetup setup;
    setup.mpTarget = SlotTarget(eSlotNormal);
    setup.mpRect = rect;
    setup.mpClearColor = &clear;
    DrawPass(setup, list, {Layers({PostLow() ? 25 : 23})}, isLast);
    MarkRendered(eSlotNormal, setup.mpTarget);
}

void FramePasses::RenderNormalTargetOverlayPass(Scene& /*scene*/, RenderList& list, const ViewportRect* rect,
                                                bool isLast)
{
    PassSetup setup;
    setup.mpTarget = SlotTarget(eSlotNormal);
    setup.mpRect = rect;
    setup.mbClearTarget = false;
    DrawPass(setup, list, {Layers({26})}, isLast);
}

void FramePasses::RenderOpaquePass(Scene& /*scene*/, RenderList& list, const ViewportRect* rect,
                                   bool afterEffectsQueued, bool isLast)
{
    // Multisampled or reduced effects draw no linear depth: the opaque
    // layer goes straight to the scene target.
    const bool sceneTarget = RenderDevice::sMultisampleQuality != 0 || GetEffectQualityLevel() != 0;
    PassSetup setup;
    if (sceneTarget)
        setup.mpTarget = afterEffectsQueued ? SlotTarget(eSlotScene) : nullptr;
    else
        setup.mpTarget = SlotTarget(eSlotLinearDepth);
    setup.mpRect = rect;
    setup.mbClearDepth = true;
    DrawPass(setup, list, {Layers({0})}, isLast);
    if (!sceneTarget)
        MarkRendered(eSlotLinearDepth, setup.mpTarget);
}

void FramePasses::RenderVelocityPass(Scene& /*scene*/, RenderList& list, const ViewportRect* rect, bool isLast)
{
    PassSetup setup;
    setup.mpTarget = SlotTarget(eSlotVelocity);
    setup.mpRect = rect;
    setup.mpClearColor = &kTransparentBlack;
    DrawPass(setup, list, {Layers({4}), Layers({5})}, isLast);
    MarkRendered(eSlotVelocity, setup.mpTarget);
}

void FramePasses::RenderDynamicLightMapPass(Scene& /*scene*/, RenderList& list, const ViewportRect* rect,
                                            bool shadowsUpdated, bool isLast)
{
    const uint32_t layers = shadowsUpdated ? Layers({1, 2}) : Layers({1});
    if (list.CountInstances(layers) == 0)
        return;
    PassSetup setup;
    setup.mpTarget = SlotTarget(eSlotDynamicLight);
    setup.mpRect = rect;
    setup.mpClearColor = &kTransparentBlack;
    DrawPass(setup, list, {layers}, isLast);
    MarkRendered(eSlotDynamicLight, setup.mpTarget);
}

void FramePasses::RenderMainPass(Scene& /*scene*/, RenderList& list, const ViewportRect* rect, bool afterEffectsQueued,
                                 bool shadowsUpdated, bool cartoonValue, bool isLast)
{
    const Color clear = Opaque(RenderDevice::sClearColor, 1.0f);
    PassSetup setup;
    setup.mpTarget = afterEffectsQueued ? SlotTarget(eSlotScene) : nullptr;
    setup.mpRect = rect;
    setup.mpClearColor = &clear;
    const uint32_t lit = shadowsUpdated ? Layers({3, 11, 12, 14, 15}) : Layers({3, 14});
    if (cartoonValue)
        DrawPass(setup, list, {lit, Layers({9}), Layers({24})}, isLast);
    else
        DrawPass(setup, list, {lit, Layers({9})}, isLast);
    if (afterEffectsQueued)
        MarkRendered(eSlotScene, setup.mpTarget);
}

void FramePasses::RenderSortedAlphaPass(Scene& scene, RenderList& list, const ViewportRect* rect, bool isLast)
{
    if (!scene.mbSortedAlphaEnabled)
        return;
    const Color clear = Opaque(scene.mFogColor, 0.0f);
    PassSetup setup;
    setup.mpTarget = SlotTarget(eSlotSortedAlpha);
    setup.mpRect = rect;
    setup.mpClearColor = &clear;
    DrawPass(setup, list, {Layers({6, 7})}, isLast);
    MarkRendered(eSlotSortedAlpha, setup.mpTarget);
}

void FramePasses::Render2DShadowPass(Scene& /*scene*/, RenderList& list, const ViewportRect* rect, bool isLast)
{
    if (!RenderDevice::HasRenderFeature(RenderDevice::eFeature2DShadow))
        return;
    const Color clear(1.0f, 1.0f, 1.0f, 0.0f);
    PassSetup setup;
    setup.mpTarget = SlotTarget(eSlot2DShadow);
    setup.mpRect = rect;
    setup.mpClearColor = &clear;
    DrawPass(setup, list, {Layers({19})}, isLast);
    MarkRendered(eSlot2DShadow, setup.mpTarget);
}

void FramePasses::RenderGlowPass(Scene& scene, RenderList& list, const ViewportRect* rect, bool isLast)
{
    PassSetup setup;
    setup.mpRect = rect;
    if (RenderDevice::HasRenderFeature(RenderDevice::eFeatureSelectDim)) {
        setup.mpTarget = SlotTarget(eSlotGlow);
        DrawPass(setup, list, {Layers({18})}, isLast);
    } else if (RenderDevice::HasRenderFeature(RenderDevice::eFeatureGlow)) {
        // The glow layers come from the scene's own list, in a viewport's pass too.
        auto* sceneList = dynamic_cast<RenderList*>(&scene.GetRenderList());
        if (!sceneList)
            return;
        const Color clear = Opaque(scene.mGlowClearColor, 0.0f);
        setup.mpTarget = SlotTarget(eSlotGlow);
        setup.mpClearColor = &clear;
        DrawPass(setup, *sceneList, {Layers({8, 16, 17})}, isLast);
    } else {
        return;
    }
    MarkRendered(eSlotGlow, setup.mpTarget);
}

void FramePasses::RenderDepthTargetPrepass(Scene& /*scene*/, RenderList& list, const ViewportRect* rect, bool isLast)
{
    PassSetup setup;
    setup.mpTarget = SlotTarget(eSlotDepth);
    setup.mpRect = rect;
    setup.mpClearColor = &kTransparentBlack;
    DrawPass(setup, list, {Layers({22})}, isLast);
}

void FramePasses::RenderDepthTargetPass(Scene& /*scene*/, RenderList& list, const ViewportRect* rect, bool isLast)
{
    PassSetup setup;
    setup.mpTarget = SlotTarget(eSlotDepth);
    setup.mpRect = rect;
    setup.mbClearTarget = false;
    setup.mbClearDepth = true;
    DrawPass(setup, list, {Layers({21})}, isLast);
    MarkRendered(eSlotDepth, setup.mpTarget);
}
