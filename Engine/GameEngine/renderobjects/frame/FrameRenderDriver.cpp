/*
 * Runs one frame of scene drawing from start to end. It first reads the looks of the visible
 * scenes, which select features and after effects, then draws the shadow maps, and from those
 * results works out which layers the scenes collect into their lists. Scenes with after effects
 * are then drawn pass by pass, the queued effects run over the result, and the remaining scenes
 * are drawn on top in one simple bucket each view. The order is binding: the mask depends on the
 * selected features and the shadow result, and the passes draw the lists built with that mask.
 */
#include "renderobjects/frame/FrameRenderDriver.h"

#include "filesys/FileSysBase.h"
#include "render/device/RenderDevice.h"
#include "render/effects/params/ScreenSpaceFrameValues.h"
#include "render/effects/selection/EffectSelection.h"
#include "render/effects/selection/RenderQualityLevels.h"
#include "render/shadows/ShadowManager.h"
#include "renderobjects/buckets/Z6RenderBucket.h"
#include "renderobjects/culling/Z6CullingModeInterface.h"
#include "renderobjects/frame/FrameLayerMask.h"
#include "renderobjects/frame/FramePasses.h"
#include "renderobjects/lists/RenderList.h"
#include "renderobjects/objects/RenderObject_Viewport.h"
#include "renderobjects/shadows/ShadowCasterRoots.h"
#include "renderobjects/shadows/ShadowMapDraw.h"
#include "scene/cameras/Camera.h"
#include "scene/Scene.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"
#include "shell/window/GameWindow.h"

