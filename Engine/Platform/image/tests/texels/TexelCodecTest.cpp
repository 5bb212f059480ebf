/*
 * Checks TexelCodec, which turns rows of packed texels into float Colors and back, and converts
 * rows between formats. The helpers code one texel at a time as an integer, so that expected
 * values can be written as hex constants. Fixed values pin each direction by itself; the round
 * trips then show that the two agree, after FillBits and WithoutMostNegative have adjusted the
 * expected bits for what encoding does not preserve. The random sources have fixed seeds, so a
 * failure repeats.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Platform/image/FormatHelpers.h"
#include "Platform/image/SurfaceFormatName.h"
#include "Platform/image/tests/ImageTestSupport.h"
#include "Platform/image/texels/TexelCodec.h"

using image_test::kPlainFormats;

namespace {

// Whole bytes only: a format with less than 8 bits per texel would give 0.
size_t Bytes(SurfaceFormat format)
{
    return GetFormatBitsPerPixel(format) / 8;
}

// The integer's lowest byte becomes the texel's first, as on a little-endian machine. Eight bytes
// are filled, so a 128-bit texel needs its own array.
Color Decode1(SurfaceFormat format, uint64_t bits)
{
    uint8_t texel[16] = {};
    std::memcpy(texel, &bits, 8);
    Color color;
    TexelCodec::DecodeRow(format, texel, 1, &color);
    return color;
}

// The buffer starts as zeros, so the bytes past a narrow texel read as 0 and the result compares
// directly with a constant. Of a texel wider than 64 bits, only the first half is returned.
uint64_t Encode1(SurfaceFormat format, Color color)
{
    uint8_t texel[16] = {};
    TexelCodec::EncodeRow(format, &color, 1, texel);
    uint64_t bits = 0;
    std::memcpy(&bits, texel, 8);
    return bits;
}

// Compares within a few units in the last place, since fractions such as 5 / 15 need not come out
// bit for bit.
void ExpectColor(Color c, float r, float g, float b, float a)
{
    EXPECT_FLOAT_EQ(c.r, r);
    EXPECT_FLOAT_EQ(c.g, g);
    EXPECT_FLOAT_EQ(c.b, b);
    EXPECT_FLOAT_EQ(c.a, a);
}

// Bits that a format keeps; the rest are written as fill.
uint64_t FillBits(SurfaceFormat format)
{
    // Decoding drops the X bits and encoding writes them as ones, so a round trip is expected to
    // set them: in X1R5G5B5, 0x7fff comes back as 0xffff.
    switch (format) {
    case eFormatX8R8G8B8:
    case eFormatX8B8G8R8:
    case eFormatX8L8V8U8: return 0xff000000;
    case eFormatX1R5G5B5: return 0x8000;
    case eFormatX4R4G4B4: return 0xf000;
    default: return 0;
    }
}

// The signed fields (shift, bits) of the bump formats.
std::vector<std::pair<int, int>> SignedFields(SurfaceFormat format)
{
    // Shifts count from the lowest bit. The unsigned fields, such as the luminance of L6V5U5 and
    // the alpha of A2W10V10U10, are left out because each of their values survives a round trip.
    switch (format) {
    case eFormatV8U8: return {{0, 8}, {8, 8}};
    case eFormatX8L8V8U8: return {{0, 8}, {8, 8}};
    case eFormatQ8W8V8U8: return {{0, 8}, {8, 8}, {16, 8}, {24, 8}};
    case eFormatL6V5U5: return {{0, 5}, {5, 5}};
    case eFormatV16U16: return {{0, 16}, {16, 16}};
    case eFormatA2W10V10U10: return {{0, 10}, {10, 10}, {20, 10}};
    case eFormatQ16W16V16U16: return {{0, 16}, {16, 16}, {32, 16}, {48, 16}};
    default: return {};
    }
}

// The most negative value of a signed field reads as -1, as the one above it
// does, and is written as that one: the texel with it so replaced.
uint64_t WithoutMostNegative(SurfaceFormat format, uint64_t bits)
{
    for (auto [shift, width] : SignedFields(format)) {
        // For 8 bits this is 0x80, -128. Adding one at the field's lowest bit gives 0x81, -127,
        // and cannot carry into the next field because the bits below the top one are all 0. So
        // 0x8080 in V8U8 becomes 0x8181.
        const uint64_t mostNegative = uint64_t(1) << (width - 1);
        if (((bits >> shift) & ((uint64_t(1) << width) - 1)) == mostNegative)
            bits += uint64_t(1) << shift;
    }
    return bits;
}

} // namespace

// Channels that a format lacks read as 1, except in A8, whose colour is black. The constants light
// one field at a time or give the fields different values, so swapped channels show: the same
// 0x80ff0033 has red 1 in A8R8G8B8 and blue 1 in A8B8G8R8.
TEST(TexelCodecTest, ChannelsDecodeToTheirPlaces)
{
    ExpectColor(Decode1(eFormatR5G6B5, 0xf800), 1, 0, 0, 1);
    ExpectColor(Decode1(eFormatR5G6B5, 0x07e0), 0, 1, 0, 1);
    ExpectColor(Decode1(eFormatA1R5G5B5, 0x801f), 0, 0, 1, 1);
    ExpectColor(Decode1(eFormatA4R4G4B4, 0x50f0), 0, 1, 0, 5 / 15.0f);
    ExpectColor(Decode1(eFormatA8R8G8B8, 0x80ff0033), 1, 0, 0x33 / 255.0f, 0x80 / 255.0f);
    ExpectColor(Decode1(eFormatA8B8G8R8, 0x80ff0033), 0x33 / 255.0f, 0, 1, 0x80 / 255.0f);
    ExpectColor(Decode1(eFormatR8G8B8, 0x102030), 0x10 / 255.0f, 0x20 / 255.0f, 0x30 / 255.0f, 1);
    ExpectColor(Decode1(eFormatA8, 0x7f), 0, 0, 0, 127 / 255.0f); // alpha alone is black
    ExpectColor(Decode1(eFormatL8, 0x33), 0.2f, 0.2f, 0.2f, 1);
    ExpectColor(Decode1(eFormatA8L8, 0xff00), 0, 0, 0, 1);
    ExpectColor(Decode1(eFormatA4L4, 0x3f), 1, 1, 1, 0.2f);
    // Bump formats: U, V (and W, Q) signed in r, g (b, a); luminance unsigned in b.
    ExpectColor(Decode1(eFormatV8U8, 0x817f), 1, -1, 1, 1);
    ExpectColor(Decode1(eFormatV8U8, 0x0080), -1, 0, 1, 1); // -128 is -1 too
    ExpectColor(Decode1(eFormatL6V5U5, 0xfc0f), 1, 0, 1, 1);
    ExpectColor(Decode1(eFormatL6V5U5, 0x0211), -1, -1, 0, 1);
    ExpectColor(Decode1(eFormatX8L8V8U8, 0x00ff0181), -1, 1 / 127.0f, 1, 1);
    ExpectColor(Decode1(eFormatQ8W8V8U8, 0x7f81007f), 1, 0, -1, 1);
    ExpectColor(Decode1(eFormatV16U16, 0x80017fff), 1, -1, 1, 1);
    ExpectColor(Decode1(eFormatR16F, 0x3c00), 1, 1, 1, 1);
    ExpectColor(Decode1(eFormatG16R16F, 0xc0003800), 0.5f, -2, 1, 1);
    ExpectColor(Decode1(eFormatR32F, 0x40490fdb), 3.14159274f, 1, 1, 1);
    const uint8_t wide[16] = {0, 0, 0x80, 0x3f, 0, 0, 0, 0x40, 0, 0, 0x40, 0x40, 0, 0, 0x80, 0x40};
    Color c;
    TexelCodec::DecodeRow(eFormatA32B32G32R32F, wide, 1, &c);
    ExpectColor(c, 1, 2, 3, 4);
}

TEST(TexelCodecTest, EncodingRoundsClampsAndFills)
{
    // 0.5 x 255 = 127.5 rounds up to 128, 0x80.
    EXPECT_EQ(Encode1(eFormatA8R8G8B8, {1, 0, 0.5f, 1}), 0xffff0080u);
    // Out-of-range values clamp to 0xff and 0, and NaN becomes 0; 0.2 x 255 = 51 is 0x33.
    EXPECT_EQ(Encode1(eFormatA8R8G8B8, {2, -1, NAN, 0.2f}), 0x33ff0000u);
    EXPECT_EQ(Encode1(eFormatX8R8G8B8, {0, 0, 0, 0}), 0xff000000u); // X bits are ones
    EXPECT_EQ(Encode1(eFormatX1R5G5B5, {0, 0, 1, 0}), 0x801fu);
    // 15.5 rounds to 16 and 31.5 to 32: 16 << 11 | 32 << 5 | 16 = 0x8410.
    EXPECT_EQ(Encode1(eFormatR5G6B5, {0.5f, 0.5f, 0.5f, 1}), 0x8410u);
    // -1 is written as -127, 0x81, and never as 0x80, so that 1 and -1 lie equally far from 0.
    EXPECT_EQ(Encode1(eFormatV8U8, {1, -1, 0, 0}), 0x817fu);
    EXPECT_EQ(Encode1(eFormatV8U8, {-2, NAN, 0, 0}), 0x0081u);
    EXPECT_EQ(Encode1(eFormatL6V5U5, {-1, 1, 1, 0}), 0xfdf1u);
    EXPECT_EQ(Encode1(eFormatR16F, {65504, 0, 0, 0}), 0x7bffu);
    // Halves do not clamp: 65504 is the largest finite one, and a value well above it becomes
    // infinity, 0x7c00.
    EXPECT_EQ(Encode1(eFormatR16F, {1e6f, 0, 0, 0}), 0x7c00u);
    EXPECT_EQ(Encode1(eFormatR16F, {-5.96046448e-08f, 0, 0, 0}), 0x8001u); // smallest subnormal
    EXPECT_EQ(Encode1(eFormatR16F, {1.00048828f, 0, 0, 0}), 0x3c00u);      // halfway: to even
    // Luminance weighs the colours; pure green is 0.7152.
    EXPECT_EQ(Encode1(eFormatL8, {0, 1, 0, 1}), 182u);
    EXPECT_EQ(Encode1(eFormatL8, {0.4f, 0.4f, 0.4f, 1}), 102u);
    EXPECT_EQ(Encode1(eFormatA8L8, {1, 1, 1, 0}), 0x00ffu);
}

// Decoding a texel and encoding it again gives back its bits, for every value
// of the small formats and many of the large: the two directions agree.
TEST(TexelCodecTest, DecodeThenEncodeGivesBackTheBits)
{
    std::mt19937_64 random(11);
    for (SurfaceFormat format : kPlainFormats) {
        SCOPED_TRACE(GetSurfaceFormatName(format));
        const size_t bytes = Bytes(format);
        // Texels of one or two bytes have at most 65536 values, so all are tried; wider ones get
        // 20000 random samples.
        const bool every = bytes <= 2;
        const uint64_t count = every ? (uint64_t(1) << (8 * bytes)) : 20000;
        for (uint64_t n = 0; n < count; ++n) {
            uint8_t texel[16];
            for (size_t i = 0; i < 16; i += 8) {
                const uint64_t word = every ? n : random();
                std::memcpy(texel + i, &word, 8);
            }
            // The odd bytes are the high bytes of the halves, and 0xbf clears the top exponent
            // bit. The exponent can then not be all ones, which rules out infinity and NaN and
            // keeps magnitudes below 2.
            if (format == eFormatR16F || format == eFormatG16R16F || format == eFormatA16B16G16R16F) {
                // NaN payloads are not kept: make every half finite.
                for (size_t i = 1; i < bytes; i += 2)
                    texel[i] &= 0xbf;
            }
            // The same for 32-bit floats, whose top exponent bit is bit 6 of every fourth byte.
            if (format == eFormatR32F || format == eFormatG32R32F || format == eFormatA32B32G32R32F) {
                for (size_t i = 3; i < bytes; i += 4)
                    texel[i] &= 0xbf;
            }
            Color color;
            TexelCodec::DecodeRow(format, texel, 1, &color);
            uint8_t again[16] = {};
            TexelCodec::EncodeRow(format, &color, 1, again);
            // Only the texel's own bytes are copied, as the rest of the source buffer may hold
            // random data that encoding never sees.
            uint64_t before = 0, after = 0;
            std::memcpy(&before, texel, bytes < 8 ? bytes : 8);
            std::memcpy(&after, again, bytes < 8 ? bytes : 8);
            before = WithoutMostNegative(format, before | FillBits(format));
            ASSERT_EQ(after, before) << std::hex << "texel 0x" << before;
            // Only a 128-bit texel has a second half. It is compared as it stands, because the
            // formats with fill bits or signed fields fit in 64 bits.
            if (bytes > 8) {
                ASSERT_EQ(std::memcmp(texel + 8, again + 8, bytes - 8), 0);
            }
        }
    }
}

TEST(TexelCodecTest, SignedChannelsKeepEveryValueButTheMostNegative)
{
    for (int value = -128; value <= 127; ++value) {
        // V gets another value, between -63 and 64, so that a mix-up of the two bytes would show
        // in U.
        const uint64_t bits = uint8_t(value) | uint64_t(uint8_t(-value / 2)) << 8;
        const uint64_t again = Encode1(eFormatV8U8, Decode1(eFormatV8U8, bits));
        const int u = int8_t(again & 0xff);
        EXPECT_EQ(u, value == -128 ? -127 : value);
    }
    for (int u = -16; u < 16; ++u) {
        // Masking with 31 gives the five-bit two's complement of u. The luminance of 42 above it
        // has to come back unchanged, so the whole texel is compared; for -16, binary 10000, the
        // field becomes 17, binary 10001, which is -15.
        const uint64_t bits = uint64_t(u & 31) | uint64_t(0x2a) << 10;
        const uint64_t again = Encode1(eFormatL6V5U5, Decode1(eFormatL6V5U5, bits));
        EXPECT_EQ(again, u == -16 ? (bits & ~uint64_t(31)) | 17 : bits) << u;
    }
}

// The shuffles of the 8-bit layouts give what decoding and encoding give.
TEST(TexelCodecTest, FastPathsAgreeWithTheGeneralPath)
{
    const SurfaceFormat bytesFormats[] = {eFormatA8R8G8B8, eFormatX8R8G8B8, eFormatA8B8G8R8, eFormatX8B8G8R8,
                                          eFormatR8G8B8};
    std::mt19937 random(5);
    std::vector<uint8_t> source(64 * 4);
    for (uint8_t& b : source)
        b = uint8_t(random());
    for (SurfaceFormat from : bytesFormats) {
        for (SurfaceFormat to : bytesFormats) {
            if (from == to)
                continue;
            SCOPED_TRACE(std::string(GetSurfaceFormatName(from)) + " to " + GetSurfaceFormatName(to));
            // Both buffers have room for four bytes a texel. R8G8B8 fills 192 of the 256, and
            // comparing whole vectors also shows that neither path wrote a different tail.
            std::vector<uint8_t> fast(64 * 4), general(64 * 4);
            TexelCodec::ConvertRow(from, source.data(), to, fast.data(), 64);
            std::vector<Color> texels(64);
            TexelCodec::DecodeRow(from, source.data(), 64, texels.data());
            TexelCodec::EncodeRow(to, texels.data(), 64, general.data());
            EXPECT_EQ(fast, general);
        }
    }
}

// DecodeRow leaves a signed channel at -1 to 1, but ConvertRow to an unsigned format maps that
// range onto 0 to 1, so -1 becomes 0 and 0 becomes 127.5, rounded to 128. The way back reverses
// it: 255 gives 0x7f and 0 gives 0x81.
TEST(TexelCodecTest, SignedChannelsConvertToColoursAndBack)
{
    const uint8_t bump[2] = {0x7f, 0x81}; // U = 1, V = -1
    uint8_t argb[4];
    TexelCodec::ConvertRow(eFormatV8U8, bump, eFormatA8R8G8B8, argb, 1);
    EXPECT_EQ(argb[2], 255); // red: U
    EXPECT_EQ(argb[1], 0);   // green: V
    EXPECT_EQ(argb[0], 255); // blue: a bump map has none, sampled as 1
    EXPECT_EQ(argb[3], 255);
    uint8_t back[2];
    TexelCodec::ConvertRow(eFormatA8R8G8B8, argb, eFormatV8U8, back, 1);
    EXPECT_EQ(back[0], 0x7f);
    EXPECT_EQ(back[1], 0x81);
    // The luminance of X8L8V8U8 is unsigned and stays as it is.
    const uint8_t xlvu[4] = {0x00, 0x00, 0x40, 0x00};
    TexelCodec::ConvertRow(eFormatX8L8V8U8, xlvu, eFormatA8R8G8B8, argb, 1);
    EXPECT_EQ(argb[0], 0x40);
    EXPECT_EQ(argb[2], 128); // U 0 is the middle
}

TEST(TexelCodecTest, WhatIsConvertible)
{
    for (SurfaceFormat format : kPlainFormats)
        EXPECT_TRUE(TexelCodec::IsPlainFormat(format)) << GetSurfaceFormatName(format);
    // DXT texels exist only within 4 x 4 blocks, so these formats convert but are not plain.
    for (SurfaceFormat format : {eFormatDXT1, eFormatDXT2, eFormatDXT3, eFormatDXT4, eFormatDXT5}) {
        EXPECT_FALSE(TexelCodec::IsPlainFormat(format));
        EXPECT_TRUE(TexelCodec::IsConvertibleFormat(format));
    }
    for (SurfaceFormat format : {eFormatUnknown, eFormatP8, eFormatA8P8, eFormatD24S8, eFormatYUY2, eFormatCxV8U8,
                                 eFormatIndex16, eFormatMulti2ARGB8})
        EXPECT_FALSE(TexelCodec::IsConvertibleFormat(format)) << int(format);
}
