/*
 * Draws the separate passes of a scene, each by filling a small setup and handing it to a shared
 * routine that builds one bucket, enables the wanted layers and renders it. Passes that own a
 * render-target slot go through a second helper, which fetches the target and marks the slot as
 * drawn afterwards, so that later readers know it holds an image. Some passes build on others: the
 * normal overlay and the depth target keep the colour an earlier pass left, so the caller's order
 * matters. The layers asked for here have to be in the frame's layer mask to hold anything.
 */
#include "renderobjects/frame/FramePasses.h"

#include <initializer_list>

#include "core/math/Color.h"
#include "render/device/RenderDevice.h"
#include "render/effects/selection/EffectSelection.h"
#include "render/effects/selection/RenderQualityLevels.h"
#include "renderobjects/buckets/Z6RenderBucket.h"
#include "renderobjects/frame/FrameLayerMask.h"
#include "renderobjects/lists/RenderList.h"
#include "scene/Scene.h"

namespace {

// What one pass asks of its bucket.
struct PassSetup {
    // The pass as the device's timer names it.
    const char* mpName = nullptr;
    // Null: the back buffer.
    Z6RenderTarget* mpTarget = nullptr;
    const ViewportRect* mpRect = nullptr;
    // Null: the device clear colour.
    const Color* mpClearColor = nullptr;
    bool mbClearTarget = true;
    // Off unless a pass asks for it; the opaque and depth target passes do.
    bool mbClearDepth = false;
};

// Each addition takes its own layers (drawn in ascending order), additions
// in the order given.
void DrawPass(const PassSetup& setup, RenderList& list, std::initializer_list<uint32_t> additions, bool isLast)
{
    RenderDevice::MarkPass(setup.mpName);
    Z6RenderBucket bucket(setup.mpTarget, false, setup.mpRect);
    if (setup.mpClearColor)
        bucket.SetClearColor(*setup.mpClearColor);
    bucket.mbClearTarget = setup.mbClearTarget;
    bucket.mbClearDepth = setup.mbClearDepth;
    // Adds the same list once per group, which fixes the order between groups: {3, 14} then {9}
    // draws 9 last, where a single mask would put it between 3 and 14.
    for (uint32_t layers : additions) {
        bucket.AddRenderList(list);
        for (int layer = 0; layer < RenderList::kLayerCount; ++layer)
            if (layers & (1u << layer))
                bucket.EnableLayer(layer);
    }
    bucket.Render(isLast);
}

// A pass into the slot's target that clears it (with `clear`, else the
// device colour) and marks the slot drawn; a slot the pool gives no target
// draws into the back buffer and is not marked, so nothing reads it as drawn.
void DrawSlotPass(const char* name, int slot, const ViewportRect* rect, const Color* clear, RenderList& list,
                  std::initializer_list<uint32_t> additions, bool isLast)
{
    PassSetup setup;
    setup.mpName = name;
    setup.mpTarget = RenderDevice::GetSlotRenderTarget(slot);
    setup.mpRect = rect;
    setup.mpClearColor = clear;
    DrawPass(setup, list, additions, isLast);
    if (setup.mpTarget)
        RenderDevice::MarkSlotRendered(slot);
}

bool PostLow()
{
    return RenderDevice::State().mPostProcessingQuality == ePostProcessingLow;
}

Color WithAlpha(const Color& color, float alpha)
{
    return Color(color.r, color.g, color.b, alpha);
}

const Color kTransparentBlack(0.0f, 0.0f, 0.0f, 0.0f);

} // namespace

void FramePasses::RenderNormalTargetPass(Scene& /*scene*/, RenderList& list, const ViewportRect* rect, bool isLast)
{
    // Low post-processing draws layer 25 over alpha 0, other qualities draw layer 23 over alpha
    // 0.5; the colour is the device's clear colour in both.
    const Color clear = WithAlpha(RenderDevice::State().mClearColor, PostLow() ? 0.0f : 0.5f);
    DrawSlotPass("NormalTarget", eSlotNormal, rect, &clear, list, {FrameLayers({PostLow() ? 25 : 23})}, isLast);
}

