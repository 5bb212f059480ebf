#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/codec/BitBuffer.h"
#include "core/codec/DecodeVertexKeys.h"
#include "core/codec/DequantizeBits.h"

namespace {

// Written out bit by bit: scale field 0 bits; x, y, z width fields 1 bit
// each; run length 2 bits; range [0, 1]. One run: raw scale 2.0, widths
// x 1, y 1, z 0, length 2; vertex 0 carries x = 1, y = 0 (deltas +2, -2);
// vertex 1 repeats it.
const uint32_t kTwoVertices[4] = {0x00004490, 0x00000000, 0x00007F00, 0x054D0000};

std::vector<float> Decode(const uint32_t* words, uint32_t wordCount, uint32_t vertices, bool& ok, uint32_t stride = 12)
{
    std::vector<uint8_t> bytes(wordCount * 4);
    if (!bytes.empty())
        std::memcpy(bytes.data(), words, bytes.size());
    BitBuffer bits;
    bits.SetBuffer(bytes.data(), uint32_t(bytes.size()));
    std::vector<float> out(vertices * stride / 4, -7.0f);
    ok = DecodeVertexKeys(out.data(), vertices, stride, bits);
    return out;
}

} // namespace

TEST(DecodeVertexKeysTest, ReadsHandWrittenBits)
{
    bool ok = false;
    const std::vector<float> out = Decode(kTwoVertices, 4, 2, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(out, (std::vector<float>{2.0f, -2.0f, 0.0f, 2.0f, -2.0f, 0.0f}));
}

TEST(DecodeVertexKeysTest, WritesAtTheStrideAndLeavesTheGaps)
{
    bool ok = false;
    const std::vector<float> out = Decode(kTwoVertices, 4, 2, ok, 16);
    ASSERT_TRUE(ok);
    EXPECT_EQ(out, (std::vector<float>{2.0f, -2.0f, 0.0f, -7.0f, 2.0f, -2.0f, 0.0f, -7.0f}));
}

TEST(DecodeVertexKeysTest, RefusesShortStreamsAndRunsPastTheLastVertex)
{
    bool ok = true;
    Decode(kTwoVertices, 3, 2, ok);
    EXPECT_FALSE(ok) << "truncated";
    ok = true;
    Decode(kTwoVertices, 4, 1, ok);
    EXPECT_FALSE(ok) << "a run of 2 for 1 vertex";
    ok = true;
    Decode(kTwoVertices, 4, 3, ok);
    EXPECT_FALSE(ok) << "a third vertex the bits do not hold";
    const uint32_t none[1] = {0};
    ok = true;
    Decode(none, 0, 4, ok);
    EXPECT_FALSE(ok) << "no bits at all";
}

TEST(DequantizeSymmetricTest, SpansTheScale)
{
    EXPECT_EQ(DequantizeSymmetric(0, 0, 5.0f), 0.0f);
    EXPECT_EQ(DequantizeSymmetric(0, 3, 2.0f), -2.0f);
    EXPECT_EQ(DequantizeSymmetric(7, 3, 2.0f), 2.0f);
    EXPECT_FLOAT_EQ(DequantizeSymmetric(3, 2, 1.5f), 1.5f);
    EXPECT_FLOAT_EQ(DequantizeSymmetric(1, 2, 3.0f), -1.0f);
    EXPECT_EQ(DequantizeSymmetric(0xFFFFFFFFu, 32, 1.0f), 1.0f);
}
