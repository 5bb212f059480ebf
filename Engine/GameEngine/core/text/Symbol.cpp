/*
 * Continues a lowered CRC-64 over text; null leaves the checksum unchanged.
 */
#include "core/text/Symbol.h"

#include <cstring>

uint64_t Symbol::Hash(uint64_t start, const char* text) noexcept
{
    if (!text)
        return start;
    return CRC64Lowered(start, text, std::strlen(text));
}
