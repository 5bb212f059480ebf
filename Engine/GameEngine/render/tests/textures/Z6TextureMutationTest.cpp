#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "TextureTestSupport.h"

using namespace texture_test;

namespace {

class Z6TextureMutationTest : public TextureTest {};

void Put32At(Bytes& bytes, size_t at, uint32_t value)
{
    std::memcpy(&bytes[at], &value, 4);
}

// A file with an image, byte blocks, buffers, a nested texture and a collision image.
Bytes SampleFile()
{
    Z6Texture texture;
    texture.mName = "sample";
    texture.Create(4, 4, true, true);
    FillPattern(texture, 7);
    texture.mTplTextureData = {1, 2, 3};
    texture.mOpaqueData[0] = {4, 5};
    texture.SetCollisionImage(2, 1, {0xFF000000, 0});
    texture.mpCompanionTexture = std::make_unique<Z6Texture>();
    texture.mpCompanionTexture->SetCollisionImage(1, 1, {0xFF00FF00});
    texture.mpCompanionTexture->mTextureDataFormats.mFlags = 0x800;
    texture.mTextureDataFormats.Set(0x2 | 0x200 | 0x800 | 0x20);
    return Write(texture);
}

TEST_F(Z6TextureMutationTest, EveryTruncationFailsWithoutHarm)
{
    const Bytes file = SampleFile();
    Z6Texture whole;
    ASSERT_TRUE(Read(whole, file));
    for (size_t length = 0; length < file.size(); ++length) {
        Z6Texture texture;
        EXPECT_FALSE(Read(texture, Bytes(file.begin(), file.begin() + length))) << length << " bytes";
    }
}

// Offsets of the size fields in a file without an image: the three block
// sizes follow mType and mTextureDataFormats.
TEST_F(Z6TextureMutationTest, HugeSizesAreRefusedBeforeAnythingIsAllocated)
{
    Z6Texture texture;
    texture.mTextureDataFormats.mFlags = 0x2 | 0x200 | 0x800;
    texture.mTplTextureData = {1};
    texture.mOpaqueData[0] = {2};
    texture.SetCollisionImage(1, 1, {3});
    const Bytes file = Write(texture);
    // From the end: collision w, h, texel (12); buffer length and byte (5); block byte (1).
    const size_t collision = file.size() - 12;
    const size_t buffer = collision - 5;
    // Sampler block, two empty strings, tool props, two bools, four words,
    // flags, the Wii words and byte, mType, mTextureDataFormats.
    const size_t blockSize = 8 + 8 + 8 + 1 + 2 + 16 + 4 + 9 + 4 + 4;
    struct Case {
        size_t at;
        uint32_t value;
        const char* line;
    };
    for (const Case& c : {Case{blockSize, 0x7FFFFFFF, "a data block is larger than the file"},
                          Case{buffer, 0xFFFFFFF0, "a data buffer is larger than the file"},
                          Case{collision, 0xFFFFFFFF, "the collision image is larger than the file"},
                          Case{collision + 4, 0x40000000, "the collision image is larger than the file"}}) {
        Bytes bad = file;
        Put32At(bad, c.at, c.value);
        mCapture.Clear();
        Z6Texture read;
        EXPECT_FALSE(Read(read, bad)) << c.line;
        const auto lines = mCapture.Lines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const velmora_test::ConsoleLine& line) {
            return line.channel == "Render" && line.text.find(c.line) != std::string::npos;
        })) << c.line;
    }
}

// 2^31 x 2^31 texels of four bytes each: a byte count that wraps to 0 in 64 bits.
TEST_F(Z6TextureMutationTest, ACollisionImageWhoseByteCountWrapsIsRefusedWithOneLine)
{
    Z6Texture texture;
    texture.mTextureDataFormats.mFlags = 0x800;
    texture.SetCollisionImage(1, 1, {3});
    Bytes file = Write(texture);
    const size_t collision = file.size() - 12;
    Put32At(file, collision, 0x80000000u);
    Put32At(file, collision + 4, 0x80000000u);
    mCapture.Clear();
    Z6Texture read;
    EXPECT_FALSE(Read(read, file));
    EXPECT_TRUE(read.GetCollisionTexels().empty());
    ASSERT_EQ(mCapture.Lines().size(), 1u);
    EXPECT_EQ(mCapture.Lines()[0].channel, "Render");
    EXPECT_NE(mCapture.Lines()[0].text.find("the collision image is larger than the file"), std::string::npos);
}