void FramePasses::RenderNormalTargetOverlayPass(Scene& /*scene*/, RenderList& list, const ViewportRect* rect,
                                                bool isLast)
{
    PassSetup setup;
    setup.mpName = "NormalTargetOverlay";
    setup.mpTarget = RenderDevice::GetSlotRenderTarget(eSlotNormal);
    setup.mpRect = rect;
    // Adds to what RenderNormalTargetPass left in the slot, so it must run after that pass and
    // must not clear. That pass has marked the slot already, so it is not marked again.
    setup.mbClearTarget = false;
    DrawPass(setup, list, {FrameLayers({26})}, isLast);
}

void FramePasses::RenderOpaquePass(Scene& /*scene*/, RenderList& list, const ViewportRect* rect,
                                   bool afterEffectsQueued, bool isLast)
{
    // Multisampled or reduced effects draw no linear depth: the opaque
    // layer goes straight to the scene target.
    const bool sceneTarget = RenderDevice::State().mMultisampleQuality != 0 || GetEffectQualityLevel() != 0;
    PassSetup setup;
    setup.mpName = "Opaque";
    // Without queued after effects this goes to the back buffer, the same choice RenderMainPass
    // makes, so both passes share a target.
    if (sceneTarget)
        setup.mpTarget = afterEffectsQueued ? RenderDevice::GetSlotRenderTarget(eSlotScene) : nullptr;
    else
        setup.mpTarget = RenderDevice::GetSlotRenderTarget(eSlotLinearDepth);
    setup.mpRect = rect;
    // Depth is cleared here because the main pass, which comes later, clears colour but leaves
    // depth alone.
    setup.mbClearDepth = true;
    DrawPass(setup, list, {FrameLayers({0})}, isLast);
    // Only the linear depth slot is marked here; the scene slot is left for the main pass to mark.
    if (!sceneTarget && setup.mpTarget)
        RenderDevice::MarkSlotRendered(eSlotLinearDepth);
}

void FramePasses::RenderVelocityPass(Scene& /*scene*/, RenderList& list, const ViewportRect* rect, bool isLast)
{
    DrawSlotPass("Velocity", eSlotVelocity, rect, &kTransparentBlack, list, {FrameLayers({4}), FrameLayers({5})},
                 isLast);
}

void FramePasses::RenderDynamicLightMapPass(Scene& /*scene*/, RenderList& list, const ViewportRect* rect,
                                            bool shadowsUpdated, bool isLast)
{
    const uint32_t layers = shadowsUpdated ? FrameLayers({1, 2}) : FrameLayers({1});
    // With nothing to draw the pass is skipped whole: it neither clears nor marks the slot, so an
    // empty image is not taken for a drawn one.
    if (list.CountInstances(layers) != 0)
        DrawSlotPass("DynamicLightMap", eSlotDynamicLight, rect, &kTransparentBlack, list, {layers}, isLast);
}

void FramePasses::RenderMainPass(Scene& /*scene*/, RenderList& list, const ViewportRect* rect, bool afterEffectsQueued,
                                 bool shadowsUpdated, bool cartoonValue, bool isLast)
{
    const Color clear = WithAlpha(RenderDevice::State().mClearColor, 1.0f);
    // Layers 11, 12 and 15 are collected only when shadow maps were drawn, so they are asked for
    // under the same condition as in BuildFrameLayerMask.
    const uint32_t lit = shadowsUpdated ? FrameLayers({3, 11, 12, 14, 15}) : FrameLayers({3, 14});
    // No slot is involved here: the target stays null, which is the back buffer, and nothing is
    // marked.
    if (!afterEffectsQueued) {
        PassSetup setup;
        setup.mpName = "Main";
        setup.mpRect = rect;
        setup.mpClearColor = &clear;
        if (cartoonValue)
            DrawPass(setup, list, {lit, FrameLayers({9}), FrameLayers({24})}, isLast);
        else
            DrawPass(setup, list, {lit, FrameLayers({9})}, isLast);
    } else if (cartoonValue) {
        DrawSlotPass("Main", eSlotScene, rect, &clear, list, {lit, FrameLayers({9}), FrameLayers({24})}, isLast);
    } else {
        DrawSlotPass("Main", eSlotScene, rect, &clear, list, {lit, FrameLayers({9})}, isLast);
    }
}

