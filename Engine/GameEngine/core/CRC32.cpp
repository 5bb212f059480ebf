/*
 * Computes CRC-32 over bytes, optionally lowering ASCII letters first, and a separate hash over
 * 32-bit words. All of them use lookup tables built at compile time. The byte versions share Run,
 * which folds 16 bytes per step and finishes the rest one at a time. A result can be passed as the
 * next call's start to continue over further data.
 */
#include "core/CRC32.h"

#include <array>
#include <cstring>

#include "core/AsciiCase.h"

namespace {

constexpr int kSlices = 16;

// Slicing tables: kTables[0] is the byte-wise table; kTables[k][b] is the CRC
// of byte b followed by k zero bytes, which lets one step fold 16 bytes.
constexpr auto MakeTables()
{
    std::array<std::array<uint32_t, 256>, kSlices> t{};
    for (uint32_t b = 0; b < 256; ++b) {
        uint32_t c = b;
        for (int i = 0; i < 8; ++i)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        t[0][b] = c;
    }
    for (int k = 1; k < kSlices; ++k)
        for (uint32_t b = 0; b < 256; ++b)
            t[k][b] = (t[k - 1][b] >> 8) ^ t[0][t[k - 1][b] & 0xFF];
    return t;
}

constexpr auto kTables = MakeTables();

inline uint32_t LoadLE32(const unsigned char* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap32(v);
#endif
    return v;
}


// Null data gives 0 whatever start is, while a zero length with valid data gives start back. The
// complement on entry undoes the one on exit, which is what lets calls be chained.
template <bool kLower>
uint32_t Run(uint32_t start, const void* data, size_t length)
{
    if (!data)
        return 0;
    const auto* p = static_cast<const unsigned char*>(data);
    uint32_t crc = ~start;
    const auto& t = kTables;
    while (length >= 16) {
        uint32_t w0, w1, w2, w3;
        if constexpr (kLower) {
            uint64_t lo, hi;
            std::memcpy(&lo, p, 8);
            std::memcpy(&hi, p + 8, 8);
            // Must agree with LowerAscii in the tail loop, or the result would depend on whether a
            // letter falls in a full block or in the remainder.
            lo = LowerAscii8(lo);
            hi = LowerAscii8(hi);
            w0 = static_cast<uint32_t>(lo);
            w1 = static_cast<uint32_t>(lo >> 32);
            w2 = static_cast<uint32_t>(hi);
            w3 = static_cast<uint32_t>(hi >> 32);
        } else {
            w0 = LoadLE32(p);
            w1 = LoadLE32(p + 4);
            w2 = LoadLE32(p + 8);
            w3 = LoadLE32(p + 12);
        }
        // Only the first word takes in the running CRC. Its lowest byte has 15 bytes after it in
        // the block, hence t[15], down to t[0] for the last.
        w0 ^= crc;
        crc = t[15][w0 & 0xFF] ^ t[14][(w0 >> 8) & 0xFF] ^ t[13][(w0 >> 16) & 0xFF] ^ t[12][w0 >> 24] ^
              t[11][w1 & 0xFF] ^ t[10][(w1 >> 8) & 0xFF] ^ t[9][(w1 >> 16) & 0xFF] ^ t[8][w1 >> 24] ^
              t[7][w2 & 0xFF] ^ t[6][(w2 >> 8) & 0xFF] ^ t[5][(w2 >> 16) & 0xFF] ^ t[4][w2 >> 24] ^
              t[3][w3 & 0xFF] ^ t[2][(w3 >> 8) & 0xFF] ^ t[1][(w3 >> 16) & 0xFF] ^ t[0][w3 >> 24];
        p += 16;
        length -= 16;
    }
    while (length--) {
        unsigned char c = *p++;
        if constexpr (kLower)
            c = LowerAscii(c);
        crc = (crc >> 8) ^ t[0][(crc ^ c) & 0xFF];
    }
    return ~crc;
}

} // namespace

uint32_t CRC32(uint32_t start, const void* data, size_t length) { return Run<false>(start, data, length); }

uint32_t CRC32Lowered(uint32_t start, const void* data, size_t length) { return Run<true>(start, data, length); }

// Not the byte CRC: nothing is complemented, and null returns start instead of 0. From start 0,
// the words {1, 2} give 1 and then 0x100 ^ 2 = 0x102, as both table indexes are 0.
uint32_t CRC32Words(uint32_t start, const uint32_t* words, size_t count)
{
    if (!words)
        return start;
    uint32_t h = start;
    for (size_t i = 0; i < count; ++i) {
        uint32_t w = words[i];
        h = (h << 8) ^ kTables[0][((h + w) >> 24) & 0xFF] ^ w;
    }
    return h;
}

const uint32_t* GetCRC32Table() { return kTables[0].data(); }
