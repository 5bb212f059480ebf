/*
 * Hands single 4 x 4 blocks to libsquish. SquishFlags picks the coding, which has to be the same
 * for encoding and decoding.
 */
#include "Platform/image/texels/BlockCompression.h"

#include <squish.h>

namespace {

int SquishFlags(SurfaceFormat format)
{
    switch (format) {
    case eFormatDXT2:
    case eFormatDXT3: return squish::kDxt3;
    case eFormatDXT4:
    case eFormatDXT5: return squish::kDxt5;
    default: return squish::kDxt1;
    }
}

} // namespace

namespace BlockCompression {

size_t BlockBytes(SurfaceFormat format)
{
    return format == eFormatDXT1 ? 8 : 16;
}

void DecodeBlock(SurfaceFormat format, const uint8_t* block, uint8_t rgba[64])
{
    squish::Decompress(rgba, block, SquishFlags(format));
}

void EncodeBlock(SurfaceFormat format, const uint8_t rgba[64], uint32_t mask, uint8_t* block)
{
    // Cluster fit searches longer for the end points than range fit, for closer colours. Only the
    // mask's low 16 bits, one per texel, are passed.
    squish::CompressMasked(rgba, int(mask & 0xffff), block, SquishFlags(format) | squish::kColourClusterFit);
}

} // namespace BlockCompression
