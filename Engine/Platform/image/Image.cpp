/*
 * Lays a mip chain out in one byte vector: Allocate works out the size, pitch and offset of each
 * level first and then commits them, and GetLevel turns those records into views. The views point
 * into the vector, so the next Allocate or Clear makes them stale.
 */
#include "Platform/image/Image.h"

#include "core/console/Invariant.h"
#include "Platform/image/FormatHelpers.h"

bool Image::Allocate(SurfaceFormat format, uint32_t width, uint32_t height, uint32_t levelCount)
{
    Clear();
    const uint32_t fullChain = GetFullMipLevelCount(width, height);
    if (levelCount == 0)
        levelCount = fullChain;
    if (GetFormatBitsPerPixel(format) == 0 || width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
        levelCount > fullChain || levelCount > kMaxLevels)
        return false;

    // Measured into locals and checked level by level, so an oversized chain is refused before
    // texel memory is reserved and the image stays as Clear left it. A 4 x 4 image at 32 bits gets
    // offsets 0, 64 and 80, 84 bytes in all.
    std::vector<Level> levels;
    uint64_t total = 0;
    for (uint32_t i = 0; i < levelCount; ++i) {
        Level level{GetMipLevelSide(width, i), GetMipLevelSide(height, i), 0, size_t(total), 0};
        uint64_t bytes = 0, pitch = 0;
        GetSurfaceSize(level.mWidth, level.mHeight, format, &bytes, &pitch, nullptr);
        total += bytes;
        if (total > kMaxBytes)
            return false;
        level.mPitch = size_t(pitch);
        level.mSize = size_t(bytes);
        levels.push_back(level);
    }
    mBytes.assign(size_t(total), 0);
    mLevels = std::move(levels);
    mFormat = format;
    mWidth = width;
    mHeight = height;
    return true;
}

void Image::Clear()
{
    mFormat = eFormatUnknown;
    mWidth = mHeight = 0;
    mLevels.clear();
    mBytes.clear();
    // clear() alone keeps the capacity; this asks for the memory back.
    mBytes.shrink_to_fit();
}

SurfaceView Image::GetLevel(uint32_t level)
{
    CHECK_OR_RETURN(level < mLevels.size(), SurfaceView{});
    const Level& l = mLevels[level];
    return {mFormat, l.mWidth, l.mHeight, mBytes.data() + l.mOffset, l.mPitch};
}

ConstSurfaceView Image::GetLevel(uint32_t level) const
{
    CHECK_OR_RETURN(level < mLevels.size(), ConstSurfaceView{});
    const Level& l = mLevels[level];
    return {mFormat, l.mWidth, l.mHeight, mBytes.data() + l.mOffset, l.mPitch};
}

size_t Image::GetLevelSize(uint32_t level) const
{
    CHECK_OR_RETURN(level < mLevels.size(), size_t(0));
    return mLevels[level].mSize;
}
