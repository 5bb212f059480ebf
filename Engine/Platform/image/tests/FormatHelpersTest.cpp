/*
 * Checks the format helpers against tables of literal inputs and results: matching masks to
 * formats, bits per texel, surface sizes, mip chains and format names. The DDS reader and writer
 * build their offsets and checks on these helpers, so a changed result here changes which files
 * are accepted and where their levels are found. The loops use EXPECT and print the inputs of a
 * failing row, so one failure does not hide the rest.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "Platform/image/FormatHelpers.h"
#include "Platform/image/SurfaceFormatName.h"

namespace {

// The fields stand in the parameter order of PixelFormatFromMasks, followed by the format it
// should return.
struct MaskCase {
    uint32_t flags, fourCC, bits, r, g, b, a;
    SurfaceFormat expected;
};

// The flags are spelled out as numbers instead of taken from DdsHeader.h, so a changed constant
// there does not silently change what is expected here.
constexpr uint32_t kRgb = 0x40, kLum = 0x20000, kBumpLum = 0x40000, kBumpDuDv = 0x80000, kFourCC = 4, kAlpha = 2;

} // namespace

TEST(PixelFormatFromMasksTest, EveryRowOfTheTable)
{
    // The rows that expect eFormatUnknown matter as much as the matches, because DdsFile::FormatOf
    // tries its own fallbacks only after that result. Near the end, RGB and four-character flags
    // are set together: masks 0xf800, 0x7e0, 0x1f give R5G6B5 in spite of the DXT5 code, while
    // masks 1, 2, 3 fit no RGB row and let the code decide.
    const MaskCase cases[] = {
        {kRgb, 0, 32, 0xff0000, 0xff00, 0xff, 0xff000000, eFormatA8R8G8B8},
        {kRgb, 0, 32, 0xff0000, 0xff00, 0xff, 0, eFormatX8R8G8B8},
        {kRgb, 0, 32, 0xff, 0xff00, 0xff0000, 0xff000000, eFormatA8B8G8R8},
        {kRgb, 0, 32, 0xff, 0xff00, 0xff0000, 0, eFormatX8B8G8R8},
        {kRgb, 0, 32, 0xffffffff, 0, 0, 0, eFormatR32F},
        {kRgb, 0, 24, 0xff0000, 0xff00, 0xff, 0, eFormatR8G8B8},
        {kRgb, 0, 16, 0xf800, 0x7e0, 0x1f, 0, eFormatR5G6B5},
        {kRgb, 0, 16, 0x7c00, 0x3e0, 0x1f, 0, eFormatX1R5G5B5},
        {kRgb, 0, 16, 0x7c00, 0x3e0, 0x1f, 0x8000, eFormatA1R5G5B5},
        {kRgb, 0, 16, 0xf00, 0xf0, 0xf, 0xf000, eFormatA4R4G4B4},
        {kRgb, 0, 16, 0xf00, 0xf0, 0xf, 0, eFormatX4R4G4B4},
        {kLum, 0, 8, 0xff, 0, 0, 0, eFormatL8},
        {kLum, 0, 8, 0xf, 0, 0, 0xf0, eFormatA4L4},
        {kLum, 0, 16, 0xffff, 0, 0, 0, eFormatL16},
        {kLum, 0, 16, 0xff, 0, 0, 0xff00, eFormatA8L8},
        {kBumpDuDv, 0, 32, 0xffff, 0xffff0000, 0, 0, eFormatV16U16},
        {kBumpLum, 0, 32, 0xffff, 0xffff0000, 0, 0, eFormatV16U16},
        {kBumpLum, 0, 32, 0xff, 0xff00, 0xff0000, 0, eFormatX8L8V8U8},
        {kBumpDuDv, 0, 16, 0xff, 0xff00, 0, 0, eFormatV8U8},
        {kBumpLum, 0, 16, 0x1f, 0x3e0, 0xfc00, 0, eFormatL6V5U5},
        {kFourCC, 36, 0, 0, 0, 0, 0, eFormatA16B16G16R16},
        {kFourCC, 110, 0, 0, 0, 0, 0, eFormatQ16W16V16U16},
        {kFourCC, 111, 0, 0, 0, 0, 0, eFormatR16F},
        {kFourCC, 112, 0, 0, 0, 0, 0, eFormatG16R16F},
        {kFourCC, 113, 0, 0, 0, 0, 0, eFormatA16B16G16R16F},
        {kFourCC, 114, 0, 0, 0, 0, 0, eFormatR32F},
        {kFourCC, 115, 0, 0, 0, 0, 0, eFormatG32R32F},
        {kFourCC, 116, 0, 0, 0, 0, 0, eFormatA32B32G32R32F},
        {kFourCC, 117, 0, 0, 0, 0, 0, eFormatCxV8U8},
        {kFourCC, eFormatDXT1, 0, 0, 0, 0, 0, eFormatDXT1},
        {kFourCC, eFormatDXT2, 0, 0, 0, 0, 0, eFormatDXT2},
        {kFourCC, eFormatDXT3, 0, 0, 0, 0, 0, eFormatDXT3},
        {kFourCC, eFormatDXT4, 0, 0, 0, 0, 0, eFormatDXT4},
        {kFourCC, eFormatDXT5, 0, 0, 0, 0, 0, eFormatDXT5},
        {kAlpha, 0, 8, 0, 0, 0, 0xff, eFormatA8},
        // Nothing matches: 0.
        {kRgb, 0, 32, 0xff0000, 0xff00, 0xff, 0xff, eFormatUnknown},
        {kRgb, 0, 24, 0xff, 0xff00, 0xff0000, 0, eFormatUnknown},
        {kLum, 0, 8, 0xff0000, 0xff00, 0xff, 0, eFormatUnknown},
        {kRgb, 0, 8, 0xff, 0, 0, 0, eFormatUnknown}, // luminance masks under the RGB flag
        {0, 0, 32, 0xff0000, 0xff00, 0xff, 0xff000000, eFormatUnknown},
        {kFourCC, 63, 0, 0, 0, 0, 0, eFormatUnknown}, // a code the four-character row does not list
        {kFourCC, eFormatYUY2, 0, 0, 0, 0, 0, eFormatUnknown},
        {kFourCC, 35, 0, 0, 0, 0, 0, eFormatUnknown},
        {kFourCC, 118, 0, 0, 0, 0, 0, eFormatUnknown},
        {kAlpha, 0, 16, 0, 0, 0, 0xff, eFormatUnknown},
        {0, 0, 8, 0, 0, 0, 0xff, eFormatUnknown},
        // Families are tried in order: RGB before the four-character code, which
        // is still found when the RGB masks match nothing.
        {kRgb | kFourCC, eFormatDXT5, 16, 0xf800, 0x7e0, 0x1f, 0, eFormatR5G6B5},
        {kRgb | kFourCC, eFormatDXT5, 16, 1, 2, 3, 0, eFormatDXT5},
        {kRgb | kAlpha, 0, 8, 0, 0, 0, 0xff, eFormatA8},
    };
    for (const MaskCase& c : cases) {
        // std::hex stays in force on the stream until it is changed, so std::dec has to come
        // before the bit count and std::hex again before the masks.
        EXPECT_EQ(PixelFormatFromMasks(c.flags, c.fourCC, c.bits, c.r, c.g, c.b, c.a), c.expected)
            << std::hex << "flags 0x" << c.flags << " fourCC 0x" << c.fourCC << std::dec << " bits " << c.bits
            << std::hex << " masks " << c.r << " " << c.g << " " << c.b << " " << c.a;
    }
}

TEST(GetFormatBitsPerPixelTest, StandardSizesWithTheEnginesExceptions)
{
    // The first column is a plain integer, so codes without an enumerator, such as 19, can stand
    // beside named formats. The zeros carry meaning: DdsFile takes a code below 256 for a format
    // only when its size is not 0. For DXT1 the 4 bits are an average, 16 texels in a block of 8
    // bytes.
    const std::pair<int64_t, uint32_t> cases[] = {
        {eFormatR8G8B8, 24},
        {eFormatA8R8G8B8, 32},
        {eFormatR5G6B5, 16},
        {eFormatR3G3B2, 8},
        {eFormatA8R3G3B2, 16},
        {eFormatA16B16G16R16, 64},
        {eFormatA8P8, 8}, // the engine counts it as 8
        {eFormatP8, 8},
        {eFormatA4L4, 8},
        {eFormatL6V5U5, 16},
        {eFormatQ8W8V8U8, 32},
        {eFormatD24S8, 32},
        {eFormatD32Lockable, 0},
        {eFormatS8Lockable, 0},
        {eFormatVertexData, 0},
        {eFormatIndex16, 16},
        {eFormatIndex32, 32},
        {eFormatA32B32G32R32F, 128},
        {eFormatCxV8U8, 16},
        {eFormatDXT1, 4},
        {eFormatDXT2, 8},
        {eFormatDXT5, 8},
        {eFormatYV12, 12},
        {eFormatIA44, 8},
        {eFormatAI44, 8},
        {eFormatYUY2, 16},
        {eFormatUYVY, 16},
        {eFormatR8G8_B8G8, 16},
        {eFormatG8R8_G8B8, 16},
        {eFormatMulti2ARGB8, 0},
        // Codes that are no format.
        {0, 0},
        {19, 0},
        {37, 0},
        {65, 0},
        {118, 0},
        {0x7fffffff, 0},
    };
    for (const auto& [code, bits] : cases)
        EXPECT_EQ(GetFormatBitsPerPixel(SurfaceFormat(code)), bits) << "code " << code;
}

TEST(GetSurfaceSizeTest, BlocksAreWholeAndRowsArePacked)
{
    struct Case {
        uint32_t width, height;
        SurfaceFormat format;
        uint64_t total, rowBytes;
        uint32_t rows;
    };
    // 5 x 9 in DXT5 is 2 x 3 blocks of 16 bytes: 32 bytes a row, 3 rows, 96 in all. An empty side
    // clears only what depends on it: 0 x 4 in DXT1 still has 1 row of blocks, and 4 x 0 still has
    // 8 bytes to a row, but both total 0.
    const Case cases[] = {
        {8, 8, eFormatDXT1, 32, 16, 2},     {6, 6, eFormatDXT1, 32, 16, 2}, // a partial block counts whole
        {5, 9, eFormatDXT5, 96, 32, 3},     {1, 1, eFormatDXT1, 8, 8, 1},        {2, 1, eFormatDXT3, 16, 16, 1},
        {0, 4, eFormatDXT1, 0, 0, 1},       {4, 0, eFormatDXT1, 0, 8, 0},        {3, 2, eFormatR8G8B8, 18, 9, 2},
        {5, 3, eFormatA8R8G8B8, 60, 20, 3}, {3, 1, eFormatYV12, 5, 5, 1}, // (3 * 12 + 7) / 8
        {7, 2, eFormatL8, 14, 7, 2},        {4, 4, eFormatMulti2ARGB8, 0, 0, 4},
    };
    for (const Case& c : cases) {
        // Starting at 1 makes an expected 0 prove that the function wrote it.
        uint64_t total = 1, rowBytes = 1;
        uint32_t rows = 1;
        GetSurfaceSize(c.width, c.height, c.format, &total, &rowBytes, &rows);
        EXPECT_EQ(total, c.total) << c.width << "x" << c.height << " " << GetSurfaceFormatName(c.format);
        EXPECT_EQ(rowBytes, c.rowBytes) << c.width << "x" << c.height << " " << GetSurfaceFormatName(c.format);
        EXPECT_EQ(rows, c.rows) << c.width << "x" << c.height << " " << GetSurfaceFormatName(c.format);
    }
    // Every out pointer may be null.
    GetSurfaceSize(8, 8, eFormatDXT1, nullptr, nullptr, nullptr);
    // Each out pointer is optional on its own, which callers use: ReadLayout leaves out the row
    // count, and Write leaves out the total when it copies.
    uint32_t rows = 0;
    GetSurfaceSize(8, 8, eFormatDXT1, nullptr, nullptr, &rows);
    EXPECT_EQ(rows, 2u);
    // A size no image has saturates instead of wrapping round to a small one.
    uint64_t total = 0;
    // Nearly 2^64 texels of 16 bytes come to almost 2^68 bytes, more than 64 bits hold. A wrapped
    // total could slip under a limit it is compared with.
    GetSurfaceSize(0xffffffff, 0xffffffff, eFormatA32B32G32R32F, &total, nullptr, nullptr);
    EXPECT_EQ(total, UINT64_MAX);
}

TEST(MipChainTest, LevelsHalveDownToOne)
{
    // The longer side sets the count: 256 x 4 takes 9 levels from 256 down to 1. Halving rounds
    // down, so 5 x 3 goes through 5, 2, 1 and has 3 levels. 16384 is 2^14, which gives 15.
    EXPECT_EQ(GetFullMipLevelCount(0, 0), 0u);
    EXPECT_EQ(GetFullMipLevelCount(1, 1), 1u);
    EXPECT_EQ(GetFullMipLevelCount(256, 4), 9u);
    EXPECT_EQ(GetFullMipLevelCount(5, 3), 3u);
    EXPECT_EQ(GetFullMipLevelCount(16384, 16384), 15u);
    EXPECT_EQ(GetMipLevelSide(256, 3), 32u);
    EXPECT_EQ(GetMipLevelSide(5, 1), 2u);
    EXPECT_EQ(GetMipLevelSide(5, 3), 1u);
    // Shifting a 32-bit value by 40 is undefined in C++, so a level this far past the chain needs
    // handling of its own to give 1.
    EXPECT_EQ(GetMipLevelSide(7, 40), 1u);
}

TEST(SurfaceFormatNameTest, NamesReadBack)
{
    // STREQ compares the characters, where EQ on two C strings would compare addresses. A code
    // that is no format gives a null name, so callers have to test for it before using the text.
    EXPECT_STREQ(GetSurfaceFormatName(eFormatA8R8G8B8), "A8R8G8B8");
    EXPECT_STREQ(GetSurfaceFormatName(eFormatDXT5), "DXT5");
    EXPECT_EQ(GetSurfaceFormatName(SurfaceFormat(19)), nullptr);
    // The lookup accepts lower case but wants the whole name: one extra letter makes it fail. A
    // null name is valid input and gives eFormatUnknown.
    EXPECT_EQ(FindSurfaceFormat("dxt1"), eFormatDXT1);
    EXPECT_EQ(FindSurfaceFormat("L6V5U5"), eFormatL6V5U5);
    EXPECT_EQ(FindSurfaceFormat("A8R8G8B8x"), eFormatUnknown);
    EXPECT_EQ(FindSurfaceFormat(nullptr), eFormatUnknown);
}
