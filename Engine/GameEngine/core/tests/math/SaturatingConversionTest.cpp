/*
 * Checks that conversion from floating point to integers drops the fraction, clamps values beyond
 * the target range to its ends and turns NaN into 0. One table drives the 32-bit and 64-bit forms
 * together, with values just outside the 32-bit range telling them apart.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/math/SaturatingConversion.h"

namespace {

TEST(SaturatingConversionTest, TakesTowardZeroAndStopsAtTheEnds)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double mIn;
        int32_t mInt;
        int64_t mInt64;
    } cases[] = {
        {2.9, 2, 2},
        {-2.9, -2, -2},
        {0.0, 0, 0},
        {std::nan(""), 0, 0},
        {inf, INT32_MAX, INT64_MAX},
        {-inf, INT32_MIN, INT64_MIN},
        {1e30, INT32_MAX, INT64_MAX},
        {-1e30, INT32_MIN, INT64_MIN},
        {2147483648.0, INT32_MAX, 2147483648LL},
        {-2147483649.0, INT32_MIN, -2147483649LL},
        {4294967297.0, INT32_MAX, 4294967297LL},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SaturatingToInt(c.mIn), c.mInt) << c.mIn;
        EXPECT_EQ(SaturatingToInt64(c.mIn), c.mInt64) << c.mIn;
    }
}

// An extended value just below 3 is 2, where a detour through double would
// round it to 3 first.
TEST(SaturatingConversionTest, ExtendedValuesTruncateInTheirOwnPrecision)
{
    // Near 3 a double's step is 2^-51, so 2^-60 vanishes there; the test needs a long double wide
    // enough to keep it.
    const long double belowThree = 3.0L - std::ldexp(1.0L, -60);
    ASSERT_EQ(static_cast<double>(belowThree), 3.0);
    EXPECT_EQ(SaturatingTo<int32_t>(belowThree), 2);
    EXPECT_EQ(SaturatingTo<int32_t>(-belowThree), -2);
    EXPECT_EQ(SaturatingTo<int32_t>(2147483647.75L), INT32_MAX);
    EXPECT_EQ(SaturatingTo<int32_t>(2147483648.0L), INT32_MAX);
    EXPECT_EQ(SaturatingTo<int32_t>(std::nanl("")), 0);
}

} // namespace
