/*
 * Builds DDS files in memory and checks the size, format, level count and bytes of what
 * CreateImageFromDds makes from them. The files come from DdsFile::Write, either straight from an
 * image or through ChainFile, which fills the image with seeded bytes first. Where stored levels
 * should be taken as they are, the same file is also parsed with DdsFile::Read and the two results
 * are compared level by level. Failing loads are checked through the returned false and through
 * the console lines caught by a ConsoleCapture, which has to exist before the failing call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/image/dds/DdsFile.h"
#include "Platform/image/ImageFromDds.h"
#include "Platform/image/SurfaceLoad.h"
#include "Platform/image/tests/ImageTestSupport.h"
#include "support/ConsoleCapture.h"

using velmora_test::ConsoleLine;

namespace {

// EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so cannot be
// used in a function that returns one. A failed write marks the test as failed, and the test goes
// on with whatever bytes there are.
std::vector<uint8_t> DdsOf(const Image& image)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(DdsFile::Write(image, bytes));
    return bytes;
}

// A file whose levels hold unrelated bytes, so a level taken from the chain
// is told apart from one made by filtering.
std::vector<uint8_t> ChainFile(SurfaceFormat format, uint32_t width, uint32_t height, uint32_t levels)
{
    Image image;
    EXPECT_TRUE(image.Allocate(format, width, height, levels));
    image_test::FillBytes(image, 21);
    return DdsOf(image);
}

// The sizes are compared first, so memcmp runs only on levels of equal width and height. The
// format is not compared: the caller has to know that both sides have the same one, since the byte
// count comes from `image` alone.
bool LevelEquals(const Image& image, uint32_t level, const ConstSurfaceView& expected)
{
    const ConstSurfaceView got = image.GetLevel(level);
    return got.mWidth == expected.mWidth && got.mHeight == expected.mHeight &&
           std::memcmp(got.mpData, expected.mpData, image.GetLevelSize(level)) == 0;
}

} // namespace

TEST(ImageFromDdsTest, ASmallerSizeTakesTheStoredLowerLevels)
{
    for (SurfaceFormat format : {eFormatDXT1, eFormatA8R8G8B8, eFormatL6V5U5}) {
        // Asking for 0 levels gives the full chain, here seven: 64x32, 32x16, 16x8, 8x4, 4x2, 2x1
        // and 1x1.
        const std::vector<uint8_t> file = ChainFile(format, 64, 32, 0);
        DdsFile::Contents dds;
        ASSERT_TRUE(DdsFile::Read(file.data(), file.size(), dds, nullptr));
        ImageRequest request;
        request.mWidth = 16;
        request.mHeight = 8;
        Image image;
        ASSERT_TRUE(CreateImageFromDds(file.data(), file.size(), request, image, nullptr));
        EXPECT_EQ(image.GetFormat(), format);
        ASSERT_EQ(image.GetLevelCount(), 5u); // 16x8 down to 1x1
        // 16x8 is level 2 of the file, so level n of the image must hold the bytes of stored level
        // n + 2, up to the 1x1 at stored level 6.
        for (uint32_t level = 0; level < 5; ++level)
            EXPECT_TRUE(LevelEquals(image, level, dds.mLevels[level + 2])) << "level " << level;
    }
}

TEST(ImageFromDdsTest, LevelsTheFileLacksAreBoxFiltered)
{
    // A 4x4 L8 file with one level: the image asked at full size gets a 2x2 and
    // 1x1 made from it, and one asked at half size is made the same way.
    Image source;
    ASSERT_TRUE(source.Allocate(eFormatL8, 4, 4, 1));
    // Row by row the texels are 0 to 30, 40 to 70, 80 to 110 and 120 to 150, so each 2x2 square
    // has a whole number as its mean.
    for (int i = 0; i < 16; ++i)
        source.GetLevel(0).mpData[i] = uint8_t(i * 10);
    const std::vector<uint8_t> file = DdsOf(source);
    Image image;
    ASSERT_TRUE(CreateImageFromDds(file.data(), file.size(), ImageRequest{}, image, nullptr));
    ASSERT_EQ(image.GetLevelCount(), 3u);
    const uint8_t* level1 = image.GetLevel(1).mpData;
    // The first texel is (0 + 10 + 40 + 50) / 4 = 25 and the last (100 + 110 + 140 + 150) / 4 =
    // 125.
    EXPECT_EQ(std::vector<int>(level1, level1 + 4), (std::vector<int>{25, 45, 105, 125}));
    // (25 + 45 + 105 + 125) / 4 = 75.
    EXPECT_EQ(image.GetLevel(2).mpData[0], 75);

    ImageRequest half;
    half.mWidth = half.mHeight = 2;
    // Without this the default of 0 would ask for the 1x1 level too.
    half.mLevels = 1;
    ASSERT_TRUE(CreateImageFromDds(file.data(), file.size(), half, image, nullptr));
    ASSERT_EQ(image.GetLevelCount(), 1u);
    EXPECT_EQ(std::vector<int>(image.GetLevel(0).mpData, image.GetLevel(0).mpData + 4),
              (std::vector<int>{25, 45, 105, 125}));

    // A chain of two stored levels: the third level is filtered from the second.
    Image chain;
    ASSERT_TRUE(chain.Allocate(eFormatL8, 4, 4, 2));
    std::memcpy(chain.GetLevel(0).mpData, source.GetLevel(0).mpData, 16);
    // These bytes are deliberately not the mean of level 0, which would be 25, 45, 105, 125. The
    // length is given to memcpy, so the leading zero byte does not end the copy.
    std::memcpy(chain.GetLevel(1).mpData, "\x00\x10\x20\x30", 4);
    const std::vector<uint8_t> partial = DdsOf(chain);
    ASSERT_TRUE(CreateImageFromDds(partial.data(), partial.size(), ImageRequest{}, image, nullptr));
    ASSERT_EQ(image.GetLevelCount(), 3u);
    // 0x30 is the stored byte; a level filtered from level 0 would have 125 here.
    EXPECT_EQ(image.GetLevel(1).mpData[3], 0x30);
    // (0 + 16 + 32 + 48) / 4 = 24, which is 0x18. Filtering from level 0 instead would give 75.
    EXPECT_EQ(image.GetLevel(2).mpData[0], 0x18);
}

TEST(ImageFromDdsTest, TheFormatAskedForIsConvertedTo)
{
    Image picture;
    ASSERT_TRUE(picture.Allocate(eFormatA8R8G8B8, 8, 8, 1));
    image_test::FillBytes(picture, 2);
    Image dxt;
    ASSERT_TRUE(dxt.Allocate(eFormatDXT5, 8, 8, 1));
    ASSERT_TRUE(LoadSurface(dxt.GetLevel(0), nullptr, picture.GetLevel(0), nullptr, eImageFilterNone));
    const std::vector<uint8_t> file = DdsOf(dxt);

    ImageRequest request;
    request.mFormat = eFormatA8R8G8B8;
    request.mLevels = 1;
    Image image, expected;
    ASSERT_TRUE(CreateImageFromDds(file.data(), file.size(), request, image, nullptr));
    ASSERT_TRUE(expected.Allocate(eFormatA8R8G8B8, 8, 8, 1));
    // The expected texels are decoded from the DXT5 surface and not taken from `picture`, because
    // the compression has already changed them.
    ASSERT_TRUE(LoadSurface(expected.GetLevel(0), nullptr, dxt.GetLevel(0), nullptr, eImageFilterNone));
    EXPECT_EQ(image.GetBytes(), expected.GetBytes());
}

TEST(ImageFromDdsTest, AFileNeverMakesMoreTexelsThanItHolds)
{
    const std::vector<uint8_t> file = ChainFile(eFormatA8R8G8B8, 8, 4, 1);
    ImageRequest request;
    // At four bytes a texel this would be 1 GiB, asked of a file that holds 128 bytes of texels.
    request.mWidth = 16384;
    request.mHeight = 16384;
    Image image;
    ASSERT_TRUE(CreateImageFromDds(file.data(), file.size(), request, image, nullptr));
    EXPECT_EQ(image.GetWidth(), 8u);
    EXPECT_EQ(image.GetHeight(), 4u);
}

TEST(ImageFromDdsTest, TheDevicesLimitsApply)
{
    const std::vector<uint8_t> file = ChainFile(eFormatDXT5, 64, 64, 0);
    DdsFile::Contents dds;
    ASSERT_TRUE(DdsFile::Read(file.data(), file.size(), dds, nullptr));
    TextureCaps caps;
    // The request names no size, so the file's 64x64 is what meets the limit. 16x16 is its stored
    // level 2, and five levels remain from there down to 1x1.
    caps.mMaxWidth = caps.mMaxHeight = 16;
    caps.mIsFormatSupported = [](SurfaceFormat f) { return f == eFormatA8R8G8B8 || f == eFormatDXT5; };
    ImageRequest request;
    // The request only points at `caps`, so the later changes to mIsFormatSupported reach the
    // following loads without setting the request again.
    request.mpCaps = &caps;
    Image image;
    ASSERT_TRUE(CreateImageFromDds(file.data(), file.size(), request, image, nullptr));
    EXPECT_EQ(image.GetWidth(), 16u);
    EXPECT_EQ(image.GetLevelCount(), 5u);
    EXPECT_TRUE(LevelEquals(image, 0, dds.mLevels[2]));

    // A device without the file's format gets the nearest one it has.
    caps.mIsFormatSupported = [](SurfaceFormat f) { return f == eFormatA8R8G8B8; };
    ASSERT_TRUE(CreateImageFromDds(file.data(), file.size(), request, image, nullptr));
    EXPECT_EQ(image.GetFormat(), eFormatA8R8G8B8);

    // Started after the loads that succeed, so the expected list holds the line of the failing
    // call alone.
    velmora_test::ConsoleCapture capture;
    caps.mIsFormatSupported = [](SurfaceFormat) { return false; };
    EXPECT_FALSE(CreateImageFromDds(file.data(), file.size(), request, image, "x.d3dtx"));
    EXPECT_EQ(capture.Lines(),
              (std::vector<ConsoleLine>{
                  {0, "Render", "DDS image \"x.d3dtx\" cannot be loaded: the device has no format that can hold it"}}));
}

TEST(ImageFromDdsTest, FormatsThatCannotBeConvertedAreNamed)
{
    // Captures from the start, so the exact list at the end also shows that the successful load
    // prints nothing.
    velmora_test::ConsoleCapture capture;
    const std::vector<uint8_t> palette = ChainFile(eFormatP8, 4, 4, 1);
    Image image;
    // As stored, the bytes need no conversion.
    ImageRequest request;
    // One level is all the file stores, so nothing has to be made.
    request.mLevels = 1;
    ASSERT_TRUE(CreateImageFromDds(palette.data(), palette.size(), request, image, nullptr));
    EXPECT_EQ(image.GetFormat(), eFormatP8);
    // Lower levels would have to be filtered.
    request.mLevels = 0;
    // P8 texels are palette indices, and the mean of two indices is not a colour between them. The
    // 2x2 and 1x1 levels therefore cannot be made.
    EXPECT_FALSE(CreateImageFromDds(palette.data(), palette.size(), request, image, "p.d3dtx"));
    // `image` still held the picture from the successful load, so this shows that a failed load
    // empties it.
    EXPECT_TRUE(image.IsEmpty());
    // mLevels is still 0, so this request needs both a conversion and filtering; the message
    // expected is the one about the conversion.
    request.mFormat = eFormatA8R8G8B8;
    EXPECT_FALSE(CreateImageFromDds(palette.data(), palette.size(), request, image, "p.d3dtx"));
    request.mFormat = eFormatMulti2ARGB8;
    EXPECT_FALSE(CreateImageFromDds(palette.data(), palette.size(), request, image, "m.d3dtx"));
    EXPECT_EQ(capture.Lines(),
              (std::vector<ConsoleLine>{
                  {0, "Render", "DDS image \"p.d3dtx\" cannot be loaded: P8 cannot be filtered to another size"},
                  {0, "Render", "DDS image \"p.d3dtx\" cannot be loaded: P8 cannot be converted to A8R8G8B8"},
                  {0, "Render", "DDS image \"m.d3dtx\" cannot be loaded: the format asked for has no texel size"},
              }));
}
