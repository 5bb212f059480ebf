#pragma once

#include <algorithm>

// min(max(value, low), high): high when low is above high.
inline float Clamp(float value, float low, float high)
{
    return std::min(std::max(value, low), high);
}
