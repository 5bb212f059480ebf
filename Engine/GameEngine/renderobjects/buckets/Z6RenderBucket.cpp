/*
 * Gathers render list passes and draws them into one target. Callers add a list, enable layers on
 * that newest pass and then call Render, which runs SetupTarget, RenderPasses and, on request,
 * ResolveTarget. SetupTarget decides whether drawing goes to the target or through the back buffer
 * and records it in mbResolvePending, which ResolveTarget reads. Render unlinks the passes whether
 * it succeeds or fails, so a bucket has to be filled again before its next use.
 */
#include "renderobjects/buckets/Z6RenderBucket.h"

#include "core/memory/LinearHeap.h"
#include "render/device/ClearColorAndDepthStencil.h"
#include "render/device/RenderDevice.h"
#include "render/targets/FullTargetViewport.h"
#include "render/targets/Z6RenderTarget.h"
#include "render/targets/Z6ZBuffer.h"
#include "renderobjects/lists/RenderList.h"
#include "scene/Scene.h"
#include "shell/GameEngine.h"

// Always renders directly, so the target is bound itself even under multisampling and the depth
// buffer can be used with it.
Z6RenderBucket::Z6RenderBucket(Z6RenderTarget* target, Z6ZBuffer* depthBuffer, const ViewportRect* viewportOverride)
    : Z6RenderBucket(GameEngine::GetFrameHeap(), target, true, viewportOverride)
{
    mpDepthBuffer = depthBuffer;
}

Z6RenderBucket::Z6RenderBucket(Z6RenderTarget* target, bool renderDirect, const ViewportRect* viewportOverride)
    : Z6RenderBucket(GameEngine::GetFrameHeap(), target, renderDirect, viewportOverride)
{
}

// The override is kept as a pointer and read again while clearing and drawing, so it must stay
// alive until Render returns.
Z6RenderBucket::Z6RenderBucket(LinearHeap& heap, Z6RenderTarget* target, bool renderDirect,
                               const ViewportRect* viewportOverride)
    : mbRenderDirect(renderDirect), mpViewportOverride(viewportOverride), mHeap(heap)
{
    if (target)
        mpTarget = target;
    else
        UseBackBuffer();
}

Z6RenderBucket& Z6RenderBucket::AddRenderList(RenderList& list)
{
    // A new pass has an empty layer mask and selects no layer until EnableLayer is called. If the
    // heap gives no memory, no pass is added.
    if (ManagerPass* pass = mHeap.New<ManagerPass>()) {
        pass->mpRenderList = &list;
        mManagerPasses.PushBack(pass);
    }
    return *this;
}

Z6RenderBucket& Z6RenderBucket::AddSceneRenderList(Scene& scene)
{
    // A scene without the render objects installed has a list that files nothing.
    if (auto* list = dynamic_cast<RenderList*>(&scene.GetRenderList()))
        AddRenderList(*list);
    return *this;
}

Z6RenderBucket& Z6RenderBucket::EnableLayer(int layer)
{
    ManagerPass* last = mManagerPasses.GetTail();
    // The range is checked before the shift, which is undefined for a negative count. Layers add
    // up: enabling 0 and 3 gives the mask 1 | 8 = 9.
    if (last && layer >= 0 && layer < RenderList::kLayerCount)
        last->mLayerMask |= 1u << layer;
    return *this;
}

bool Z6RenderBucket::Render(bool resolve)
{
    if (mManagerPasses.IsEmpty()) {
        ForgetEntries();
        return false;
    }
    // Without a target the binding, clearing and resolving are skipped, yet the passes are still
    // drawn.
    const bool hasTarget = mpTarget != nullptr;
    if (hasTarget && !SetupTarget()) {
        ForgetEntries();
        return false;
    }
    if (!RenderPasses()) {
        ForgetEntries();
        return false;
    }
    ForgetEntries();
    if (hasTarget && resolve && !ResolveTarget())
        return false;
    return true;
}

void Z6RenderBucket::ClearColor(const Color& color)
{
    if (!mbClearTarget)
        return;
    if (const ViewportRect* area = mpViewportOverride)
        RenderDevice::ClearRect(area->x, area->y, area->width, area->height, false, color.r, color.g, color.b, color.a);
    else
        RenderDevice::ClearColor(false, color.r, color.g, color.b, color.a);
}

void Z6RenderBucket::ClearDepth()
{
    if (!mbClearDepth)
        return;
    if (const ViewportRect* area = mpViewportOverride)
        RenderDevice::ClearDepthStencilRect(area->x, area->y, area->width, area->height);
    else
        RenderDevice::ClearDepthStencil();
}

