#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/image/SurfaceFormat.h"
#include "Platform/image/SurfaceView.h"

// An image with its mip chain in CPU memory: one format, level 0's size, and
// the levels one after another, each row packed (the pitch is the row's bytes,
// as GetSurfaceSize counts them), exactly as a DDS file lays them out.
class Image {
public:
    // The largest side and chain this layer makes: larger images are refused
    // before anything is allocated.
    static constexpr uint32_t kMaxSide = 16384;
    static constexpr uint32_t kMaxLevels = 16;
    static constexpr uint64_t kMaxBytes = uint64_t(1) << 30;

    // Makes an image of zeroed texels with `levelCount` levels (0: the full
    // chain down to 1 x 1; more than the full chain is refused). False, and the
    // image left empty, when the format has no texel size, a side is 0 or above
    // kMaxSide, or the levels would be above kMaxLevels or kMaxBytes.
    bool Allocate(SurfaceFormat format, uint32_t width, uint32_t height, uint32_t levelCount);
    void Clear();

    bool IsEmpty() const { return mLevels.empty(); }
    SurfaceFormat GetFormat() const { return mFormat; }
    uint32_t GetWidth() const { return mWidth; }
    uint32_t GetHeight() const { return mHeight; }
    uint32_t GetLevelCount() const { return uint32_t(mLevels.size()); }

    // Level `level`, which must exist.
    SurfaceView GetLevel(uint32_t level);
    ConstSurfaceView GetLevel(uint32_t level) const;
    size_t GetLevelSize(uint32_t level) const;

    // Every level's bytes, level 0 first.
    const std::vector<uint8_t>& GetBytes() const { return mBytes; }

private:
    struct Level {
        uint32_t mWidth;
        uint32_t mHeight;
        size_t mPitch;
        size_t mOffset;
        size_t mSize;
    };

    SurfaceFormat mFormat = eFormatUnknown;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    std::vector<Level> mLevels;
    std::vector<uint8_t> mBytes;
};
