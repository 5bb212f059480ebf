#pragma once

#include "Platform/gfx/GfxResource.h"
#include "Platform/gfx/GfxResourceDesc.h"
#include "Platform/gfx/GfxResult.h"

// 16-bit (eFormatIndex16) or 32-bit (eFormatIndex32) indices for SetIndices.
class GfxIndexBuffer : public GfxResource {
public:
    virtual GfxResult GetDesc(GfxBufferDesc& out) = 0;
    // As GfxVertexBuffer::Lock.
    virtual GfxResult Lock(uint32_t offset, uint32_t size, void** out, uint32_t lockFlags) = 0;
    virtual GfxResult Unlock() = 0;
};
