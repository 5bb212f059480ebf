#pragma once

#include <cstdint>

// One texel between decoding and encoding: red, green, blue and alpha as
// floats. Unsigned channels run 0 to 1, signed (bump) channels -1 to 1, float
// formats keep their values. Bump formats put U, V, W, Q (or L) in r, g, b, a,
// as a device samples them.
struct TexelColor {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

// An 8-bit unsigned channel and its value.
constexpr float kByteToUnit = 1.0f / 255.0f;

// Rounds a 0..1 value to a byte; out of range clamps, NaN gives 0.
inline uint8_t UnitToByte(float value)
{
    const float v = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
    return uint8_t(v * 255.0f + 0.5f);
}
