/*
 * Runs DecodeVertexKeys, reached through the vertex key reader header, on streams built by a small
 * bit writer of its own. Bits packs the header, runs and vertices, its bytes go into a BitBuffer,
 * and the decoder fills a float array at a given byte stride. One test follows a good stream down
 * to the exact final bit position; the other goes through streams that must be refused.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "core/codec/VertexKeyReader.h"

namespace {

// Fields least significant bit first.
struct Bits {
    std::vector<uint8_t> bytes;
    // Bits written so far. It also gives the place of the next bit, so bytes holds count / 8
    // rounded up.
    uint32_t count = 0;
    void Write(uint32_t value, uint32_t n)
    {
        for (uint32_t i = 0; i < n; ++i, ++count) {
            if (count % 8 == 0)
                bytes.push_back(0);
            // The test on i keeps the shift below 32, where it is defined; higher bits are written
            // as 0. Example: Write(6, 3) at count 4 sets bits 5 and 6 of the byte, 0x60.
            if (i < 32 && ((value >> i) & 1u))
                bytes.back() |= uint8_t(1u << (count % 8));
        }
    }
    void Float(float f) { Write(std::bit_cast<uint32_t>(f), 32); }
    // Scale size 0, width sizes 6, run size 8, range [0, 1].
    void Header()
    {
        Write(0, 4);
        Write(6, 3), Write(6, 3), Write(6, 3);
        Write(8, 4);
        Float(0.0f), Float(1.0f);
    }
    // The fields must keep this order and these sizes, since they match what Header announces: raw
    // scale, six-bit widths and an eight-bit length.
    void Run(float scale, uint32_t wx, uint32_t wy, uint32_t wz, uint32_t length)
    {
        Write(0, 1);
        Float(scale);
        Write(wx, 6), Write(wy, 6), Write(wz, 6);
        Write(length, 8);
    }
};

} // namespace

TEST(VertexKeyReaderTest, DecodesAtTheStrideAndStopsAtTheVertexCount)
{
    Bits b;
    b.Header();
    b.Run(1.0f, 1, 1, 1, 9);                                    // longer than the two vertices
    b.Write(0, 1), b.Write(1, 1), b.Write(0, 1), b.Write(1, 1); // (1, -1, 1)
    b.Write(0, 1), b.Write(1, 1), b.Write(1, 1), b.Write(1, 1); // + (1, 1, 1)
    BitBuffer bits;
    bits.SetBuffer(b.bytes.data(), uint32_t(b.bytes.size()));
    // Five floats per vertex match the stride of 20 bytes; the last two must stay 0.
    float out[2][5] = {};
    ASSERT_TRUE(DecodeVertexKeys(&out[0][0], 2, 20, bits));
    // 81 header bits, 59 for the run and 8 for two vertices: 148, although the run claims nine
    // vertices.
    EXPECT_EQ(bits.GetPosition(), b.count);
    const float want[2][5] = {{1, -1, 1, 0, 0}, {2, 0, 2, 0, 0}};
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(out[i][k], want[i][k]) << i << "/" << k;
}

TEST(VertexKeyReaderTest, RefusesStreamsOutsideTheFormat)
{
    struct Case {
        const char* name;
        Bits bits;
    };
    Bits wide;
    wide.Header();
    // One more than the 32 bits a value can hold. The zeros that follow keep the stream long
    // enough, so the width alone is at fault.
    wide.Run(1.0f, 33, 1, 1, 1);
    wide.Write(0, 1);
    for (int i = 0; i < 4; ++i)
        wide.Write(0, 32);
    Bits shortRun;
    shortRun.Header();
    shortRun.Run(1.0f, 8, 8, 8, 2);
    shortRun.Write(0, 1), shortRun.Write(3, 8);
    Bits headerOnly;
    headerOnly.Header();
    Bits emptyRuns;
    emptyRuns.Header();
    // Twenty runs without a vertex must end in a refusal once the data is used up.
    for (int i = 0; i < 20; ++i)
        emptyRuns.Run(1.0f, 0, 0, 0, 0);
    const Case cases[] = {{"width 33", wide},
                          {"cut inside a vertex", shortRun},
                          {"no runs", headerOnly},
                          {"only empty runs", emptyRuns},
                          {"nothing", Bits{}}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = c.bits.bytes;
        BitBuffer bits;
        bits.SetBuffer(bytes.data(), uint32_t(bytes.size()));
        float out[2][3] = {{5, 5, 5}, {5, 5, 5}};
        EXPECT_FALSE(DecodeVertexKeys(&out[0][0], 2, 12, bits)) << c.name;
        EXPECT_EQ(out[1][0], 5.0f) << c.name;
    }
}
