#include "Platform/gfx/GfxFormatLayout.h"

bool GetGfxFormatLayout(SurfaceFormat format, GfxFormatLayout& out)
{
    uint32_t bytes = 0;
    switch (format) {
    case eFormatR3G3B2:
    case eFormatA8:
    case eFormatP8:
    case eFormatL8:
    case eFormatA4L4: bytes = 1; break;
    case eFormatR5G6B5:
    case eFormatX1R5G5B5:
    case eFormatA1R5G5B5:
    case eFormatA4R4G4B4:
    case eFormatA8R3G3B2:
    case eFormatX4R4G4B4:
    case eFormatA8P8:
    case eFormatA8L8:
    case eFormatV8U8:
    case eFormatL6V5U5:
    case eFormatD16Lockable:
    case eFormatD15S1:
    case eFormatD16:
    case eFormatL16:
    case eFormatR16F:
    case eFormatCxV8U8: bytes = 2; break;
    case eFormatR8G8B8: bytes = 3; break;
    case eFormatA8R8G8B8:
    case eFormatX8R8G8B8:
    case eFormatA2B10G10R10:
    case eFormatA8B8G8R8:
    case eFormatX8B8G8R8:
    case eFormatG16R16:
    case eFormatA2R10G10B10:
    case eFormatX8L8V8U8:
    case eFormatQ8W8V8U8:
    case eFormatV16U16:
    case eFormatA2W10V10U10:
    case eFormatD32:
    case eFormatD24S8:
    case eFormatD24X8:
    case eFormatD24X4S4:
    case eFormatD32FLockable:
    case eFormatD24FS8:
    case eFormatG16R16F:
    case eFormatR32F: bytes = 4; break;
    case eFormatA16B16G16R16:
    case eFormatQ16W16V16U16:
    case eFormatA16B16G16R16F:
    case eFormatG32R32F: bytes = 8; break;
    case eFormatA32B32G32R32F: bytes = 16; break;
    case eFormatDXT1: out = {4, 4, 8}; return true;
    case eFormatDXT2:
    case eFormatDXT3:
    case eFormatDXT4:
    case eFormatDXT5: out = {4, 4, 16}; return true;
    case eFormatUYVY:
    case eFormatYUY2:
    case eFormatR8G8_B8G8:
    case eFormatG8R8_G8B8: out = {2, 1, 4}; return true;
    default: return false;
    }
    out = {1, 1, bytes};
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
