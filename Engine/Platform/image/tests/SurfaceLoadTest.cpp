/*
 * Checks LoadSurface, which copies one surface or a rectangle of it onto another while scaling and
 * converting formats as needed. The filter tests build small L8 images from lists of numbers,
 * scale them and compare the result as numbers, so that every expected value can be worked out by
 * hand. The later tests go through block-compressed formats. There the result is decoded again and
 * compared with a tolerance, or compared byte for byte where the blocks should be copied or left
 * alone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Platform/image/Image.h"
#include "Platform/image/SurfaceLoad.h"
#include "Platform/image/tests/ImageTestSupport.h"

namespace {

// An L8 image from rows of values.
Image Grey(uint32_t width, const std::vector<int>& values)
{
    Image image;
    // The number of values has to be a multiple of `width`, since the height comes from the
    // division.
    const uint32_t height = uint32_t(values.size()) / width;
    EXPECT_TRUE(image.Allocate(eFormatL8, width, height, 1));
    SurfaceView level = image.GetLevel(0);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            level.mpData[y * level.mPitch + x] = uint8_t(values[y * width + x]);
    return image;
}

// Reads level 0 back in the order Grey takes its values, stepping by the pitch. It takes one byte
// per texel, so it suits L8 only. Ints are used so that gtest prints a mismatch as numbers.
std::vector<int> Values(const Image& image)
{
    std::vector<int> values;
    const ConstSurfaceView level = image.GetLevel(0);
    for (uint32_t y = 0; y < level.mHeight; ++y)
        for (uint32_t x = 0; x < level.mWidth; ++x)
            values.push_back(level.mpData[y * level.mPitch + x]);
    return values;
}

// Scales the whole of `source` onto the whole of a new L8 image, so the two sizes alone set the
// scale.
std::vector<int> Scaled(const Image& source, uint32_t width, uint32_t height, ImageFilter filter)
{
    Image target;
    EXPECT_TRUE(target.Allocate(eFormatL8, width, height, 1));
    EXPECT_TRUE(LoadSurface(target.GetLevel(0), nullptr, source.GetLevel(0), nullptr, filter));
    return Values(target);
}

// A smooth picture in A8R8G8B8 with alpha.
Image Picture(uint32_t width, uint32_t height)
{
    Image image;
    EXPECT_TRUE(image.Allocate(eFormatA8R8G8B8, width, height, 1));
    SurfaceView level = image.GetLevel(0);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* t = level.mpData + y * level.mPitch + x * 4;
            // Blue runs from 0 to 255 across and green from 0 to 255 down, so both sides have to
            // be at least 2 for the divisions. Neighbouring texels stay close, which suits block
            // compression: at width 64 blue rises by about 4 a texel.
            t[0] = uint8_t(x * 255 / (width - 1));
            t[1] = uint8_t(y * 255 / (height - 1));
            t[2] = uint8_t(128 + (x + y) % 8);
            t[3] = uint8_t(255 - x * 120 / (width - 1)); // at least 128: DXT1 keeps it opaque
        }
    }
    return image;
}

// Works on the raw bytes, so both images need the same size and format for the answer to mean
// anything.
int LargestDifference(const Image& a, const Image& b)
{
    int worst = 0;
    const std::vector<uint8_t>& x = a.GetBytes();
    const std::vector<uint8_t>& y = b.GetBytes();
    for (size_t i = 0; i < x.size() && i < y.size(); ++i)
        worst = std::max(worst, std::abs(int(x[i]) - int(y[i])));
    return worst;
}

} // namespace

TEST(SurfaceLoadTest, BoxFilterAveragesTheAreaEachTexelCovers)
{
    const Image source = Grey(4, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150});
    // 25 is the mean of 0, 10, 40 and 50, the top left quarter of the source.
    EXPECT_EQ(Scaled(source, 2, 2, eImageFilterBox), (std::vector<int>{25, 45, 105, 125}));
    EXPECT_EQ(Scaled(source, 1, 1, eImageFilterBox), (std::vector<int>{75}));
    // Three texels onto two: each takes one whole texel and half of the middle.
    EXPECT_EQ(Scaled(Grey(3, {0, 90, 180}), 2, 1, eImageFilterBox), (std::vector<int>{30, 150}));
    // Shrinking picks the box by default.
    EXPECT_EQ(Scaled(source, 2, 2, eImageFilterDefault), (std::vector<int>{25, 45, 105, 125}));
}

TEST(SurfaceLoadTest, LinearAndPointFilters)
{
    const Image two = Grey(2, {0, 255});
    // Centres at -0.25, 0.25, 0.75 and 1.25 source texels, clamped at the edges.
    EXPECT_EQ(Scaled(two, 4, 1, eImageFilterLinear), (std::vector<int>{0, 64, 191, 255}));
    // Enlarging picks the linear filter by default, where shrinking picks the box.
    EXPECT_EQ(Scaled(two, 4, 1, eImageFilterDefault), (std::vector<int>{0, 64, 191, 255}));
    // Target centres fall at 0.25, 0.75, 1.25 and 1.75 in source widths, which lie in texels 0, 0,
    // 1 and 1.
    EXPECT_EQ(Scaled(two, 4, 1, eImageFilterPoint), (std::vector<int>{0, 0, 255, 255}));
    // Going from four to two, the centres fall at 1 and 3, exactly on the left edge of a texel,
    // and the texel that starts there is taken: 20 and 40.
    EXPECT_EQ(Scaled(Grey(4, {10, 20, 30, 40}), 2, 1, eImageFilterPoint), (std::vector<int>{20, 40}));
    // The same centres lie halfway between two texel centres, so each result is the mean of a
    // pair: 15 and 35.
    EXPECT_EQ(Scaled(Grey(4, {10, 20, 30, 40}), 2, 1, eImageFilterLinear), (std::vector<int>{15, 35}));
    // Down as well as across.
    EXPECT_EQ(Scaled(Grey(1, {0, 255}), 1, 4, eImageFilterLinear), (std::vector<int>{0, 64, 191, 255}));
}

TEST(SurfaceLoadTest, NoFilterCopiesInPlaceAndLeavesTransparentBlackBeyondTheSource)
{
    const Image source = Grey(2, {1, 2, 3, 4});
    // The source stays in the top left corner at its own size. The third column and the third row
    // lie beyond it and become 0.
    EXPECT_EQ(Scaled(source, 3, 3, eImageFilterNone), (std::vector<int>{1, 2, 0, 3, 4, 0, 0, 0, 0}));
    EXPECT_EQ(Scaled(source, 1, 1, eImageFilterNone), (std::vector<int>{1}));
    Image argb;
    ASSERT_TRUE(argb.Allocate(eFormatA8R8G8B8, 3, 1, 1));
    // Filled first, so that the zeros expected in the third texel must have been written and are
    // not left over.
    std::memset(argb.GetLevel(0).mpData, 0x77, 12);
    ASSERT_TRUE(LoadSurface(argb.GetLevel(0), nullptr, source.GetLevel(0), nullptr, eImageFilterNone));
    const uint8_t* t = argb.GetLevel(0).mpData;
    // A grey value goes to all three colours with alpha 255; the texel beyond the source gets
    // alpha 0 as well.
    EXPECT_EQ(std::vector<int>(t, t + 12), (std::vector<int>{1, 1, 1, 255, 2, 2, 2, 255, 0, 0, 0, 0}));
}

TEST(SurfaceLoadTest, RectanglesCopyOnlyTheirTexels)
{
    const Image source = Grey(4, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150});
    Image target = Grey(3, {1, 1, 1, 1, 1, 1, 1, 1, 1});
    // The members are left, top, right and bottom, with right and bottom not included. `from` is
    // thus the 2x2 square 50, 60, 90, 100, and `to` leaves the top row and the right column of the
    // target alone.
    const ImageRect from{1, 1, 3, 3}, to{0, 1, 2, 3};
    ASSERT_TRUE(LoadSurface(target.GetLevel(0), &to, source.GetLevel(0), &from, eImageFilterNone));
    EXPECT_EQ(Values(target), (std::vector<int>{1, 1, 1, 50, 60, 1, 90, 100, 1}));
    // The bilinear copy of a rectangle onto a whole surface.
    const Image two = Grey(4, {0, 10, 18, 99, 0, 40, 60, 99});
    // Picks 10, 18 and 40, 60. The 0 and 99 on either side must not show in the result, so the
    // filter has to clamp at the rectangle and not at the surface.
    const ImageRect middle{1, 0, 3, 2};
    Image wide = Grey(4, std::vector<int>(8, 0));
    ASSERT_TRUE(LoadSurface(wide.GetLevel(0), nullptr, two.GetLevel(0), &middle, eImageFilterLinear));
    // Two texels onto four: 10 + 8 * 0.25 = 12 and 10 + 8 * 0.75 = 16, with the outer two clamped
    // to 10 and 18.
    EXPECT_EQ(Values(wide), (std::vector<int>{10, 12, 16, 18, 40, 45, 55, 60}));
}

TEST(SurfaceLoadTest, BadArgumentsWriteNothing)
{
    const Image source = Grey(2, {1, 2, 3, 4});
    Image target = Grey(2, {9, 9, 9, 9});
    // `outside` ends at column 3 of a surface 2 wide, `empty` has its left equal to its right, and
    // `inverted` has its left beyond its right.
    const ImageRect outside{1, 1, 3, 2}, empty{1, 1, 1, 2}, inverted{2, 0, 1, 1};
    for (const ImageRect* rect : {&outside, &empty, &inverted}) {
        EXPECT_FALSE(LoadSurface(target.GetLevel(0), rect, source.GetLevel(0), nullptr, eImageFilterBox));
        EXPECT_FALSE(LoadSurface(target.GetLevel(0), nullptr, source.GetLevel(0), rect, eImageFilterBox));
    }
    Image palette;
    ASSERT_TRUE(palette.Allocate(eFormatP8, 2, 2, 1));
    // P8 is refused both as source and as target, even when no filtering is asked for.
    EXPECT_FALSE(LoadSurface(target.GetLevel(0), nullptr, palette.GetLevel(0), nullptr, eImageFilterNone));
    EXPECT_FALSE(LoadSurface(palette.GetLevel(0), nullptr, source.GetLevel(0), nullptr, eImageFilterNone));
    EXPECT_FALSE(
        LoadSurface(SurfaceView{eFormatL8, 2, 2, nullptr, 2}, nullptr, source.GetLevel(0), nullptr, eImageFilterNone));
    // The source holds 1 to 4, so a write by any of the refused calls would show here.
    EXPECT_EQ(Values(target), (std::vector<int>{9, 9, 9, 9}));
}

TEST(SurfaceLoadTest, CompressedSurfacesConvertBothWays)
{
    const Image picture = Picture(64, 48);
    for (SurfaceFormat format : {eFormatDXT1, eFormatDXT3, eFormatDXT5}) {
        Image compressed, back;
        ASSERT_TRUE(compressed.Allocate(format, 64, 48, 1));
        ASSERT_TRUE(back.Allocate(eFormatA8R8G8B8, 64, 48, 1));
        ASSERT_TRUE(LoadSurface(compressed.GetLevel(0), nullptr, picture.GetLevel(0), nullptr, eImageFilterNone));
        ASSERT_TRUE(LoadSurface(back.GetLevel(0), nullptr, compressed.GetLevel(0), nullptr, eImageFilterNone));
        if (format == eFormatDXT1) {
            // One bit of alpha: compare the colours only.
            for (size_t i = 3; i < back.GetBytes().size(); i += 4)
                back.GetLevel(0).mpData[i] = picture.GetBytes()[i];
        }
        // The block formats are lossy, so some difference is allowed. Their end colours have 5
        // bits for red and blue, a step of about 8 in 255.
        EXPECT_LE(LargestDifference(back, picture), 12) << int(format);
    }
}

TEST(SurfaceLoadTest, ARectangleInsideABlockKeepsTheRestOfTheBlock)
{
    // A solid red 8 x 8 DXT1 image; blue goes into texels (1,1)-(3,3) only.
    Image red, blue, image, back;
    ASSERT_TRUE(red.Allocate(eFormatA8R8G8B8, 8, 8, 1));
    ASSERT_TRUE(blue.Allocate(eFormatA8R8G8B8, 2, 2, 1));
    for (size_t i = 0; i < red.GetBytes().size(); i += 4)
        std::memcpy(red.GetLevel(0).mpData + i, "\x00\x00\xff\xff", 4);
    for (size_t i = 0; i < blue.GetBytes().size(); i += 4)
        std::memcpy(blue.GetLevel(0).mpData + i, "\xff\x00\x00\xff", 4);
    ASSERT_TRUE(image.Allocate(eFormatDXT1, 8, 8, 1));
    ASSERT_TRUE(LoadSurface(image.GetLevel(0), nullptr, red.GetLevel(0), nullptr, eImageFilterNone));
    const std::vector<uint8_t> before = image.GetBytes();
    const ImageRect rect{1, 1, 3, 3};
    // A block can only be written whole, so the texels of the first block outside the rectangle
    // have to be decoded and encoded again together with the blue ones.
    ASSERT_TRUE(LoadSurface(image.GetLevel(0), &rect, blue.GetLevel(0), nullptr, eImageFilterNone));
    // The other three blocks are untouched bytes.
    EXPECT_EQ(std::memcmp(image.GetBytes().data() + 8, before.data() + 8, 8), 0);
    // The image is four blocks of 8 bytes: the one being changed, its right neighbour at 8, and
    // the lower two at 16 to 31.
    EXPECT_EQ(std::memcmp(image.GetBytes().data() + 16, before.data() + 16, 16), 0);
    ASSERT_TRUE(back.Allocate(eFormatA8R8G8B8, 8, 8, 1));
    ASSERT_TRUE(LoadSurface(back.GetLevel(0), nullptr, image.GetLevel(0), nullptr, eImageFilterNone));
    // The comparison is exact because the block holds just two colours, and pure red and pure blue
    // both fit its end colours without loss.
    for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 4; ++x) {
            const uint8_t* t = back.GetLevel(0).mpData + y * back.GetLevel(0).mPitch + x * 4;
            const bool inside = x >= 1 && x < 3 && y >= 1 && y < 3;
            EXPECT_EQ(t[0], inside ? 255 : 0) << x << "," << y;
            EXPECT_EQ(t[2], inside ? 0 : 255) << x << "," << y;
        }
    }
}

TEST(SurfaceLoadTest, SameFormatCopiesTheBytes)
{
    Image source, target;
    ASSERT_TRUE(source.Allocate(eFormatDXT5, 12, 8, 1));
    image_test::FillBytes(source, 4);
    ASSERT_TRUE(target.Allocate(eFormatDXT5, 16, 8, 1));
    // Both rectangles lie on block edges: blocks 1 and 2 of the source go to blocks 2 and 3 of the
    // target.
    const ImageRect from{4, 0, 12, 8}, to{8, 0, 16, 8};
    ASSERT_TRUE(LoadSurface(target.GetLevel(0), &to, source.GetLevel(0), &from, eImageFilterNone));
    for (int row = 0; row < 2; ++row) {
        // A DXT5 block is 16 bytes, so a row of blocks is 4 * 16 = 64 bytes in the target and 3 *
        // 16 = 48 in the source. The copied pair starts at 2 * 16 and 1 * 16 and is 32 bytes long.
        EXPECT_EQ(std::memcmp(target.GetLevel(0).mpData + row * 64 + 32, source.GetLevel(0).mpData + row * 48 + 16, 32),
                  0);
    }

    Image plainSource, plainTarget;
    ASSERT_TRUE(plainSource.Allocate(eFormatA16B16G16R16F, 5, 3, 1));
    image_test::FillBytes(plainSource, 8);
    ASSERT_TRUE(plainTarget.Allocate(eFormatA16B16G16R16F, 5, 3, 1));
    // The box filter is asked for, but with equal sizes and formats the bytes still have to arrive
    // unchanged.
    ASSERT_TRUE(LoadSurface(plainTarget.GetLevel(0), nullptr, plainSource.GetLevel(0), nullptr, eImageFilterBox));
    EXPECT_EQ(plainTarget.GetBytes(), plainSource.GetBytes());
}

// Blocks decoded straight into 8-bit colour give what the general path gives
// (through a 16-bit format, which holds every byte value exactly).
TEST(SurfaceLoadTest, DirectBlockDecodingAgreesWithTheGeneralPath)
{
    for (SurfaceFormat format : {eFormatDXT1, eFormatDXT3, eFormatDXT5}) {
        Image blocks, direct, wide, general;
        ASSERT_TRUE(blocks.Allocate(format, 10, 7, 1));
        image_test::FillBytes(blocks, 6);
        // 8x5 texels, starting inside a block and ending at the bottom edge, where 7 rows only
        // partly fill the second row of blocks. Partly used blocks are thus met on several sides.
        const ImageRect rect{1, 2, 9, 7};
        // The two targets have opposite byte orders for red and blue, and only the first keeps
        // alpha.
        for (SurfaceFormat target : {eFormatA8R8G8B8, eFormatX8B8G8R8}) {
            ASSERT_TRUE(direct.Allocate(target, 8, 5, 1));
            ASSERT_TRUE(wide.Allocate(eFormatA16B16G16R16, 8, 5, 1));
            ASSERT_TRUE(general.Allocate(target, 8, 5, 1));
            ASSERT_TRUE(LoadSurface(direct.GetLevel(0), nullptr, blocks.GetLevel(0), &rect, eImageFilterNone));
            ASSERT_TRUE(LoadSurface(wide.GetLevel(0), nullptr, blocks.GetLevel(0), &rect, eImageFilterNone));
            ASSERT_TRUE(LoadSurface(general.GetLevel(0), nullptr, wide.GetLevel(0), nullptr, eImageFilterNone));
            EXPECT_EQ(direct.GetBytes(), general.GetBytes()) << int(format) << " to " << int(target);
        }
    }
}
