#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/image/Image.h"
#include "Platform/image/SurfaceFormat.h"
#include "Platform/image/TextureRequirements.h"

// What a texture made from a DDS file should be. Zero (and unknown) take the
// file's own value; a level count of 0 is the full chain.
struct ImageRequest {
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    uint32_t mLevels = 0;
    SurfaceFormat mFormat = eFormatUnknown;
    // The device's limits (null: none but this layer's own).
    const TextureCaps* mpCaps = nullptr;
};

// Makes `image` from the DDS file in `data` as `request` asks. Each level is
// taken from the file's chain where a stored level has its size (converted
// when the format differs), and box-filtered down from the smallest stored
// level that is larger otherwise, so asking for half the size of a file with
// mips reads its level 1 as it is. A size larger than the file's is brought
// down to the file's: a file never makes more texels than it holds.
// A file that is not a DDS image this layer reads, a format that cannot be
// converted or a size beyond the limits gives one console line on "Render",
// naming `name` when given, and false with `image` empty. Main thread for the
// console line; otherwise any thread.
bool CreateImageFromDds(const uint8_t* data, size_t size, const ImageRequest& request, Image& image, const char* name);
