#pragma once

#include <cstddef>
#include <cstdint>

#include "core/math/Color.h"
#include "Platform/image/SurfaceFormat.h"

// Texel rows of the uncompressed formats: decoded to Color, encoded from it,
// or converted from one format to another (fast paths for the common 8-bit
// layouts, Color in between for the rest). Block-compressed formats go through
// BlockCompression. Any thread.
// A decoded texel's unsigned channels run 0 to 1, signed (bump) channels -1 to
// 1, and float formats keep their values. Bump formats put U, V, W, Q (or L) in
// r, g, b, a, as a device samples them.
namespace TexelCodec {

// An 8-bit unsigned channel's step.
constexpr float kByteToUnit = 1.0f / 255.0f;

// Rounds a 0..1 value to a byte; out of range clamps, NaN gives 0.
inline uint8_t UnitToByte(float value)
{
    const float v = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
    return uint8_t(v * 255.0f + 0.5f);
}

// Whether rows of `format` can be decoded and encoded here (every colour,
// luminance, alpha, bump and float format; not palettes, depth, YUV or blocks).
bool IsPlainFormat(SurfaceFormat format);
// IsPlainFormat or block-compressed: every format this layer converts.
bool IsConvertibleFormat(SurfaceFormat format);

// Decodes `count` texels of a plain format starting at `src`.
void DecodeRow(SurfaceFormat format, const uint8_t* src, size_t count, Color* out);
// Encodes `count` texels into a plain format. Values are clamped to the
// channel's range (NaN gives 0); unused bits ("X") are written as ones, so an
// X8R8G8B8 texel is also an opaque A8R8G8B8 one.
void EncodeRow(SurfaceFormat format, const Color* in, size_t count, uint8_t* dst);

// Carries texels decoded from `from` over to the meaning they have in `to`: a
// signed channel read into an unsigned one maps -1..1 to 0..1 and back, so a
// bump map converts to colours (and colours to a bump map) instead of clipping.
void AdaptChannels(SurfaceFormat from, SurfaceFormat to, Color* texels, size_t count);

// Converts `count` texels between two plain formats (equal formats copy).
void ConvertRow(SurfaceFormat from, const uint8_t* src, SurfaceFormat to, uint8_t* dst, size_t count);

} // namespace TexelCodec
