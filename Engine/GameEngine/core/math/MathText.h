#pragma once

#include <cstddef>
#include <string>

#include "core/text/String.h"

// Text and byte forms shared by the math value types.
//
// Text is "%f" per component joined by ",", read back the way atof would read it,
// always in the "C" numeric locale: a host library that calls setlocale must never
// turn "1.500000" into "1,500000" or make "1,5" parse as one number.
namespace MathText {

// Appends the components formatted as "%f" and separated by ",".
void AppendFloats(std::string& out, const float* values, int count);
std::string FormatFloats(const float* values, int count);
// Replaces out with the formatted components.
void FormatFloats(String& out, const float* values, int count);

// Reads count numbers: each is the atof of the remaining text, after which the text
// is cut after its first ",". With no "," left the last number repeats, so "1,2"
// read as three numbers gives 1, 2, 2; an empty text gives zeros.
void ParseFloats(const char* text, std::size_t length, float* values, int count);
inline void ParseFloats(const std::string& text, float* values, int count)
{
    ParseFloats(text.data(), text.size(), values, count);
}
inline void ParseFloats(const String& text, float* values, int count)
{
    ParseFloats(text.data(), text.size(), values, count);
}

// atof in the "C" locale.
double ParseDouble(const char* text);

// Serialized components: little-endian IEEE singles in member order.
void StoreFloatsLE(unsigned char* out, const float* values, std::size_t count);
void LoadFloatsLE(float* values, const unsigned char* in, std::size_t count);

// The float members of a value type in member order, and the byte and text forms
// built on them: FloatMembers<Vector3, &Vector3::x, &Vector3::y, &Vector3::z>.
template <class T, auto... Members>
struct FloatMembers {
    static constexpr int kCount = sizeof...(Members);

    static void WriteBytes(const T& v, unsigned char* out)
    {
        const float f[kCount] = {(v.*Members)...};
        StoreFloatsLE(out, f, kCount);
    }
    static void ReadBytes(T& v, const unsigned char* in)
    {
        float f[kCount];
        LoadFloatsLE(f, in, kCount);
        Set(v, f);
    }
    static void ToString(const T& v, String& out)
    {
        const float f[kCount] = {(v.*Members)...};
        FormatFloats(out, f, kCount);
    }
    static void FromString(T& v, const String& text)
    {
        float f[kCount];
        ParseFloats(text, f, kCount);
        Set(v, f);
    }

private:
    static void Set(T& v, const float* f)
    {
        int i = 0;
        ((v.*Members = f[i++]), ...);
    }
};

} // namespace MathText
