#pragma once

#include <cstdint>
#include <functional>

#include "Platform/image/Image.h"
#include "Platform/image/SurfaceFormat.h"

// What a device takes: its largest texture and the formats it samples.
struct TextureCaps {
    uint32_t mMaxWidth = Image::kMaxSide;
    uint32_t mMaxHeight = Image::kMaxSide;
    // Whether the device has textures of a format; empty: every format this
    // layer converts.
    std::function<bool(SurfaceFormat)> mIsFormatSupported;
};

// Brings a texture's size, level count and format within what `caps` allow,
// in place (each pointer may be null): a side of 0 becomes 256 and a side above
// the maximum the maximum (each side on its own); a level count of 0 or above
// the full chain of the resulting size becomes that full chain; an unknown
// format becomes A8R8G8B8, and a format the device lacks the nearest one it
// has (of the same kind: colour with or without alpha, luminance, bump, float).
// False, the values as adjusted so far, when no format of that kind is there.
bool CheckTextureRequirements(uint32_t* width, uint32_t* height, uint32_t* levels, SurfaceFormat* format,
                              const TextureCaps& caps);
