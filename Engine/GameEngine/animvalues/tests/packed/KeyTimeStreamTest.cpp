#include <gtest/gtest.h>

#include <vector>

#include "../support/PackedKeyEncoder.h"
#include "animvalues/packed/KeyTimeStream.h"

using namespace animvalues_test;

namespace {

// The 13-bit header: time-width field size, block-length field size - 1,
// scale field size, scale index.
BitWriter Header(uint32_t widthFieldSize, uint32_t lengthFieldSize, uint32_t scaleFieldSize, uint32_t scaleIndex)
{
    BitWriter w;
    w.Write(widthFieldSize, 3);
    w.Write(lengthFieldSize - 1, 3);
    w.Write(scaleFieldSize, 4);
    w.Write(scaleIndex, 3);
    return w;
}

std::vector<float> KeyTimes(Bytes bytes, int keys)
{
    KeyTimeStream stream;
    stream.SetBuffer(bytes.data(), uint32_t(bytes.size()));
    EXPECT_TRUE(stream.IsValidFor(keys));
    std::vector<float> times(size_t(keys), 0.0f);
    stream.GetKeyTimes(times.data(), keys);
    return times;
}

} // namespace

// A first block with the delta flag and no width continues the reset step
// of 1/30 s from -1/30 s: keys at 0, 1/30, 2/30 ... Without the delta flag
// the step is 0 and every key lies at -1/30 s.
TEST(KeyTimeStreamTest, BlocksWithoutWidthKeepOrDropTheStep)
{
    BitWriter continued = Header(3, 4, 0, 7);
    continued.Write(1, 1); // delta
    continued.Write(0, 3); // width
    continued.Write(5, 4); // five keys
    std::vector<float> expected;
    float time = -1.0f / 30.0f;
    for (int i = 0; i < 5; ++i) {
        time = time + 1.0f / 30.0f;
        expected.push_back(time + 0.000001f);
    }
    EXPECT_EQ(expected[0], 0.000001f);
    EXPECT_EQ(KeyTimes(continued.GetBytes(), 5), expected);

    BitWriter still = Header(3, 4, 0, 7);
    still.Write(0, 1);
    still.Write(0, 3);
    still.Write(5, 4);
    EXPECT_EQ(KeyTimes(still.GetBytes(), 3), std::vector<float>(3, -1.0f / 30.0f + 0.000001f));
}

// A scale field of no bits gives the table entry itself (index 3: 0.5); a
// full step field is the whole scale.
TEST(KeyTimeStreamTest, ScaleFromTheTableAndRawScales)
{
    BitWriter table = Header(4, 4, 0, 3);
    table.Write(0, 1);
    table.Write(4, 4); // width
    table.Write(2, 4); // two keys
    table.Write(15, 4);
    table.Write(15, 4);
    const float first = -1.0f / 30.0f + 0.5f;
    EXPECT_EQ(KeyTimes(table.GetBytes(), 2), (std::vector<float>{first + 0.000001f, first + 0.5f + 0.000001f}));

    BitWriter raw = Header(4, 4, 0, 7);
    raw.Write(0, 1);
    raw.Write(2, 4);
    raw.Write(1, 4);
    raw.WriteFloat(0.75f);
    raw.Write(1, 2); // 0.75 x 1 / 3
    EXPECT_EQ(KeyTimes(raw.GetBytes(), 1), std::vector<float>{-1.0f / 30.0f + 0.25f + 0.000001f});

    BitWriter quantised = Header(4, 4, 2, 6); // 2.0 x 1 / 3
    quantised.Write(0, 1);
    quantised.Write(1, 4);
    quantised.Write(1, 4);
    quantised.Write(1, 2);
    quantised.Write(1, 1);
    EXPECT_EQ(KeyTimes(quantised.GetBytes(), 1), std::vector<float>{-1.0f / 30.0f + 2.0f * 1.0f / 3.0f + 0.000001f});
}

