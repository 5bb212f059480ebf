#pragma once

#include <functional>
#include <string_view>

#include "core/text/String.h"

// Splits text into words at the delimiters (null: space, tab, line feed,
// carriage return). A word that starts with a double or single quote runs to
// the matching quote; a pair of double quotes gives an empty word, a pair of
// single quotes none. Every word is trimmed of white space. `emit` receives
// the words in order.
void TokenizeStringEach(const String& text, const std::function<void(String&&)>& emit,
                        const char* delimiters = nullptr);

// Appends the words to `out`; what it already holds stays. A DCArray grows by
// at least 4 slots at a time here.
template <class Array>
requires requires(Array& a, String&& s)
{
    a.push_back(std::move(s));
} || requires(Array& a, const String& s)
{
    a.Add(s, 4);
}
void TokenizeString(const String& text, Array& out, const char* delimiters = nullptr)
{
    TokenizeStringEach(
        text,
        [&out](String&& word) {
            if constexpr (requires { out.push_back(std::move(word)); })
                out.push_back(std::move(word));
            else
                out.Add(word, 4);
        },
        delimiters);
}

template <class Array>
void TokenizeString(const String& text, Array& out, const String& delimiters)
{
    TokenizeString(text, out, delimiters.c_str());
}