namespace {

constexpr int kShadowsOff = 2;
constexpr int kAmbientOcclusionEffect = 68;
constexpr int kLetterboxExtraRows = 15;

template <class F>
void ForEachVisibleScene(F&& f)
{
    for (Scene* scene = Scene::GetSceneList().GetHead(); scene; scene = Scene::SceneList::Next(scene))
        if (!scene->IsHidden())
            f(*scene);
}

template <class F>
void ForEachVisibleViewport(Scene& scene, F&& f)
{
    for (SceneViewportObject* viewport = scene.GetViewports().GetHead(); viewport;
         viewport = Scene::ViewportList::Next(viewport))
        if (!viewport->IsAgentHidden())
            f(*viewport);
}

// The list a pass draws and its rectangle: a viewport object's own, else
// the scene's with none. False when there is no list to draw.
bool ChooseList(Scene& scene, SceneViewportObject* viewport, RenderList*& list, ViewportRect& rect,
                const ViewportRect*& area)
{
    // Stays null for the scene's own view. For a viewport it points at the caller's rect, which
    // must live as long as area is used.
    area = nullptr;
    if (viewport) {
        auto* object = dynamic_cast<RenderObject_Viewport*>(viewport);
        // A viewport of another type leaves nothing to draw, as does a scene list that is not a
        // RenderList below.
        if (!object)
            return false;
        object->ComputeViewport(rect);
        area = &rect;
        list = &object->GetRenderList();
        return true;
    }
    list = dynamic_cast<RenderList*>(&scene.GetRenderList());
    return list != nullptr;
}

// The "FX Cartoon Enabled" of this frame's last scene with after effects, in
// any post mode.
bool CartoonValue()
{
    return RenderDevice::State().mFXCartoonEnabled;
}

// Stricter than CartoonValue: the normal and depth target passes need post-processing, while the
// main pass draws layer 24 without it.
bool Cartoon()
{
    return CartoonValue() && RenderDevice::State().mPostProcessingQuality != ePostProcessingOff;
}

bool CameraFXEnabled(Scene& scene)
{
    // No camera, or one without after effects, counts as disabled.
    Camera* camera = scene.GetActiveCamera();
    CameraAfterEffects fx;
    return camera && camera->GetAfterEffects(fx) && fx.mbFXEnabled;
}

void UpdateFrameValues()
{
    ScreenSpaceFrameValues& values = ScreenSpaceFrameValues::Get();
    values.mFrameSeconds = GameEngine::GetFrameTimer().GetFrameTime();
    values.mSelectDimAmount = RenderDevice::State().mSelectDimAmount;
}

// The scene's look as this frame's passes read it: the last visible scene's
// 2D-shadow intensities and after effects count.
void ReadSceneLook(Scene& scene)
{
    ScreenSpaceFrameValues& values = ScreenSpaceFrameValues::Get();
    values.mBackgroundStrength = scene.mLook.m2DShadowBIntensity;
    values.mContourStrength = scene.mLook.m2DShadowCIntensity;
    if (scene.mLook.mbAfterEffectEnabled) {
        Camera* camera = scene.GetActiveCamera();
        RenderDevice::SelectAfterEffects(MergeAfterEffects(scene.mLook, camera), camera);
    }
}

// The scene's shadow maps, made ready by its manager with the casters' root
// bones and drawn; false without a manager or when the frame has no shadows.
bool UpdateShadows(Scene& scene)
{
    ShadowManager* manager = scene.mpShadowManager;
    RenderDevice::MarkPass("ShadowMaps");
    if (!manager)
        return false;
    // The roots are gathered before Update, which takes them as input; the maps are drawn only
    // once it succeeds.
    GatherShadowCasterRoots(scene, manager->casterRoots);
    if (!manager->Update(manager->casterRoots))
        return false;
    ShadowMapDraw::DrawShadowMaps(*manager);
    return true;
}

void RunPostChain(bool afterEffectSceneDrawn)
{
    // The letterbox stays off while the effects run and comes back on after the bars are cleared.
    // These steps run even when no scene was drawn; only the effect loop is skipped then.
    RenderDevice::SetLetterboxActive(false);
    RenderDevice::PushDepthStencil();
    RenderDevice::SwapSceneTarget(true);
    if (afterEffectSceneDrawn && RenderDevice::BeginViewport()) {
        const int count = RenderDevice::State().mAfterEffectInstanceCount;
        for (int i = 0; i < count; ++i) {
            bool swap = false;
            // The second argument marks the final step: of three instances only index 2 gets true.
            // The swap flag starts false for each step and is handed on to EndAfterEffectStep.
            RenderDevice::RunAfterEffect(i, i == count - 1, swap);
            RenderDevice::EndAfterEffectStep(swap);
        }
        RenderDevice::EndViewport();
    }
    RenderDevice::PopDepthStencil();
    RenderDevice::ClearLetterboxBars(kLetterboxExtraRows);
    RenderDevice::SetLetterboxActive(true);
}

} // namespace

