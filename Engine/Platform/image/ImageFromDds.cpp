/*
 * Turns DDS file bytes into an Image in three stages: read the file, settle format, size and level
 * count from the request, the file and the device limits, then fill the target chain level by
 * level. A level whose format and size match a stored one is copied byte for byte; others go
 * through LoadSurface with the box filter. Failures go through Fail, which empties the image,
 * prints the reason and returns false.
 */
#include "Platform/image/ImageFromDds.h"

#include <cstdio>
#include <cstring>

#include "core/console/ConsoleBase.h"
#include "Platform/image/dds/DdsFile.h"
#include "Platform/image/FormatHelpers.h"
#include "Platform/image/SurfaceFormatName.h"
#include "Platform/image/SurfaceLoad.h"
#include "Platform/image/texels/TexelCodec.h"

namespace {

bool Fail(const char* name, const char* reason, Image& image)
{
    image.Clear();
    if (name)
        ConsolePrintf(0, "Render", "DDS image \"%s\" cannot be loaded: %s\n", name, reason);
    else
        ConsolePrintf(0, "Render", "DDS image cannot be loaded: %s\n", reason);
    return false;
}

const char* FormatName(SurfaceFormat format)
{
    const char* text = GetSurfaceFormatName(format);
    return text ? text : "an unknown format";
}

// The stored level with exactly this size, else the smallest one larger on
// both sides (level 0 when none is).
const ConstSurfaceView& SourceFor(const DdsFile::Contents& dds, uint32_t width, uint32_t height)
{
    uint32_t best = 0;
    for (uint32_t i = 0; i < dds.mLevelCount; ++i) {
        const ConstSurfaceView& level = dds.mLevels[i];
        if (level.mWidth == width && level.mHeight == height)
            return level;
        // A later match replaces an earlier one, which gives the smallest because levels shrink
        // down the chain. With square levels of 256, 128 and 64 stored, a request for 100 ends on
        // 128.
        if (level.mWidth >= width && level.mHeight >= height)
            best = i;
    }
    return dds.mLevels[best];
}

} // namespace

bool CreateImageFromDds(const uint8_t* data, size_t size, const ImageRequest& request, Image& image, const char* name)
{
    image.Clear();
    DdsFile::Contents dds;
    const char* reason = nullptr;
    if (!DdsFile::Read(data, size, dds, &reason))
        return Fail(name, reason, image);

    SurfaceFormat format = request.mFormat ? request.mFormat : dds.mFormat;
    // A requested side counts only when it is smaller than the file's: 512 asked of a 256 file
    // gives 256.
    uint32_t width = request.mWidth && request.mWidth < dds.mWidth ? request.mWidth : dds.mWidth;
    uint32_t height = request.mHeight && request.mHeight < dds.mHeight ? request.mHeight : dds.mHeight;
    uint32_t levels = request.mLevels;
    // May change all four values through the pointers, so the chain length is worked out after it.
    if (request.mpCaps && !CheckTextureRequirements(&width, &height, &levels, &format, *request.mpCaps))
        return Fail(name, "the device has no format that can hold it", image);
    const uint32_t fullChain = GetFullMipLevelCount(width, height);
    if (levels == 0 || levels > fullChain)
        levels = fullChain;
    if (levels > Image::kMaxLevels)
        levels = Image::kMaxLevels;

    if (!image.Allocate(format, width, height, levels)) {
        // Allocate gives no reason, so the format is tested again here to choose the message.
        if (GetFormatBitsPerPixel(format) == 0)
            return Fail(name, "the format asked for has no texel size", image);
        return Fail(name, "the image asked for is too large", image);
    }
    for (uint32_t i = 0; i < levels; ++i) {
        const SurfaceView target = image.GetLevel(i);
        const ConstSurfaceView& source = SourceFor(dds, target.mWidth, target.mHeight);
        // The stored bytes as they are: any format, convertible or not.
        if (source.mFormat == format && source.mWidth == target.mWidth && source.mHeight == target.mHeight) {
            // One block copy for all rows, which relies on the stored level being packed with the
            // same pitch as the target.
            std::memcpy(target.mpData, source.mpData, image.GetLevelSize(i));
            continue;
        }
        if (!TexelCodec::IsConvertibleFormat(source.mFormat) || !TexelCodec::IsConvertibleFormat(format)) {
            char reason[96];
            if (source.mFormat == format)
                std::snprintf(reason, sizeof(reason), "%s cannot be filtered to another size", FormatName(format));
            else
                std::snprintf(reason, sizeof(reason), "%s cannot be converted to %s", FormatName(source.mFormat),
                              FormatName(format));
            return Fail(name, reason, image);
        }
        LoadSurface(target, nullptr, source, nullptr, eImageFilterBox);
    }
    return true;
}
