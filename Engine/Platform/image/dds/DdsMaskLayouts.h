#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/image/SurfaceFormat.h"

// The channel-mask layouts of DDS pixel-format records that name a format:
// what PixelFormatFromMasks matches and what the writer puts in the file.
struct DdsMaskLayout {
    // The pixel-format flags under which the layout is tried (any of them).
    uint32_t mFamily;
    // The flags written for it.
    uint32_t mWriteFlags;
    uint32_t mBits;
    uint32_t mRed, mGreen, mBlue, mAlpha;
    SurfaceFormat mFormat;
};

// Every layout, families in the order they are tried: RGB, luminance, bump.
extern const DdsMaskLayout kDdsMaskLayouts[];
extern const size_t kDdsMaskLayoutCount;

// The layout written for `format`, or null when it has none.
const DdsMaskLayout* FindDdsMaskLayout(SurfaceFormat format);
