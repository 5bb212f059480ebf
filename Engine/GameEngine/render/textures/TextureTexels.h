#pragma once

#include <cmath>
#include <cstdint>

// Colour channel arithmetic shared by the texture operations: a float
// channel scaled to a byte, with values outside the byte's range clamped and
// non-numbers taken as 0, so that no conversion is undefined.
namespace TextureTexels {

inline uint8_t TruncToByte(float value)
{
    if (!(value > 0.0f))
        return 0;
    return value >= 255.0f ? 255 : uint8_t(value);
}

inline uint8_t RoundToByte(float value)
{
    if (!(value > 0.0f))
        return 0;
    return value >= 255.0f ? 255 : uint8_t(std::lrint(value));
}

} // namespace TextureTexels
