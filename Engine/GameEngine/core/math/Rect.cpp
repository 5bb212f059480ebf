/*
 * Converts a rectangle to and from 16 bytes field by field, building the integers with shifts so
 * the host's byte order does not matter.
 */
#include "core/math/Rect.h"

namespace {

void StoreInt32LE(unsigned char* out, int32_t v)
{
    // Shifts work on the unsigned bit pattern: -2 becomes 0xFFFFFFFE, stored as FE FF FF FF.
    uint32_t bits = static_cast<uint32_t>(v);
    for (int b = 0; b < 4; ++b)
        out[b] = static_cast<unsigned char>(bits >> (8 * b));
}

int32_t LoadInt32LE(const unsigned char* in)
{
    uint32_t bits = 0;
    for (int b = 0; b < 4; ++b)
        bits |= static_cast<uint32_t>(in[b]) << (8 * b);
    return static_cast<int32_t>(bits);
}

} // namespace

void Rect::WriteBytes(unsigned char* out) const
{
    StoreInt32LE(out, left);
    StoreInt32LE(out + 4, right);
    StoreInt32LE(out + 8, top);
    StoreInt32LE(out + 12, bottom);
}

void Rect::ReadBytes(const unsigned char* in)
{
    left = LoadInt32LE(in);
    right = LoadInt32LE(in + 4);
    top = LoadInt32LE(in + 8);
    bottom = LoadInt32LE(in + 12);
}
