#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/image/SurfaceFormat.h"

// The 4 x 4 blocks of DXT1 to DXT5, through libsquish. DXT2 and DXT4 are
// coded as DXT3 and DXT5: their colours are taken as stored (premultiplied or
// not, the texels are what the file holds). Any thread.
namespace BlockCompression {

// Bytes of one block: 8 for DXT1, 16 for the others.
size_t BlockBytes(SurfaceFormat format);

// Decodes one block into 16 texels of red, green, blue, alpha bytes, row by row.
void DecodeBlock(SurfaceFormat format, const uint8_t* block, uint8_t rgba[64]);

// Encodes 16 texels of red, green, blue, alpha bytes. Bit i of `mask` marks
// texel i as part of the image; the others (past the image's edge) are free.
// DXT1 keeps alpha as one bit: texels with alpha below 128 become transparent.
void EncodeBlock(SurfaceFormat format, const uint8_t rgba[64], uint32_t mask, uint8_t* block);

} // namespace BlockCompression
