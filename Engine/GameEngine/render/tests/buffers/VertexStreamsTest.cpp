/*
 * Checks the decoders that turn delta-packed texture coordinates, weights, normals and indices
 * back into plain arrays. A test describes runs of deltas and has the encoder helpers pack them,
 * or writes the bits by hand, then reads the block through a memory stream and decodes it for a
 * given vertex count. Expected values are summed here with a separate form of the delta formula,
 * so the decoder is not checked against itself. Reading and decoding fail separately: a block may
 * read well and still be refused when it is decoded.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/codec/DequantizeBits.h"
#include "meta/MetaStreamMemory.h"
#include "render/buffers/CompressedIndexStream.h"
#include "render/buffers/VertexDeltaStream.h"
#include "render/tests/buffers/support/VertexStreamEncoder.h"

using namespace render_test;

namespace {

// Lays each word out with its low byte first whatever the host's byte order, so 0x1B3 becomes B3
// 01 00 00.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> bytes;
    for (uint32_t word : words)
        for (int b = 0; b < 4; ++b)
            bytes.push_back(uint8_t(word >> (8 * b)));
    return bytes;
}

// Callers pass temporary byte vectors and decode after this returns, so a block that merely
// pointed into the bytes would dangle by then.
bool ReadBlock(const std::vector<uint8_t>& bytes, VertexDeltaStream& block)
{
    MetaStreamMemory stream(bytes.data(), bytes.size());
    return block.Read(stream) && !stream.HasFailed();
}

// The symmetric delta as the format states it.
float Delta(uint32_t field, uint32_t width, float range)
{
    // A zero width makes the mask 0, and the division below would be 0 / 0.
    if (width == 0)
        return 0.0f;
    // The shift is done in 64 bits because a width of 32 would be undefined on a 32-bit 1.
    const float mask = float((uint64_t(1) << width) - 1);
    // Field 0 gives -range and a field of all ones gives +range. Width 2 and range 1 give -1,
    // -1/3, 1/3 and 1, so no field means exactly zero; an unchanged component needs width 0.
    return -range + 2.0f * range * float(field) / mask;
}

} // namespace

TEST(VertexStreamsTest, TexCoordsFromHandWrittenBits)
{
    // Range bits 0 (a quantised scale is the maximum, 1), x and y widths in
    // 2-bit fields, run lengths in 2 bits; first (0.5, 0.25). One run,
    // quantised, x width 1, y width 2, length 1: x = 1, y = 1.
    DeltaStreamHeader header;
    header.mRangeBits = 0;
    header.mXWidthBits = 2;
    header.mYWidthBits = 2;
    header.mRunBits = 2;
    header.mFirst[0] = 0.5f;
    header.mFirst[1] = 0.25f;
    VertexDeltaStream block;
    // The fields are taken from the lowest bit up. 0x1B3 yields 1 (quantised), 1 (x width), 2 (y
    // width), 1 (length), 1 (x) and 1 (y).
    ASSERT_TRUE(ReadBlock(DeltaBlock(header, Words({0x1B3})), block));
    float out[4] = {};
    ASSERT_TRUE(DecodeTexCoordStream(block, 2, reinterpret_cast<uint8_t*>(out), 8));
    EXPECT_EQ(out[0], 0.5f);
    EXPECT_EQ(out[1], 0.25f);
    EXPECT_EQ(out[2], 1.5f);
    // Field 1 of width 2 is -1 + 2 x 1/3 = -1/3, while x, one bit wide, moves by the full +1.
    EXPECT_FLOAT_EQ(out[3], 0.25f - 1.0f / 3.0f);
}

TEST(VertexStreamsTest, TexCoordRunsAccumulateAcrossScales)
{
    DeltaStreamHeader header;
    header.mRangeBits = 4;
    header.mRangeMin = 0.0f;
    header.mRangeMax = 3.0f;
    header.mFirst[0] = 1.0f;
    header.mFirst[1] = -1.0f;
    // The scale field 5 of 15 gives a range of 1, so the x fields 7 and 0 move u from 1 to 2 and
    // back to 1. The y width is 0, which keeps v at -1 and takes no bits.
    DeltaRun quantised{true, 5, 0.0f, 3, 0, {{0, 7, 0}, {0, 0, 0}}};
    // The second run carries its range as a plain float and continues from the last vertex of the
    // first run, not from the header's first value: u ends near 0.9167 and v at -0.95.
    DeltaRun raw{false, 0, 0.25f, 2, 4, {{0, 1, 9}}};
    const std::vector<uint8_t> bytes = DeltaBlock(header, DeltaBits(DeltaKind::eTexCoords, header, {quantised, raw}));
    VertexDeltaStream block;
    ASSERT_TRUE(ReadBlock(bytes, block));
    std::vector<float> out(4 * 2);
    ASSERT_TRUE(DecodeTexCoordStream(block, 4, reinterpret_cast<uint8_t*>(out.data()), 8));
    const float range = 3.0f * 5.0f / 15.0f; // 0 + (3 - 0) x 5 / 15
    float u = 1.0f, v = -1.0f;
    std::vector<float> expected = {u, v};
    for (uint32_t x : {7u, 0u}) {
        u += Delta(x, 3, range);
        v += Delta(0, 0, range);
        expected.insert(expected.end(), {u, v});
    }
    u += Delta(1, 2, 0.25f);
    v += Delta(9, 4, 0.25f);
    expected.insert(expected.end(), {u, v});
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
}

// Two weights are stored per vertex and the third is derived as one minus their sum. A set flag in
// an entry repeats the previous vertex, so its x and y fields do not count.
TEST(VertexStreamsTest, WeightsRepeatWholeRunsAndKeepTheSumAtOne)
{
    DeltaStreamHeader header;
    header.mFirst[0] = 0.5f;
    header.mFirst[1] = 0.25f;
    // A run whose entries all repeat, then one with a change and a repeat.
    DeltaRun repeats{false, 0, 0.5f, 4, 4, {{1, 0, 0}, {1, 0, 0}}};
    // Field 15 of width 4 is +0.5 and field 0 is -0.5, giving weights of 1, -0.25 and 0.25. The
    // negative weight must come through unclamped.
    DeltaRun change{false, 0, 0.5f, 4, 4, {{0, 15, 0}, {1, 0, 0}}};
    const std::vector<uint8_t> bytes = DeltaBlock(header, DeltaBits(DeltaKind::eWeights, header, {repeats, change}));
    VertexDeltaStream block;
    ASSERT_TRUE(ReadBlock(bytes, block));
    std::vector<float> out(5 * 4, -9.0f);
    // A stride of 16: the fourth float of each vertex stays untouched.
    ASSERT_TRUE(DecodeWeightStream(block, 5, reinterpret_cast<uint8_t*>(out.data()), 16));
    const float first[3] = {0.5f, 0.25f, 0.25f};
    for (int vertex = 0; vertex < 3; ++vertex)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(out[size_t(vertex * 4 + i)], first[i]) << vertex;
    const float w0 = 0.5f + 0.5f, w1 = 0.25f - 0.5f;
    for (int vertex = 3; vertex < 5; ++vertex) {
        EXPECT_FLOAT_EQ(out[size_t(vertex * 4)], w0);
        EXPECT_FLOAT_EQ(out[size_t(vertex * 4 + 1)], w1);
        EXPECT_FLOAT_EQ(out[size_t(vertex * 4 + 2)], 1.0f - w0 - w1);
        EXPECT_EQ(out[size_t(vertex * 4 + 3)], -9.0f);
    }
}

TEST(VertexStreamsTest, NormalsAddTheirDeltasToThePreviousOrTheReferenceAngles)
{
    // A normal is stored as two angles and decoded to a unit vector. The flag of an entry picks
    // the base its deltas are added to: 1 for the previous vertex, 0 for the reference angles at
    // the vertex's own index.
    DeltaStreamHeader header;
    header.mFirst[0] = 0.0f;
    header.mFirst[1] = 0.0f;
    // Vertex 1 from its reference, vertex 2 from vertex 1, vertex 3 from a
    // reference the caller does not have, which reads as (0, 0).
    DeltaRun run{false, 0, 1.0f, 2, 2, {{0, 3, 0}, {1, 0, 3}, {0, 1, 2}}};
    const std::vector<uint8_t> bytes = DeltaBlock(header, DeltaBits(DeltaKind::eNormals, header, {run}));
    VertexDeltaStream block;
    ASSERT_TRUE(ReadBlock(bytes, block));
    // Three pairs of angles for four vertices. The first pair is never a base, since vertex 0
    // comes from the header; its 9s would show up if it were used.
    const float reference[6] = {9.0f, 9.0f, 0.5f, 1.0f, 2.0f, 2.0f};
    std::vector<float> out(4 * 3);
    ASSERT_TRUE(DecodeNormalStream(block, 4, reference, 3, reinterpret_cast<uint8_t*>(out.data()), 12));
    const float angles[4][2] = {{0.0f, 0.0f},
                                {0.5f + 1.0f, 1.0f - 1.0f},
                                {1.5f - 1.0f, 0.0f + 1.0f},
                                {0.0f + Delta(1, 2, 1.0f), 0.0f + Delta(2, 2, 1.0f)}};
    for (int vertex = 0; vertex < 4; ++vertex) {
        const float a = angles[vertex][0], b = angles[vertex][1];
        EXPECT_FLOAT_EQ(out[size_t(vertex * 3)], std::cos(a) * std::sin(b)) << vertex;
        EXPECT_FLOAT_EQ(out[size_t(vertex * 3 + 1)], std::sin(a) * std::sin(b)) << vertex;
        EXPECT_FLOAT_EQ(out[size_t(vertex * 3 + 2)], std::cos(b)) << vertex;
    }
}

TEST(VertexStreamsTest, IndicesFromHandWrittenBitsAndRoundTrips)
{
    // First 5; one run of width 2, length 2: +3, -1.
    ByteWriter hand;
    hand.Put<uint16_t>(5);
    hand.PutBlock(Words({0xF022}));
    CompressedIndexStream block;
    {
        MetaStreamMemory stream(hand.mBytes.data(), hand.mBytes.size());
        ASSERT_TRUE(block.Read(stream));
    }
    // The first index stands outside the runs, so three indices need two deltas: 5, 5 + 3 = 8, 8 -
    // 1 = 7.
    uint16_t out[3] = {};
    ASSERT_TRUE(DecodeIndexStream(block, 3, out));
    EXPECT_EQ(std::vector<uint16_t>(out, out + 3), (std::vector<uint16_t>{5, 8, 7}));

    // Steps of +37 with a drop of 963 at each wrap past 1000 make the encoder handle small and
    // large deltas of both signs.
    std::vector<uint16_t> indices;
    for (int i = 0; i < 300; ++i)
        indices.push_back(uint16_t((i * 37) % 1000));
    const std::vector<uint8_t> bytes = IndexBlock(indices);
    MetaStreamMemory stream(bytes.data(), bytes.size());
    // The block still holds the hand-written stream, so this also shows that a second Read
    // replaces the first.
    ASSERT_TRUE(block.Read(stream));
    std::vector<uint16_t> decoded(indices.size());
    ASSERT_TRUE(DecodeIndexStream(block, uint32_t(decoded.size()), decoded.data()));
    EXPECT_EQ(decoded, indices);
}

TEST(VertexStreamsTest, HostileStreamsAreRefused)
{
    DeltaStreamHeader header;
    DeltaRun run{false, 0, 1.0f, 3, 3, {{0, 1, 1}, {0, 2, 2}}};
    const std::vector<uint8_t> bits = DeltaBits(DeltaKind::eTexCoords, header, {run});
    std::vector<float> out(16);
    auto* target = reinterpret_cast<uint8_t*>(out.data());
    VertexDeltaStream block;

    // A run longer than the vertices left, and vertices the bits do not hold.
    ASSERT_TRUE(ReadBlock(DeltaBlock(header, bits), block));
    // The run has two entries, and the first vertex comes from the header, so the block describes
    // exactly three vertices. Asking for 2 leaves room for one entry, and asking for 5 needs two
    // more than there are.
    EXPECT_FALSE(DecodeTexCoordStream(block, 2, target, 8));
    EXPECT_FALSE(DecodeTexCoordStream(block, 5, target, 8));
    EXPECT_TRUE(DecodeTexCoordStream(block, 3, target, 8));

    // Field widths past 32 bits, in the header or in a run.
    DeltaStreamHeader wide = header;
    wide.mXWidthBits = 33;
    // Bad widths pass Read and are caught by the decoder, so a caller must check both results.
    ASSERT_TRUE(ReadBlock(DeltaBlock(wide, bits), block));
    EXPECT_FALSE(DecodeTexCoordStream(block, 3, target, 8));
    DeltaStreamHeader sixBits = header;
    // A six-bit width field can hold up to 63, which lets the run itself claim a width of 40.
    sixBits.mXWidthBits = 6;
    DeltaRun tooWide{false, 0, 1.0f, 40, 0, {{0, 1, 0}}};
    ASSERT_TRUE(ReadBlock(DeltaBlock(sixBits, DeltaBits(DeltaKind::eWeights, sixBits, {tooWide})), block));
    EXPECT_FALSE(DecodeWeightStream(block, 2, target, 12));

    // Runs of length 0 until the bits end do not spin.
    DeltaRun empty{false, 0, 1.0f, 0, 0, {}};
    // A run of length 0 uses up bits without producing a vertex, so a decoder that waited for
    // vertices alone would never finish.
    ASSERT_TRUE(ReadBlock(DeltaBlock(header, DeltaBits(DeltaKind::eNormals, header, {empty, empty})), block));
    EXPECT_FALSE(DecodeNormalStream(block, 2, nullptr, 0, target, 12));

    // A byte count past the end of the stream, and a block cut short.
    std::vector<uint8_t> whole = DeltaBlock(header, bits);
    std::vector<uint8_t> cut(whole.begin(), whole.end() - 1);
    MetaStreamMemory shortStream(cut.data(), cut.size());
    EXPECT_FALSE(block.Read(shortStream));
    EXPECT_TRUE(shortStream.HasFailed());
    std::vector<uint8_t> headerOnly(whole.begin(), whole.begin() + 10);
    MetaStreamMemory truncated(headerOnly.data(), headerOnly.size());
    EXPECT_FALSE(block.Read(truncated));
    EXPECT_TRUE(truncated.HasFailed());

    // Indices: a run past the count, a cut stream.
    const std::vector<uint8_t> indexBytes = IndexBlock({1, 2, 3, 4});
    CompressedIndexStream indices;
    MetaStreamMemory indexStream(indexBytes.data(), indexBytes.size());
    ASSERT_TRUE(indices.Read(indexStream));
    // Sized for the largest count asked for below, so indices written before a refusal still land
    // inside the array.
    uint16_t decoded[8];
    EXPECT_FALSE(DecodeIndexStream(indices, 3, decoded));
    EXPECT_FALSE(DecodeIndexStream(indices, 8, decoded));
    EXPECT_TRUE(DecodeIndexStream(indices, 4, decoded));
}
