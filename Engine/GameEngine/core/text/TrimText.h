#pragma once

#include <string_view>

// `text` without the characters of `blanks` at either end; empty when it
// holds nothing else.
constexpr std::string_view TrimText(std::string_view text, std::string_view blanks = " \t\r\n")
{
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return std::string_view();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}
