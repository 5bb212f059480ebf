#pragma once

#include "Platform/gfx/GfxResource.h"
#include "Platform/gfx/GfxResourceDesc.h"
#include "Platform/gfx/GfxResult.h"

// Vertex data for SetStreamSource.
class GfxVertexBuffer : public GfxResource {
public:
    virtual GfxResult GetDesc(GfxBufferDesc& out) = 0;
    // Locks `size` bytes from `offset` (size 0: to the end). eLockDiscard
    // (dynamic buffers only) hands out fresh memory; eLockReadOnly is refused
    // on write-only buffers. One lock at a time.
    virtual GfxResult Lock(uint32_t offset, uint32_t size, void** out, uint32_t lockFlags) = 0;
    virtual GfxResult Unlock() = 0;
};
