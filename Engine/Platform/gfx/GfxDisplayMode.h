#pragma once

#include <cstdint>

#include "Platform/image/SurfaceFormat.h"

// A mode the display can show: size in pixels, refresh rate in Hz (0 when
// the adapter does not say) and the format of its pixels.
struct GfxDisplayMode {
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    uint32_t mRefreshRate = 0;
    SurfaceFormat mFormat = eFormatUnknown;

    bool operator==(const GfxDisplayMode&) const = default;
};
