/*
 * Converts colours between float components and packed bytes, scales and greys them, and pulls
 * them inside composite video limits. The video path runs ToYIQ for luma and chroma, Excursion for
 * the signed overshoot, then ReduceNTSCChroma to shrink the chroma. The byte and text forms share
 * one member list, which fixes the order r, g, b, a.
 */
#include "core/math/Color.h"

#include <cmath>

#include "core/math/MathText.h"
#include "core/math/Quantize.h"

namespace {

// Float to integer by truncation, the way the x87 store does it: a value that does
// not fit a 32-bit integer (or NaN) becomes 0x80000000, whose low byte is 0.
uint32_t TruncToInt32Bits(float v)
{
    double t = std::trunc(static_cast<double>(v));
    // The range test is negated so that NaN, which fails every comparison, also takes the
    // fallback.
    if (!(t >= -2147483648.0 && t <= 2147483647.0))
        return 0x80000000u;
    return static_cast<uint32_t>(static_cast<int32_t>(t));
}

struct NTSCAngles {
    float c;
    float s;
};

const NTSCAngles& Angles33()
{
    static const NTSCAngles k{std::cos(0.57595867f), std::sin(0.57595867f)};
    return k;
}

struct YIQ {
    float y, i, q, c;
};

// Forms U and V from the colour differences and rotates them by 33 degrees (0.57595867 rad) into i
// and q. The rotation keeps their length, which is the chroma c.
YIQ ToYIQ(float r, float g, float b)
{
    const NTSCAngles& k = Angles33();
    YIQ v;
    v.y = 0.299f * r + 0.587f * g + 0.114f * b;
    float u = 0.492f * (b - v.y);
    float vv = 0.877f * (r - v.y);
    v.i = vv * k.c - u * k.s;
    v.q = u * k.c + vv * k.s;
    v.c = std::sqrt(v.i * v.i + v.q * v.q);
    return v;
}

float Excursion(const YIQ& v)
{
    // The upper limit is tested first, so a colour that breaks both reports the positive value;
    // ReduceNTSCChroma picks its limit by that sign.
    if (v.y + v.c > 1.2f)
        return v.y + v.c;
    if (v.y - v.c < -0.2f)
        return v.y - v.c;
    return 0.0f;
}

} // namespace

uint32_t Color::GetPacked() const
{
    uint32_t R = TruncToInt32Bits(r * 255.0f) & 0xFF;
    uint32_t G = TruncToInt32Bits(g * 255.0f) & 0xFF;
    uint32_t B = TruncToInt32Bits(b * 255.0f) & 0xFF;
    uint32_t A = TruncToInt32Bits(a * 255.0f) << 24;
    return A | B << 16 | G << 8 | R;
}

Color& Color::LimitToOne()
{
    if (r > 1.0f || g > 1.0f || b > 1.0f) {
        float m = r > g ? r : g;
        if (b > m)
            m = b;
        r /= m;
        g /= m;
        b /= m;
    }
    if (a > 1.0f)
        a = 1.0f;
    return *this;
}

Color& Color::Desaturate(float amount)
{
    // The weights sum to 1, so a grey stays as it is. Nothing is clamped: pure red with amount 2
    // becomes (1.7, -0.3, -0.3).
    float l = 0.3f * r + 0.59f * g + 0.11f * b;
    r = l + amount * (r - l);
    g = l + amount * (g - l);
    b = l + amount * (b - l);
    return *this;
}

Color& Color::GammaToLinear()
{
    // Components must not be negative here, because pow of a negative base with a fractional
    // exponent is NaN.
    r = static_cast<float>(std::pow(static_cast<double>(r), 2.2));
    g = static_cast<float>(std::pow(static_cast<double>(g), 2.2));
    b = static_cast<float>(std::pow(static_cast<double>(b), 2.2));
    return *this;
}

Color& Color::LinearToGamma()
{
    const double e = 0.45454544f;
    r = static_cast<float>(std::pow(static_cast<double>(r), e));
    g = static_cast<float>(std::pow(static_cast<double>(g), e));
    b = static_cast<float>(std::pow(static_cast<double>(b), e));
    return *this;
}

bool Color::IsValid(const Color& c)
{
    return IsValidFloat(c.r) && IsValidFloat(c.g) && IsValidFloat(c.b) && IsValidFloat(c.a);
}

float Color::NTSCExcursion(float r, float g, float b)
{
    return Excursion(ToYIQ(r, g, b));
}

void Color::ReduceNTSCChroma(float& r, float& g, float& b)
{
    YIQ v = ToYIQ(r, g, b);
    float e = Excursion(v);
    // A grey has no chroma to reduce (over-bright white would divide by zero).
    if (e == 0.0f || v.c == 0.0f)
        return;
    // k is the new chroma, 0.001 inside the limit that was crossed. Pure yellow has y 0.886 and c
    // about 0.447, so k is 0.313 and the scale about 0.7.
    float k = e > 0.0f ? 1.199f - v.y : (v.y + 0.2f) - 0.001f;
    float scale = k / v.c;
    float i = v.i * scale;
    float q = v.q * scale;
    r = v.y + 0.956f * i + 0.62f * q;
    g = v.y - 0.272f * i - 0.647f * q;
    b = v.y - 1.108f * i + 1.705f * q;
}

Color& Color::MakeNTSCSafe()
{
    ReduceNTSCChroma(r, g, b);
    return *this;
}

namespace {
using Members = MathText::FloatMembers<Color, &Color::r, &Color::g, &Color::b, &Color::a>;
}

void Color::WriteBytes(unsigned char* out) const
{
    Members::WriteBytes(*this, out);
}
void Color::ReadBytes(const unsigned char* in)
{
    Members::ReadBytes(*this, in);
}
void Color::ToString(String& out) const
{
    Members::ToString(*this, out);
}
void Color::FromString(const String& text)
{
    // All four members are overwritten: "1,0.5" sets r to 1 and g, b and a to 0.5.
    Members::FromString(*this, text);
}
