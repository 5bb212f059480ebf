#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A program's text again, line by line: `replace(number, line, out)` appends
// a line's replacement to out and answers true, or answers false and the
// line is kept. Line numbers count from 0; the line breaks stay as they were.
template <class Replace>
std::string RewriteSourceLines(std::string_view text, Replace&& replace)
{
    std::string out;
    out.reserve(text.size() + 64);
    size_t lineNumber = 0;
    for (size_t at = 0; at <= text.size(); ++lineNumber) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(at, end - at);
        if (!replace(lineNumber, line, out))
            out += line;
        if (end < text.size())
            out += '\n';
        at = end + 1;
    }
    return out;
}
