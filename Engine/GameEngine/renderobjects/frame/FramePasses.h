#pragma once

#include "render/device/ViewportRect.h"

class RenderList;
class Scene;

// The passes of a scene drawn with after effects: each one bucket into its
// render-target slot (the back buffer when the slot gives no target), with
// its clear colour and its layers, resolved only when `isLast` (the last
// view of the scene drawn in that pass). `rect` is a viewport object's
// rectangle, null for the scene's own view. Main thread only.
class FramePasses {
public:
    // Slots the passes draw into.
    enum Slot : int {
        eSlotScene = 0,
        eSlotGlow = 6,
        eSlot2DShadow = 7,
        eSlotNormal = 19,
        eSlotDepth = 21,
        eSlotSortedAlpha = 22,
        eSlotLinearDepth = 23,
        eSlotDynamicLight = 28,
        eSlotVelocity = 32,
    };

    static void RenderNormalTargetPass(Scene& scene, RenderList& list, const ViewportRect* rect, bool isLast);
    static void RenderNormalTargetOverlayPass(Scene& scene, RenderList& list, const ViewportRect* rect, bool isLast);
    static void RenderOpaquePass(Scene& scene, RenderList& list, const ViewportRect* rect, bool afterEffectsQueued,
                                 bool isLast);
    static void RenderVelocityPass(Scene& scene, RenderList& list, const ViewportRect* rect, bool isLast);
    static void RenderDynamicLightMapPass(Scene& scene, RenderList& list, const ViewportRect* rect, bool shadowsUpdated,
                                          bool isLast);
    static void RenderMainPass(Scene& scene, RenderList& list, const ViewportRect* rect, bool afterEffectsQueued,
                               bool shadowsUpdated, bool cartoonValue, bool isLast);
    static void RenderSortedAlphaPass(Scene& scene, RenderList& list, const ViewportRect* rect, bool isLast);
    static void Render2DShadowPass(Scene& scene, RenderList& list, const ViewportRect* rect, bool isLast);
    static void RenderGlowPass(Scene& scene, RenderList& list, const ViewportRect* rect, bool isLast);
    static void RenderDepthTargetPrepass(Scene& scene, RenderList& list, const ViewportRect* rect, bool isLast);
    static void RenderDepthTargetPass(Scene& scene, RenderList& list, const ViewportRect* rect, bool isLast);
};
