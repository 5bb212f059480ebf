#pragma once

#include "Platform/gfx/GfxResource.h"
#include "Platform/gfx/GfxResourceDesc.h"
#include "Platform/gfx/GfxResult.h"

class GfxSurface;

// A 2D texture with its chain of levels; level k is level 0 halved k times
// (never below 1 x 1).
class GfxTexture : public GfxResource {
public:
    virtual uint32_t GetLevelCount() = 0;
    // The most detailed level sampled (managed textures only; others keep 0).
    // Returns the previous one; a value past the last level selects the last.
    virtual uint32_t SetLOD(uint32_t lod) = 0;
    virtual uint32_t GetLOD() = 0;
    virtual GfxResult GetLevelDesc(uint32_t level, GfxSurfaceDesc& out) = 0;
    // A new reference to the level as a surface (render targets bind that).
    virtual GfxResult GetSurfaceLevel(uint32_t level, GfxSurface** out) = 0;
    // As GfxSurface::LockRect on the level. Render-target textures cannot be locked.
    virtual GfxResult LockRect(uint32_t level, GfxLockedRect& out, const GfxRect* rect, uint32_t lockFlags) = 0;
    virtual GfxResult UnlockRect(uint32_t level) = 0;
};
