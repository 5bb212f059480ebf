/*
 * Cuts direction text into words and reads the numbers those words begin with; no state is kept
 * between calls. Split works on a sized view and hands back views, while the number readers take
 * zero-terminated text. LeadingNumber and LeadingUInt share NumberStart to get past blanks and a
 * sign, and IsNumberWord rests its answer on LeadingNumber.
 */
#include "acting/directions/DirectionWords.h"

#include <cmath>
#include <limits>

#include "core/math/MathText.h"
#include "meta/MetaScalarOperations.h"

namespace DirectionWords {

namespace {

bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Past the blanks and the sign.
const char* NumberStart(const char* text, bool& negative)
{
    // The closing zero is not a blank, so this stops at the end of an empty or all-blank text.
    while (IsCSpace(*text))
        ++text;
    negative = *text == '-';
    if (*text == '+' || *text == '-')
        ++text;
    return text;
}

} // namespace

void Split(std::string_view text, std::vector<std::string_view>& out)
{
    out.clear();
    const size_t end = text.find('\0');
    if (end != std::string_view::npos)
        text = text.substr(0, end);
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t start = text.find_first_not_of(", ", pos);
        // Only separators were left, as after the last word of "angry, ".
        if (start == std::string_view::npos)
            break;
        size_t stop = text.find_first_of(", ", start);
        if (stop == std::string_view::npos)
            stop = text.size();
        out.push_back(text.substr(start, stop - start));
        pos = stop;
    }
}

double LeadingNumber(const char* text)
{
    bool negative = false;
    const char* digits = NumberStart(text, negative);
    // digits[1] is read only after a point, so never past the closing zero. ".5" goes on; "-." and
    // "." give 0.
    if (!IsDigit(digits[0]) && !(digits[0] == '.' && IsDigit(digits[1])))
        return 0.0;
    // Gets the whole text, not `digits`, so that the sign still counts.
    return MathText::ParseDouble(text);
}

int32_t LeadingInt(const char* text)
{
    return ParseCInt(text);
}

uint32_t LeadingUInt(const char* text)
{
    bool negative = false;
    const char* digits = NumberStart(text, negative);
    // A magnitude past 32 bits gives the largest value, also after a minus
    // sign; one in range is negated in 32 bits.
    uint64_t magnitude = 0;
    for (; IsDigit(*digits); ++digits) {
        magnitude = magnitude * 10 + uint64_t(*digits - '0');
        // Checked after each digit, so the 64-bit product cannot overflow however long the number
        // is.
        if (magnitude > std::numeric_limits<uint32_t>::max())
            return std::numeric_limits<uint32_t>::max();
    }
    const uint32_t value = uint32_t(magnitude);
    // "-1" gives 4294967295.
    return negative ? 0u - value : value;
}

bool IsNumberWord(const String& word)
{
    // These spellings would fail the test below; another zero such as "0.00" is no number here.
    if (word == "0" || word == ".0" || word == "0.0")
        return true;
    return std::fabs(LeadingNumber(word.c_str())) > 1e-6;
}

} // namespace DirectionWords
