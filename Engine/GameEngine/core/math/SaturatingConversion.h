#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

// Script numbers are floats, and casting a NaN, an infinity or a value out of
// range to an integer is undefined. These take the value toward zero and stop
// at the ends of the integer's range; NaN gives 0.

template <class T>
inline T SaturatingTo(double value)
{
    static_assert(std::is_integral_v<T> && std::is_signed_v<T>);
    // -min is a power of two, exact in a double; anything at or past it is out of range.
    constexpr double kEnd = -static_cast<double>(std::numeric_limits<T>::min());
    if (std::isnan(value))
        return 0;
    if (value >= kEnd)
        return std::numeric_limits<T>::max();
    if (value <= -kEnd)
        return std::numeric_limits<T>::min();
    return static_cast<T>(value);
}

inline int32_t SaturatingToInt(double value)
{
    return SaturatingTo<int32_t>(value);
}

inline int64_t SaturatingToInt64(double value)
{
    return SaturatingTo<int64_t>(value);
}
