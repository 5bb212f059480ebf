/*
 * Checks the icon reader against files built in memory by BuildIco. IcoPattern makes a source
 * image, BuildIco turns sources into file bytes, and Expected gives the RGBA bytes the decoder
 * should return for the same source. The tests for bad input start from a good file and overwrite
 * single fields at computed offsets. They separate two kinds of damage: a broken directory makes
 * ReadDirectory refuse the whole file, while a broken bitmap header just makes its own entry
 * undecodable.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Platform/os/IcoFile.h"
#include "support/IcoBuilder.h"

using velmora_test::BuildIco;
using velmora_test::IcoPattern;
using velmora_test::IcoPixel;
using velmora_test::IcoSource;

namespace {

// Stores value low byte first, the order icon files use: 257 becomes 01 01 00 00. The four bytes
// from at must already exist.
void Put32At(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// What the decoder should give for a source image: 32-bit images keep their
// alpha, the others are opaque except where the mask is set.
std::vector<uint8_t> Expected(const IcoSource& source)
{
    std::vector<uint8_t> rgba;
    for (const IcoPixel& p : source.pixels) {
        // Alpha 0 stands for a masked pixel at every depth. An alpha of 128 stays 128 at 32 bits
        // but becomes 255 at 24.
        rgba.insert(rgba.end(), {p.r, p.g, p.b, uint8_t(p.a == 0 ? 0 : source.bitCount == 32 ? p.a : 255)});
    }
    return rgba;
}

} // namespace

TEST(IcoFileTest, DecodesEveryBitDepthWithItsMask)
{
    for (int bits : {1, 4, 8, 24, 32}) {
        // Bitmap rows are padded to 4 bytes, and these widths need different padding: at 1 bit,
        // width 33 fills 5 bytes and takes 8; at 24 bits, width 7 fills 21 and takes 24.
        for (int width : {1, 7, 16, 33}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, width " << width);
            const IcoSource source = IcoPattern(width, 5, bits);
            const std::vector<uint8_t> file = BuildIco({source});
            std::vector<IcoFile::Entry> entries;
            ASSERT_TRUE(IcoFile::ReadDirectory(file.data(), file.size(), entries));
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_TRUE(entries[0].mbDecodable);
            EXPECT_EQ(entries[0].mWidth, width);
            EXPECT_EQ(entries[0].mHeight, 5);
            EXPECT_EQ(entries[0].mBitCount, bits);
            IcoFile::Image image;
            ASSERT_TRUE(IcoFile::DecodeImage(file.data(), file.size(), entries[0], image));
            EXPECT_EQ(image.mWidth, width);
            EXPECT_EQ(image.mHeight, 5);
            EXPECT_EQ(image.mPixels, Expected(source));
        }
    }
}

TEST(IcoFileTest, TheLargestOfTwoImagesIsChosen)
{
    const IcoSource small = IcoPattern(16, 16, 8);
    const IcoSource large = IcoPattern(32, 32, 32);
    const std::vector<uint8_t> file = BuildIco({small, large});
    std::vector<IcoFile::Entry> entries;
    ASSERT_TRUE(IcoFile::ReadDirectory(file.data(), file.size(), entries));
    ASSERT_EQ(entries.size(), 2u);
    IcoFile::Image image;
    ASSERT_TRUE(IcoFile::DecodeLargestImage(file.data(), file.size(), image));
    EXPECT_EQ(image.mWidth, 32);
    EXPECT_EQ(image.mPixels, Expected(large));

    // Same size: the deeper colours win, then the first.
    const std::vector<uint8_t> same = BuildIco({IcoPattern(16, 16, 4), IcoPattern(16, 16, 24), IcoPattern(16, 16, 8)});
    ASSERT_TRUE(IcoFile::DecodeLargestImage(same.data(), same.size(), image));
    EXPECT_EQ(image.mPixels, Expected(IcoPattern(16, 16, 24)));
}

TEST(IcoFileTest, OldThirtyTwoBitImagesWithoutAlphaUseTheirMask)
{
    IcoSource source = IcoPattern(4, 4, 32);
    // Leaves just the two alpha values a mask can express, so Expected still describes the image
    // once the stored alpha is gone.
    for (IcoPixel& p : source.pixels)
        p.a = p.a == 0 ? 0 : 255;
    std::vector<uint8_t> file = BuildIco({source});
    // Clear the stored alpha bytes: the mask alone says what is transparent.
    const size_t pixels = 6 + 16 + 40;
    // The pixels start behind the 6-byte file header, one 16-byte directory entry and the 40-byte
    // bitmap header, at offset 62. The fourth byte of each pixel is its alpha.
    for (size_t i = 0; i < 16; ++i)
        file[pixels + i * 4 + 3] = 0;
    IcoFile::Image image;
    ASSERT_TRUE(IcoFile::DecodeLargestImage(file.data(), file.size(), image));
    EXPECT_EQ(image.mPixels, Expected(source));
}

TEST(IcoFileTest, PngEntriesAreListedButNotDecoded)
{
    IcoSource png = IcoPattern(64, 64, 32);
    png.png = true;
    const IcoSource bitmap = IcoPattern(16, 16, 32);
    std::vector<uint8_t> file = BuildIco({png, bitmap});
    std::vector<IcoFile::Entry> entries;
    ASSERT_TRUE(IcoFile::ReadDirectory(file.data(), file.size(), entries));
    EXPECT_TRUE(entries[0].mbPng);
    EXPECT_FALSE(entries[0].mbDecodable);
    IcoFile::Image image;
    EXPECT_FALSE(IcoFile::DecodeImage(file.data(), file.size(), entries[0], image));
    // The 64 x 64 PNG is larger but can't be decoded, so the 16 x 16 bitmap is chosen.
    ASSERT_TRUE(IcoFile::DecodeLargestImage(file.data(), file.size(), image));
    EXPECT_EQ(image.mWidth, 16);

    const std::vector<uint8_t> onlyPng = BuildIco({png});
    // image still holds the bitmap decoded above; a failed call has to empty it rather than leave
    // old pixels behind.
    EXPECT_FALSE(IcoFile::DecodeLargestImage(onlyPng.data(), onlyPng.size(), image));
    EXPECT_TRUE(image.mPixels.empty());
}

TEST(IcoFileTest, MalformedFilesAreRefusedWhole)
{
    const std::vector<uint8_t> good = BuildIco({IcoPattern(16, 16, 8), IcoPattern(32, 32, 32)});
    struct Case {
        const char* what;
        void (*spoil)(std::vector<uint8_t>&);
    };
    // Directory entries start at offset 6 and take 16 bytes each, with the data size at +8 and the
    // data offset at +12. So 6 + 16 + 8 is the second image's size and 6 + 12 the first image's
    // offset. The value 0xFFFFFFF0 would also make offset plus size wrap around in 32 bits, so a
    // plain 32-bit sum could miss it.
    const Case cases[] = {
        {"empty", [](std::vector<uint8_t>& b) { b.clear(); }},
        {"header cut", [](std::vector<uint8_t>& b) { b.resize(5); }},
        {"reserved word set", [](std::vector<uint8_t>& b) { b[0] = 1; }},
        {"cursor type", [](std::vector<uint8_t>& b) { b[2] = 2; }},
        {"no images", [](std::vector<uint8_t>& b) { b[4] = b[5] = 0; }},
        {"directory longer than the file", [](std::vector<uint8_t>& b) { b[4] = b[5] = 0xFF; }},
        {"last image cut", [](std::vector<uint8_t>& b) { b.pop_back(); }},
        {"size past the end", [](std::vector<uint8_t>& b) { Put32At(b, 6 + 16 + 8, 0xFFFFFFF0u); }},
        {"offset past the end", [](std::vector<uint8_t>& b) { Put32At(b, 6 + 16 + 12, 0xFFFFFFF0u); }},
        {"offset inside the directory", [](std::vector<uint8_t>& b) { Put32At(b, 6 + 12, 2); }},
        {"empty image", [](std::vector<uint8_t>& b) { Put32At(b, 6 + 8, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        c.spoil(bytes);
        std::vector<IcoFile::Entry> entries;
        EXPECT_FALSE(IcoFile::ReadDirectory(bytes.data(), bytes.size(), entries));
        EXPECT_TRUE(entries.empty());
        IcoFile::Image image;
        EXPECT_FALSE(IcoFile::DecodeLargestImage(bytes.data(), bytes.size(), image));
    }
    std::vector<IcoFile::Entry> entries;
    EXPECT_FALSE(IcoFile::ReadDirectory(nullptr, 100, entries));
    std::vector<uint8_t> huge = good;
    // The directory and images are still intact here; the file is just one byte over the limit.
    huge.resize(IcoFile::kMaxFileSize + 1);
    EXPECT_FALSE(IcoFile::ReadDirectory(huge.data(), huge.size(), entries));
}

TEST(IcoFileTest, BitmapsThatDoNotFitAreSkipped)
{
    // Each spoils the first (16 x 16, 8-bit) image's header; the second stays good.
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    };
    // The first bitmap header follows the file header and both directory entries, at 6 + 32 = 38.
    const size_t header = 6 + 2 * 16;
    // The stored height counts the colour rows and the mask rows together, so 2 * 257 means 257
    // rows and 2 * 200 means 200, more than the data of a 16-row image can fill.
    const Case cases[] = {
        {"header size below 40", header, 12},
        {"header size past the image", header, 100000},
        {"width 0", header + 4, 0},
        {"width past the limit", header + 4, 257},
        {"negative height", header + 8, uint32_t(-32)},
        {"height past the limit", header + 8, 2 * 257},
        {"height past the data", header + 8, 2 * 200},
        {"16-bit colour", header + 14, 16},
        {"compressed", header + 16, 1},
        {"palette larger than the depth", header + 32, 257},
        {"palette past the data", header + 32, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = BuildIco({IcoPattern(16, 16, 8), IcoPattern(8, 8, 24)});
        // The bit count is a 16-bit field. Writing 32 bits there would run into the compression
        // field at +16 and spoil two things at once.
        if (c.at == header + 14)
            bytes[c.at] = uint8_t(c.value);
        else
            Put32At(bytes, c.at, c.value);
        std::vector<IcoFile::Entry> entries;
        // The directory itself is untouched, so it must still read; just the first entry is
        // marked.
        ASSERT_TRUE(IcoFile::ReadDirectory(bytes.data(), bytes.size(), entries));
        EXPECT_FALSE(entries[0].mbDecodable);
        IcoFile::Image image;
        EXPECT_FALSE(IcoFile::DecodeImage(bytes.data(), bytes.size(), entries[0], image));
        ASSERT_TRUE(IcoFile::DecodeLargestImage(bytes.data(), bytes.size(), image));
        EXPECT_EQ(image.mWidth, 8);
    }
}

TEST(IcoFileTest, AMissingMaskIsAcceptedOnlyWithAlpha)
{
    for (int bits : {24, 32}) {
        SCOPED_TRACE(bits);
        const IcoSource source = IcoPattern(8, 8, bits);
        std::vector<uint8_t> file = BuildIco({source});
        // The mask has one bit per pixel: 8 pixels fill one byte, padded to 4, for each of 8 rows.
        const size_t maskBytes = 4 * 8;
        file.resize(file.size() - maskBytes);
        // The size in the directory must shrink with the file, or the file would be refused as cut
        // off and the mask rule not reached. The 22 is the header plus one entry, 6 + 16.
        Put32At(file, 6 + 8, uint32_t(file.size() - 22));
        IcoFile::Image image;
        EXPECT_EQ(IcoFile::DecodeLargestImage(file.data(), file.size(), image), bits == 32);
    }
}

TEST(IcoFileTest, PaletteIndicesPastTheUsedColoursShowBlack)
{
    IcoSource source{2, 1, 8, {{10, 20, 30, 255}, {40, 50, 60, 255}}, false};
    std::vector<uint8_t> file = BuildIco({source});
    // Two colours used; point the second pixel at index 7.
    const size_t pixels = 6 + 16 + 40 + 2 * 4;
    // The indices start behind the two 4-byte palette entries, at offset 70, so the second pixel
    // is at 71.
    file[pixels + 1] = 7;
    IcoFile::Image image;
    ASSERT_TRUE(IcoFile::DecodeLargestImage(file.data(), file.size(), image));
    EXPECT_EQ(image.mPixels, (std::vector<uint8_t>{10, 20, 30, 255, 0, 0, 0, 255}));
}
