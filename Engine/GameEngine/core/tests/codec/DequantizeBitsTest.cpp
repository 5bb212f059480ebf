#include <gtest/gtest.h>

#include "core/codec/DequantizeBits.h"

TEST(DequantizeBitsTest, EndsAreExactAndTheRestIsAFractionOfTheRange)
{
    struct Case {
        uint32_t value, bits;
        float min, max, expected;
    };
    const Case cases[] = {
        {7, 3, -2.0f, 5.0f, 5.0f},  // all ones: the maximum itself
        {0, 3, -2.0f, 5.0f, -2.0f}, // zero: the minimum itself
        {0, 0, 0.0f, 0.5f, 0.5f},   // no bits reads as all ones
        {1, 2, 0.0f, 3.0f, 1.0f},   // 3 x 1 / 3
        {0xFFFFFFFFu, 32, 0.0f, 2.0f, 2.0f},
        {0x80000000u, 32, 0.0f, 2.0f, 1.0f},
        {0x1F, 3, 0.0f, 1.0f, 1.0f}, // bits above the field are not read
        {2, 2, 4.0f, 1.0f, 2.0f},    // a reversed range: 4 + (1 - 4) x 2 / 3
    };
    for (const Case& c : cases)
        EXPECT_EQ(DequantizeBits(c.value, c.bits, c.min, c.max), c.expected) << c.value << "/" << c.bits;
}

TEST(DequantizeBitsTest, SymmetricDeltasSpanMinusToPlusTheScale)
{
    struct Case {
        uint32_t value, bits;
        float scale, expected;
    };
    const Case cases[] = {
        {0, 4, 2.0f, -2.0f}, // zero: minus the scale
        {15, 4, 2.0f, 2.0f}, // all ones: the scale
        {0, 3, 2.0f, -2.0f}, {7, 3, 2.0f, 2.0f},
        {1, 2, 3.0f, -1.0f},                     // -3 + 6 x 1 / 3
        {3, 2, 1.5f, 1.5f},  {5, 0, 3.0f, 0.0f}, // no bits: no delta
        {0, 0, 5.0f, 0.0f},  {0xFFFFFFFFu, 32, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DequantizeSymmetric(c.value, c.bits, c.scale), c.expected) << c.value << "/" << c.bits;
}
