#pragma once

#include <string_view>
#include <vector>

#include "core/text/String.h"

// The words of an acting direction and the numbers in them.
namespace DirectionWords {

// Splits `text` at commas and spaces into `out` (cleared first); the text
// ends at its first zero byte. Empty words do not occur. The views point
// into `text`.
void Split(std::string_view text, std::vector<std::string_view>& out);

// The number a word begins with, read as strtod reads it in the "C" locale
// (leading blanks, a sign, the longest number); 0 when it begins with none.
// Only digits and a point start a number here: "inf..." and "nan..." words
// (a mood named "Infuriated") are words.
double LeadingNumber(const char* text);
// The same as strtol and strtoul with base 10 and 32-bit results do.
int32_t LeadingInt(const char* text);
uint32_t LeadingUInt(const char* text);

// Whether the word is a number for the automaton: one that differs from 0 by
// more than 1e-6, or "0", ".0" or "0.0" exactly.
bool IsNumberWord(const String& word);

} // namespace DirectionWords