bool Z6RenderBucket::SetupTarget()
{
    if (!mpTarget)
        return false;
    FullTargetViewport full(*mpTarget);
    // The device's clear colour applies until SetClearColor gives the bucket its own.
    const Color color = mbUseDefaultClearColor ? RenderDevice::State().mClearColor : mClearColor;
    if (!mbRenderDirect && RenderDevice::State().mMultisampleQuality != 0 && !mbTargetIsBackBuffer) {
        // Multisampled: drawn in the back buffer, copied into the target on resolve.
        RenderDevice::SetRenderTarget(RenderDevice::GetBackBufferTarget(), false, false, 0.0f, 0.0f, 0.0f, 0.0f, 0);
        ClearColor(color);
        ClearDepth();
        mbResolvePending = true;
    } else {
        RenderDevice::SetRenderTarget(mpTarget, false, false, 0.0f, 0.0f, 0.0f, 0.0f, 0);
        // The bucket's depth buffer is left out when drawing to the back buffer, here as in the
        // multisampled branch.
        const bool ownDepth = mpDepthBuffer && !mbTargetIsBackBuffer;
        // Both in one clear where the own depth buffer covers the target: a
        // colour clear alone leaves the depth buffer out of the framebuffer
        // (a device cuts a clear to its smallest attachment), and on a
        // software rasteriser each change of the framebuffer ends its scene.
        if (ownDepth && mbClearTarget && mbClearDepth && !mpViewportOverride &&
            mpDepthBuffer->GetWidth() >= mpTarget->GetWidth() && mpDepthBuffer->GetHeight() >= mpTarget->GetHeight() &&
            RenderDevice::SetAndClearDepthStencil(mpDepthBuffer->GetSurface(), false)) {
            ClearColorAndDepthStencil(color);
        } else {
            // Colour is cleared before the own depth buffer is bound, since a smaller depth buffer
            // would cut that clear to its own size.
            ClearColor(color);
            if (ownDepth)
                RenderDevice::SetAndClearDepthStencil(mpDepthBuffer->GetSurface(), false);
            ClearDepth();
        }
        mbResolvePending = false;
    }
    return true;
}

bool Z6RenderBucket::ResolveTarget()
{
    // The pending flag is left set, so after Render(false) a caller can still resolve later; the
    // next SetupTarget decides it anew.
    if (mbResolvePending && mpTarget && !mbTargetIsBackBuffer)
        RenderDevice::CopyBackBufferToTarget(mpTarget);
    return true;
}

ViewportRect Z6RenderBucket::ChooseViewport(const ViewportRect* own) const
{
    if (own)
        return *own;
    if (mpViewportOverride)
        return *mpViewportOverride;
    ViewportRect viewport;
    if (mpTarget)
        RenderDevice::MakeViewport(mpTarget->GetWidth(), mpTarget->GetHeight(), viewport);
    else
        RenderDevice::MakeViewport(0, 0, viewport);
    return viewport;
}

bool Z6RenderBucket::RenderPasses()
{
    for (ManagerPass* pass = mManagerPasses.GetHead(); pass; pass = LinkedList<ManagerPass, 0>::Next(pass)) {
        // Chosen afresh for each pass, and the previous viewport is put back after it, so one
        // pass's viewport does not carry over to the next.
        const ViewportRect viewport = ChooseViewport(pass->mpViewport);
        PushViewport(&viewport);
        pass->mpRenderList->DrawLayers(pass->mLayerMask);
        PopViewport();
    }
    return true;
}

void Z6RenderBucket::UseBackBuffer()
{
    mpTarget = RenderDevice::GetBackBufferTarget();
    mbTargetIsBackBuffer = true;
}

void Z6RenderBucket::PushViewport(const ViewportRect* viewport)
{
    if (!viewport) {
        mbViewportPushed = false;
        return;
    }
    // There is room for one saved viewport, so pushes do not nest: a second push before the pop
    // would save the first one's viewport over the original.
    RenderDevice::GetViewport(mSavedViewport);
    RenderDevice::SetViewport(*viewport);
    mbViewportPushed = true;
}

void Z6RenderBucket::PopViewport()
{
    // A pop without a push does nothing, which keeps an old saved viewport from being applied.
    if (!mbViewportPushed)
        return;
    mbViewportPushed = false;
    RenderDevice::SetViewport(mSavedViewport);
}

void Z6RenderBucket::ForgetEntries()
{
    // The entries belong to the heap; only the links go.
    while (ManagerPass* pass = mManagerPasses.GetHead())
        mManagerPasses.Remove(pass);
}
