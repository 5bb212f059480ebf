/*
 * Turns a text description into input mappings, line by line. BuildInputMapperFromText splits a
 * line into fields, ParseMapping fills a fresh mapping from them, and the result is appended to
 * the mapper. Fields that may be a word or a number are resolved here, with FindCodeByName
 * searching the engine's own code names. The first bad line ends the work, and mappings added
 * before it stay in the mapper.
 */
#include "ImapText.h"

#include <charconv>
#include <cstdint>
#include <sstream>
#include <vector>

#include "common/TextFields.h"
#include "media/input/InputCodes.h"
#include "media/input/InputMapper.h"
#include "media/input/InputNames.h"

namespace {

bool ParseInt(const std::string& text, int32_t& out)
{
    const bool negative = !text.empty() && text[0] == '-';
    const size_t start = negative ? 1 : 0;
    const bool hex =
        text.size() > start + 2 && text[start] == '0' && (text[start + 1] == 'x' || text[start + 1] == 'X');
    const char* first = text.data() + start + (hex ? 2 : 0);
    const char* last = text.data() + text.size();
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(first, last, value, hex ? 16 : 10);
    if (ec != std::errc() || end != last || first == last)
        return false;
    // The sign is applied in 64 bits so that -2147483648 gets through: its magnitude is one more
    // than INT32_MAX.
    value = negative ? -value : value;
    if (value < INT32_MIN || value > INT32_MAX)
        return false;
    out = int32_t(value);
    return true;
}

// Every named code lies below the platform pad buttons.
bool FindCodeByName(const std::string& name, int32_t& code)
{
    // The name returned for -1 marks a code without a name. Without the comparison below, that
    // text would match the first unnamed code.
    const String unknown = GetInputCodeBaseName(-1);
    for (int candidate = 0; candidate < InputCode::kXboxA; ++candidate) {
        const String known = GetInputCodeBaseName(candidate);
        if (known != unknown && known == name.c_str()) {
            code = candidate;
            return true;
        }
    }
    return false;
}

bool ParseMapping(const std::vector<std::string>& fields, InputMapper::EventMapping& mapping, std::string& error)
{
    if (fields.size() < 3 || fields.size() > 4) {
        error = "a mapping is CODE EVENT FUNCTION [CONTROLLER]";
        return false;
    }
    // The number is tried first, so a field that reads as a number is a code even if some key has
    // that name.
    if (!ParseInt(fields[0], mapping.mInputCode) && !FindCodeByName(fields[0], mapping.mInputCode)) {
        error = "no input code is named \"" + fields[0] + "\"";
        return false;
    }
    if (fields[1] == "press") {
        mapping.mEvent = 0;
    } else if (fields[1] == "release") {
        mapping.mEvent = 1;
    } else if (!ParseInt(fields[1], mapping.mEvent)) {
        error = "the event \"" + fields[1] + "\" is not press, release or a number";
        return false;
    }
    mapping.mScriptFunction = fields[2].c_str();
    if (fields.size() == 4 && !ParseInt(fields[3], mapping.mControllerIndexOverride)) {
        error = "the controller \"" + fields[3] + "\" is not a number";
        return false;
    }
    return true;
}

} // namespace

bool BuildInputMapperFromText(const std::string& text, InputMapper& mapper, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::vector<std::string> fields;
        std::string problem;
        // A fresh mapping for each line, so that an omitted controller keeps the default instead
        // of the previous line's value.
        InputMapper::EventMapping mapping;
        if (!SplitFields(line, fields, problem) || (!fields.empty() && !ParseMapping(fields, mapping, problem))) {
            error = "line " + std::to_string(number) + ": " + problem;
            return false;
        }
        if (!fields.empty())
            mapper.mMappedEvents.Add(mapping);
    }
    return true;
}
