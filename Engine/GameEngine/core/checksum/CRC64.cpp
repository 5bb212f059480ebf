#include "core/checksum/CRC64.h"

#include <array>
#include <cstring>

#include "core/text/AsciiCase.h"

namespace {

constexpr uint64_t kPoly = 0x42F0E1EBA9EA3693ull;

// kTables[0] is the standard byte table; kTables[k][b] advances byte b past k
// further zero bytes, so one step folds sixteen bytes (names are short, and
// the shorter dependency chain is what makes a Symbol cheap).
constexpr int kSlices = 16;

constexpr auto MakeTables()
{
    std::array<std::array<uint64_t, 256>, kSlices> t{};
    for (uint64_t b = 0; b < 256; ++b) {
        uint64_t c = b << 56;
        for (int i = 0; i < 8; ++i)
            c = (c & (1ull << 63)) ? (c << 1) ^ kPoly : c << 1;
        t[0][b] = c;
    }
    for (int k = 1; k < kSlices; ++k)
        for (int b = 0; b < 256; ++b)
            t[k][b] = (t[k - 1][b] << 8) ^ t[0][t[k - 1][b] >> 56];
    return t;
}

constexpr auto kTables = MakeTables();

// Eight bytes as a big-endian number, capitals lowered when asked.
template <bool kLower>
inline uint64_t LoadBE64(const unsigned char* p)
{
    uint64_t w;
    std::memcpy(&w, p, 8);
    if constexpr (kLower)
        w = LowerAscii8(w);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    w = __builtin_bswap64(w);
#endif
    return w;
}

// The eight bytes of w (first byte highest) pushed through tables base+7 .. base.
inline uint64_t Spread(uint64_t w, int base)
{
    const auto& t = kTables;
    return t[base + 7][w >> 56] ^ t[base + 6][(w >> 48) & 0xFF] ^ t[base + 5][(w >> 40) & 0xFF] ^
           t[base + 4][(w >> 32) & 0xFF] ^ t[base + 3][(w >> 24) & 0xFF] ^ t[base + 2][(w >> 16) & 0xFF] ^
           t[base + 1][(w >> 8) & 0xFF] ^ t[base][w & 0xFF];
}

template <bool kLower>
uint64_t Run(uint64_t crc, const unsigned char* p, size_t length)
{
    const auto& t = kTables;
    while (length >= 16) {
        uint64_t hi = LoadBE64<kLower>(p) ^ crc;
        uint64_t lo = LoadBE64<kLower>(p + 8);
        crc = Spread(hi, 8) ^ Spread(lo, 0);
        p += 16;
        length -= 16;
    }
    if (length >= 8) {
        crc = Spread(LoadBE64<kLower>(p) ^ crc, 0);
        p += 8;
        length -= 8;
    }
    while (length--) {
        unsigned char c = *p++;
        if constexpr (kLower)
            c = LowerAscii(c);
        crc = (crc << 8) ^ t[0][(crc >> 56) ^ c];
    }
    return crc;
}

} // namespace

uint64_t CRC64(uint64_t start, const char* text)
{
    if (!text)
        return start;
    return Run<false>(start, reinterpret_cast<const unsigned char*>(text), std::strlen(text));
}

uint64_t CRC64(uint64_t start, const void* buffer, size_t length)
{
    if (!buffer)
        return start;
    return Run<false>(start, static_cast<const unsigned char*>(buffer), length);
}

uint64_t CRC64Lowered(uint64_t start, const void* buffer, size_t length)
{
    if (!buffer)
        return start;
    return Run<true>(start, static_cast<const unsigned char*>(buffer), length);
}
