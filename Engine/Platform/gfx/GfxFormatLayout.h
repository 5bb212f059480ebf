#pragma once

#include <cstdint>

#include "Platform/image/SurfaceFormat.h"

// How a device stores a surface format in memory: blocks of
// mBlockWidth x mBlockHeight texels of mBlockBytes bytes each (1 x 1 for
// plain formats, 4 x 4 for the block-compressed ones, 2 x 1 for the packed
// YUV ones). Rows of a locked surface are rows of blocks.
struct GfxFormatLayout {
    uint32_t mBlockWidth = 1;
    uint32_t mBlockHeight = 1;
    uint32_t mBlockBytes = 0;

    uint32_t RowBytes(uint32_t width) const { return (width + mBlockWidth - 1) / mBlockWidth * mBlockBytes; }
    uint32_t RowCount(uint32_t height) const { return (height + mBlockHeight - 1) / mBlockHeight; }
};

// False for formats a surface cannot have (unknown, index and vertex data,
// and the codes no device stores).
bool GetGfxFormatLayout(SurfaceFormat format, GfxFormatLayout& out);

// The depth-stencil formats; `stencilBits` (may be null) gets the stencil's width.
bool IsGfxDepthFormat(SurfaceFormat format, uint32_t* stencilBits = nullptr);
