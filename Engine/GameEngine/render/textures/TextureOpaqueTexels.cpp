/*
 * Decides from the format alone where it can, and otherwise scans the alpha bytes up to the first
 * that is not 255.
 */
#include "render/textures/TextureOpaqueTexels.h"

bool AreTexelsOpaque(SurfaceFormat format, const uint8_t* bits, uint32_t width, uint32_t height, size_t pitch)
{
    switch (format) {
    case eFormatR8G8B8:
    case eFormatX8R8G8B8:
    case eFormatX8B8G8R8:
    case eFormatR5G6B5:
    case eFormatX1R5G5B5:
    case eFormatX4R4G4B4:
    case eFormatR3G3B2:
    case eFormatL8: return true;
    case eFormatA8R8G8B8:
    case eFormatA8B8G8R8: break;
    default: return false;
    }
    // Null bits matter only here: formats without alpha have already returned true.
    if (!bits)
        return false;
    // Alpha is the high byte of each little-endian texel.
    for (uint32_t y = 0; y < height; ++y) {
        // Rows advance by pitch, so padding is not read.
        const uint8_t* row = bits + size_t(y) * pitch;
        for (uint32_t x = 0; x < width; ++x)
            if (row[size_t(x) * 4 + 3] != 0xFF)
                return false;
    }
    return true;
}
