#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/image/SurfaceFormat.h"

// A rectangle of texels: left and top included, right and bottom excluded.
struct ImageRect {
    uint32_t mLeft = 0;
    uint32_t mTop = 0;
    uint32_t mRight = 0;
    uint32_t mBottom = 0;

    uint32_t Width() const { return mRight - mLeft; }
    uint32_t Height() const { return mBottom - mTop; }
};

// One level's texels where someone else keeps them (an Image, a locked device
// level, the bytes of a file): the format, the size in texels and the distance
// in bytes from one row to the next. For block-compressed formats a row is a
// row of 4 x 4 blocks, and the memory holds (height + 3) / 4 of them.
struct ConstSurfaceView {
    SurfaceFormat mFormat = eFormatUnknown;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    const uint8_t* mpData = nullptr;
    size_t mPitch = 0;
};

struct SurfaceView {
    SurfaceFormat mFormat = eFormatUnknown;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    uint8_t* mpData = nullptr;
    size_t mPitch = 0;

    operator ConstSurfaceView() const { return {mFormat, mWidth, mHeight, mpData, mPitch}; }
};
