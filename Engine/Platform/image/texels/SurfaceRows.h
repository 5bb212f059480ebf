#pragma once

#include <cstdint>
#include <vector>

#include "core/math/Color.h"
#include "Platform/image/SurfaceView.h"

// Texel rows of a surface of any convertible format, a band at a time, so that
// scaling and conversion never hold a whole decoded image: the reader decodes
// the band of 4 rows that holds the row asked for, the writer encodes rows as
// they come (block-compressed surfaces a row of blocks at a time).

class SurfaceRowReader {
public:
    // Columns `left` to `left + width` of `surface`, which must hold them.
    SurfaceRowReader(const ConstSurfaceView& surface, uint32_t left, uint32_t width);

    // Row `y` of the surface (below its height). Rows are cheapest asked for in
    // order; the pointer holds until the next call.
    const Color* Row(uint32_t y);

private:
    void DecodeBand(uint32_t top);

    ConstSurfaceView mSurface;
    uint32_t mLeft;
    uint32_t mWidth;
    uint32_t mBandTop = UINT32_MAX;
    std::vector<Color> mBand; // 4 rows of mWidth texels
};

class SurfaceRowWriter {
public:
    // Rows of `rect` in `surface`, which must hold it, written with texels that
    // were decoded from `sourceFormat` (so that signed channels carry over).
    SurfaceRowWriter(const SurfaceView& surface, const ImageRect& rect, SurfaceFormat sourceFormat);
    ~SurfaceRowWriter();
    SurfaceRowWriter(const SurfaceRowWriter&) = delete;
    SurfaceRowWriter& operator=(const SurfaceRowWriter&) = delete;

    // The next row of the rectangle, rect.Width() texels; rows past its bottom
    // are ignored. The texels may be changed.
    void Write(Color* row);

private:
    void EncodeBlockRow();

    SurfaceView mSurface;
    ImageRect mRect;
    SurfaceFormat mSourceFormat;
    uint32_t mNextRow;
    bool mbBandPending = false;
    std::vector<Color> mBand; // block-compressed surfaces: the rows of one row of blocks
};
