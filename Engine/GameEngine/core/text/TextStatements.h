#pragma once

#include <sstream>
#include <string>

// Reads a text made of statements, one a line, as the tools' descriptions of
// scenes and skeletons are: blank lines and lines whose first word starts with
// '#' are skipped. `statement(verb, words)` gets a line's first word and the
// stream of the words after it, and answers whether it could use the line. At
// the first line it cannot use, `error` names that line and the result is false.
template <class Statement>
bool ReadTextStatements(const std::string& text, Statement statement, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::istringstream words(line);
        std::string verb;
        if (!(words >> verb) || verb[0] == '#')
            continue;
        if (!statement(verb, words)) {
            error = "line " + std::to_string(number) + ": cannot use \"" + line + "\"";
            return false;
        }
    }
    return true;
}
