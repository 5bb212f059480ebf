/*
 * Turns float arrays into text and little-endian bytes and back. Formatting funnels into
 * AppendFloats and parsing into ParseDouble, both independent of the process locale. The parser
 * reports no errors, so malformed text still fills every output.
 */
#include "core/math/MathText.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace MathText {

namespace {

locale_t CLocale()
{
    // newlocale on "C" cannot fail; the object lives for the whole run.
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

} // namespace

void AppendFloats(std::string& out, const float* values, int count)
{
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out.push_back(',');
        // to_chars with fixed precision 6 prints exactly what printf("%f") prints in
        // the "C" locale, "nan"/"inf" included; 1e38 needs 46 characters.
        char buf[64];
        auto res = std::to_chars(buf, buf + sizeof(buf), static_cast<double>(values[i]), std::chars_format::fixed, 6);
        out.append(buf, res.ptr);
    }
}

std::string FormatFloats(const float* values, int count)
{
    std::string out;
    AppendFloats(out, values, count);
    return out;
}

void FormatFloats(String& out, const float* values, int count)
{
    std::string text = FormatFloats(values, count);
    out.assign(text.data(), text.size());
}

// Text that does not start with a number gives 0, and the caller cannot tell that from a real
// zero.
double ParseDouble(const char* text)
{
    return strtod_l(text, nullptr, CLocale());
}

void ParseFloats(const char* text, std::size_t length, float* values, int count)
{
    // A private copy guarantees the terminator atof relies on.
    std::string rest(text ? text : "", text ? length : 0);
    std::size_t pos = 0;
    for (int i = 0; i < count; ++i) {
        values[i] = static_cast<float>(ParseDouble(rest.c_str() + pos));
        // With no comma left pos stays put and the same number is read again. An empty field reads
        // as 0: "1,,3" gives 1, 0, 3, and "5," gives 5 and then zeros.
        std::size_t comma = rest.find(',', pos);
        if (comma != std::string::npos)
            pos = comma + 1;
    }
}

void StoreFloatsLE(unsigned char* out, const float* values, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        // Shifting the bit pattern makes the byte order independent of the host: 1.0 is 0x3F800000
        // and is stored as 00 00 80 3F. out needs 4 * count bytes.
        uint32_t bits = std::bit_cast<uint32_t>(values[i]);
        for (int b = 0; b < 4; ++b)
            out[i * 4 + b] = static_cast<unsigned char>(bits >> (8 * b));
    }
}

void LoadFloatsLE(float* values, const unsigned char* in, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        uint32_t bits = 0;
        for (int b = 0; b < 4; ++b)
            bits |= static_cast<uint32_t>(in[i * 4 + b]) << (8 * b);
        values[i] = std::bit_cast<float>(bits);
    }
}

} // namespace MathText