bool FrameRenderDriver::RenderScenesForFrame()
{
    // Only transient slots forget their drawing when released; the others
    // would otherwise read as drawn in every later frame.
    RenderDevice::ForgetRenderedSlots();
    const int countdown = RenderDevice::UpdateCameraStillCountdown();
    UpdateFrameValues();

    const bool fullEffects = GetEffectQualityLevel() == 0;
    const bool shadowsWanted = fullEffects && RenderDevice::State().mShadowRenderingMode != kShadowsOff;
    ForEachVisibleScene([](Scene& scene) { ReadSceneLook(scene); });
    // Has to follow ReadSceneLook, which selects the features, and precede the layer mask, so that
    // layers 4 and 5 are not collected.
    if (countdown != 0)
        RenderDevice::SetRenderFeature(RenderDevice::eFeatureCameraFX, false);
    // Fixed for the rest of the frame: it decides the passes' targets and whether the post chain
    // runs, and the queues are cleared at the end.
    const bool afterEffectsQueued = !RenderDevice::State().mAfterEffectQueue.empty();

    RenderDevice::SetLetterboxActive(false);
    bool shadowsUpdated = false;
    if (RenderDevice::BeginViewport()) {
        for (Scene* scene = Scene::GetSceneList().GetHead(); scene; scene = Scene::SceneList::Next(scene)) {
            if (scene->IsHidden())
                continue;
            // Only the first visible scene gets its maps drawn, and its result is then used for
            // the layers and passes of all the scenes.
            shadowsUpdated = shadowsWanted && UpdateShadows(*scene);
            break;
        }
        RenderDevice::EndViewport();
    }

    if (afterEffectsQueued) {
        RenderDevice::BeginSceneTarget();
        RenderDevice::BuildAfterEffectInstances();
    }
    if (GameWindow* window = GameWindow::GetInstance())
        window->OnSceneRender();
    RenderDevice::SetLetterboxActive(true);

    FrameLayerInputs inputs;
    inputs.mbFullEffects = fullEffects;
    inputs.mbShadowsUpdated = shadowsUpdated;
    inputs.mFeatures = RenderDevice::State().mRenderFeatures;
    inputs.mbCartoonValue = CartoonValue();
    inputs.mPostMode = RenderDevice::State().mPostProcessingQuality;
    const uint32_t layerMask = BuildFrameLayerMask(inputs);
    ForEachVisibleScene([&](Scene& scene) {
        // BuildSceneLists takes the mask by reference, so each scene gets a fresh copy and a
        // change made for one cannot reach the next.
        uint32_t mask = layerMask;
        BuildSceneLists(scene, scene.GetActiveCamera(), Z6CullingModeInterface::eDefault, mask);
    });
    if (FileSysBase::GetRoot())
        FileSysBase::GetRoot()->ProcessCompletedRequests();

    bool afterEffectSceneDrawn = false;
    ForEachVisibleScene([&](Scene& scene) {
        if (!scene.mLook.mbAfterEffectEnabled || !RenderDevice::BeginViewport())
            return;
        // Tells a pass which view is its last, the one that resolves: with no viewports it is the
        // scene's own view, with two it is the second viewport.
        const int viewports = scene.CountVisibleViewports();
        for (int pass = 0; pass < kPassCount; ++pass) {
            // Passes are the outer loop, so all views finish one pass before the next begins and a
            // later pass does not start on half-drawn slots.
            RenderScenePass(pass, scene, nullptr, afterEffectsQueued, shadowsUpdated, viewports == 0);
            int seen = 0;
            ForEachVisibleViewport(scene, [&](SceneViewportObject& viewport) {
                ++seen;
                RenderScenePass(pass, scene, &viewport, afterEffectsQueued, shadowsUpdated, seen == viewports);
            });
            // Runs once per scene, after all its views went through the opaque pass and before the
            // later passes.
            if (pass == 1 && scene.mLook.mbFXAmbientOcclusionEnabled && fullEffects)
                RenderDevice::RunAfterEffectById(kAmbientOcclusionEffect, false);
        }
        afterEffectSceneDrawn = true;
        RenderDevice::EndViewport();
        RenderDevice::ClearDepthStencilFrame();
    });

    if (afterEffectsQueued)
        RunPostChain(afterEffectSceneDrawn);

    // True only when no after-effect scene was drawn. Then the first simple scene clears colour
    // and depth and later ones draw over it; otherwise no scene's own view clears, which would
    // wipe the picture already there.
    bool first = !afterEffectSceneDrawn;
    ForEachVisibleScene([&](Scene& scene) {
        if (scene.mLook.mbAfterEffectEnabled || !RenderDevice::BeginViewport())
            return;
        const bool clear = first;
        first = false;
        RenderSimpleScene(scene, nullptr, clear, clear);
        // A viewport clears its colour even when the scene's own view did not, but its depth
        // follows the scene's choice.
        ForEachVisibleViewport(
            scene, [&](SceneViewportObject& viewport) { RenderSimpleScene(scene, &viewport, true, clear); });
        RenderDevice::EndViewport();
        RenderDevice::ClearDepthStencilFrame();
    });

    RenderDevice::EndSceneTarget();
    // The post chain has used the queues by now; emptied, they start fresh when the next frame
    // reads its looks.
    RenderDevice::ClearAfterEffectQueues();
    // The maps were only lent for the frame.
    for (Scene* scene = Scene::GetSceneList().GetHead(); scene; scene = Scene::SceneList::Next(scene))
        if (scene->mpShadowManager)
            scene->mpShadowManager->ReleaseShadowTargets();
    return true;
}

