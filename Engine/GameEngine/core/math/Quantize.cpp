/*
 * Packs floats into N-bit integer codes and unpacks them, and decodes 16-bit fixed-point values.
 * QuantizeFloat and DequantizeFloat must be given the same bits and bounds for a value to survive
 * the trip, to within about one step of the range. Both swap reversed bounds and take the code's
 * limits from CodeRange and CodeMask.
 */
#include "core/math/Quantize.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

float CodeRange(uint32_t bits)
{
    // Shifting a 32-bit value by 32 is undefined, hence the separate case. The constant rounds to
    // 4294967296 as a float, one more than the largest code.
    if (bits >= 32)
        return 4294967295.0f;
    return static_cast<float>((uint32_t(1) << bits) - 1u);
}

uint32_t CodeMask(uint32_t bits)
{
    return bits >= 32 ? 0xFFFFFFFFu : (uint32_t(1) << bits) - 1u;
}

} // namespace

bool IsValidFloat(float f)
{
    return std::isfinite(f) && std::fabs(f) < 1e30f;
}

int32_t QuantizeFloat(float value, uint32_t bits, float min, float max)
{
    if (!IsValidFloat(value))
        return 0;
    if (max < min)
        std::swap(min, max);
    if (value < min)
        value = min;
    if (value > max)
        value = max;
    // An empty range would divide 0 by 0 below.
    if (max == min)
        return 0;
    // For 0.5 in [0, 1] with 8 bits this is 127.5, which truncates to 127.
    float code = CodeRange(bits) * (value - min) / (max - min);
    // Bounds that are not finite leave NaN or infinity here; keep the conversion
    // defined and within the code's bits.
    if (!(code > 0.0f))
        return 0;
    // A double holds every 32-bit code exactly. With 32 bits, value = max yields 4294967296, and
    // the cap brings it back to the largest code.
    double t = std::trunc(static_cast<double>(code));
    double top = static_cast<double>(CodeMask(bits));
    if (t > top)
        t = top;
    // Codes above 0x7FFFFFFF come out as negative numbers with the same bits; cast back to
    // uint32_t before dequantizing.
    return static_cast<int32_t>(static_cast<uint32_t>(t));
}

float DequantizeFloat(uint32_t code, uint32_t bits, float min, float max)
{
    if (max < min)
        std::swap(min, max);
    uint32_t mask = CodeMask(bits);
    // Zero bits would make the divisor below 0.
    if (mask == 0)
        return min;
    float v = min + (max - min) * static_cast<float>(code & mask) / CodeRange(bits);
    // Rounding in the arithmetic above can step just outside the bounds.
    if (v < min)
        v = min;
    if (v > max)
        v = max;
    return v;
}

float FixedToFloat(uint32_t value, uint32_t fractionBits)
{
    value &= 0xFFFF;
    const bool negative = (value & 0x8000) != 0;
    // Undoes two's complement: with 8 fraction bits, 0xFF80 has magnitude 0x0080 and decodes to
    // -0.5. 0x8000 keeps the magnitude 0x8000 and gives -128.
    const uint32_t mag = negative ? (((value - 1) ^ 0xFFFF) & 0xFFFF) : value;
    const uint32_t f = fractionBits;
    // From 16 fraction bits on no integer bits remain, and skipping the shift avoids undefined
    // counts of 32 or more.
    float integer = f >= 16 ? 0.0f : static_cast<float>(static_cast<uint16_t>(mag >> f));
    float fraction = 0.0f;
    for (uint32_t j = 0; j < f && j < 16; ++j) {
        // Bit j weighs 2^(j - f). The cap of 200 keeps the exponent small enough for int; such
        // weights are already 0 as a float.
        if (mag & (uint32_t(1) << j))
            fraction += std::ldexp(1.0f, -static_cast<int>(std::min<uint32_t>(f - j, 200)));
    }
    float result = integer + fraction;
    return negative ? -result : result;
}

float FloatIdentity(float f)
{
    return f;
}
