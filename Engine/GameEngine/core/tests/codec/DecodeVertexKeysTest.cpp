/*
 * Feeds hand-made bit streams to DecodeVertexKeys and checks positions, stride handling, stop
 * conditions and refusals. A stream is a header with field sizes and a range, then runs; each run
 * has a scale, three widths and a length, followed by its vertices. A vertex starts with one flag
 * bit: 1 repeats the previous position, 0 is followed by x, y and z deltas that are added to it.
 * Decode serves the fixed words, while Bits composes streams field by field.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/codec/BitBuffer.h"
#include "core/codec/DecodeVertexKeys.h"
#include "core/tests/support/BitWriter.h"

namespace {

// Written out bit by bit: scale field 0 bits; x, y, z width fields 1 bit
// each; run length 2 bits; range [0, 1]. One run: raw scale 2.0, widths
// x 1, y 1, z 0, length 2; vertex 0 carries x = 1, y = 0 (deltas +2, -2);
// vertex 1 repeats it.
const uint32_t kTwoVertices[4] = {0x00004490, 0x00000000, 0x00007F00, 0x054D0000};

// The stride is in bytes, so each vertex takes stride / 4 floats. The output starts as -7 to make
// floats the decoder skipped visible, and the byte copy is exactly wordCount words long so that a
// truncated stream really ends there.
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

struct Bits : core_test::BitWriter {
    // Scale size 0, width sizes 6, run size 8, range [0, 1].
    void Header()
    {
        Write(0, 4);
        Write(6, 3), Write(6, 3), Write(6, 3);
        Write(8, 4);
        WriteFloat(0.0f), WriteFloat(1.0f);
    }
    // Writes only the run's header; the caller appends the vertices. The six-bit width fields can
    // hold values up to 63, which lets a test ask for a width of 33.
    void Run(float scale, uint32_t wx, uint32_t wy, uint32_t wz, uint32_t length)
    {
        Write(0, 1);
        WriteFloat(scale);
        Write(wx, 6), Write(wy, 6), Write(wz, 6);
        Write(length, 8);
    }
};

} // namespace

TEST(DecodeVertexKeysTest, ReadsHandWrittenBits)
{
    bool ok = false;
    // The last word holds vertex 0 in bits 23 to 25 (flag 0, x 1, y 0) and vertex 1 in bit 26
    // alone, a repeat flag. The z width of 0 takes no bits and gives no delta.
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

// Stored streams whose last run overshoots still load; nothing past the
// vertex count is written.
TEST(DecodeVertexKeysTest, StopsARunAtTheLastVertex)
{
    bool ok = false;
    const std::vector<float> out = Decode(kTwoVertices, 4, 1, ok);
    ASSERT_TRUE(ok) << "a run of 2 for 1 vertex";
    EXPECT_EQ(out, (std::vector<float>{2.0f, -2.0f, 0.0f}));
}

TEST(DecodeVertexKeysTest, RefusesShortStreams)
{
    bool ok = true;
    // Three words are 96 bits, which end inside the run's scale at bits 82 to 113.
    Decode(kTwoVertices, 3, 2, ok);
    EXPECT_FALSE(ok) << "truncated";
    ok = true;
    // The run covers two vertices and ends at bit 123; the five bits left cannot hold another run
    // header.
    Decode(kTwoVertices, 4, 3, ok);
    EXPECT_FALSE(ok) << "a third vertex the bits do not hold";
    const uint32_t none[1] = {0};
    ok = true;
    Decode(none, 0, 4, ok);
    EXPECT_FALSE(ok) << "no bits at all";
}

TEST(DecodeVertexKeysTest, StopsALongRunAtTheVertexCountAndReadsNoFurther)
{
    Bits b;
    b.Header();
    b.Run(1.0f, 1, 1, 1, 9);                                    // longer than the two vertices
    b.Write(0, 1), b.Write(1, 1), b.Write(0, 1), b.Write(1, 1); // (1, -1, 1)
    // With width 1 and scale 1, a 0 bit means -1 and a 1 bit means +1. This delta is added to (1,
    // -1, 1) and gives (2, 0, 2).
    b.Write(0, 1), b.Write(1, 1), b.Write(1, 1), b.Write(1, 1); // + (1, 1, 1)
    std::vector<uint8_t> bytes = b.GetBytes();
    BitBuffer bits;
    bits.SetBuffer(bytes.data(), uint32_t(bytes.size()));
    float out[2][5] = {};
    ASSERT_TRUE(DecodeVertexKeys(&out[0][0], 2, 20, bits));
    // Header 81 bits, run header 59 and two vertices of 4 make 148. The seven further vertices the
    // run announces must not be read.
    EXPECT_EQ(bits.GetPosition(), b.GetBitCount());
    const float want[2][5] = {{1, -1, 1, 0, 0}, {2, 0, 2, 0, 0}};
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(out[i][k], want[i][k]) << i << "/" << k;
}

TEST(DecodeVertexKeysTest, RefusesStreamsOutsideTheFormat)
{
    struct Case {
        const char* name;
        Bits bits;
    };
    Bits wide;
    wide.Header();
    wide.Run(1.0f, 33, 1, 1, 1);
    wide.Write(0, 1);
    // 128 more bits are supplied, far beyond the 35 such a vertex would take, so the refusal comes
    // from the width and not from a lack of data.
    for (int i = 0; i < 4; ++i)
        wide.Write(0, 32);
    Bits shortRun;
    shortRun.Header();
    shortRun.Run(1.0f, 8, 8, 8, 2);
    // Only the flag and x are present: 9 of the 25 bits the vertex needs.
    shortRun.Write(0, 1), shortRun.Write(3, 8);
    Bits headerOnly;
    headerOnly.Header();
    Bits emptyRuns;
    emptyRuns.Header();
    // Runs of length 0 produce no vertices, so the decoder has to stop when the bits run out.
    for (int i = 0; i < 20; ++i)
        emptyRuns.Run(1.0f, 0, 0, 0, 0);
    const Case cases[] = {{"width 33", wide},
                          {"cut inside a vertex", shortRun},
                          {"no runs", headerOnly},
                          {"only empty runs", emptyRuns},
                          {"nothing", Bits{}}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = c.bits.GetBytes();
        BitBuffer bits;
        bits.SetBuffer(bytes.data(), uint32_t(bytes.size()));
        float out[2][3] = {{5, 5, 5}, {5, 5, 5}};
        EXPECT_FALSE(DecodeVertexKeys(&out[0][0], 2, 12, bits)) << c.name;
        // Only the second vertex is checked as untouched; nothing is asserted about the first
        // after a refusal.
        EXPECT_EQ(out[1][0], 5.0f) << c.name;
    }
}
