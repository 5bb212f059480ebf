#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "Platform/image/texels/BlockCompression.h"

namespace {

using Rgba = std::array<int, 4>;

Rgba TexelOf(const uint8_t rgba[64], int i)
{
    return {rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2], rgba[i * 4 + 3]};
}

// A colour block: two 5:6:5 end points, then 2-bit indices, texel 0 lowest.
void PutColourBlock(uint8_t* block, uint16_t c0, uint16_t c1, const int (&indices)[16])
{
    block[0] = uint8_t(c0);
    block[1] = uint8_t(c0 >> 8);
    block[2] = uint8_t(c1);
    block[3] = uint8_t(c1 >> 8);
    for (int row = 0; row < 4; ++row) {
        uint8_t bits = 0;
        for (int col = 0; col < 4; ++col)
            bits |= uint8_t(indices[row * 4 + col] << (2 * col));
        block[4 + row] = bits;
    }
}

constexpr int kIndices[16] = {0, 1, 2, 3, 3, 2, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1};

} // namespace

// The palette of a four-colour block is the two end points widened by bit
// replication and the colours a third and two thirds between them.
TEST(BlockCompressionTest, AKnownDxt1BlockDecodesToExactColours)
{
    uint8_t block[8];
    PutColourBlock(block, 0xf800, 0x001f, kIndices); // red, blue
    uint8_t rgba[64];
    BlockCompression::DecodeBlock(eFormatDXT1, block, rgba);
    const Rgba palette[4] = {{255, 0, 0, 255}, {0, 0, 255, 255}, {170, 0, 85, 255}, {85, 0, 170, 255}};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(TexelOf(rgba, i), palette[kIndices[i]]) << "texel " << i;

    // An end point with mid-range bits: 5:6:5 (12, 40, 7) widens to (99, 162, 57).
    PutColourBlock(block, uint16_t(12 << 11 | 40 << 5 | 7), 0, kIndices);
    BlockCompression::DecodeBlock(eFormatDXT1, block, rgba);
    EXPECT_EQ(TexelOf(rgba, 0), (Rgba{99, 162, 57, 255}));
    EXPECT_EQ(TexelOf(rgba, 2), (Rgba{66, 108, 38, 255})); // two thirds of the first, truncated
}

// With the first end point not above the second, the block has three colours
// and transparent black.
TEST(BlockCompressionTest, AThreeColourDxt1BlockHasTransparentBlack)
{
    uint8_t block[8];
    PutColourBlock(block, 0x001f, 0xf800, kIndices);
    uint8_t rgba[64];
    BlockCompression::DecodeBlock(eFormatDXT1, block, rgba);
    const Rgba palette[4] = {{0, 0, 255, 255}, {255, 0, 0, 255}, {127, 0, 127, 255}, {0, 0, 0, 0}};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(TexelOf(rgba, i), palette[kIndices[i]]) << "texel " << i;
}

TEST(BlockCompressionTest, Dxt3AlphaIsFourBitsAndDxt5AlphaIsInterpolated)
{
    uint8_t dxt3[16] = {};
    for (int i = 0; i < 8; ++i)
        dxt3[i] = uint8_t((2 * i) | (2 * i + 1) << 4); // texel i has alpha i
    PutColourBlock(dxt3 + 8, 0xffff, 0xffff, kIndices);
    uint8_t rgba[64];
    BlockCompression::DecodeBlock(eFormatDXT3, dxt3, rgba);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(rgba[i * 4 + 3], i * 17) << "texel " << i;
    BlockCompression::DecodeBlock(eFormatDXT2, dxt3, rgba); // coded as DXT3
    EXPECT_EQ(rgba[5 * 4 + 3], 85);

    // Alpha end points 255 and 0: six steps between; texel i takes code i % 8.
    uint8_t dxt5[16] = {255, 0};
    uint64_t codes = 0;
    for (int i = 0; i < 16; ++i)
        codes |= uint64_t(i % 8) << (3 * i);
    for (int i = 0; i < 6; ++i)
        dxt5[2 + i] = uint8_t(codes >> (8 * i));
    PutColourBlock(dxt5 + 8, 0, 0, kIndices);
    BlockCompression::DecodeBlock(eFormatDXT5, dxt5, rgba);
    const int alpha[8] = {255, 0, 218, 182, 145, 109, 72, 36}; // ((7 - k) * 255) / 7
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(rgba[i * 4 + 3], alpha[i % 8]) << "texel " << i;
    // End points the other way round: four steps, then 0 and 255.
    dxt5[0] = 0;
    dxt5[1] = 255;
    BlockCompression::DecodeBlock(eFormatDXT5, dxt5, rgba);
    const int alpha6[8] = {0, 255, 51, 102, 153, 204, 0, 255};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(rgba[i * 4 + 3], alpha6[i % 8]) << "texel " << i;
}

TEST(BlockCompressionTest, EncodingKeepsSolidColoursAndComesCloseOnGradients)
{
    uint8_t solid[64], block[16], back[64];
    for (int i = 0; i < 16; ++i) {
        solid[i * 4] = 255;
        solid[i * 4 + 1] = 0;
        solid[i * 4 + 2] = 255;
        solid[i * 4 + 3] = 255;
    }
    for (SurfaceFormat format : {eFormatDXT1, eFormatDXT3, eFormatDXT5}) {
        BlockCompression::EncodeBlock(format, solid, 0xffff, block);
        BlockCompression::DecodeBlock(format, block, back);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(back[i], solid[i]) << "byte " << i;
    }

    uint8_t ramp[64];
    for (int i = 0; i < 16; ++i) {
        ramp[i * 4] = uint8_t(i * 16);
        ramp[i * 4 + 1] = uint8_t(255 - i * 16);
        ramp[i * 4 + 2] = 64;
        ramp[i * 4 + 3] = uint8_t(i * 17);
    }
    // Sixteen steps of colour onto four and of alpha onto eight: within half a
    // step of each.
    BlockCompression::EncodeBlock(eFormatDXT5, ramp, 0xffff, block);
    BlockCompression::DecodeBlock(eFormatDXT5, block, back);
    for (int i = 0; i < 64; ++i)
        EXPECT_LE(std::abs(back[i] - ramp[i]), i % 4 == 3 ? 20 : 44) << "byte " << i;

    // DXT1 keeps one bit of alpha.
    ramp[3] = 0;
    ramp[7] = 200;
    BlockCompression::EncodeBlock(eFormatDXT1, ramp, 0xffff, block);
    BlockCompression::DecodeBlock(eFormatDXT1, block, back);
    EXPECT_EQ(back[3], 0);
    EXPECT_EQ(back[7], 255);
}
