#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/image/dds/DdsHeader.h"
#include "Platform/image/Image.h"
#include "Platform/image/SurfaceFormat.h"
#include "Platform/image/SurfaceView.h"

// DDS files of 2D textures with their mip chains: the layout of every level
// found in the file's bytes, and files written from levels in memory. The
// bytes are untrusted: every size and count is checked against the bytes
// present and the limits of Image before a level is handed out. Any thread.
namespace DdsFile {

struct Contents {
    DdsHeader mHeader;
    SurfaceFormat mFormat = eFormatUnknown;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    uint32_t mLevelCount = 0;
    // Views into the bytes that were read; they live as long as those bytes.
    ConstSurfaceView mLevels[Image::kMaxLevels];
    // Bytes of all levels (what follows the header; more may follow them).
    size_t mDataSize = 0;
};

// Where each level of a DDS image lies, from its header alone: offsets count
// from the start of the image (the magic).
struct Layout {
    DdsHeader mHeader;
    SurfaceFormat mFormat = eFormatUnknown;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    uint32_t mLevelCount = 0;
    uint64_t mLevelOffset[Image::kMaxLevels] = {};
    uint64_t mLevelBytes[Image::kMaxLevels] = {};
    uint64_t mLevelRowBytes[Image::kMaxLevels] = {};
    // Bytes of all levels.
    uint64_t mDataSize = 0;
};

// Reads the header from the first kDdsDataOffset bytes of `head` and lays the
// levels out in an image of `imageSize` bytes, checking them as Read does,
// so that levels can be read one by one without the whole image in memory.
bool ReadLayout(const uint8_t* head, size_t headSize, uint64_t imageSize, Layout& layout, const char** reason);

// Finds the header and every level in `data`. False when it is not a DDS image
// this layer reads, with `reason` (when given) set to a phrase for a console
// line, such as "it has more than 16 mip levels".
bool Read(const uint8_t* data, size_t size, Contents& contents, const char** reason);

// The format a pixel-format record names: PixelFormatFromMasks, and besides it
// the records this layer writes for formats that table lacks (Q8W8V8U8 by its
// masks, other formats by their code as four-character code).
SurfaceFormat FormatOf(const DdsPixelFormat& pixelFormat);
// The record that names `format`; false when a DDS cannot name it.
bool PixelFormatOf(SurfaceFormat format, DdsPixelFormat& pixelFormat);

// Writes the header and the levels, level 0 first, replacing `out`. The levels
// must share one format that a DDS can name and halve in size from one to the
// next (as Image's do); false, and `out` empty, otherwise.
bool Write(const ConstSurfaceView* levels, uint32_t levelCount, std::vector<uint8_t>& out);
bool Write(const Image& image, std::vector<uint8_t>& out);

} // namespace DdsFile
