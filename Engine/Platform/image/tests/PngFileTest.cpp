/*
 * Writes surfaces to PNG in memory, reads them back, and checks that cut files and palette
 * surfaces are refused.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/image/Image.h"
#include "Platform/image/PngFile.h"
#include "Platform/image/tests/ImageTestSupport.h"

TEST(PngFileTest, AnImageWrittenReadsBackAsRedGreenBlueAlpha)
{
    Image argb;
    ASSERT_TRUE(argb.Allocate(eFormatA8R8G8B8, 5, 3, 1));
    image_test::FillBytes(argb, 9);
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(PngFile::Write(argb.GetLevel(0), png, &error)) << error;
    Image read;
    ASSERT_TRUE(PngFile::Read(png.data(), png.size(), read, &error)) << error;
    EXPECT_EQ(read.GetFormat(), eFormatA8B8G8R8);
    ASSERT_EQ(read.GetWidth(), 5u);
    ASSERT_EQ(read.GetHeight(), 3u);
    // A8R8G8B8 lies in memory as blue, green, red, alpha and A8B8G8R8 as red, green, blue, alpha,
    // so bytes 0 and 2 change places.
    for (size_t i = 0; i < argb.GetBytes().size(); i += 4) {
        const uint8_t* a = argb.GetBytes().data() + i;
        const uint8_t* r = read.GetBytes().data() + i;
        EXPECT_EQ(r[0], a[2]);
        EXPECT_EQ(r[1], a[1]);
        EXPECT_EQ(r[2], a[0]);
        EXPECT_EQ(r[3], a[3]);
    }
}

TEST(PngFileTest, DamagedFilesAreRefused)
{
    Image grey;
    ASSERT_TRUE(grey.Allocate(eFormatL8, 16, 16, 1));
    image_test::FillBytes(grey, 1);
    std::vector<uint8_t> png;
    ASSERT_TRUE(PngFile::Write(grey.GetLevel(0), png, nullptr));
    Image read;
    std::string error;
    // Nothing at all, the 8-byte signature alone, a cut just after the 25-byte header chunk, and a
    // file without its 12-byte end chunk and the 8 bytes before it.
    for (size_t size : {size_t(0), size_t(8), size_t(40), png.size() - 20}) {
        const std::vector<uint8_t> cut(png.begin(), png.begin() + ptrdiff_t(size));
        EXPECT_FALSE(PngFile::Read(cut.data(), cut.size(), read, &error)) << size;
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(read.IsEmpty());
    }
    Image palette;
    ASSERT_TRUE(palette.Allocate(eFormatP8, 2, 2, 1));
    EXPECT_FALSE(PngFile::Write(palette.GetLevel(0), png, &error));
    // `png` still held the grey file, so a refused write clears its output.
    EXPECT_TRUE(png.empty());
}
