#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Platform/image/FormatHelpers.h"
#include "Platform/image/Image.h"

namespace image_test {

// Every format TexelCodec decodes and encodes row by row.
inline constexpr SurfaceFormat kPlainFormats[] = {
    eFormatR8G8B8,        eFormatA8R8G8B8,     eFormatX8R8G8B8,
    eFormatR5G6B5,        eFormatX1R5G5B5,     eFormatA1R5G5B5,
    eFormatA4R4G4B4,      eFormatR3G3B2,       eFormatA8,
    eFormatA8R3G3B2,      eFormatX4R4G4B4,     eFormatA2B10G10R10,
    eFormatA8B8G8R8,      eFormatX8B8G8R8,     eFormatG16R16,
    eFormatA2R10G10B10,   eFormatA16B16G16R16, eFormatL8,
    eFormatA8L8,          eFormatA4L4,         eFormatV8U8,
    eFormatL6V5U5,        eFormatX8L8V8U8,     eFormatQ8W8V8U8,
    eFormatV16U16,        eFormatA2W10V10U10,  eFormatL16,
    eFormatQ16W16V16U16,  eFormatR16F,         eFormatG16R16F,
    eFormatA16B16G16R16F, eFormatR32F,         eFormatG32R32F,
    eFormatA32B32G32R32F,
};

// Every byte of every level of `image` set from a small generator, so that
// two images made with the same seed are equal and levels differ.
inline void FillBytes(Image& image, uint32_t seed)
{
    uint32_t state = seed * 2654435761u + 1;
    for (uint32_t level = 0; level < image.GetLevelCount(); ++level) {
        SurfaceView view = image.GetLevel(level);
        uint8_t* at = view.mpData;
        for (size_t i = 0; i < image.GetLevelSize(level); ++i) {
            state = state * 1664525u + 1013904223u;
            at[i] = uint8_t(state >> 24);
        }
    }
}

inline void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    if (bytes.size() < at + 4)
        bytes.resize(at + 4);
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

inline uint32_t Get32(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

// A DDS laid out by hand, byte offsets as in the file: magic, header words,
// pixel-format record at 76, caps at 108; `dataBytes` bytes of 0x5a follow.
struct HandDds {
    uint32_t flags = 0x1007;
    uint32_t width = 4;
    uint32_t height = 4;
    uint32_t pitch = 0;
    uint32_t depth = 0;
    uint32_t mipCount = 0;
    uint32_t pfFlags = 0x41;
    uint32_t fourCC = 0;
    uint32_t bitCount = 32;
    uint32_t masks[4] = {0xff0000, 0xff00, 0xff, 0xff000000};
    uint32_t caps = 0x1000;
    uint32_t caps2 = 0;
    uint32_t headerSize = 124;
    size_t dataBytes = 64;

    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> bytes(128 + dataBytes, 0x5a);
        std::memset(bytes.data(), 0, 128);
        std::memcpy(bytes.data(), "DDS ", 4);
        Put32(bytes, 4, headerSize);
        Put32(bytes, 8, flags);
        Put32(bytes, 12, height);
        Put32(bytes, 16, width);
        Put32(bytes, 20, pitch);
        Put32(bytes, 24, depth);
        Put32(bytes, 28, mipCount);
        Put32(bytes, 76, 32);
        Put32(bytes, 80, pfFlags);
        Put32(bytes, 84, fourCC);
        Put32(bytes, 88, bitCount);
        for (int i = 0; i < 4; ++i)
            Put32(bytes, 92 + 4 * size_t(i), masks[i]);
        Put32(bytes, 108, caps);
        Put32(bytes, 112, caps2);
        return bytes;
    }
};

} // namespace image_test
