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

} // namespace
