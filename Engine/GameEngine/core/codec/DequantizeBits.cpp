/*
 * Turns packed integer fields back into floats, either within a range or symmetrically around
 * zero.
 */
#include "core/codec/DequantizeBits.h"

float DequantizeBits(uint32_t value, uint32_t bits, float min, float max)
{
    const uint32_t mask = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
    value &= mask;
    // Tested before zero because a field of no bits has mask 0 and must give max.
    if (value == mask)
        return max;
    if (value == 0)
        return min;
    const float result = min + (max - min) * static_cast<float>(value) / static_cast<float>(mask);
    const float low = min < max ? min : max;
    const float high = min < max ? max : min;
    return result < low ? low : (result > high ? high : result);
}

float DequantizeSymmetric(uint32_t value, uint32_t bits, float scale)
{
    if (bits == 0)
        return 0.0f;
    const uint32_t mask = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
    // With 2 bits and scale 3, the values 0 to 3 give -3, -1, 1 and 3.
    return -scale + 2.0f * scale * static_cast<float>(value) / static_cast<float>(mask);
}
