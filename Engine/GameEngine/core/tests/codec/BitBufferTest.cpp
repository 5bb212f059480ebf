#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>

#include "core/codec/BitBuffer.h"

TEST(BitBufferTest, ReadsLeastSignificantBitFirst)
{
    uint8_t bytes[4] = {0x01, 0x00, 0x00, 0x00};
    BitBuffer bb;
    bb.SetBuffer(bytes, 4);
    EXPECT_EQ(bb.GetSize(), 32u);
    EXPECT_EQ(bb.ReadBits(0, 1), 1u);
    EXPECT_EQ(bb.ReadBits(1, 7), 0u);
}

TEST(BitBufferTest, FieldsCrossWordBoundaries)
{
    uint32_t words[2] = {0xF0000000u, 0x0000000Au};
    BitBuffer bb;
    bb.SetBuffer(words, 8);
    EXPECT_EQ(bb.ReadBits(28, 8), 0xAFu);
    EXPECT_EQ(bb.ReadBits(0, 32), 0xF0000000u);
    EXPECT_EQ(bb.ReadBits(32, 32), 0x0000000Au);
    EXPECT_EQ(bb.ReadBits(16, 32), 0x000AF000u);
    EXPECT_EQ(bb.GetPosition(), 0u);
}

TEST(BitBufferTest, ReadFieldsWalksWidthsAndSkipsZeroWidths)
{
    uint8_t bytes[8] = {0xAD, 0xFF, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    BitBuffer bb;
    bb.SetBuffer(bytes, 8);
    const unsigned char widths[] = {3, 0, 5};
    uint32_t out[3] = {9, 9, 9};
    EXPECT_EQ(bb.ReadFields(0, out, widths, 3), 8u);
    EXPECT_EQ(out[0], 0xADu & 7);
    EXPECT_EQ(out[1], 0u);
    EXPECT_EQ(out[2], 0xADu >> 3);

    // The same values as field-by-field ReadBits, across a word boundary and with a
    // whole unaligned 32-bit field.
    const unsigned char mixed[] = {7, 20, 32, 1, 4};
    uint32_t got[5];
    uint32_t end = bb.ReadFields(2, got, mixed, 5);
    uint32_t p = 2;
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(got[k], bb.ReadBits(p, mixed[k])) << k;
        p += mixed[k];
    }
    EXPECT_EQ(end, p);
}

TEST(BitBufferTest, ReadFloatAdvances)
{
    float values[2] = {1.5f, -2.25f};
    BitBuffer bb;
    bb.SetBuffer(values, 8);
    bb.SetPosition(0);
    EXPECT_EQ(bb.ReadFloat(), 1.5f);
    EXPECT_EQ(bb.ReadFloat(), -2.25f);
    EXPECT_EQ(bb.GetPosition(), 64u);
}

TEST(BitBufferTest, ReadsNearTheEndStayInsideTheBuffer)
{
    // Five bytes: the second word is partial and bits past the end read as 0.
    uint8_t* bytes = new uint8_t[5]{0, 0, 0, 0, 0xFF};
    BitBuffer bb;
    bb.SetBuffer(bytes, 5);
    EXPECT_EQ(bb.ReadBits(36, 8), 0x0Fu);
    EXPECT_EQ(bb.ReadBits(30, 32), 0xFFu << 2);
    EXPECT_EQ(bb.ReadBits(1000, 32), 0u);
    const unsigned char widths[] = {32, 8, 32};
    uint32_t out[3];
    EXPECT_EQ(bb.ReadFields(0, out, widths, 3), 72u);
    EXPECT_EQ(out[1], 0xFFu);
    EXPECT_EQ(out[2], 0u);
    delete[] bytes;
}

TEST(BitBufferTest, AllocateOwnsZeroedBytesAndKeepsThePosition)
{
    BitBuffer bb;
    bb.SetPosition(5);
    ASSERT_TRUE(bb.Allocate(13));
    EXPECT_EQ(bb.GetSize(), 13u);
    EXPECT_EQ(bb.GetPosition(), 5u);
    EXPECT_EQ(bb.ReadBits(0, 13), 0u);
    // Freeing owned data resets the position.
    uint8_t bytes[1] = {0x80};
    bb.SetBuffer(bytes, 1);
    EXPECT_EQ(bb.GetPosition(), 0u);
    EXPECT_EQ(bb.ReadBits(7, 1), 1u);
    ASSERT_TRUE(bb.AllocateBytes(3));
    EXPECT_EQ(bb.GetSize(), 24u);
}

// Fields read one after the other at the buffer's position; a read that runs
// past the last bit is told apart from one that ends on it.
TEST(BitBufferTest, ReadAdvancesThePositionAndNotesAnOverrun)
{
    uint8_t bytes[2] = {0x2D, 0x01};
    BitBuffer bb;
    bb.SetBuffer(bytes, 2);
    EXPECT_EQ(bb.Read(3), 5u);
    EXPECT_EQ(bb.Read(4), 5u);
    EXPECT_EQ(bb.Read(0), 0u);
    EXPECT_EQ(bb.Read(2), 2u);
    EXPECT_EQ(bb.GetPosition(), 9u);
    EXPECT_EQ(bb.Read(7), 0u);
    EXPECT_FALSE(bb.IsPastEnd());
    EXPECT_EQ(bb.Read(1), 0u);
    EXPECT_TRUE(bb.IsPastEnd());
}
