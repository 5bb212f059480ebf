#include "Platform/image/TextureRequirements.h"

#include <span>

#include "Platform/image/FormatHelpers.h"
#include "Platform/image/texels/TexelCodec.h"

namespace {

constexpr SurfaceFormat kAlphaOnly[] = {eFormatA8L8, eFormatA8R8G8B8, eFormatA8B8G8R8};
constexpr SurfaceFormat kLuminance[] = {eFormatL8, eFormatL16, eFormatX8R8G8B8, eFormatA8R8G8B8};
constexpr SurfaceFormat kLuminanceAlpha[] = {eFormatA8L8, eFormatA8R8G8B8, eFormatA8B8G8R8, eFormatA4R4G4B4};
constexpr SurfaceFormat kBump[] = {eFormatX8L8V8U8, eFormatQ8W8V8U8, eFormatV8U8, eFormatL6V5U5, eFormatV16U16};
// Wider formats come first, so a missing R16F becomes A16B16G16R16F if the device has it, even
// where R32F is there too.
constexpr SurfaceFormat kFloat[] = {eFormatA16B16G16R16F, eFormatA32B32G32R32F, eFormatG16R16F, eFormatR32F};
constexpr SurfaceFormat kColourAlpha[] = {eFormatA8R8G8B8, eFormatA8B8G8R8, eFormatA4R4G4B4, eFormatA1R5G5B5};
constexpr SurfaceFormat kColour[] = {eFormatX8R8G8B8, eFormatA8R8G8B8, eFormatX8B8G8R8, eFormatA8B8G8R8, eFormatR5G6B5};

// Where a format the device lacks looks next, nearest first.
std::span<const SurfaceFormat> Substitutes(SurfaceFormat format)
{
    switch (format) {
    case eFormatA8: return kAlphaOnly;
    case eFormatL8:
    case eFormatL16: return kLuminance;
    case eFormatA8L8:
    case eFormatA4L4: return kLuminanceAlpha;
    case eFormatV8U8:
    case eFormatL6V5U5:
    case eFormatX8L8V8U8:
    case eFormatQ8W8V8U8:
    case eFormatV16U16:
    case eFormatA2W10V10U10:
    case eFormatQ16W16V16U16:
    case eFormatCxV8U8: return kBump;
    case eFormatR16F:
    case eFormatG16R16F:
    case eFormatA16B16G16R16F:
    case eFormatR32F:
    case eFormatG32R32F:
    case eFormatA32B32G32R32F: return kFloat;
    case eFormatA8R8G8B8:
    case eFormatA8B8G8R8:
    case eFormatA1R5G5B5:
    case eFormatA4R4G4B4:
    case eFormatA8R3G3B2:
    case eFormatA2B10G10R10:
    case eFormatA2R10G10B10:
    case eFormatA16B16G16R16:
    case eFormatDXT2:
    case eFormatDXT3:
    case eFormatDXT4:
    case eFormatDXT5: return kColourAlpha;
    default: return kColour;
    }
}

} // namespace

bool CheckTextureRequirements(uint32_t* width, uint32_t* height, uint32_t* levels, SurfaceFormat* format,
                              const TextureCaps& caps)
{
    // A null side counts as 0 and so as 256, which still enters the level count: a null width with
    // a height of 16 gives the chain of 256 x 16, 9 levels.
    uint32_t w = width ? *width : 0;
    uint32_t h = height ? *height : 0;
    w = w ? w : 256;
    h = h ? h : 256;
    // A maximum of 0 is taken as 1, so clamping cannot bring a side back to 0.
    const uint32_t maxWidth = caps.mMaxWidth ? caps.mMaxWidth : 1;
    const uint32_t maxHeight = caps.mMaxHeight ? caps.mMaxHeight : 1;
    w = w > maxWidth ? maxWidth : w;
    h = h > maxHeight ? maxHeight : h;
    if (width)
        *width = w;
    if (height)
        *height = h;
    const uint32_t fullChain = GetFullMipLevelCount(w, h);
    if (levels && (*levels == 0 || *levels > fullChain))
        *levels = fullChain;
    if (!format)
        return true;

    // Calling an empty std::function throws, so emptiness has to be tested first.
    auto supported = [&caps](SurfaceFormat f) {
        return caps.mIsFormatSupported ? caps.mIsFormatSupported(f) : TexelCodec::IsConvertibleFormat(f);
    };
    if (*format == eFormatUnknown)
        *format = eFormatA8R8G8B8;
    if (supported(*format))
        return true;
    for (SurfaceFormat substitute : Substitutes(*format)) {
        if (supported(substitute)) {
            *format = substitute;
            return true;
        }
    }
    return false;
}
