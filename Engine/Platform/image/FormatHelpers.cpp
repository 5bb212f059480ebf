/*
 * Works out the storage size of surfaces and turns the pixel description of a DDS header into a
 * surface format. GetSurfaceSize handles block-compressed formats by blocks and takes the others
 * from GetFormatBitsPerPixel. PixelFormatFromMasks tries the table of mask layouts first, then the
 * FourCC code, then plain alpha, and returns eFormatUnknown if nothing fits.
 */
#include "Platform/image/FormatHelpers.h"

#include <initializer_list>

#include "Platform/image/dds/DdsHeader.h"
#include "Platform/image/dds/DdsMaskLayouts.h"

uint32_t GetFormatBitsPerPixel(SurfaceFormat format)
{
    switch (format) {
    case eFormatR8G8B8: return 24;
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
    case eFormatIndex32:
    case eFormatG16R16F:
    case eFormatR32F: return 32;
    case eFormatR5G6B5:
    case eFormatX1R5G5B5:
    case eFormatA1R5G5B5:
    case eFormatA4R4G4B4:
    case eFormatA8R3G3B2:
    case eFormatX4R4G4B4:
    case eFormatA8L8:
    case eFormatV8U8:
    case eFormatL6V5U5:
    case eFormatD16Lockable:
    case eFormatD15S1:
    case eFormatD16:
    case eFormatL16:
    case eFormatIndex16:
    case eFormatR16F:
    case eFormatCxV8U8: return 16;
    case eFormatR3G3B2:
    case eFormatA8:
    case eFormatA8P8: // counted as 8 although it stores 16
    case eFormatP8:
    case eFormatL8:
    case eFormatA4L4: return 8;
    case eFormatA16B16G16R16:
    case eFormatQ16W16V16U16:
    case eFormatA16B16G16R16F:
    case eFormatG32R32F: return 64;
    case eFormatA32B32G32R32F: return 128;

    // For block formats this is an average: DXT1 stores 16 texels in 8 bytes, which makes 4 bits
    // each.
    case eFormatDXT1: return 4;
    case eFormatYV12: return 12;
    case eFormatDXT2:
    case eFormatDXT3:
    case eFormatDXT4:
    case eFormatDXT5:
    case eFormatIA44:
    case eFormatAI44: return 8;
    case eFormatYUY2:
    case eFormatUYVY:
    case eFormatR8G8_B8G8:
    case eFormatG8R8_G8B8: return 16;
    // Unlisted formats give 0, which GetSurfaceSize turns into rows of zero bytes.
    default: return 0;
    }
}

void GetSurfaceSize(uint32_t width, uint32_t height, SurfaceFormat format, uint64_t* totalBytes, uint64_t* rowBytes,
                    uint32_t* rows)
{
    uint64_t bytesPerRow = 0;
    uint32_t rowCount = 0;
    if (IsBlockCompressed(format)) {
        // Rounds up to whole blocks, so a DXT1 row of 5 texels takes 2 blocks or 16 bytes.
        // Widening before the addition keeps a width near the 32-bit limit from wrapping.
        const uint64_t blocksAcross = (uint64_t(width) + 3) / 4;
        bytesPerRow = blocksAcross * (format == eFormatDXT1 ? 8 : 16);
        rowCount = uint32_t((uint64_t(height) + 3) / 4);
    } else {
        // Rounds up to whole bytes: 3 texels of 12 bits are 36 bits and take 5 bytes.
        bytesPerRow = (uint64_t(width) * GetFormatBitsPerPixel(format) + 7) / 8;
        rowCount = height;
    }
    uint64_t total = 0;
    // A product beyond 64 bits becomes the largest value instead of wrapping to a small size that
    // a caller might allocate.
    if (__builtin_mul_overflow(bytesPerRow, uint64_t(rowCount), &total))
        total = UINT64_MAX;
    // Callers pass null for results they do not need.
    if (totalBytes)
        *totalBytes = total;
    if (rowBytes)
        *rowBytes = bytesPerRow;
    if (rows)
        *rows = rowCount;
}

namespace {

bool IsFourCCFormat(uint32_t fourCC)
{
    // The range test relies on the enum values from eFormatQ16W16V16U16 to eFormatCxV8U8 lying
    // next to each other.
    return fourCC == eFormatA16B16G16R16 || (fourCC >= eFormatQ16W16V16U16 && fourCC <= eFormatCxV8U8) ||
           IsBlockCompressed(SurfaceFormat(fourCC));
}

SurfaceFormat MatchLayout(uint32_t family, uint32_t bitCount, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    for (size_t i = 0; i < kDdsMaskLayoutCount; ++i) {
        const DdsMaskLayout& layout = kDdsMaskLayouts[i];
        // Everything must match exactly, alpha mask included; the first matching entry wins.
        if (layout.mFamily == family && layout.mBits == bitCount && layout.mRed == r && layout.mGreen == g &&
            layout.mBlue == b && layout.mAlpha == a)
            return layout.mFormat;
    }
    return eFormatUnknown;
}

} // namespace

SurfaceFormat PixelFormatFromMasks(uint32_t flags, uint32_t fourCC, uint32_t bitCount, uint32_t redMask,
                                   uint32_t greenMask, uint32_t blueMask, uint32_t alphaMask)
{
    // Families in the order of the layout table: RGB, luminance, bump.
    const uint32_t bump = kDdsPixelBumpLuminance | kDdsPixelBumpDuDv;
    SurfaceFormat format = eFormatUnknown;
    // Either bump flag selects the bump family, but the table is searched for both flags combined.
    // Once a format is found, the later families are skipped, which relies on eFormatUnknown being
    // zero.
    for (uint32_t family : {kDdsPixelRgb, kDdsPixelLuminance, bump}) {
        if (!format && (flags & family))
            format = MatchLayout(family, bitCount, redMask, greenMask, blueMask, alphaMask);
    }
    if (!format && (flags & kDdsPixelFourCC) && IsFourCCFormat(fourCC))
        format = SurfaceFormat(fourCC);
    if (!format && (flags & kDdsPixelAlpha) && bitCount == 8)
        format = eFormatA8;
    return format;
}

uint32_t GetFullMipLevelCount(uint32_t width, uint32_t height)
{
    // The longer side decides: 5x3 goes 5, 2, 1 and has 3 levels. If both sides are 0, there are
    // none.
    uint32_t side = width > height ? width : height;
    uint32_t levels = 0;
    while (side) {
        ++levels;
        side >>= 1;
    }
    return levels;
}
