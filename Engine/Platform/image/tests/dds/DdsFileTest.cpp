/*
 * Checks the reading and writing of DDS files held in memory. Input comes from two sources:
 * headers laid by hand through HandDds, which tie the reader to fixed byte offsets, and images
 * written by DdsFile::Write, which tie writer and reader to each other. DdsFile is tested
 * directly, and CreateImageFromDds on top of it, whose failures must also empty the image and
 * print one console line. What Read returns points into the caller's bytes, so the tests keep that
 * vector alive while they look at the levels.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/image/dds/DdsFile.h"
#include "Platform/image/ImageFromDds.h"
#include "Platform/image/SurfaceFormatName.h"
#include "Platform/image/tests/ImageTestSupport.h"
#include "Platform/image/texels/TexelCodec.h"
#include "support/ConsoleCapture.h"

using image_test::Get32;
using image_test::HandDds;

// The levels lie back to back, so each offset is the one before plus that level's bytes: 128, then
// 128 + 32 = 160, then 160 + 8 = 168. The five spare bytes at the end must neither fail the read
// nor count in mDataSize.
TEST(DdsFileTest, AHandLaidHeaderFindsEveryLevel)
{
    HandDds hand;
    hand.width = 4;
    hand.height = 2;
    hand.mipCount = 3;       // 4x2, 2x1, 1x1: 32 + 8 + 4 bytes
    hand.dataBytes = 44 + 5; // what follows the levels is left alone
    const std::vector<uint8_t> bytes = hand.Bytes();
    DdsFile::Contents dds;
    const char* reason = nullptr;
    ASSERT_TRUE(DdsFile::Read(bytes.data(), bytes.size(), dds, &reason)) << reason;
    EXPECT_EQ(dds.mFormat, eFormatA8R8G8B8);
    EXPECT_EQ(dds.mWidth, 4u);
    EXPECT_EQ(dds.mHeight, 2u);
    ASSERT_EQ(dds.mLevelCount, 3u);
    EXPECT_EQ(dds.mDataSize, 44u);
    // Levels are pointers into the input, not copies: the vector has to outlive the contents.
    EXPECT_EQ(dds.mLevels[0].mpData, bytes.data() + 128);
    EXPECT_EQ(dds.mLevels[0].mPitch, 16u);
    EXPECT_EQ(dds.mLevels[1].mpData, bytes.data() + 160);
    EXPECT_EQ(dds.mLevels[1].mWidth, 2u);
    EXPECT_EQ(dds.mLevels[1].mHeight, 1u);
    EXPECT_EQ(dds.mLevels[2].mpData, bytes.data() + 168);
    EXPECT_EQ(dds.mLevels[2].mPitch, 4u);
}

// ReadLayout takes two sizes: the bytes at hand, which need only cover the header, and the size of
// the whole image, against which the levels are checked. A caller can so place the levels before
// it has their data.
TEST(DdsFileTest, TheLayoutComesFromTheHeaderAloneAndIsCheckedAgainstTheImageSize)
{
    HandDds hand;
    hand.width = 4;
    hand.height = 2;
    hand.mipCount = 3;
    hand.dataBytes = 44;
    const std::vector<uint8_t> bytes = hand.Bytes();
    // Only the header is at hand; the image is said to be complete.
    DdsFile::Layout layout;
    const char* reason = nullptr;
    ASSERT_TRUE(DdsFile::ReadLayout(bytes.data(), kDdsDataOffset, bytes.size(), layout, &reason)) << reason;
    ASSERT_EQ(layout.mLevelCount, 3u);
    EXPECT_EQ(layout.mLevelOffset[0], 128u);
    EXPECT_EQ(layout.mLevelOffset[1], 160u);
    EXPECT_EQ(layout.mLevelOffset[2], 168u);
    EXPECT_EQ(layout.mLevelBytes[1], 8u);
    EXPECT_EQ(layout.mLevelRowBytes[0], 16u);
    EXPECT_EQ(layout.mDataSize, 44u);
    // An image said to be one byte short of its levels is refused.
    EXPECT_FALSE(DdsFile::ReadLayout(bytes.data(), kDdsDataOffset, bytes.size() - 1, layout, &reason));
    // Of 171 bytes 128 are header, which leaves 43 for levels that need 44.
    EXPECT_STREQ(reason, "its levels need more bytes than it holds");
    // The same layout held three levels from the call before, so a failure has to reset it.
    EXPECT_EQ(layout.mLevelCount, 0u);
    // One byte less than the header is refused, though the image size given would be enough.
    EXPECT_FALSE(DdsFile::ReadLayout(bytes.data(), kDdsDataOffset - 1, bytes.size(), layout, &reason));
}

// Six texels round up to two blocks a side, so the level takes 2 x 2 x 8 = 32 bytes. The pitch of
// a block format is a row of blocks, 2 x 8 = 16 bytes, not a row of texels. The null passed for
// the reason shows that a caller may leave it out.
TEST(DdsFileTest, AMipCountOfZeroIsOneLevel)
{
    HandDds hand;
    // Flag 4 says that the fourCC names the format, in place of bit masks.
    hand.pfFlags = 4;
    hand.fourCC = eFormatDXT1;
    hand.bitCount = 0;
    hand.width = hand.height = 6; // 2 x 2 blocks
    hand.dataBytes = 32;
    const std::vector<uint8_t> bytes = hand.Bytes();
    DdsFile::Contents dds;
    ASSERT_TRUE(DdsFile::Read(bytes.data(), bytes.size(), dds, nullptr));
    EXPECT_EQ(dds.mFormat, eFormatDXT1);
    EXPECT_EQ(dds.mLevelCount, 1u);
    EXPECT_EQ(dds.mLevels[0].mPitch, 16u);
}

// Looks at raw offsets instead of reading the header back through DdsFile, because a mistake
// shared by writer and reader would cancel out in a round trip.
TEST(DdsFileTest, TheWrittenHeaderHasItsFieldsWhereTheFileFormatPutsThem)
{
    Image dxt;
    ASSERT_TRUE(dxt.Allocate(eFormatDXT1, 8, 8, 3));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(DdsFile::Write(dxt, bytes));
    // Levels of 8 x 8, 4 x 4 and 2 x 2 take 4, 1 and 1 blocks of 8 bytes; the last is smaller than
    // a block but still fills one.
    ASSERT_EQ(bytes.size(), 128u + 32 + 8 + 8);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "DDS ");
    EXPECT_EQ(Get32(bytes, 4), 124u);
    EXPECT_EQ(Get32(bytes, 8), 0xa1007u); // caps, height, width, pixel format, mip count, linear size
    EXPECT_EQ(Get32(bytes, 12), 8u);
    EXPECT_EQ(Get32(bytes, 16), 8u);
    EXPECT_EQ(Get32(bytes, 20), 32u); // level 0's bytes
    EXPECT_EQ(Get32(bytes, 28), 3u);
    EXPECT_EQ(Get32(bytes, 76), 32u);
    EXPECT_EQ(Get32(bytes, 80), 4u);
    EXPECT_EQ(std::string(bytes.begin() + 84, bytes.begin() + 88), "DXT1");
    EXPECT_EQ(Get32(bytes, 108), 0x401008u); // complex, texture, mipmap

    // An uncompressed image fills the same fields differently: offset 20 holds one row, 5 x 4 = 20
    // bytes, and the pitch flag 0x8 replaces the linear size flag 0x80000. With a single level the
    // mip count flag and the complex and mipmap caps stay clear.
    Image argb;
    ASSERT_TRUE(argb.Allocate(eFormatA8R8G8B8, 5, 3, 1));
    ASSERT_TRUE(DdsFile::Write(argb, bytes));
    EXPECT_EQ(Get32(bytes, 8), 0x100fu); // caps, height, width, pitch, pixel format
    EXPECT_EQ(Get32(bytes, 20), 20u);    // the row's bytes
    EXPECT_EQ(Get32(bytes, 28), 1u);
    // 0x40 says that the colour masks count, 0x1 that the alpha mask does too.
    EXPECT_EQ(Get32(bytes, 80), 0x41u);
    EXPECT_EQ(Get32(bytes, 88), 32u);
    EXPECT_EQ(Get32(bytes, 92), 0xff0000u);
    EXPECT_EQ(Get32(bytes, 96), 0xff00u);
    EXPECT_EQ(Get32(bytes, 100), 0xffu);
    EXPECT_EQ(Get32(bytes, 104), 0xff000000u);
    EXPECT_EQ(Get32(bytes, 108), 0x1000u);
}

// Every format a DDS can name keeps its format, size, level count and bytes
// through a write and a read.
TEST(DdsFileTest, EveryFormatRoundTrips)
{
    std::vector<SurfaceFormat> formats(std::begin(image_test::kPlainFormats), std::end(image_test::kPlainFormats));
    formats.insert(formats.end(), {eFormatDXT1, eFormatDXT2, eFormatDXT3, eFormatDXT4, eFormatDXT5});
    for (SurfaceFormat format : formats) {
        SCOPED_TRACE(GetSurfaceFormatName(format));
        EXPECT_TRUE(TexelCodec::IsConvertibleFormat(format));
        // The full chain of 13 x 6 is 13 x 6, 6 x 3, 3 x 1 and 1 x 1, so these are the shortest
        // and the longest chain. Neither side is a multiple of four, which makes the block formats
        // round up, to 4 x 2 blocks at the top.
        for (uint32_t levels : {1u, 4u}) {
            Image image;
            ASSERT_TRUE(image.Allocate(format, 13, 6, levels));
            image_test::FillBytes(image, uint32_t(format) + levels);
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(DdsFile::Write(image, bytes));
            DdsFile::Contents dds;
            const char* reason = "";
            ASSERT_TRUE(DdsFile::Read(bytes.data(), bytes.size(), dds, &reason)) << reason;
            EXPECT_EQ(dds.mFormat, format);
            EXPECT_EQ(dds.mWidth, 13u);
            EXPECT_EQ(dds.mHeight, 6u);
            EXPECT_EQ(dds.mLevelCount, levels);
            ASSERT_EQ(dds.mDataSize, image.GetBytes().size());
            // Starting at level 0 and running over mDataSize compares all levels at once, as they
            // follow each other in the order Image keeps them. The sizes are asserted equal first,
            // to keep memcmp inside both buffers.
            EXPECT_EQ(std::memcmp(dds.mLevels[0].mpData, image.GetBytes().data(), dds.mDataSize), 0);

            Image loaded;
            ASSERT_TRUE(CreateImageFromDds(bytes.data(), bytes.size(), ImageRequest{}, loaded, nullptr));
            EXPECT_EQ(loaded.GetFormat(), format);
            EXPECT_EQ(loaded.GetLevelCount(), GetFullMipLevelCount(13, 6)); // the full chain by default
            // Only the bytes that were written are compared: from a file with one level, the
            // loaded image has three more behind them.
            EXPECT_EQ(std::memcmp(loaded.GetBytes().data(), image.GetBytes().data(), image.GetBytes().size()), 0);
        }
    }
}

// A half-float format cannot be told by masks, so the fourCC field holds its Direct3D format
// number, 113. Q8W8V8U8 does have masks, and flag 0x80000 marks them as signed bump channels. A
// format that the header cannot express makes PixelFormatOf return false.
TEST(DdsFileTest, FormatsWithoutMasksAreNamedByTheirCode)
{
    DdsPixelFormat pf;
    ASSERT_TRUE(DdsFile::PixelFormatOf(eFormatA16B16G16R16F, pf));
    EXPECT_EQ(pf.mFlags, 4u);
    EXPECT_EQ(pf.mFourCC, 113u);
    ASSERT_TRUE(DdsFile::PixelFormatOf(eFormatQ8W8V8U8, pf));
    EXPECT_EQ(pf.mFlags, 0x80000u);
    EXPECT_EQ(pf.mAlphaMask, 0xff000000u);
    // The engine's own table does not know it; the file reader does.
    EXPECT_EQ(PixelFormatFromMasks(pf.mFlags, pf.mFourCC, pf.mBitCount, pf.mRedMask, pf.mGreenMask, pf.mBlueMask,
                                   pf.mAlphaMask),
              eFormatUnknown);
    // FormatOf has to undo PixelFormatOf, or a file written in this format could not be read
    // again.
    EXPECT_EQ(DdsFile::FormatOf(pf), eFormatQ8W8V8U8);
    EXPECT_FALSE(DdsFile::PixelFormatOf(eFormatMulti2ARGB8, pf));
    EXPECT_FALSE(DdsFile::PixelFormatOf(eFormatUnknown, pf));
}

// Below 8 x 8 the chain needs 4 x 4, so 3 x 4 breaks it. The vector starts with three bytes to
// show that a refusal clears old output.
TEST(DdsFileTest, WritingRefusesLevelsThatAreNotAChain)
{
    Image top, other;
    ASSERT_TRUE(top.Allocate(eFormatA8R8G8B8, 8, 8, 1));
    ASSERT_TRUE(other.Allocate(eFormatA8R8G8B8, 3, 4, 1));
    const ConstSurfaceView levels[] = {top.GetLevel(0), other.GetLevel(0)};
    std::vector<uint8_t> bytes(3);
    EXPECT_FALSE(DdsFile::Write(levels, 2, bytes));
    EXPECT_TRUE(bytes.empty());
    Image empty;
    EXPECT_FALSE(DdsFile::Write(empty, bytes));
}

// Bad files: each is refused with its reason, and loading one gives one
// console line and no image. Run under ASan, a read past the bytes would stop
// the test.
TEST(DdsFileTest, BadFilesAreRefusedWithTheirReason)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // Puts one fault into an otherwise default file, so that the reason reported can only come
    // from that fault.
    auto with = [](auto change) {
        HandDds hand;
        change(hand);
        return hand.Bytes();
    };
    std::vector<uint8_t> badMagic = HandDds{}.Bytes();
    badMagic[3] = 'X';
    std::vector<uint8_t> headerCut = HandDds{}.Bytes();
    headerCut.resize(127);
    // Some cases fix the order of the checks. Four good magic bytes still report a short header,
    // so length comes before magic. The limit on width and height has to come before the byte
    // count, where 0xffffffff x 0xffffffff would not fit 32 bits. A side of 16384 is itself
    // allowed, so that case gets as far as the missing data, while 16385 does not.
    const Case cases[] = {
        {"empty", {}, "it is shorter than a DDS header"},
        {"magic only", {'D', 'D', 'S', ' '}, "it is shorter than a DDS header"},
        {"header cut", headerCut, "it is shorter than a DDS header"},
        {"bad magic", badMagic, "it does not start with \"DDS \""},
        {"header size", with([](HandDds& h) { h.headerSize = 123; }), "its header size is not 124"},
        {"cube map", with([](HandDds& h) { h.caps2 = 0xfe00; }), "it is a cube map or a volume, not a 2D texture"},
        {"volume", with([](HandDds& h) { h.flags |= 0x800000, h.depth = 4; }),
         "it is a cube map or a volume, not a 2D texture"},
        {"unknown masks", with([](HandDds& h) { h.masks[3] = 0xff; }), "its pixel format is not one the engine reads"},
        {"unknown fourCC", with([](HandDds& h) { h.pfFlags = 4, h.fourCC = 0x12345678; }),
         "its pixel format is not one the engine reads"},
        {"no width", with([](HandDds& h) { h.width = 0; }), "its width or height is 0"},
        {"too wide", with([](HandDds& h) { h.width = 16385; }), "its width or height is above 16384"},
        {"product overflows", with([](HandDds& h) { h.width = h.height = 0xffffffff; }),
         "its width or height is above 16384"},
        {"17 levels", with([](HandDds& h) { h.mipCount = 17; }), "it has more than 16 mip levels"},
        {"huge mip count", with([](HandDds& h) { h.mipCount = 0xffffffff; }), "it has more than 16 mip levels"},
        {"levels past its size", with([](HandDds& h) { h.mipCount = 4; }),
         "it has more mip levels than its size allows"},
        {"mips past the data", with([](HandDds& h) { h.mipCount = 3; }), "its levels need more bytes than it holds"},
        {"one byte short", with([](HandDds& h) { h.dataBytes = 63; }), "its levels need more bytes than it holds"},
        {"16384 square, no data", with([](HandDds& h) { h.width = h.height = 16384; }),
         "its levels need more bytes than it holds"},
    };
    velmora_test::ConsoleCapture capture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DdsFile::Contents dds;
        const char* reason = nullptr;
        EXPECT_FALSE(DdsFile::Read(c.bytes.data(), c.bytes.size(), dds, &reason));
        EXPECT_STREQ(reason, c.reason);
        EXPECT_EQ(dds.mLevelCount, 0u);

        // Cleared after the bare Read, so that the lines compared below come from the load alone.
        capture.Clear();
        Image image;
        ASSERT_TRUE(image.Allocate(eFormatA8, 2, 2, 1)); // what was there goes
        EXPECT_FALSE(CreateImageFromDds(c.bytes.data(), c.bytes.size(), ImageRequest{}, image, "bad.d3dtx"));
        EXPECT_TRUE(image.IsEmpty());
        EXPECT_EQ(capture.Lines(),
                  (std::vector<velmora_test::ConsoleLine>{
                      {0, "Render", std::string("DDS image \"bad.d3dtx\" cannot be loaded: ") + c.reason}}));
    }
}

TEST(DdsFileTest, EveryTruncationOfAGoodFileFailsCleanly)
{
    for (SurfaceFormat format : {eFormatDXT5, eFormatR8G8B8}) {
        Image image;
        ASSERT_TRUE(image.Allocate(format, 9, 7, 0));
        image_test::FillBytes(image, 3);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(DdsFile::Write(image, bytes));
        // Made anew for each format, so the count at the end starts from zero.
        velmora_test::ConsoleCapture capture;
        for (size_t size = 0; size < bytes.size(); ++size) {
            // A copy of exactly `size` bytes, so that ASan sees any read past it.
            const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + ptrdiff_t(size));
            // At size 0 data() may be null, which both calls must take without reading.
            DdsFile::Contents dds;
            EXPECT_FALSE(DdsFile::Read(cut.data(), cut.size(), dds, nullptr)) << size;
            Image loaded;
            EXPECT_FALSE(CreateImageFromDds(cut.data(), cut.size(), ImageRequest{}, loaded, nullptr)) << size;
        }
        // One line for each failed load and none from Read: sizes 0 to bytes.size() - 1 make
        // bytes.size() failures.
        EXPECT_EQ(capture.Lines().size(), bytes.size());
    }
}