TEST_F(Z6TextureMutationTest, NestingDeeperThanTheLimitIsRefused)
{
    // A texture announcing a bump map, then an empty bump map: the prefix
    // repeated makes a chain as deep as wanted.
    Z6Texture outer;
    outer.mTextureDataFormats.mFlags = 0;
    const Bytes leaf = Write(outer);
    outer.mpBumpMap = std::make_unique<Z6Texture>();
    outer.mpBumpMap->mTextureDataFormats.mFlags = 0;
    outer.mTextureDataFormats.mFlags = 0x8;
    const Bytes pair = Write(outer);
    const Bytes prefix(pair.begin(), pair.end() - leaf.size());

    auto chain = [&](int depth) {
        Bytes bytes;
        for (int i = 0; i < depth; ++i)
            bytes.insert(bytes.end(), prefix.begin(), prefix.end());
        bytes.insert(bytes.end(), leaf.begin(), leaf.end());
        return bytes;
    };
    Z6Texture allowed;
    EXPECT_TRUE(Read(allowed, chain(Z6Texture::kMaxNestingDepth)));
    mCapture.Clear();
    Z6Texture refused;
    EXPECT_FALSE(Read(refused, chain(10000)));
    ASSERT_EQ(mCapture.Lines().size(), 1u);
    EXPECT_NE(mCapture.Lines()[0].text.find("textures are nested too deep"), std::string::npos);
}

// Every byte changed in turn. A texel byte is only a colour: the file still
// reads, with that one texel changed. Whatever else a change does, a failed
// read fails the stream, where the loader sees it, and a file that reads
// gives a texture that writes and reads back to the same bytes.
TEST_F(Z6TextureMutationTest, FlippedBytesNeverCrash)
{
    const Bytes file = SampleFile();
    Z6Texture whole;
    ASSERT_TRUE(Read(whole, file));
    const std::vector<uint32_t> texels = Texels(whole);
    ASSERT_EQ(texels.size(), 16u);
    // Level 0 of the 4 x 4 A8R8G8B8 image follows the image's 128-byte header.
    const uint8_t magic[4] = {'D', 'D', 'S', ' '};
    const auto dds = std::search(file.begin(), file.end(), magic, magic + 4);
    ASSERT_NE(dds, file.end());
    const size_t firstTexel = size_t(dds - file.begin()) + 128;

    int read = 0, refused = 0;
    for (size_t at = 0; at < file.size(); ++at)
        for (uint8_t value : {uint8_t(0x00), uint8_t(0xFF), uint8_t(0x80), uint8_t(file[at] ^ 0x01)}) {
            if (value == file[at])
                continue;
            Bytes bad = file;
            bad[at] = value;
            Z6Texture texture;
            MetaStreamMemory stream(bad.data(), bad.size());
            const MetaOpResult result =
                Z6Texture::MetaOperation_Serialize(&texture, GetMetaClassDescription<Z6Texture>(), nullptr, &stream);
            if (result != eMetaOp_Succeed || stream.HasFailed()) {
                ++refused;
                EXPECT_TRUE(stream.HasFailed()) << "a failure the stream does not show, byte " << at;
                EXPECT_FALSE(at >= firstTexel && at < firstTexel + 64) << "texel byte " << at << " was refused";
                continue;
            }
            ++read;
            if (at >= firstTexel && at < firstTexel + 64) {
                std::vector<uint32_t> expected = texels;
                const size_t texel = (at - firstTexel) / 4, shift = 8 * ((at - firstTexel) % 4);
                expected[texel] = (expected[texel] & ~(0xFFu << shift)) | uint32_t(value) << shift;
                EXPECT_EQ(Texels(texture), expected) << "byte " << at;
            }
            const Bytes again = Write(texture);
            Z6Texture second;
            ASSERT_TRUE(Read(second, again)) << "byte " << at;
            EXPECT_EQ(Write(second), again) << "byte " << at;
        }
    EXPECT_GT(read, 0);
    EXPECT_GT(refused, 0);
}

} // namespace
