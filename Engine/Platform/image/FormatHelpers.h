#pragma once

#include <cstdint>

#include "Platform/image/SurfaceFormat.h"

// Facts about surface formats that every layer above needs: texel sizes, the
// byte size of a level, the format a DDS pixel-format record names, and the
// geometry of a mip chain. Pure functions; any thread.

// Bits per texel of a format; 0 for codes that are not formats with a texel size
// (unknown codes, palettes' A8P8 counts 8, the lockable D32 and S8 count 0).
uint32_t GetFormatBitsPerPixel(SurfaceFormat format);

// The bytes of one level of `width` x `height` texels. Block-compressed formats
// count whole 4 x 4 blocks, a partial block rounded up (a 6-texel side is two
// blocks); `rowBytes` is then the bytes of one row of blocks and `rows` the block
// rows. Each out pointer may be null. The total saturates rather than wraps.
void GetSurfaceSize(uint32_t width, uint32_t height, SurfaceFormat format, uint64_t* totalBytes, uint64_t* rowBytes,
                    uint32_t* rows);

// The format a DDS pixel-format record describes (its flags, four-character
// code, bit count and channel masks), or eFormatUnknown when the record is none
// of the layouts the engine's textures use.
SurfaceFormat PixelFormatFromMasks(uint32_t flags, uint32_t fourCC, uint32_t bitCount, uint32_t redMask,
                                   uint32_t greenMask, uint32_t blueMask, uint32_t alphaMask);

// Levels in a full chain down to 1 x 1 (1 for a 1 x 1 image; 0 for an empty one).
uint32_t GetFullMipLevelCount(uint32_t width, uint32_t height);

// One side of level `level` of a chain whose level 0 has side `size`: halved
// per level, never below 1.
constexpr uint32_t GetMipLevelSide(uint32_t size, uint32_t level)
{
    const uint32_t side = level >= 32 ? 0 : size >> level;
    return side ? side : 1;
}
