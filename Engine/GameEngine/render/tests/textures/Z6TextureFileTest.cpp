/*
 * Saves textures to byte buffers and loads them back, then compares the bytes, the members and the
 * texels. One hand-built buffer fixes the stored layout; the other tests take a written file and
 * vary the conditions of the load: the device's texture quality, failing allocations, row
 * alignment, or members that disagree with the image. The fixture supplies the device, the
 * captured console lines and the lendable test device, so a test that changes device state does so
 * before it calls Read. Texels are compared apart from the bytes, because a file can repeat
 * exactly and still have lost something on the way.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/gfx/recording/RecordingAdapter.h"
#include "Platform/image/dds/DdsFile.h"
#include "TextureTestSupport.h"

using namespace texture_test;

namespace {

class Z6TextureFileTest : public TextureTest {};

// Appends the lowest byte first, whatever the host's byte order: 0x1234 becomes 34 12 00 00.
void Put32(Bytes& out, uint32_t value)
{
    for (int b = 0; b < 4; ++b)
        out.push_back(uint8_t(value >> (8 * b)));
}

void PutFloat(Bytes& out, float value)
{
    // The bits are copied, not converted: 0.25f is 0x3E800000 and is stored as 00 00 80 3E.
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    Put32(out, bits);
}

void PutString(Bytes& out, const std::string& text)
{
    // The first word counts itself, the length word and the text, so "ab" is stored as 10, 2, 'a',
    // 'b'.
    Put32(out, uint32_t(8 + text.size()));
    Put32(out, uint32_t(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// A texture with an image, every optional block and nested textures that
// carry blocks of their own.
std::unique_ptr<Z6Texture> MakeFullTexture()
{
    auto texture = std::make_unique<Z6Texture>();
    texture->mName = "full.d3dtx";
    // With mip-mapping the chain runs down to one texel: 8 x 4, 4 x 2, 2 x 1, 1 x 1, the four
    // levels the round trip expects.
    texture->Create(8, 4, true, true);
    FillPattern(*texture, 0x100);
    texture->mImportName = "full.png";
    texture->mTplTextureData = {1, 2, 3};
    texture->mTplAlphaData = {4, 5};
    texture->mJPEGTextureData = {6, 7, 8, 9};
    texture->mOpaqueData[0] = {10};
    texture->mOpaqueData[1] = {11, 12};
    texture->SetCollisionImage(2, 2, {0xFF000001, 0x00000002, 0x80000003, 0x01000004});
    texture->mWiiForceWidth = 3;
    texture->mNormalMapFmt = 7;
    texture->mUVScale = Vector2(2.0f, 0.5f);
    // Filling a member is not enough to store it: a block goes into the file under its bit. The
    // layout test below ties 0x2 to mTplTextureData, 0x200 to mOpaqueData[0] and 0x800 to the
    // collision image.
    texture->mTextureDataFormats.Set(0x2 | 0x4 | 0x100 | 0x200 | 0x400 | 0x800);

    auto bump = std::make_unique<Z6Texture>();
    bump->Create(4, 4, true, false);
    FillPattern(*bump, 0x200);
    bump->SetCollisionImage(1, 1, {0xFF0000FF});
    bump->mTextureDataFormats.Set(0x800);
    texture->mpBumpMap = std::move(bump);

    auto companion = std::make_unique<Z6Texture>();
    companion->mName = "companion";
    // Assigned rather than added with Set, so the companion carries this one buffer and no image.
    companion->mTextureDataFormats.mFlags = 0x200;
    companion->mOpaqueData[0] = {42};
    texture->mpCompanionTexture = std::move(companion);

    auto detail = std::make_unique<Z6Texture>();
    detail->Create(2, 2, true, false);
    FillPattern(*detail, 0x300);
    texture->mDetailMapBrightness = 0.5f;
    texture->mDetailMaps[0.5f] = std::move(detail);
    // These bits announce the nested textures and go with the pointers filled above; a bit without
    // its texture does not survive a write.
    texture->mTextureDataFormats.Set(0x8 | 0x10 | 0x20);
    return texture;
}

TEST_F(Z6TextureFileTest, ATextureWithEveryBlockWritesReadsAndWritesAgainByteIdentically)
{
    auto texture = MakeFullTexture();
    const Bytes first = Write(*texture);

    Z6Texture read;
    ASSERT_TRUE(Read(read, first));
    // Equal bytes alone would also come from a member that the writer leaves out both times, so
    // the expectations below look at the loaded values themselves.
    EXPECT_EQ(Write(read), first);

    EXPECT_EQ(Texels(read), Texels(*texture));
    EXPECT_EQ(read.mWidth, 8u);
    EXPECT_EQ(read.mHeight, 4u);
    EXPECT_EQ(read.mNumMipLevels, 4u);
    EXPECT_EQ(read.mTplTextureData, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(read.mTplAlphaDataSize, 2);
    EXPECT_EQ(read.mOpaqueData[1], (std::vector<uint8_t>{11, 12}));
    // In the 2 x 2 collision image, v = 0.5 selects row 1 and u = 0 column 0, which is the third
    // texel given to SetCollisionImage.
    EXPECT_EQ(read.GetPixel(0.0f, 0.5f), 0x80000003u);
    ASSERT_NE(read.mpBumpMap, nullptr);
    // MakeFullTexture leaves mType of the nested textures alone, so the bump map and the companion
    // get their types from the role they are stored under.
    EXPECT_EQ(read.mpBumpMap->mType, Z6Texture::eTypeBumpMap);
    EXPECT_EQ(read.mpBumpMap->GetPixel(0.0f, 0.0f), 0xFF0000FFu);
    EXPECT_EQ(Texels(*read.mpBumpMap), Texels(*texture->mpBumpMap));
    ASSERT_NE(read.GetCompanionTexture(), nullptr);
    EXPECT_EQ(read.GetCompanionTexture()->mType, Z6Texture::eTypeCompanion);
    EXPECT_EQ(read.GetCompanionTexture()->mOpaqueData[0], (std::vector<uint8_t>{42}));
    // Asserted, so that the next line does not dereference an entry that is missing.
    ASSERT_EQ(read.mDetailMaps.count(0.5f), 1u);
    EXPECT_EQ(Texels(*read.mDetailMaps[0.5f]), Texels(*texture->mDetailMaps[0.5f]));
    EXPECT_GT(read.GetVramSize(), 0);
}

// Pins every member's bytes and the order of the blocks after them.
TEST_F(Z6TextureFileTest, TheMembersAndBlocksAreLaidOutAsStored)
{
    Z6Texture texture;
    texture.mSamplerState.mData = 0x1234;
    texture.mName = "ab";
    texture.mImportName = "c";
    texture.mbIsMipMapped = false;
    // No image is created here, so the level count, format and size are plain numbers that must be
    // stored as they stand. Neighbouring members mostly get different values, which makes swapped
    // fields show.
    texture.mNumMipLevels = 5;
    texture.mD3DFormat = eFormatDXT5;
    texture.mWidth = 64;
    texture.mHeight = 32;
    texture.mFlags.mFlags = 4;
    texture.mWiiForceWidth = 9;
    texture.mWiiForceHeight = 10;
    texture.mbWiiForceUncompressed = true;
    texture.mType = 3;
    texture.mTextureDataFormats.mFlags = 0x2 | 0x200 | 0x800;
    texture.mTplTextureData = {0xAA, 0xBB};
    texture.mAlphaMode = Z6Texture::eTxAlphaBlend;
    texture.mExactAlphaMode = Z6Texture::eTxAlphaTest;
    texture.mColorMode = Z6Texture::eTxColorGrayscale;
    texture.mWiiTextureFormat = Z6Texture::eTxWiiFormatRGBA24;
    texture.mbAlphaHDR = true;
    texture.mDetailMapBrightness = 0.25f;
    texture.mNormalMapFmt = 0x55;
    texture.mUVOffset = Vector2(1.5f, -2.0f);
    texture.mUVScale = Vector2(3.0f, 4.0f);
    // Has no byte in the expected file. It is set to true here so that the false seen after
    // reading proves it is not stored.
    texture.mbForcePreviewRebuild = true;
    texture.mOpaqueData[0] = {0xCC};
    texture.SetCollisionImage(1, 1, {0x11223344});

    Bytes expected;
    // The sampler state is a sized block like the strings: 8 covers this word and the value after
    // it.
    Put32(expected, 8);
    Put32(expected, 0x1234);
    PutString(expected, "ab");
    PutString(expected, "c");
    expected.insert(expected.end(), {'0', '0', '0'}); // tool props, has data, mip-mapped
    Put32(expected, 5);
    Put32(expected, uint32_t(eFormatDXT5));
    Put32(expected, 64);
    Put32(expected, 32);
    Put32(expected, 4);
    Put32(expected, 9);
    Put32(expected, 10);
    expected.push_back('1');
    Put32(expected, 3);
    Put32(expected, 0x2 | 0x200 | 0x800);
    // Sizes of the three raw data blocks. Only mTplTextureData was filled, with two bytes, so the
    // other two are 0.
    Put32(expected, 2);
    Put32(expected, 0);
    Put32(expected, 0);
    // The alpha mode is stored as 2 and the exact alpha mode as 1, so exchanging the two would
    // change the bytes.
    Put32(expected, 2);
    Put32(expected, 1);
    Put32(expected, 2);
    Put32(expected, 2);
    expected.insert(expected.end(), {'1', '0'});
    PutFloat(expected, 0.25f);
    Put32(expected, 0x55);
    PutFloat(expected, 1.5f);
    PutFloat(expected, -2.0f);
    PutFloat(expected, 3.0f);
    PutFloat(expected, 4.0f);
    // The blocks follow in rising bit order. This one has no length in front because its size
    // already stands among the members, while the buffer of bit 9 brings its own length and the
    // collision image its width and height.
    expected.insert(expected.end(), {0xAA, 0xBB}); // bit 1
    Put32(expected, 1);                            // bit 9
    expected.push_back(0xCC);
    Put32(expected, 1); // bit 11
    Put32(expected, 1);
    Put32(expected, 0x11223344);

    EXPECT_EQ(Write(texture), expected);

    Z6Texture read;
    ASSERT_TRUE(Read(read, expected));
    EXPECT_EQ(read.mSamplerState.mData, 0x1234u);
    EXPECT_EQ(read.mName, String("ab"));
    EXPECT_EQ(read.mColorMode, Z6Texture::eTxColorGrayscale);
    EXPECT_EQ(read.mUVOffset.y, -2.0f);
    EXPECT_FALSE(read.mbForcePreviewRebuild);
    EXPECT_EQ(read.GetPixel(0.5f, 0.5f), 0x11223344u);
}

TEST_F(Z6TextureFileTest, HasTextureDataWithoutTheImageBitWritesALengthOfZeroAndReadsNoTexture)
{
    Z6Texture texture;
    texture.Create(4, 4, true, false);
    // Create has marked the texture as having data; taking away only the image bit makes the two
    // disagree. The reader must accept such a file and end with neither a device texture nor the
    // flag.
    texture.mTextureDataFormats.Clear(Z6Texture::eDataImage);
    const Bytes bytes = Write(texture);

    Z6Texture read;
    ASSERT_TRUE(Read(read, bytes));
    EXPECT_EQ(read.GetD3DTexture(), nullptr);
    EXPECT_FALSE(read.mbHasTextureData);
}

TEST_F(Z6TextureFileTest, ADetailBitWithoutADetailMapIsClearedOnWrite)
{
    Z6Texture texture;
    // Neither a detail map nor a bump map exists. If the bits stayed in the file, a reader would
    // look for nested textures that were never written.
    texture.mTextureDataFormats.mFlags = 0x10 | 0x8;
    const Bytes bytes = Write(texture);
    Z6Texture read;
    ASSERT_TRUE(Read(read, bytes));
    EXPECT_EQ(read.mTextureDataFormats.mFlags, 0u);
}

// The image section of a texture without blocks: the file's last bytes,
// after their length word.
Bytes ImageSection(const Bytes& file, size_t imageSize)
{
    // Also keeps the unsigned subtraction below from wrapping. An empty result fails the caller's
    // size check, so a wrong stretch of the file is never compared.
    if (file.size() < imageSize + 4)
        return {};
    uint32_t length;
    std::memcpy(&length, &file[file.size() - imageSize - 4], 4);
    if (length != imageSize)
        return {};
    return Bytes(file.end() - imageSize, file.end());
}

TEST_F(Z6TextureFileTest, AnEncipheredImageDiffersOnlyInItsHeadAndReadsBackToTheSamePixels)
{
    // The two sizes fall on either side of the 2048-byte limit: 4 x 4 texels with the 128-byte
    // header make 192 bytes, all of them head, while 32 x 32 make 4224 bytes, of which the last
    // 2176 stay plain.
    for (uint32_t side : {4u, 32u}) {
        SCOPED_TRACE(side);
        Z6Texture texture;
        texture.Create(side, side, true, false);
        FillPattern(texture, 0x400);
        Bytes plainImage;
        // Taken before mbEncrypted is set, as the plain image to compare with.
        ASSERT_TRUE(texture.SaveImage(plainImage));

        texture.mbEncrypted = true;
        const Bytes file = Write(texture);
        const Bytes stored = ImageSection(file, plainImage.size());
        ASSERT_EQ(stored.size(), plainImage.size());
        const size_t head = std::min<size_t>(plainImage.size() & ~size_t(7), 2048);
        EXPECT_TRUE(std::equal(stored.begin() + head, stored.end(), plainImage.begin() + head));
        // Checked in steps of 8 bytes, since comparing the head as a whole would pass even if a
        // single block had changed.
        for (size_t block = 0; block < head; block += 8)
            EXPECT_FALSE(std::equal(stored.begin() + block, stored.begin() + block + 8, plainImage.begin() + block))
                << "block at " << block;

        Z6Texture read;
        ASSERT_TRUE(Read(read, file));
        EXPECT_EQ(Texels(read), Texels(texture));
        // Holds only if the load keeps mbEncrypted and equal input is enciphered to equal bytes.
        EXPECT_EQ(Write(read), file);
    }
}

// A mip-mapped file of 512 x 256 with distinct levels.
Bytes MipMappedFile(uint32_t flags)
{
    Z6Texture texture;
    texture.Create(512, 256, true, true);
    for (uint32_t level = 0; level < texture.mNumMipLevels; ++level) {
        void* data;
        int32_t pitch;
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(texture.LockRect(level, &data, &pitch));
        // The height reaches 0 by shifting before the width is down to 1: at level 9, 256 >> 9 is
        // 0 and the row count must be 1.
        const uint32_t height = std::max(256u >> level, 1u);
        for (uint32_t y = 0; y < height; ++y)
            std::memset(static_cast<uint8_t*>(data) + size_t(y) * pitch, int(level * 16 + 1), size_t(pitch));
        texture.UnlockRect(level);
    }
    texture.mFlags.mFlags = flags;
    return Write(texture);
}

TEST_F(Z6TextureFileTest, TextureQualitySkipsTopLevelsOfFilesThatAllowIt)
{
    // Must be set before the read, which drops this many levels: 512 x 256 becomes 128 x 64. Level
    // 2 was filled with 2 * 16 + 1 = 0x21 in every byte, so its first texel is 0x21212121.
    mScope->mTestDevice.State().mTextureQuality = 2;
    const Bytes file = MipMappedFile(Z6Texture::eFlagMaySkipLevels);
    Z6Texture read;
    ASSERT_TRUE(Read(read, file));
    EXPECT_EQ(read.mWidth, 128u);
    EXPECT_EQ(read.mHeight, 64u);
    EXPECT_TRUE(read.mFlags.Test(Z6Texture::eFlagLevelsSkipped));
    EXPECT_TRUE(read.IsResolutionReduced());
    // Level 0 now holds what the file's level 2 held.
    EXPECT_EQ(Texels(read)[0], 0x21212121u);
    // The skipped levels were never read: writing the reduced image would
    // lose them, so the texture is not written at all.
    mCapture.Clear();
    // Serialized directly, so that both the result and the stream's own failure state can be
    // checked.
    MetaStreamMemory out;
    EXPECT_EQ(Z6Texture::MetaOperation_Serialize(&read, GetMetaClassDescription<Z6Texture>(), nullptr, &out),
              eMetaOp_Fail);
    EXPECT_TRUE(out.HasFailed());
    EXPECT_NE(mCapture.Text().find("its top levels were skipped at load"), std::string::npos);

    mScope->mTestDevice.State().mTextureQuality = 2;
    struct Case {
        uint32_t flags;
        const char* why;
    };
    // With the quality still at 2, a width of 512 can only come from the flags. The first case
    // shows that the ban wins when both flags are set.
    for (const Case& c : {Case{Z6Texture::eFlagMaySkipLevels | Z6Texture::eFlagNeverSkipLevels, "never skip"},
                          Case{0, "skipping not allowed"}}) {
        Z6Texture whole;
        ASSERT_TRUE(Read(whole, MipMappedFile(c.flags))) << c.why;
        EXPECT_EQ(whole.mWidth, 512u) << c.why;
        EXPECT_FALSE(whole.mFlags.Test(Z6Texture::eFlagLevelsSkipped)) << c.why;
        EXPECT_FALSE(whole.IsResolutionReduced()) << c.why;
    }
}

TEST_F(Z6TextureFileTest, AQualityBeyondTheChainStopsAtOneTexel)
{
    // The file has ten levels, so at most nine can be skipped. The count has to be limited before
    // it is used, as shifting a 32-bit size by 40 is undefined.
    mScope->mTestDevice.State().mTextureQuality = 40;
    Z6Texture read;
    ASSERT_TRUE(Read(read, MipMappedFile(Z6Texture::eFlagMaySkipLevels)));
    EXPECT_EQ(read.mWidth, 1u);
    EXPECT_EQ(read.mHeight, 1u);
}

// A texture whose image every attempt failed to make is not a texture that
// read: the read fails, with one line more.
TEST_F(Z6TextureFileTest, AFailedCreationIsReportedRetriedAndFailsTheReadWhenEveryAttemptFails)
{
    Z6Texture texture;
    texture.Create(4, 4, true, false);
    const Bytes file = Write(texture);

    // One refused allocation: the read recovers by trying again, but the failure still leaves two
    // lines.
    mDevice->FailAllocations(1, eResultOutOfMemory, 1);
    Z6Texture retried;
    ASSERT_TRUE(Read(retried, file));
    EXPECT_NE(retried.GetD3DTexture(), nullptr);
    EXPECT_EQ(mCapture.Lines().size(), 2u);

    mCapture.Clear();
    mDevice->FailAllocations(1, eResultOutOfMemory, 3);
    Z6Texture failed;
    EXPECT_FALSE(Read(failed, file));
    EXPECT_EQ(failed.GetD3DTexture(), nullptr);
    // Three refusals use up the attempts. Two lines for each, as in the single failure above, and
    // the closing line make seven.
    ASSERT_EQ(mCapture.Lines().size(), 7u);
    EXPECT_EQ(mCapture.Lines().back().text, "Texture \"\" in \"\": its image was refused.");
}

} // namespace

namespace {

// The texels of every level of a texture.
std::vector<std::vector<uint32_t>> AllTexels(Z6Texture& texture)
{
    std::vector<std::vector<uint32_t>> levels;
    // The device texture is tested as well because mNumMipLevels can be nonzero without an image;
    // the list is then empty.
    for (uint32_t level = 0; texture.GetD3DTexture() && level < texture.mNumMipLevels; ++level)
        levels.push_back(Texels(texture, level));
    return levels;
}

TEST_F(Z6TextureFileTest, LevelsReadIntoRowsTheDeviceLaysOutWiderStayTheSame)
{
    Z6Texture texture;
    texture.Create(8, 8, true, true);
    for (uint32_t level = 0; level < texture.mNumMipLevels; ++level) {
        void* data;
        int32_t pitch;
        ASSERT_TRUE(texture.LockRect(level, &data, &pitch));
        for (uint32_t y = 0; y < std::max(8u >> level, 1u); ++y)
            for (int32_t b = 0; b < pitch; ++b)
                static_cast<uint8_t*>(data)[size_t(y) * pitch + b] = uint8_t(level * 40 + y * 7 + b);
        texture.UnlockRect(level);
    }
    const std::vector<std::vector<uint32_t>> expected = AllTexels(texture);
    const Bytes file = Write(texture);

    // A device whose rows start every 64 bytes.
    RecordingAdapter adapter;
    // A row of level 0 holds 32 bytes of texels but now starts 64 bytes after the last one, so
    // levels must be copied row by row. One copy of the whole level would put later rows into the
    // padding.
    adapter.mPitchAlignment = 64;
    GfxRef<RecordingDevice> device = MakeDevice(adapter);
    ASSERT_TRUE(device);
    // Lent before the read, so that the texture is created on the device with the wide rows.
    mScope->mTestDevice.Lend(device.Get());
    Z6Texture read;
    ASSERT_TRUE(Read(read, file));
    EXPECT_EQ(read.mNumMipLevels, 4u);
    EXPECT_EQ(AllTexels(read), expected);
    // The image belongs to the local device, so it is released while that device is still lent;
    // then the fixture's own device is put back.
    read.ReleaseAll();
    mScope->mTestDevice.Lend(mDevice);
}

TEST_F(Z6TextureFileTest, AnImageOfAnotherSizeOrFormatThanTheMembersSayIsConverted)
{
    Z6Texture texture;
    texture.Create(8, 8, true, false);
    FillPattern(texture, 0x10);
    struct Case {
        SurfaceFormat format;
        uint32_t width;
        const char* what;
    };
    for (const Case& c : {Case{eFormatX8R8G8B8, 8, "another format"}, Case{eFormatA8R8G8B8, 4, "smaller"}}) {
        SCOPED_TRACE(c.what);
        // Only the members change. The image stays 8 x 8 in its first format, so the file
        // contradicts itself and the load has to follow the members. The second case sets the
        // format back, leaving size as the only difference.
        texture.mD3DFormat = c.format;
        texture.mWidth = texture.mHeight = c.width;
        const Bytes file = Write(texture);
        Z6Texture read;
        ASSERT_TRUE(Read(read, file));
        ASSERT_NE(read.GetD3DTexture(), nullptr);
        EXPECT_EQ(read.mD3DFormat, c.format);
        EXPECT_EQ(read.mWidth, c.width);
        EXPECT_EQ(read.mNumMipLevels, 1u);
    }
}

} // namespace
