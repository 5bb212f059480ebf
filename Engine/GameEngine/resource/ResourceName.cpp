/*
 * Tests and cleans resource names one byte at a time, with a shared check for control characters.
 */
#include "resource/ResourceName.h"

namespace {

bool IsControl(char c)
{
    // Where char is signed, bytes from 0x80 up would be negative and pass as control characters.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

} // namespace

bool IsResourceName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char c : name)
        if (c == '/' || c == '\\' || IsControl(c))
            return false;
    return true;
}

std::string PrintableResourceName(std::string_view name)
{
    std::string text(name);
    for (char& c : text)
        if (IsControl(c))
            c = '?';
    return text;
}
