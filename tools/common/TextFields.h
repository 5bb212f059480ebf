#pragma once

// The fields of one line of a tool's text description.
#include <string>
#include <vector>

// Blank-separated words, a double-quoted one taken whole; "#" starts a
// comment. False, with `error` set, for a quote that is not closed.
inline bool SplitFields(const std::string& line, std::vector<std::string>& fields, std::string& error)
{
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            const size_t end = line.find('"', i + 1);
            if (end == std::string::npos) {
                error = "a quote that is not closed";
                return false;
            }
            fields.push_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            size_t end = i;
            while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r')
                ++end;
            fields.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return true;
}
