#pragma once

#include "Platform/gfx/GfxResource.h"
#include "Platform/gfx/GfxResourceDesc.h"
#include "Platform/gfx/GfxResult.h"

// A 2D image: the back buffer, a depth-stencil buffer, an off-screen
// system-memory surface, or one level of a texture (which shares its
// texture's reference count).
class GfxSurface : public GfxResource {
public:
    virtual GfxResult GetDesc(GfxSurfaceDesc& out) = 0;
    // Locks `rect` (null: all of it; for block-compressed formats the edges
    // must fall on whole blocks) and reports its first row and pitch. One lock
    // at a time; render targets, depth buffers and multisampled surfaces
    // cannot be locked (eResultInvalidCall).
    virtual GfxResult LockRect(GfxLockedRect& out, const GfxRect* rect, uint32_t lockFlags) = 0;
    virtual GfxResult UnlockRect() = 0;
};
