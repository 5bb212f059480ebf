/*
 * Computes the reflected CRC-32 of a buffer, optionally with ASCII capitals lowered, and a
 * separate hash over 32-bit words. Both share lookup tables built at compile time. The byte entry
 * points are thin wrappers over one template, which inverts the running value, consumes the bulk
 * of the data in the widest steps available, finishes byte by byte and inverts back. On x86-64
 * with the needed instructions, long unlowered input goes through carry-less multiplication first,
 * and the tables take over from the value it returns.
 */
#include "core/checksum/CRC32.h"

#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "core/text/AsciiCase.h"

namespace {

constexpr int kSlices = 16;

// Slicing tables: kTables[0] is the byte-wise table; kTables[k][b] is the CRC
// of byte b followed by k zero bytes, which lets one step fold 16 bytes.
constexpr auto MakeTables()
{
    // Row k is built from row k - 1 and row 0, so row 0 must be complete first. For example,
    // t[0][0x80] is 0xEDB88320: seven shifts bring the bit down to 1, and the eighth shifts it out
    // and applies the polynomial.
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

// The memcpy permits any alignment, and the swap makes the first byte the lowest on big-endian
// targets too.
inline uint32_t LoadLE32(const unsigned char* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap32(v);
#endif
    return v;
}

#if defined(__x86_64__)
// Carry-less multiply folding of the same CRC (the published PCLMULQDQ
// method): four 128-bit lanes fold 64 bytes per step, then fold to one lane
// and reduce with Barrett. Takes and returns the inverted running value, and
// consumes a multiple of 16 bytes, at least 64.
#define VELMORA_CLMUL __attribute__((target("pclmul,sse4.1")))

VELMORA_CLMUL inline __m128i Load128(const unsigned char* q)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
}

// One fold step: x moves 128 bits (or 512, by the constants in k) further and meets `next`.
VELMORA_CLMUL inline __m128i Fold(__m128i x, __m128i k, __m128i next)
{
    __m128i lo = _mm_clmulepi64_si128(x, k, 0x00);
    __m128i hi = _mm_clmulepi64_si128(x, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(hi, lo), next);
}

// The constants belong to this polynomial and bit order, so they change only together with the
// tables.
VELMORA_CLMUL uint32_t FoldPclmul(uint32_t crc, const unsigned char* p, size_t length)
{
    alignas(16) static const uint64_t k1k2[2] = {0x0154442bd4ull, 0x01c6e41596ull};
    alignas(16) static const uint64_t k3k4[2] = {0x01751997d0ull, 0x00ccaa009eull};
    alignas(16) static const uint64_t k5k0[2] = {0x0163cd6124ull, 0};
    alignas(16) static const uint64_t poly[2] = {0x01db710641ull, 0x01f7011641ull};

    // The running value meets the first four bytes, just as the table loop XORs it into w0.
    __m128i x1 = _mm_xor_si128(Load128(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x2 = Load128(p + 16), x3 = Load128(p + 32), x4 = Load128(p + 48);
    __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(k1k2));
    p += 64;
    length -= 64;
    while (length >= 64) {
        x1 = Fold(x1, k, Load128(p));
        x2 = Fold(x2, k, Load128(p + 16));
        x3 = Fold(x3, k, Load128(p + 32));
        x4 = Fold(x4, k, Load128(p + 48));
        p += 64;
        length -= 64;
    }
    // The lanes merge in stream order, x1 being the earliest. Each fold now moves 128 bits, so the
    // constants must change before the merge.
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(k3k4));
    x1 = Fold(x1, k, x2);
    x1 = Fold(x1, k, x3);
    x1 = Fold(x1, k, x4);
    while (length >= 16) {
        x1 = Fold(x1, k, Load128(p));
        p += 16;
        length -= 16;
    }
    // 128 bits to 64.
    __m128i mask = _mm_setr_epi32(~0, 0, ~0, 0);
    x2 = _mm_clmulepi64_si128(x1, k, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
    k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k5k0));
    x2 = _mm_srli_si128(x1, 4);
    x1 = _mm_and_si128(x1, mask);
    x1 = _mm_clmulepi64_si128(x1, k, 0x00);
    x1 = _mm_xor_si128(x1, x2);
    // Barrett reduction to 32 bits.
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(poly));
    x2 = _mm_and_si128(x1, mask);
    x2 = _mm_clmulepi64_si128(x2, k, 0x10);
    x2 = _mm_and_si128(x2, mask);
    x2 = _mm_clmulepi64_si128(x2, k, 0x00);
    x1 = _mm_xor_si128(x1, x2);
    // The remainder ends up in the second 32-bit element, not the lowest.
    return static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
}

// Must be true before FoldPclmul is called, as a processor lacking either feature cannot execute
// it. The answer is found once and kept.
bool HasPclmul()
{
    static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return has;
}
#undef VELMORA_CLMUL
#endif

// A null pointer gives 0 whatever the start, while zero length with a valid pointer gives the
// start back. Inverting the start undoes the final inversion of an earlier call, which is what
// lets calls be chained.
template <bool kLower>
uint32_t Run(uint32_t start, const void* data, size_t length)
{
    if (!data)
        return 0;
    const auto* p = static_cast<const unsigned char*>(data);
    uint32_t crc = ~start;
    const auto& t = kTables;
#if defined(__x86_64__)
    // Folding loads raw bytes, so the lowered variant stays on the tables. A length of 100 gives a
    // chunk of 96 and leaves 4 bytes for the last loop.
    if constexpr (!kLower) {
        if (length >= 64 && HasPclmul()) {
            size_t chunk = length & ~size_t(15);
            crc = FoldPclmul(crc, p, chunk);
            p += chunk;
            length -= chunk;
        }
    }
#endif
    while (length >= 16) {
        uint32_t w0, w1, w2, w3;
        if constexpr (kLower) {
            uint64_t lo, hi;
            std::memcpy(&lo, p, 8);
            std::memcpy(&hi, p + 8, 8);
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
        // Only the first word takes the running value, which is 32 bits wide. The first byte still
        // has 15 bytes after it and so uses t[15]; the last uses t[0].
        w0 ^= crc;
        crc = t[15][w0 & 0xFF] ^ t[14][(w0 >> 8) & 0xFF] ^ t[13][(w0 >> 16) & 0xFF] ^ t[12][w0 >> 24] ^
              t[11][w1 & 0xFF] ^ t[10][(w1 >> 8) & 0xFF] ^ t[9][(w1 >> 16) & 0xFF] ^ t[8][w1 >> 24] ^ t[7][w2 & 0xFF] ^
              t[6][(w2 >> 8) & 0xFF] ^ t[5][(w2 >> 16) & 0xFF] ^ t[4][w2 >> 24] ^ t[3][w3 & 0xFF] ^
              t[2][(w3 >> 8) & 0xFF] ^ t[1][(w3 >> 16) & 0xFF] ^ t[0][w3 >> 24];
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

uint32_t CRC32(uint32_t start, const void* data, size_t length)
{
    return Run<false>(start, data, length);
}

uint32_t CRC32Lowered(uint32_t start, const void* data, size_t length)
{
    return Run<true>(start, data, length);
}

// Not the CRC of the same bytes: each word enters both the table index, by addition, and the
// result, by XOR. From start 0, the words 1, 1 give 1 and then 0x101, since both indexes are 0.
// Null returns the start here, not 0.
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

const uint32_t* GetCRC32Table()
{
    return kTables[0].data();
}
