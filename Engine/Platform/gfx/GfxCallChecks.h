#pragma once

#include <cstdint>
#include <vector>

#include "Platform/gfx/GfxCaps.h"
#include "Platform/gfx/GfxFormatLayout.h"
#include "Platform/gfx/GfxRef.h"
#include "Platform/gfx/GfxResourceDesc.h"
#include "Platform/gfx/GfxResult.h"
#include "Platform/gfx/GfxShaderCode.h"
#include "Platform/gfx/GfxSurface.h"
#include "Platform/gfx/GfxVertexElement.h"

// The argument checks every device makes, in one place so that every backend
// refuses the same calls.

// The rectangle a lock or copy names on a surface: all of it for null; false
// when it lies outside the surface or its edges are off the block grid.
bool GfxResolveRect(const GfxSurfaceDesc& desc, const GfxFormatLayout& layout, const GfxRect* rect, GfxRect& out);

// The elements of a declaration up to its end marker; false (for more than
// kGfxMaxVertexElements, a bad stream, type, usage or method, or a usage
// named twice) when it cannot be made.
bool GfxReadDeclaration(const GfxVertexElement* elements, std::vector<GfxVertexElement>& out);
// GfxVertexDeclaration::GetDeclaration on the elements a declaration holds.
GfxResult GfxCopyDeclaration(const std::vector<GfxVertexElement>& elements, GfxVertexElement* out, uint32_t& count);

// Whether a buffer lock may go ahead; `size` 0 becomes the rest of the buffer.
bool GfxCheckBufferLock(const GfxBufferDesc& desc, bool locked, uint32_t offset, uint32_t& size, uint32_t lockFlags);

// A vertex stream as a draw sees it; mSize 0 when no buffer is bound.
struct GfxStreamExtent {
    uint64_t mSize = 0;
    uint32_t mOffset = 0;
    uint32_t mStride = 0;
};
// Whether vertices first .. first + count - 1 lie inside the streams that
// the declaration (or, without one, the vertex format) reads.
bool GfxStreamsHoldVertices(const std::vector<GfxVertexElement>* declaration, uint32_t vertexFormat,
                            const GfxStreamExtent* streams, uint64_t first, uint64_t count);
// Whether each of `count` indices (2 or 4 bytes each) lies in minIndex .. minIndex + vertexCount - 1.
bool GfxIndicesInRange(const uint8_t* indices, uint32_t indexSize, uint32_t count, uint32_t minIndex,
                       uint32_t vertexCount);

// The part of the viewport a clear of `rect` (null: the whole viewport)
// touches; false when nothing.
bool GfxClearArea(const GfxViewport& viewport, const GfxRect* rect, GfxRect& out);

// Whether a device with `caps` takes the program as a shader of kind
// `wanted`; its model in `version`. Text holding a NUL byte is refused.
bool GfxAcceptsShaderCode(const GfxCaps& caps, GfxShaderKind wanted, const GfxShaderCode& code,
                          GfxShaderVersion& version);

// Whether anyone but the device holds a reference on the surface (the
// device's own and the probe's make two).
inline bool GfxHeldByCaller(GfxSurface* surface)
{
    if (surface == nullptr)
        return false;
    uint32_t count = surface->AddRef();
    surface->Release();
    return count > 2;
}

// Hands out a surface the device holds, with a reference of its own for the
// caller; `missing` is the answer when the device holds none.
inline GfxResult GfxHandOutSurface(const GfxRef<GfxSurface>& held, GfxSurface** out, GfxResult missing)
{
    if (out == nullptr)
        return eResultInvalidCall;
    *out = GfxRef<GfxSurface>(held).Detach();
    return *out ? eResultOk : missing;
}