// A block length of 0 lasts 256 keys: the 257th key reads the next header.
TEST(KeyTimeStreamTest, BlockLengthZeroLasts256Keys)
{
    BitWriter w = Header(1, 8, 0, 7);
    w.Write(0, 1);
    w.Write(1, 1); // width 1
    w.Write(0, 8); // 256 keys
    w.WriteFloat(0.5f);
    for (int i = 0; i < 256; ++i)
        w.Write(1, 1);
    w.Write(1, 1); // delta, no width: the step stays
    w.Write(0, 1);
    w.Write(2, 8);
    const std::vector<float> times = KeyTimes(w.GetBytes(), 258);
    float time = -1.0f / 30.0f;
    for (int i = 0; i < 258; ++i) {
        time = time + 0.5f;
        EXPECT_EQ(times[size_t(i)], time + 0.000001f) << i;
    }
}

// The key whose interval holds a time, found forward from where the stream
// is; an earlier time starts it over; past the last key it stays there.
TEST(KeyTimeStreamTest, FindsKeysForwardAndStartsOverForEarlierTimes)
{
    Bytes bytes = EncodeTimes({0.0f, 0.5f, 1.0f, 2.0f}, {{4, false, 16, 4.0f}});
    KeyTimeStream stream;
    stream.SetBuffer(bytes.data(), uint32_t(bytes.size()));
    float t0 = 0, t1 = 0;
    EXPECT_EQ(stream.FindKey(0.7f, 4, t0, t1), 1);
    EXPECT_NEAR(t0, 0.5f, 1e-4f);
    EXPECT_NEAR(t1, 1.0f, 1e-4f);
    const uint32_t forward = stream.GetBitPosition();
    EXPECT_EQ(stream.FindKey(1.5f, 4, t0, t1), 2);
    EXPECT_GT(stream.GetBitPosition(), forward);
    EXPECT_EQ(stream.FindKey(9.0f, 4, t0, t1), 3);
    EXPECT_EQ(t0, t1);
    EXPECT_NEAR(t1, 2.0f, 1e-4f);
    EXPECT_EQ(stream.GetKeyIndex(), 4);

    EXPECT_EQ(stream.FindKey(0.2f, 4, t0, t1), 0);
    EXPECT_EQ(stream.GetKeyIndex(), 1);
    EXPECT_LT(stream.GetBitPosition(), forward);
    EXPECT_EQ(stream.FindKey(-3.0f, 4, t0, t1), 0);
    EXPECT_EQ(t0, t1);
    EXPECT_NEAR(t0, 0.0f, 1e-4f);
}

// Fields wider than 32 bits and streams shorter than their keys are found
// before any key is sampled.
TEST(KeyTimeStreamTest, ValidationFindsWideFieldsAndShortStreams)
{
    BitWriter wide = Header(7, 4, 0, 7);
    wide.Write(0, 1);
    wide.Write(33, 7);
    wide.Write(1, 4);
    wide.WriteFloat(1.0f);
    wide.Write(0, 33);
    Bytes wideBytes = wide.GetBytes();
    KeyTimeStream stream;
    stream.SetBuffer(wideBytes.data(), uint32_t(wideBytes.size()));
    EXPECT_FALSE(stream.IsValidFor(1));

    Bytes good = EncodeTimes({0.0f, 0.1f, 0.2f}, {{3, false, 8, 1.0f}});
    stream.SetBuffer(good.data(), uint32_t(good.size()));
    EXPECT_TRUE(stream.IsValidFor(3));
    EXPECT_FALSE(stream.IsValidFor(4));
    Bytes cut(good.begin(), good.end() - 1);
    stream.SetBuffer(cut.data(), uint32_t(cut.size()));
    EXPECT_FALSE(stream.IsValidFor(3));
    stream.SetBuffer(cut.data(), 1);
    EXPECT_FALSE(stream.IsValidFor(1));
}
