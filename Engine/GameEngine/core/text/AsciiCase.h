#pragma once

#include <cstdint>

// Case rules of engine text touch only the ASCII letters; bytes 0x80-0xFF
// and everything else pass unchanged.
constexpr unsigned char LowerAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}
constexpr unsigned char UpperAscii(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? c - 32 : c;
}
constexpr char LowerAscii(char c)
{
    return static_cast<char>(LowerAscii(static_cast<unsigned char>(c)));
}
constexpr char UpperAscii(char c)
{
    return static_cast<char>(UpperAscii(static_cast<unsigned char>(c)));
}

// Lowers the ASCII capitals among eight packed bytes at once.
constexpr uint64_t LowerAscii8(uint64_t x)
{
    constexpr uint64_t ones = 0x0101010101010101ull;
    constexpr uint64_t high = 0x8080808080808080ull;
    uint64_t low7 = x & ~high;
    uint64_t aboveZ = low7 + (0x7F - 'Z') * ones; // high bit set where low7 > 'Z'
    uint64_t fromA = low7 + (0x80 - 'A') * ones;  // high bit set where low7 >= 'A'
    uint64_t upper = ~x & (fromA ^ aboveZ) & high;
    return x | (upper >> 2);
}
