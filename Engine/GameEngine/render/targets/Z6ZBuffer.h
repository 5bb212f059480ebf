#pragma once

#include <cstdint>

#include "core/list/ListNode.h"
#include "core/object/WeakPointer.h"
#include "Platform/gfx/GfxRef.h"
#include "Platform/gfx/GfxSurface.h"
#include "render/resources/Z6RenderResource.h"
#include "render/targets/PoolUse.h"

// A depth-stencil surface (D24S8) for off-screen passes, kept by
// RenderTargetPool like the render targets.
class Z6ZBuffer : public WeakPointerID, public Z6RenderResource, public ListNode<Z6ZBuffer, 0>, public PoolUse {
public:
    // Empty; registered as a device resource and linked at the tail of the
    // pool's depth list.
    Z6ZBuffer();
    Z6ZBuffer(const Z6ZBuffer&) = delete;
    Z6ZBuffer& operator=(const Z6ZBuffer&) = delete;
    ~Z6ZBuffer() override;

    // The pool deletes its depth buffers before every reset.
    void ReleaseDeviceObjects() override {}

    // Multisampled: with the back buffer's multisample type and quality.
    bool Create(int32_t width, int32_t height, bool multisampled);

    GfxSurface* GetSurface() const { return mpSurface.Get(); }
    int32_t GetWidth() const { return mWidth; }
    int32_t GetHeight() const { return mHeight; }
    bool IsMultisampled() const { return mbMultisampled; }

private:
    GfxRef<GfxSurface> mpSurface;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    bool mbMultisampled = false;
};
