/*
 * Translates rows of uncompressed texels to and from Color, driven by a table that says where each
 * format keeps its channels. DecodeRow and EncodeRow first try byte-wise loops for the common
 * 8-bit layouts, then fall back to the table, picking bits out of a texel held in two 64-bit
 * words. ConvertRow copies equal formats, shuffles bytes where it can, and otherwise runs decode,
 * AdaptChannels and encode over small chunks, in that order because encoding clips. Bit positions
 * assume a little-endian machine. The tables are constant and no function keeps state between
 * calls.
 */
#include "Platform/image/texels/TexelCodec.h"

#include <cmath>
#include <cstring>

namespace {

// How raw bits become a value: eUnorm spreads them over 0 to 1, eSnorm reads two's complement over
// -1 to 1, eFloat takes them as a half or a 32-bit float.
enum Kind : uint8_t { eUnorm, eSnorm, eFloat };
// Where a channel goes in a Color; eLum fills r, g and b on decoding and
// is the luminance of r, g and b on encoding.
enum Slot : uint8_t { eRed, eGreen, eBlue, eAlpha, eLum };

// One bit field of a texel. mShift counts from the lowest bit of the first byte and can pass 63 in
// 16-byte texels, so users split it into a word index and a shift within that word.
struct Channel {
    uint8_t mShift;
    uint8_t mBits;
    Kind mKind;
    Slot mSlot;
};

// A format's texel. The loops read only the first mChannelCount entries of mChannels, so the count
// has to match the list. mFillBits reaches only the first 64 bits of a texel.
struct Layout {
    uint8_t mBytes;
    uint8_t mChannelCount;
    Channel mChannels[4];
    // Colour of the slots a format lacks (a device samples 1 there, except an
    // alpha-only format, whose colour is black); a missing alpha is 1.
    float mMissingColor;
    // Unused bits, written as ones.
    uint64_t mFillBits;
};

constexpr Channel U(uint8_t shift, uint8_t bits, Slot slot)
{
    return {shift, bits, eUnorm, slot};
}
constexpr Channel S(uint8_t shift, uint8_t bits, Slot slot)
{
    return {shift, bits, eSnorm, slot};
}
constexpr Channel F(uint8_t shift, uint8_t bits, Slot slot)
{
    return {shift, bits, eFloat, slot};
}

// clang-format off
constexpr Layout kR8G8B8 = {3, 3, {U(16, 8, eRed), U(8, 8, eGreen), U(0, 8, eBlue)}, 1, 0};
// Shifts describe the loaded integer, so on a little-endian machine the bytes lie in memory as
// blue, green, red, alpha. The byte-wise paths below depend on the same order.
constexpr Layout kA8R8G8B8 = {4, 4, {U(16, 8, eRed), U(8, 8, eGreen), U(0, 8, eBlue), U(24, 8, eAlpha)}, 1, 0};
constexpr Layout kX8R8G8B8 = {4, 3, {U(16, 8, eRed), U(8, 8, eGreen), U(0, 8, eBlue)}, 1, 0xff000000};
constexpr Layout kA8B8G8R8 = {4, 4, {U(0, 8, eRed), U(8, 8, eGreen), U(16, 8, eBlue), U(24, 8, eAlpha)}, 1, 0};
constexpr Layout kX8B8G8R8 = {4, 3, {U(0, 8, eRed), U(8, 8, eGreen), U(16, 8, eBlue)}, 1, 0xff000000};
constexpr Layout kR5G6B5 = {2, 3, {U(11, 5, eRed), U(5, 6, eGreen), U(0, 5, eBlue)}, 1, 0};
// The fill sets bit 15, the one bit that the three 5-bit channels leave over.
constexpr Layout kX1R5G5B5 = {2, 3, {U(10, 5, eRed), U(5, 5, eGreen), U(0, 5, eBlue)}, 1, 0x8000};
constexpr Layout kA1R5G5B5 = {2, 4, {U(10, 5, eRed), U(5, 5, eGreen), U(0, 5, eBlue), U(15, 1, eAlpha)}, 1, 0};
constexpr Layout kA4R4G4B4 = {2, 4, {U(8, 4, eRed), U(4, 4, eGreen), U(0, 4, eBlue), U(12, 4, eAlpha)}, 1, 0};
constexpr Layout kX4R4G4B4 = {2, 3, {U(8, 4, eRed), U(4, 4, eGreen), U(0, 4, eBlue)}, 1, 0xf000};
constexpr Layout kR3G3B2 = {1, 3, {U(5, 3, eRed), U(2, 3, eGreen), U(0, 2, eBlue)}, 1, 0};
constexpr Layout kA8R3G3B2 = {2, 4, {U(5, 3, eRed), U(2, 3, eGreen), U(0, 2, eBlue), U(8, 8, eAlpha)}, 1, 0};
// The one layout whose missing colour is 0: it decodes to black with the stored alpha.
constexpr Layout kA8 = {1, 1, {U(0, 8, eAlpha)}, 0, 0};
constexpr Layout kA2B10G10R10 = {4, 4, {U(0, 10, eRed), U(10, 10, eGreen), U(20, 10, eBlue), U(30, 2, eAlpha)}, 1, 0};
constexpr Layout kA2R10G10B10 = {4, 4, {U(20, 10, eRed), U(10, 10, eGreen), U(0, 10, eBlue), U(30, 2, eAlpha)}, 1, 0};
constexpr Layout kG16R16 = {4, 2, {U(0, 16, eRed), U(16, 16, eGreen)}, 1, 0};
constexpr Layout kA16B16G16R16 = {8, 4, {U(0, 16, eRed), U(16, 16, eGreen), U(32, 16, eBlue), U(48, 16, eAlpha)}, 1, 0};
constexpr Layout kL8 = {1, 1, {U(0, 8, eLum)}, 1, 0};
constexpr Layout kA8L8 = {2, 2, {U(0, 8, eLum), U(8, 8, eAlpha)}, 1, 0};
constexpr Layout kA4L4 = {1, 2, {U(0, 4, eLum), U(4, 4, eAlpha)}, 1, 0};
constexpr Layout kL16 = {2, 1, {U(0, 16, eLum)}, 1, 0};
constexpr Layout kV8U8 = {2, 2, {S(0, 8, eRed), S(8, 8, eGreen)}, 1, 0};
// Signed and unsigned channels mix here, so AdaptChannels has to decide slot by slot rather than
// for the whole format.
constexpr Layout kL6V5U5 = {2, 3, {S(0, 5, eRed), S(5, 5, eGreen), U(10, 6, eBlue)}, 1, 0};
constexpr Layout kX8L8V8U8 = {4, 3, {S(0, 8, eRed), S(8, 8, eGreen), U(16, 8, eBlue)}, 1, 0xff000000};
constexpr Layout kQ8W8V8U8 = {4, 4, {S(0, 8, eRed), S(8, 8, eGreen), S(16, 8, eBlue), S(24, 8, eAlpha)}, 1, 0};
constexpr Layout kV16U16 = {4, 2, {S(0, 16, eRed), S(16, 16, eGreen)}, 1, 0};
constexpr Layout kA2W10V10U10 = {4, 4, {S(0, 10, eRed), S(10, 10, eGreen), S(20, 10, eBlue), U(30, 2, eAlpha)}, 1, 0};
constexpr Layout kQ16W16V16U16 = {8, 4, {S(0, 16, eRed), S(16, 16, eGreen), S(32, 16, eBlue), S(48, 16, eAlpha)}, 1, 0};
constexpr Layout kR16F = {2, 1, {F(0, 16, eRed)}, 1, 0};
constexpr Layout kG16R16F = {4, 2, {F(0, 16, eRed), F(16, 16, eGreen)}, 1, 0};
constexpr Layout kA16B16G16R16F = {8, 4, {F(0, 16, eRed), F(16, 16, eGreen), F(32, 16, eBlue), F(48, 16, eAlpha)}, 1, 0};
constexpr Layout kR32F = {4, 1, {F(0, 32, eRed)}, 1, 0};
constexpr Layout kG32R32F = {8, 2, {F(0, 32, eRed), F(32, 32, eGreen)}, 1, 0};
// Alpha's shift of 96 lands in the second word: 96 >> 6 is 1 and 96 & 63 is 32.
constexpr Layout kA32B32G32R32F = {16, 4, {F(0, 32, eRed), F(32, 32, eGreen), F(64, 32, eBlue), F(96, 32, eAlpha)}, 1, 0};
// clang-format on

const Layout* FindLayout(SurfaceFormat format)
{
    // Null is the answer for a format without a table entry; IsPlainFormat is just this test, and
    // the row functions write nothing when they get it. A new format needs both a Layout and a
    // case here.
    switch (format) {
    case eFormatR8G8B8: return &kR8G8B8;
    case eFormatA8R8G8B8: return &kA8R8G8B8;
    case eFormatX8R8G8B8: return &kX8R8G8B8;
    case eFormatA8B8G8R8: return &kA8B8G8R8;
    case eFormatX8B8G8R8: return &kX8B8G8R8;
    case eFormatR5G6B5: return &kR5G6B5;
    case eFormatX1R5G5B5: return &kX1R5G5B5;
    case eFormatA1R5G5B5: return &kA1R5G5B5;
    case eFormatA4R4G4B4: return &kA4R4G4B4;
    case eFormatX4R4G4B4: return &kX4R4G4B4;
    case eFormatR3G3B2: return &kR3G3B2;
    case eFormatA8R3G3B2: return &kA8R3G3B2;
    case eFormatA8: return &kA8;
    case eFormatA2B10G10R10: return &kA2B10G10R10;
    case eFormatA2R10G10B10: return &kA2R10G10B10;
    case eFormatG16R16: return &kG16R16;
    case eFormatA16B16G16R16: return &kA16B16G16R16;
    case eFormatL8: return &kL8;
    case eFormatA8L8: return &kA8L8;
    case eFormatA4L4: return &kA4L4;
    case eFormatL16: return &kL16;
    case eFormatV8U8: return &kV8U8;
    case eFormatL6V5U5: return &kL6V5U5;
    case eFormatX8L8V8U8: return &kX8L8V8U8;
    case eFormatQ8W8V8U8: return &kQ8W8V8U8;
    case eFormatV16U16: return &kV16U16;
    case eFormatA2W10V10U10: return &kA2W10V10U10;
    case eFormatQ16W16V16U16: return &kQ16W16V16U16;
    case eFormatR16F: return &kR16F;
    case eFormatG16R16F: return &kG16R16F;
    case eFormatA16B16G16R16F: return &kA16B16G16R16F;
    case eFormatR32F: return &kR32F;
    case eFormatG32R32F: return &kG32R32F;
    case eFormatA32B32G32R32F: return &kA32B32G32R32F;
    default: return nullptr;
    }
}

// Widens a 16-bit float exactly, since each half value has a 32-bit counterpart.
float HalfToFloat(uint32_t half)
{
    const uint32_t sign = (half & 0x8000u) << 16;
    const uint32_t exponent = (half >> 10) & 0x1f;
    const uint32_t mantissa = half & 0x3ff;
    uint32_t bits;
    if (exponent == 0x1f) {
        // Infinity and NaN keep the all-ones exponent; the mantissa moves along, so a NaN stays a
        // NaN.
        bits = sign | 0x7f800000u | mantissa << 13;
    } else if (exponent != 0) {
        // 112 is the difference of the exponent biases, 127 - 15. For 0x3c00 the exponent 15
        // becomes 127, which is 1.0.
        bits = sign | (exponent + 112) << 23 | mantissa << 13;
    } else if (mantissa == 0) {
        // Keeps the sign of a negative zero.
        bits = sign;
    } else {
        // A subnormal half is a normal float.
        float value = std::ldexp(float(mantissa), -24);
        return sign ? -value : value;
    }
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// Narrows to a 16-bit float, rounding to nearest with ties to the even mantissa. Too large a value
// becomes infinity, too small a one a zero of the same sign.
uint32_t FloatToHalf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const uint32_t sign = (bits >> 16) & 0x8000u;
    const uint32_t exponent = (bits >> 23) & 0xff;
    uint32_t mantissa = bits & 0x7fffff;
    // A NaN becomes one fixed quiet pattern, its payload dropped; infinity stays infinity.
    if (exponent == 0xff)
        return sign | 0x7c00u | (mantissa ? 0x200u : 0u);
    const int e = int(exponent) - 127 + 15;
    // 31 is the exponent kept for infinity, so 65536, whose e is 31, already overflows.
    if (e >= 0x1f)
        return sign | 0x7c00u;
    // From here the result is a subnormal half, which has no implicit leading one.
    if (e <= 0) {
        // Below 2^-25 even rounding up cannot reach the smallest half, 2^-24. Zero and subnormal
        // floats leave here too.
        if (e < -10)
            return sign;
        // Makes the implicit one explicit so that it can be shifted down into the stored bits. For
        // 2^-15, e is 0 and the shift 14, which gives 0x200.
        mantissa |= 0x800000u;
        const int shift = 14 - e;
        uint32_t half = mantissa >> shift;
        const uint32_t rest = mantissa & ((1u << shift) - 1);
        const uint32_t halfway = 1u << (shift - 1);
        // A carry out of 0x3ff gives 0x400, which is the smallest normal half, so no special case
        // is needed.
        if (rest > halfway || (rest == halfway && (half & 1)))
            ++half;
        return sign | half;
    }
    uint32_t half = uint32_t(e) << 10 | mantissa >> 13;
    // The 13 bits that are dropped decide the rounding. 65520 gives 0x7bff with a rest of exactly
    // 0x1000; 0x7bff is odd, so it goes up to 0x7c00, infinity.
    const uint32_t rest = mantissa & 0x1fff;
    if (rest > 0x1000 || (rest == 0x1000 && (half & 1)))
        ++half; // a carry into the exponent is the right rounding, up to infinity
    return sign | half;
}

// Expects raw already shifted down and masked to the channel's width. DecodeRow comes here only
// for float channels and scales the others itself, so a change to the integer cases must be made
// there as well.
float DecodeChannel(const Channel& channel, uint64_t raw)
{
    switch (channel.mKind) {
    case eUnorm: return float(raw) / float((uint64_t(1) << channel.mBits) - 1);
    case eSnorm: {
        const int64_t top = int64_t(1) << (channel.mBits - 1);
        // Undoes two's complement by hand: in 8 bits, 0x81 is 129 - 256 = -127, which decodes to
        // -1.
        const int64_t value = int64_t(raw) - (int64_t(raw) >= top ? 2 * top : 0);
        const float f = float(value) / float(top - 1);
        // The most negative code lies one step beyond -1: 0x80 gives -128 / 127 and is clamped.
        return f < -1.0f ? -1.0f : f;
    }
    case eFloat:
        if (channel.mBits == 16)
            return HalfToFloat(uint32_t(raw));
        {
            const uint32_t bits = uint32_t(raw);
            float f;
            std::memcpy(&f, &bits, 4);
            return f;
        }
    }
    return 0.0f;
}

// The result has no bits above the channel's width; EncodeRow relies on that when it ORs channels
// together.
uint64_t EncodeChannel(const Channel& channel, float value)
{
    switch (channel.mKind) {
    case eUnorm: {
        const float max = float((uint64_t(1) << channel.mBits) - 1);
        // Each comparison with NaN is false, so NaN falls through to 0.
        const float v = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
        // Adding a half before truncation rounds to nearest: 0.5 in 5 bits is 15.5 + 0.5, so 16.
        return uint64_t(v * max + 0.5f);
    }
    case eSnorm: {
        const int64_t top = int64_t(1) << (channel.mBits - 1);
        const float max = float(top - 1);
        // NaN fails the first comparison just as values of -1 and below do; value == value tells
        // them apart, and NaN gives 0.
        const float v = value > -1.0f ? (value < 1.0f ? value : 1.0f) : (value == value ? -1.0f : 0.0f);
        const int64_t n = int64_t(std::lround(v * max));
        // Cuts the sign extension: -127 in 8 bits becomes 0x81. Without the mask its upper ones
        // would overwrite the neighbouring channels.
        return uint64_t(n) & ((uint64_t(1) << channel.mBits) - 1);
    }
    // Float channels are not clamped to a unit range; only a half can overflow, and then to
    // infinity.
    case eFloat:
        if (channel.mBits == 16)
            return FloatToHalf(value);
        {
            uint32_t bits;
            std::memcpy(&bits, &value, 4);
            return bits;
        }
    }
    return 0;
}

float Luminance(const Color& c)
{
    // The weights add up to 1, so a grey texel keeps its value when written as luminance.
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

// Per slot (r, g, b, a): 1 when the format stores it as a signed channel.
uint32_t SignedSlots(const Layout& layout)
{
    // For kV8U8 the result is 3, red and green. Float channels appear neither here nor in
    // UnsignedSlots, which is how AdaptChannels comes to leave them alone.
    uint32_t mask = 0;
    for (int i = 0; i < layout.mChannelCount; ++i) {
        const Channel& c = layout.mChannels[i];
        if (c.mKind == eSnorm && c.mSlot != eLum)
            mask |= 1u << c.mSlot;
    }
    return mask;
}

// Slots the format stores as unsigned channels (luminance counts for r, g, b).
uint32_t UnsignedSlots(const Layout& layout)
{
    uint32_t mask = 0;
    for (int i = 0; i < layout.mChannelCount; ++i) {
        const Channel& c = layout.mChannels[i];
        // 7 sets the bits of r, g and b together, as decoding luminance fills all three.
        if (c.mKind == eUnorm)
            mask |= c.mSlot == eLum ? 7u : 1u << c.mSlot;
    }
    return mask;
}

// The four formats share green in byte 1 and alpha or filler in byte 3, so the byte loops need
// only choose between bytes 0 and 2.
bool IsByteQuad(SurfaceFormat format)
{
    return format == eFormatA8R8G8B8 || format == eFormatX8R8G8B8 || format == eFormatA8B8G8R8 ||
           format == eFormatX8B8G8R8;
}

// Whether red is the first byte in memory; the other quads, and R8G8B8, start with blue.
bool RedFirst(SurfaceFormat format)
{
    return format == eFormatA8B8G8R8 || format == eFormatX8B8G8R8;
}

bool HasAlpha(SurfaceFormat format)
{
    return format == eFormatA8R8G8B8 || format == eFormatA8B8G8R8;
}

// The 8-bit layouts: a shuffle, no arithmetic.
bool ConvertBytes(SurfaceFormat from, const uint8_t* src, SurfaceFormat to, uint8_t* dst, size_t count)
{
    if (IsByteQuad(from) && IsByteQuad(to)) {
        const bool swap = RedFirst(from) != RedFirst(to);
        // A source without alpha counts as opaque, and a target without it wants its unused byte
        // filled with ones, so either case writes 0xff.
        const bool opaque = !HasAlpha(from) || !HasAlpha(to);
        for (size_t i = 0; i < count; ++i, src += 4, dst += 4) {
            // Both outer bytes are read before either is written, so the swap also holds when dst
            // is src.
            const uint8_t b0 = src[0], b2 = src[2];
            dst[0] = swap ? b2 : b0;
            dst[1] = src[1];
            dst[2] = swap ? b0 : b2;
            dst[3] = opaque ? 0xff : src[3];
        }
        return true;
    }
    if (from == eFormatR8G8B8 && IsByteQuad(to)) {
        // R8G8B8 stores blue first, so only a target that starts with red needs the swap. Texels
        // grow from 3 to 4 bytes, so converting in place would overwrite source texels not yet
        // read.
        const bool swap = RedFirst(to);
        for (size_t i = 0; i < count; ++i, src += 3, dst += 4) {
            dst[0] = swap ? src[2] : src[0];
            dst[1] = src[1];
            dst[2] = swap ? src[0] : src[2];
            dst[3] = 0xff;
        }
        return true;
    }
    if (IsByteQuad(from) && to == eFormatR8G8B8) {
        const bool swap = RedFirst(from);
        for (size_t i = 0; i < count; ++i, src += 4, dst += 3) {
            dst[0] = swap ? src[2] : src[0];
            dst[1] = src[1];
            dst[2] = swap ? src[0] : src[2];
        }
        return true;
    }
    return false;
}

// A channel made ready for a row: which word, how far to shift, the mask and
// the scale to the channel's range.
struct Prepared {
    // The whole channel is kept because DecodeRow hands float channels on to DecodeChannel and
    // needs the slot.
    Channel mChannel;
    Kind mKind;
    uint8_t mWord;
    uint8_t mShift;
    // Not shifted into position: it applies after the raw word has been shifted down.
    uint64_t mMask;
    uint64_t mSignBit;
    float mScale;
};

// Fills only the first mChannelCount entries and leaves the rest uninitialised, so loops over the
// array must stop at the same count.
void Prepare(const Layout& layout, Prepared (&prepared)[4])
{
    for (int c = 0; c < layout.mChannelCount; ++c) {
        const Channel& channel = layout.mChannels[c];
        Prepared& p = prepared[c];
        p.mChannel = channel;
        p.mKind = channel.mKind;
        p.mWord = uint8_t(channel.mShift >> 6);
        p.mShift = uint8_t(channel.mShift & 63);
        // Shifting a 64-bit value by 64 is undefined, hence the separate case for a full word.
        p.mMask = channel.mBits >= 64 ? ~uint64_t(0) : (uint64_t(1) << channel.mBits) - 1;
        p.mSignBit = uint64_t(1) << (channel.mBits - 1);
        // Storing the reciprocal turns a division per texel into a multiplication: 1/255 for 8
        // unsigned bits, 1/127 for 8 signed ones.
        p.mScale = channel.mKind == eUnorm   ? 1.0f / float(p.mMask)
                   : channel.mKind == eSnorm ? 1.0f / float(p.mSignBit - 1)
                                             : 1.0f;
    }
}

// Copies through memcpy because a texel need not be aligned to its size. Unused upper bits stay
// zero.
void LoadTexel(const uint8_t* src, size_t bytes, uint64_t (&words)[2])
{
    words[0] = words[1] = 0;
    switch (bytes) {
    case 1: words[0] = src[0]; break;
    case 2: {
        uint16_t v;
        std::memcpy(&v, src, 2);
        words[0] = v;
        break;
    }
    case 4: {
        uint32_t v;
        std::memcpy(&v, src, 4);
        words[0] = v;
        break;
    }
    case 8: std::memcpy(&words[0], src, 8); break;
    case 16: std::memcpy(words, src, 16); break;
    // Takes 3-byte texels: the bytes land at the low end of the zeroed word, where the shifts of
    // kR8G8B8 expect them.
    default: std::memcpy(&words[0], src, bytes); break;
    }
}

// The 8-bit layouts decoded and encoded a byte at a time.
bool DecodeBytes(SurfaceFormat format, const uint8_t* src, size_t count, Color* out)
{
    // Must give the same colours as the table would, since DecodeRow asks here first. False means
    // that nothing was written.
    if (IsByteQuad(format)) {
        const bool redFirst = RedFirst(format), alpha = HasAlpha(format);
        for (size_t i = 0; i < count; ++i, src += 4) {
            const float first = src[0] * TexelCodec::kByteToUnit, third = src[2] * TexelCodec::kByteToUnit;
            out[i] = {redFirst ? first : third, src[1] * TexelCodec::kByteToUnit, redFirst ? third : first,
                      alpha ? src[3] * TexelCodec::kByteToUnit : 1.0f};
        }
        return true;
    }
    if (format == eFormatR8G8B8) {
        for (size_t i = 0; i < count; ++i, src += 3)
            out[i] = {src[2] * TexelCodec::kByteToUnit, src[1] * TexelCodec::kByteToUnit,
                      src[0] * TexelCodec::kByteToUnit, 1.0f};
        return true;
    }
    return false;
}

bool EncodeBytes(SurfaceFormat format, const Color* in, size_t count, uint8_t* dst)
{
    if (IsByteQuad(format)) {
        const bool redFirst = RedFirst(format), alpha = HasAlpha(format);
        for (size_t i = 0; i < count; ++i, dst += 4) {
            const uint8_t r = TexelCodec::UnitToByte(in[i].r), b = TexelCodec::UnitToByte(in[i].b);
            dst[0] = redFirst ? r : b;
            dst[1] = TexelCodec::UnitToByte(in[i].g);
            dst[2] = redFirst ? b : r;
            // The unused byte gets the same ones that mFillBits gives in the table path.
            dst[3] = alpha ? TexelCodec::UnitToByte(in[i].a) : 0xff;
        }
        return true;
    }
    if (format == eFormatR8G8B8) {
        for (size_t i = 0; i < count; ++i, dst += 3) {
            dst[0] = TexelCodec::UnitToByte(in[i].b);
            dst[1] = TexelCodec::UnitToByte(in[i].g);
            dst[2] = TexelCodec::UnitToByte(in[i].r);
        }
        return true;
    }
    return false;
}

} // namespace

namespace TexelCodec {

bool IsPlainFormat(SurfaceFormat format)
{
    return FindLayout(format) != nullptr;
}

bool IsConvertibleFormat(SurfaceFormat format)
{
    return IsPlainFormat(format) || IsBlockCompressed(format);
}

void DecodeRow(SurfaceFormat format, const uint8_t* src, size_t count, Color* out)
{
    if (DecodeBytes(format, src, count, out))
        return;
    const Layout* layout = FindLayout(format);
    if (!layout)
        return;
    Prepared channels[4];
    Prepare(*layout, channels);
    const size_t bytes = layout->mBytes;
    const float missing = layout->mMissingColor;
    for (size_t i = 0; i < count; ++i, src += bytes) {
        uint64_t words[2];
        LoadTexel(src, bytes, words);
        // Slots that no channel fills keep these values: kG16R16 decodes with blue and alpha at 1.
        float slots[4] = {missing, missing, missing, 1.0f};
        for (int c = 0; c < layout->mChannelCount; ++c) {
            const Prepared& channel = channels[c];
            // Red of kR5G6B5 in 0xF800: shifted down by 11 and masked with 0x1f it is 31, which
            // scales to 1.
            const uint64_t raw = (words[channel.mWord] >> channel.mShift) & channel.mMask;
            float value;
            if (channel.mKind == eUnorm) {
                value = float(raw) * channel.mScale;
            } else if (channel.mKind == eSnorm) {
                // Two's complement again: subtracting twice the sign bit turns 0xFF into -1 in an
                // 8-bit channel.
                const int64_t signedValue = int64_t(raw) - (raw & channel.mSignBit ? int64_t(channel.mSignBit) * 2 : 0);
                value = float(signedValue) * channel.mScale;
                value = value < -1.0f ? -1.0f : value;
            } else {
                value = DecodeChannel(channel.mChannel, raw);
            }
            if (channel.mChannel.mSlot == eLum)
                slots[0] = slots[1] = slots[2] = value;
            else
                slots[channel.mChannel.mSlot] = value;
        }
        out[i] = {slots[0], slots[1], slots[2], slots[3]};
    }
}

void EncodeRow(SurfaceFormat format, const Color* in, size_t count, uint8_t* dst)
{
    if (EncodeBytes(format, in, count, dst))
        return;
    const Layout* layout = FindLayout(format);
    if (!layout)
        return;
    const size_t bytes = layout->mBytes;
    for (size_t i = 0; i < count; ++i, dst += bytes) {
        const float slots[4] = {in[i].r, in[i].g, in[i].b, in[i].a};
        // The fill goes in first and channels are ORed on top, which works because their bits do
        // not overlap.
        uint64_t words[2] = {layout->mFillBits, 0};
        for (int c = 0; c < layout->mChannelCount; ++c) {
            const Channel& channel = layout->mChannels[c];
            const float value = channel.mSlot == eLum ? Luminance(in[i]) : slots[channel.mSlot];
            words[channel.mShift >> 6] |= EncodeChannel(channel, value) << (channel.mShift & 63);
        }
        uint8_t texel[16];
        std::memcpy(texel, words, 16);
        // Copies only the texel's own bytes, so a 3-byte texel does not touch the one after it.
        std::memcpy(dst, texel, bytes);
    }
}

void AdaptChannels(SurfaceFormat from, SurfaceFormat to, Color* texels, size_t count)
{
    const Layout* source = FindLayout(from);
    const Layout* target = FindLayout(to);
    // Block-compressed formats are unsigned colours.
    const uint32_t sourceSigned = source ? SignedSlots(*source) : 0;
    // 15 marks all four slots as unsigned for a format without a Layout.
    const uint32_t sourceUnsigned = source ? UnsignedSlots(*source) : 15;
    const uint32_t targetSigned = target ? SignedSlots(*target) : 0;
    const uint32_t targetUnsigned = target ? UnsignedSlots(*target) : 15;
    // A slot changes only when both formats store it and disagree on the sign. From V8U8 to
    // A8R8G8B8 that is 3: red and green are remapped, while blue keeps the 1 it was decoded with.
    const uint32_t toUnsigned = sourceSigned & targetUnsigned;
    const uint32_t toSigned = sourceUnsigned & targetSigned;
    if (!toUnsigned && !toSigned)
        return;
    // -1, 0 and 1 become 0, 0.5 and 1; the other direction is the exact inverse, so 0.5 becomes 0.
    for (size_t i = 0; i < count; ++i) {
        float* slots[4] = {&texels[i].r, &texels[i].g, &texels[i].b, &texels[i].a};
        for (int s = 0; s < 4; ++s) {
            if (toUnsigned & (1u << s))
                *slots[s] = *slots[s] * 0.5f + 0.5f;
            else if (toSigned & (1u << s))
                *slots[s] = *slots[s] * 2.0f - 1.0f;
        }
    }
}

void ConvertRow(SurfaceFormat from, const uint8_t* src, SurfaceFormat to, uint8_t* dst, size_t count)
{
    // Equal formats copy bit for bit, so unused bits and NaN payloads survive. Source and
    // destination must not overlap.
    if (from == to) {
        const Layout* layout = FindLayout(from);
        if (layout)
            std::memcpy(dst, src, count * layout->mBytes);
        return;
    }
    if (ConvertBytes(from, src, to, dst, count))
        return;
    const Layout* source = FindLayout(from);
    const Layout* target = FindLayout(to);
    if (!source || !target)
        return;
    // Bounds the stack buffer whatever the row length: 600 texels go through as 256, 256 and 88.
    constexpr size_t kChunk = 256;
    Color texels[kChunk];
    while (count) {
        const size_t n = count < kChunk ? count : kChunk;
        DecodeRow(from, src, n, texels);
        // Has to come before encoding, which would clip negative values to 0 in an unsigned
        // channel.
        AdaptChannels(from, to, texels, n);
        EncodeRow(to, texels, n, dst);
        src += n * source->mBytes;
        dst += n * target->mBytes;
        count -= n;
    }
}

} // namespace TexelCodec
