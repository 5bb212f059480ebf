/*
 * Turns integer bit fields into floats, spread either from 0 to a scale or from minus to plus the
 * scale, and holds the scale tables.
 */
#include "animvalues/packed/PackedKeyQuantization.h"

#include "core/codec/DequantizeBits.h"

namespace PackedKeyQuantization {

const float kTimeScales[7] = {0.1f, 1.0f / 6.0f, 1.0f / 3.0f, 0.5f, 2.0f / 3.0f, 1.0f, 2.0f};
const float kVector3Scales[15] = {0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.5f, 2.0f,
                                  2.5f, 3.0f, 4.0f, 5.0f, 6.0f, 8.0f, 10.0f};
const float kQuaternionScales[15] = {0.01f, 0.05f, 0.1f, 0.5f, 0.7f, 0.8f, 1.0f, 1.5f,
                                     2.0f,  2.5f,  3.0f, 4.0f, 5.0f, 6.0f, 8.0f};
const float kTransformScales[15] = {0.01f, 0.05f, 0.1f, 0.5f, 0.7f, 0.8f, 1.0f, 1.5f,
                                    2.0f,  3.0f,  4.0f, 5.5f, 7.0f, 8.5f, 10.0f};

namespace {

float Mask(uint32_t n)
{
    // Shifting a 32-bit one by 32 is undefined, so full-width fields take the constant.
    return static_cast<float>(n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1u);
}

} // namespace

float Unit(uint32_t v, uint32_t n, float range)
{
    return DequantizeBits(v, n, 0.0f, range);
}

float Symmetric(uint32_t v, uint32_t n, float scale)
{
    return DequantizeSymmetric(v, n, scale);
}

float SymmetricByReciprocal(uint32_t v, uint32_t n, float scale, float reciprocal)
{
    if (n == 0)
        return 0.0f;
    // With 2 bits and a scale of 1, the values 0 to 3 give -1, -1/3, 1/3 and 1.
    return -scale + 2.0f * scale * static_cast<float>(v) * reciprocal;
}

float FieldReciprocal(uint32_t n)
{
    return n == 0 ? 0.0f : 1.0f / Mask(n);
}

float TimeStep(uint32_t v, uint32_t n, float scale, bool delta)
{
    // Without this, a field of no bits would divide by a mask of 0.
    if (n == 0)
        return 0.0f;
    if (delta)
        return Symmetric(v, n, scale);
    return scale * static_cast<float>(v) / Mask(n);
}

} // namespace PackedKeyQuantization
