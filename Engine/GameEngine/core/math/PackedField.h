#pragma once

#include <cstdint>

// One coordinate of a point packed as a fraction of its range, rounded toward zero.
// A coordinate outside the range (or NaN) is clamped first, so the field never
// exceeds scale and cannot carry into the next field of the code.
inline uint32_t PackRangeField(float v, float min, float max, uint32_t scale)
{
    float span = max - min;
    float t = span > 0.0f ? (v - min) / span : 0.0f;
    if (!(t > 0.0f))
        return 0;
    if (t >= 1.0f)
        return scale;
    return static_cast<uint32_t>(t * static_cast<float>(scale));
}

inline float UnpackRangeField(uint32_t field, float min, float max, uint32_t scale)
{
    return min + (max - min) * static_cast<float>(field) / static_cast<float>(scale);
}