void FrameRenderDriver::BuildSceneLists(Scene& scene, Camera* camera, int cullingMode, uint32_t& layerMask)
{
    if (scene.IsHidden())
        return;
    // Without a camera the scene's own list is neither filled nor sorted, but its viewports still
    // build theirs and the scene is still marked as built.
    if (camera) {
        SceneRenderList& list = scene.GetRenderList();
        for (RenderObjectInterface* object = scene.GetRenderObjects().GetHead(); object;
             object = Scene::RenderObjectList::Next(object))
            if (!object->IsAgentHidden())
                list.Submit(*object, camera, cullingMode, layerMask, false);
        list.SortLayers(layerMask);
    }
    ForEachVisibleViewport(scene, [&](SceneViewportObject& viewport) { viewport.BuildRenderList(layerMask); });
    scene.MarkRenderListsBuilt();
}

bool FrameRenderDriver::RenderScenePass(int passIndex, Scene& scene, SceneViewportObject* viewport,
                                        bool afterEffectsQueued, bool shadowsUpdated, bool isLast)
{
    RenderList* list = nullptr;
    ViewportRect rect;
    const ViewportRect* area = nullptr;
    // Having nothing to draw counts as success here, while RenderSimpleScene reports it as false.
    if (!ChooseList(scene, viewport, list, rect, area))
        return true;
    const bool postLow = RenderDevice::State().mPostProcessingQuality == ePostProcessingLow;
    switch (passIndex) {
    case 0:
        // Low post-processing adds the overlay here and leaves out cases 8 and 9; the higher
        // qualities do the reverse.
        if (Cartoon()) {
            FramePasses::RenderNormalTargetPass(scene, *list, area, isLast);
            if (postLow)
                FramePasses::RenderNormalTargetOverlayPass(scene, *list, area, isLast);
        }
        break;
    case 1: FramePasses::RenderOpaquePass(scene, *list, area, afterEffectsQueued, isLast); break;
    case 2:
        if (CameraFXEnabled(scene))
            FramePasses::RenderVelocityPass(scene, *list, area, isLast);
        break;
    case 3: FramePasses::RenderDynamicLightMapPass(scene, *list, area, shadowsUpdated, isLast); break;
    case 4:
        FramePasses::RenderMainPass(scene, *list, area, afterEffectsQueued, shadowsUpdated, CartoonValue(), isLast);
        break;
    case 5: FramePasses::RenderSortedAlphaPass(scene, *list, area, isLast); break;
    case 6: FramePasses::Render2DShadowPass(scene, *list, area, isLast); break;
    case 7: FramePasses::RenderGlowPass(scene, *list, area, isLast); break;
    case 8:
        // The prepass has to keep an index below the depth target pass, which draws onto the
        // colour it leaves.
        if (Cartoon() && !postLow)
            FramePasses::RenderDepthTargetPrepass(scene, *list, area, isLast);
        break;
    case 9:
        if (Cartoon() && !postLow)
            FramePasses::RenderDepthTargetPass(scene, *list, area, isLast);
        break;
    default: break;
    }
    return true;
}

bool FrameRenderDriver::RenderSimpleScene(Scene& scene, SceneViewportObject* viewport, bool clearColour,
                                          bool clearDepth)
{
    RenderList* list = nullptr;
    ViewportRect rect;
    const ViewportRect* area = nullptr;
    if (!ChooseList(scene, viewport, list, rect, area))
        return false;
    RenderDevice::MarkPass("SimpleScene");
    Z6RenderBucket bucket(nullptr, false, area);
    bucket.mbClearTarget = clearColour;
    bucket.mbClearDepth = clearDepth;
    // Layers 0, 3 and 14 belong to the fixed base of the layer mask, so they are collected at any
    // quality and with any features.
    bucket.AddRenderList(*list).EnableLayer(0).EnableLayer(3).EnableLayer(14);
    return bucket.Render(true);
}
