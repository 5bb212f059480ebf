#pragma once

#include <cstdint>

#include "core/list/LinkedList.h"
#include "core/list/ListNode.h"
#include "core/math/Color.h"
#include "render/device/ViewportRect.h"

class GfxSurface;
class LinearHeap;
class RenderList;
class Scene;
class Z6RenderTarget;
class Z6ZBuffer;

// One render pass into one target, made on the stack of the pass code: the
// target bound with a full-target viewport and cleared, then the list
// layers drawn, each inside its own viewport, then, when asked,
// a pass drawn into the back buffer under multisampling copied into the
// target. Entries come from the frame heap and are forgotten by each Render.
// Main thread only.
class Z6RenderBucket {
public:
    struct ManagerPass : ListNode<ManagerPass, 0> {
        RenderList* mpRenderList = nullptr;
        const ViewportRect* mpViewport = nullptr;
        uint32_t mLayerMask = 0;
    };

    // Null target: the back buffer (none without a device). The depth buffer
    // is bound with any other target, without a clear.
    Z6RenderBucket(Z6RenderTarget* target, Z6ZBuffer* depthBuffer, const ViewportRect* viewportOverride);
    Z6RenderBucket(Z6RenderTarget* target, bool renderDirect, const ViewportRect* viewportOverride);
    // Entries from the given heap instead of the frame heap.
    Z6RenderBucket(LinearHeap& heap, Z6RenderTarget* target, bool renderDirect, const ViewportRect* viewportOverride);
    Z6RenderBucket(const Z6RenderBucket&) = delete;
    Z6RenderBucket& operator=(const Z6RenderBucket&) = delete;
    virtual ~Z6RenderBucket() { ForgetEntries(); }

    void SetClearColor(const Color& color)
    {
        mClearColor = color;
        mbUseDefaultClearColor = false;
    }
    Z6RenderBucket& AddRenderList(RenderList& list);
    // The scene's own list, when it is a render list.
    Z6RenderBucket& AddSceneRenderList(Scene& scene);
    // Sets the layer in the most recently added list pass; nothing without one.
    Z6RenderBucket& EnableLayer(int layer);

    // False, drawing nothing, with no entries or no target.
    virtual bool Render(bool resolve);
    virtual bool SetupTarget();
    // Copies the back buffer's top-left into the target when the pass went
    // to the back buffer; never fails.
    virtual bool ResolveTarget();
    virtual bool RenderPasses();
    virtual void UseBackBuffer();
    // Null: only forgets a pushed viewport.
    virtual void PushViewport(const ViewportRect* viewport);
    virtual void PopViewport();

    int GetManagerPassCount() const { return mManagerPasses.GetCount(); }
    bool IsResolvePending() const { return mbResolvePending; }

    Z6RenderTarget* mpTarget = nullptr;
    Z6ZBuffer* mpDepthBuffer = nullptr;
    bool mbRenderDirect = true;
    bool mbClearTarget = true;
    bool mbClearDepth = false;
    bool mbUseDefaultClearColor = true;
    Color mClearColor = Color(0.0f, 0.0f, 0.0f, 0.0f);
    bool mbResolvePending = false;
    bool mbTargetIsBackBuffer = false;
    const ViewportRect* mpViewportOverride = nullptr;

private:
    void ForgetEntries();
    // Each only when the bucket asks for it, inside the override when set.
    void ClearColor(const Color& color);
    void ClearDepth();
    // Its own, else the bucket's, else the target's letterboxed viewport.
    ViewportRect ChooseViewport(const ViewportRect* own) const;

    LinearHeap& mHeap;
    LinkedList<ManagerPass, 0> mManagerPasses;
    bool mbViewportPushed = false;
    ViewportRect mSavedViewport;
};
