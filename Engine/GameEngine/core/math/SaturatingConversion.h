#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// Script numbers are floats, and casting a NaN, an infinity or a value out of
// range to an integer is undefined. These take the value toward zero and stop
// at the ends of the integer's range; NaN gives 0.

inline int32_t SaturatingToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

inline int64_t SaturatingToInt64(double value)
{
    if (std::isnan(value))
        return 0;
    // 2^63 is exact in a double; anything at or past it is out of range.
    if (value >= 9223372036854775808.0)
        return std::numeric_limits<int64_t>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}
