/*
 * Works out how a surface format is laid out in blocks, and which formats hold depth and how much
 * stencil. Both functions leave their output untouched when they return false.
 */
#include "Platform/gfx/GfxFormatLayout.h"

#include "Platform/image/FormatHelpers.h"

bool GetGfxFormatLayout(SurfaceFormat format, GfxFormatLayout& out)
{
    if (format == eFormatVertexData || format == eFormatIndex16 || format == eFormatIndex32)
        return false;
    // The texture helpers count A8P8 as 8 bits, as texture files do; its texels take 16.
    uint32_t bits = format == eFormatA8P8 ? 16 : GetFormatBitsPerPixel(format);
    if (IsBlockCompressed(format)) {
        // Bits per texel times the 16 texels of a block, in bytes: 4 bits give 4 * 16 / 8 = 8, and
        // 8 bits give 16.
        out = {4, 4, bits * 16 / 8};
        return true;
    }
    // Zero or a part of a byte per texel cannot be expressed as a 1 x 1 block.
    if (bits == 0 || bits % 8 != 0)
        return false;
    if (format == eFormatUYVY || format == eFormatYUY2 || format == eFormatR8G8_B8G8 || format == eFormatG8R8_G8B8) {
        out = {2, 1, 4}; // two texels share their colour
        return true;
    }
    out = {1, 1, bits / 8};
    return true;
}

bool IsGfxDepthFormat(SurfaceFormat format, uint32_t* stencilBits)
{
    uint32_t stencil = 0;
    switch (format) {
    case eFormatD16Lockable:
    case eFormatD32:
    case eFormatD24X8:
    case eFormatD16:
    case eFormatD32FLockable: break;
    case eFormatD15S1: stencil = 1; break;
    case eFormatD24X4S4: stencil = 4; break;
    case eFormatD24S8:
    case eFormatD24FS8: stencil = 8; break;
    default: return false;
    }
    if (stencilBits)
        *stencilBits = stencil;
    return true;
}