void FramePasses::RenderSortedAlphaPass(Scene& scene, RenderList& list, const ViewportRect* rect, bool isLast)
{
    if (!scene.mLook.mbSortedAlphaEnabled)
        return;
    const Color clear = WithAlpha(scene.mLook.mFogColor, 0.0f);
    DrawSlotPass("SortedAlpha", eSlotSortedAlpha, rect, &clear, list, {FrameLayers({6, 7})}, isLast);
}

void FramePasses::Render2DShadowPass(Scene& /*scene*/, RenderList& list, const ViewportRect* rect, bool isLast)
{
    // The same flag puts layer 19 into the frame's mask, so without it this pass would have
    // nothing collected to draw.
    if (!RenderDevice::HasRenderFeature(RenderDevice::eFeature2DShadow))
        return;
    const Color clear(1.0f, 1.0f, 1.0f, 0.0f);
    DrawSlotPass("2DShadow", eSlot2DShadow, rect, &clear, list, {FrameLayers({19})}, isLast);
}

void FramePasses::RenderGlowPass(Scene& scene, RenderList& list, const ViewportRect* rect, bool isLast)
{
    // Dimming takes over the glow slot with layer 18 and the device's own clear colour; the return
    // keeps the glow layers from being drawn on top.
    if (RenderDevice::HasRenderFeature(RenderDevice::eFeatureSelectDim)) {
        DrawSlotPass("Glow", eSlotGlow, rect, nullptr, list, {FrameLayers({18})}, isLast);
        return;
    }
    if (!RenderDevice::HasRenderFeature(RenderDevice::eFeatureGlow))
        return;
    // The glow layers come from the scene's own list, in a viewport's pass too.
    if (auto* sceneList = dynamic_cast<RenderList*>(&scene.GetRenderList())) {
        const Color clear = WithAlpha(scene.mLook.mGlowClearColor, 0.0f);
        DrawSlotPass("Glow", eSlotGlow, rect, &clear, *sceneList, {FrameLayers({8, 16, 17})}, isLast);
    }
}

void FramePasses::RenderDepthTargetPrepass(Scene& /*scene*/, RenderList& list, const ViewportRect* rect, bool isLast)
{
    // Clears the slot and draws layer 22 but leaves the slot unmarked: RenderDepthTargetPass
    // completes the image and does the marking.
    PassSetup setup;
    setup.mpName = "DepthTargetPrepass";
    setup.mpTarget = RenderDevice::GetSlotRenderTarget(eSlotDepth);
    setup.mpRect = rect;
    setup.mpClearColor = &kTransparentBlack;
    DrawPass(setup, list, {FrameLayers({22})}, isLast);
}

void FramePasses::RenderDepthTargetPass(Scene& /*scene*/, RenderList& list, const ViewportRect* rect, bool isLast)
{
    PassSetup setup;
    setup.mpName = "DepthTarget";
    setup.mpTarget = RenderDevice::GetSlotRenderTarget(eSlotDepth);
    setup.mpRect = rect;
    // Keeps the colour of the prepass but starts with fresh depth, so layer 21 is not rejected by
    // depth that earlier drawing left.
    setup.mbClearTarget = false;
    setup.mbClearDepth = true;
    DrawPass(setup, list, {FrameLayers({21})}, isLast);
    if (setup.mpTarget)
        RenderDevice::MarkSlotRendered(eSlotDepth);
}
