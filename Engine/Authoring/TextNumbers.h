#pragma once

#include <charconv>
#include <cstdint>
#include <sstream>
#include <string>

#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"

// The numbers of the text descriptions, read the C way ("0.5", "-1e-3",
// "0x200") whatever the locale, and the vectors made of them.
namespace text_numbers {

inline bool ParseFloat(const std::string& word, float& out)
{
    const char* end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(word.data(), end, out);
    return error == std::errc() && stop == end;
}

// Decimal, or hexadecimal after "0x".
template <class Integer>
bool ParseInteger(const std::string& word, Integer& out)
{
    const bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
    const char* begin = word.data() + (hex ? 2 : 0);
    const char* end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(begin, end, out, hex ? 16 : 10);
    return error == std::errc() && stop == end && begin != end;
}

// Exactly `count` numbers, nothing after them.
inline bool ParseFloats(std::istringstream& words, float* out, int count)
{
    std::string word;
    for (int i = 0; i < count; ++i)
        if (!(words >> word) || !ParseFloat(word, out[i]))
            return false;
    return !(words >> word);
}

// Exactly three numbers (x y z), nothing after them.
inline bool ParseVector(std::istringstream& words, Vector3& out)
{
    float v[3];
    if (!ParseFloats(words, v, 3))
        return false;
    out = Vector3(v[0], v[1], v[2]);
    return true;
}

// Exactly four numbers (x y z w), nothing after them.
inline bool ParseQuaternion(std::istringstream& words, Quaternion& out)
{
    float q[4];
    if (!ParseFloats(words, q, 4))
        return false;
    out = Quaternion(q[0], q[1], q[2], q[3]);
    return true;
}

} // namespace text_numbers
