#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

// Script numbers are floats, and casting a NaN, an infinity or a value out of
// range to an integer is undefined. These take the value toward zero and stop
// at the ends of the integer's range; NaN gives 0.

// F is the floating type the value is in (double, or long double where a
// result must be truncated without rounding to a double first).
template <class T, class F>
inline T SaturatingTo(F value)
{
    static_assert(std::is_integral_v<T> && std::is_signed_v<T>);
    static_assert(std::is_floating_point_v<F>);
    // -min is a power of two, exact in any floating type; anything at or past it is out of range.
    constexpr F kEnd = -static_cast<F>(std::numeric_limits<T>::min());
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
