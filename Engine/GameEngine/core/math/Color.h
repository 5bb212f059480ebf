#pragma once

#include <cstdint>

#include "core/text/String.h"

// Light colours, tints, text and background colours. Components are nominally 0..1
// but not clamped; over-bright light colours exceed 1.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;

    // A<<24 | B<<16 | G<<8 | R, each channel ·255 truncated toward zero and kept to
    // its low 8 bits (1.2 wraps to 50); limit the colour first when that matters.
    uint32_t GetPacked() const;

    // Divides r, g, b by the brightest of them when one exceeds 1 (hue kept); caps a at 1.
    Color& LimitToOne();
    // amount 1 keeps the colour, 0 gives its grey, above 1 saturates more.
    Color& Desaturate(float amount);
    // pow(c, 2.2) and pow(c, 1/2.2) on r, g, b; alpha untouched.
    Color& GammaToLinear();
    Color& LinearToGamma();

    // Every component finite and below 1e30 in magnitude.
    static bool IsValid(const Color& c);

    // Lowers the chroma of a colour whose composite signal would leave -0.2..1.2,
    // keeping its luma and hue. Alpha untouched.
    Color& MakeNTSCSafe();
    // Y + C above 1.2, else Y - C below -0.2, else 0.
    static float NTSCExcursion(float r, float g, float b);
    static void ReduceNTSCChroma(float& r, float& g, float& b);

    // "%f,%f,..." in the "C" locale; reading repeats the last number for missing ones.
    void ToString(String& out) const;
    void FromString(const String& text);

    // Equal only when all four components are exactly equal.
    static bool Equivalent(const Color& x, const Color& y) { return x == y; }

    static constexpr int kSerializedSize = 16;
    void WriteBytes(unsigned char* out) const;
    void ReadBytes(const unsigned char* in);
};
