#include "core/checksum/CRC64.h"

#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// The sanitizers would take a read past a text's terminator for a fault.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELMORA_EXACT_TEXT_LOADS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VELMORA_EXACT_TEXT_LOADS 1
#endif
#endif
#ifndef VELMORA_EXACT_TEXT_LOADS
#define VELMORA_EXACT_TEXT_LOADS 0
#endif

#include "core/text/AsciiCase.h"

namespace {

constexpr uint64_t kPoly = kCRC64Polynomial;

// kTables[0] is the standard byte table; kTables[k][b] advances byte b past k
// further zero bytes, so one step folds sixteen bytes (names are short, and
// the shorter dependency chain is what makes a Symbol cheap).
constexpr int kSlices = 16;

constexpr auto MakeTables()
{
    std::array<std::array<uint64_t, 256>, kSlices> t{};
    for (int b = 0; b < 256; ++b)
        t[0][b] = CRC64Byte(0, static_cast<unsigned char>(b));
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

#if defined(__x86_64__)
// Carry-less multiplication. The running value is a 128-bit polynomial A
// congruent (mod P) to the bytes so far, first byte highest; blocks are
// byte-reversed into that order as they load. Moving A on by n bits is
// A.hi * (x^(n+64) mod P) + A.lo * (x^n mod P), and the checksum is
// A * x^64 mod P, by one more such step and a Barrett reduction.

// x^n mod P.
constexpr uint64_t XPowMod(unsigned n)
{
    uint64_t r = 1;
    for (unsigned i = 0; i < n; ++i)
        r = (r & (1ull << 63)) ? (r << 1) ^ kPoly : r << 1;
    return r;
}

// The low 64 bits of floor(x^128 / P); its x^64 term is implied.
constexpr uint64_t BarrettQuotient()
{
    // Remainder bits 0..191 in three words, starting at x^128.
    uint64_t r[3] = {0, 0, 1};
    uint64_t q = 0;
    for (int i = 64; i >= 0; --i) {
        const int bit = 64 + i;
        if ((r[bit / 64] >> (bit % 64)) & 1) {
            if (i < 64)
                q |= 1ull << i;
            r[bit / 64] ^= 1ull << (bit % 64);
            r[0] ^= i < 64 ? kPoly << i : 0;
            r[1] ^= i == 0 ? 0 : i < 64 ? kPoly >> (64 - i) : kPoly;
        }
    }
    return q;
}

struct alignas(16) Pair {
    uint64_t mLow;
    uint64_t mHigh;
};

// Moving on by n bits: {x^n mod P, x^(n+64) mod P}.
constexpr Pair Step(unsigned n)
{
    return {XPowMod(n), XPowMod(n + 64)};
}

// kByteSteps[n] moves on by n bytes, 1 <= n <= 40.
constexpr auto MakeByteSteps()
{
    std::array<Pair, 41> steps{};
    for (unsigned n = 1; n <= 40; ++n)
        steps[n] = Step(8 * n);
    return steps;
}

alignas(16) constexpr auto kByteSteps = MakeByteSteps();
alignas(16) constexpr Pair kStep512 = Step(512);
alignas(16) constexpr Pair kStep384 = Step(384);
alignas(16) constexpr Pair kStep256 = Step(256);
alignas(16) constexpr Pair kReduce = {BarrettQuotient(), kPoly};

// Shuffles: kAlignRight[n] reverses the first n bytes of a block into its
// low bytes and clears the rest; kKeepLast[n] does the same with its last n.
constexpr auto MakeShuffles(bool last)
{
    std::array<std::array<unsigned char, 16>, 17> t{};
    for (int n = 0; n <= 16; ++n)
        for (int j = 0; j < 16; ++j)
            t[n][j] = j < n ? static_cast<unsigned char>(last ? 15 - j : n - 1 - j) : 0x80;
    return t;
}

alignas(16) constexpr auto kAlignRight = MakeShuffles(false);
alignas(16) constexpr auto kKeepLast = MakeShuffles(true);

#define VELMORA_CLMUL __attribute__((target("pclmul,ssse3,sse4.1")))

VELMORA_CLMUL inline __m128i Const(const void* at)
{
    return _mm_load_si128(static_cast<const __m128i*>(at));
}

VELMORA_CLMUL inline __m128i Lower16(__m128i v)
{
    // 'A'..'Z' move to -128..-103 as signed bytes, and nothing else does.
    const __m128i moved = _mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - 'A')));
    const __m128i capital = _mm_cmpgt_epi8(_mm_set1_epi8(-128 + 26), moved);
    return _mm_or_si128(v, _mm_and_si128(capital, _mm_set1_epi8(0x20)));
}

template <bool kLower>
VELMORA_CLMUL inline __m128i Block(const unsigned char* p, const void* shuffle)
{
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if constexpr (kLower)
        v = Lower16(v);
    return _mm_shuffle_epi8(v, Const(shuffle));
}

VELMORA_CLMUL inline __m128i Advance(__m128i a, const Pair& step)
{
    const __m128i k = Const(&step);
    return _mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x00), _mm_clmulepi64_si128(a, k, 0x11));
}

// T mod P for a 128-bit T, by Barrett on its high half:
// q = floor(T.hi * x^64 / P), and T.hi * x^64 mod P = (q * P) mod x^64.
VELMORA_CLMUL inline uint64_t Barrett(__m128i t)
{
    const __m128i k = Const(&kReduce);
    const __m128i high = _mm_srli_si128(t, 8);
    const __m128i q = _mm_xor_si128(high, _mm_srli_si128(_mm_clmulepi64_si128(high, k, 0x00), 8));
    const __m128i r = _mm_clmulepi64_si128(q, k, 0x10);
    return static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_xor_si128(r, t)));
}

// The checksum of everything folded into A: A * x^64 mod P. The last steps
// of a run are merged into this one where they can be, since each step on
// the way out lengthens the chain of multiplies a short name waits for.
VELMORA_CLMUL inline uint64_t Reduce(__m128i a)
{
    return Barrett(Advance(a, kByteSteps[8]));
}

template <bool kLower>
VELMORA_CLMUL uint64_t BufferClmul(uint64_t start, const unsigned char* p, size_t length)
{
    const void* reverse = kAlignRight[16].data();
    __m128i a = _mm_xor_si128(Block<kLower>(p, reverse), _mm_set_epi64x(static_cast<int64_t>(start), 0));
    p += 16;
    length -= 16;
    if (length >= 48) {
        // Four lanes 64 bytes apart, so the multiplies overlap.
        __m128i b = Block<kLower>(p, reverse);
        __m128i c = Block<kLower>(p + 16, reverse);
        __m128i d = Block<kLower>(p + 32, reverse);
        p += 48;
        length -= 48;
        while (length >= 64) {
            a = _mm_xor_si128(Advance(a, kStep512), Block<kLower>(p, reverse));
            b = _mm_xor_si128(Advance(b, kStep512), Block<kLower>(p + 16, reverse));
            c = _mm_xor_si128(Advance(c, kStep512), Block<kLower>(p + 32, reverse));
            d = _mm_xor_si128(Advance(d, kStep512), Block<kLower>(p + 48, reverse));
            p += 64;
            length -= 64;
        }
        a = _mm_xor_si128(_mm_xor_si128(Advance(a, kStep384), Advance(b, kStep256)),
                          _mm_xor_si128(Advance(c, kByteSteps[16]), d));
    }
    while (length >= 16) {
        a = _mm_xor_si128(Advance(a, kByteSteps[16]), Block<kLower>(p, reverse));
        p += 16;
        length -= 16;
    }
    if (length == 0)
        return Reduce(a);
    // The last block overlaps bytes already folded; only its last bytes count.
    const __m128i tail = Block<kLower>(p + length - 16, kKeepLast[length].data());
    return Barrett(_mm_xor_si128(Advance(a, kByteSteps[8 + length]), Advance(tail, kByteSteps[8])));
}

// Sixteen bytes of text from p. Past the terminator the bytes do not matter;
// the load never crosses into the next page (and under the sanitizers never
// reads past the terminator at all).
VELMORA_CLMUL inline __m128i LoadText(const char* p)
{
#if !VELMORA_EXACT_TEXT_LOADS
    if ((reinterpret_cast<uintptr_t>(p) & 4095) <= 4096 - 16)
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
#endif
    alignas(16) char bytes[16] = {};
    for (int i = 0; i < 16 && (bytes[i] = p[i]) != 0; ++i) {
    }
    return _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
}

VELMORA_CLMUL uint64_t TextClmul(uint64_t start, const char* p)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i v = LoadText(p);
    auto zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)));
    if (zeros != 0) {
        const unsigned n = static_cast<unsigned>(__builtin_ctz(zeros));
        if (n == 0)
            return start;
        __m128i a = _mm_shuffle_epi8(Lower16(v), Const(kAlignRight[n].data()));
        if (start != 0) {
            // The start value lines up with the first eight bytes.
            if (n < 8)
                return Run<true>(start, reinterpret_cast<const unsigned char*>(p), n);
            const unsigned s = 8 * n - 64;
            const uint64_t high = s ? start >> (64 - s) : 0;
            a = _mm_xor_si128(a, _mm_set_epi64x(static_cast<int64_t>(high), static_cast<int64_t>(start << s)));
        }
        return Reduce(a);
    }
    const void* reverse = kAlignRight[16].data();
    // b is the last whole block read, a everything before it.
    __m128i b =
        _mm_xor_si128(_mm_shuffle_epi8(Lower16(v), Const(reverse)), _mm_set_epi64x(static_cast<int64_t>(start), 0));
    p += 16;
    v = LoadText(p);
    zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)));
    if (zeros != 0) {
        const unsigned n = static_cast<unsigned>(__builtin_ctz(zeros));
        if (n == 0)
            return Reduce(b);
        const __m128i tail = _mm_shuffle_epi8(Lower16(v), Const(kAlignRight[n].data()));
        return Barrett(_mm_xor_si128(Advance(b, kByteSteps[8 + n]), Advance(tail, kByteSteps[8])));
    }
    __m128i a = b;
    b = _mm_shuffle_epi8(Lower16(v), Const(reverse));
    for (p += 16;; p += 16) {
        v = LoadText(p);
        zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)));
        if (zeros != 0) {
            const unsigned n = static_cast<unsigned>(__builtin_ctz(zeros));
            __m128i t = _mm_xor_si128(Advance(a, kByteSteps[24 + n]), Advance(b, kByteSteps[8 + n]));
            if (n != 0)
                t = _mm_xor_si128(t,
                                  Advance(_mm_shuffle_epi8(Lower16(v), Const(kAlignRight[n].data())), kByteSteps[8]));
            return Barrett(t);
        }
        a = _mm_xor_si128(Advance(a, kByteSteps[16]), b);
        b = _mm_shuffle_epi8(Lower16(v), Const(reverse));
    }
}

bool DetectClmul()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("sse4.1");
}

// Chosen once at start-up; until then (and without the instructions) the tables serve.
constinit bool sUseClmul = false;
const struct ClmulInit {
    ClmulInit() { sUseClmul = DetectClmul(); }
} sClmulInit;
#undef VELMORA_CLMUL
#endif

bool UseClmul()
{
#if defined(__x86_64__)
    return sUseClmul;
#else
    return false;
#endif
}

// The entry points below, with the method given: clmul asks for carry-less
// multiplication, which the caller has found the processor to have.
template <bool kLower>
uint64_t Buffer(bool clmul, uint64_t start, const void* buffer, size_t length)
{
    if (!buffer)
        return start;
    const auto* p = static_cast<const unsigned char*>(buffer);
#if defined(__x86_64__)
    if (clmul && length >= 16)
        return BufferClmul<kLower>(start, p, length);
#endif
    (void)clmul;
    return Run<kLower>(start, p, length);
}

uint64_t LoweredText(bool clmul, uint64_t start, const char* text)
{
    if (!text)
        return start;
#if defined(__x86_64__)
    if (clmul)
        return TextClmul(start, text);
#endif
    (void)clmul;
    return Run<true>(start, reinterpret_cast<const unsigned char*>(text), std::strlen(text));
}

bool Multiplies(CRC64Method method)
{
    return method == CRC64Method::eCarrylessMultiply && CRC64HasCarrylessMultiply();
}

} // namespace

uint64_t CRC64(uint64_t start, const char* text)
{
    if (!text)
        return start;
    return CRC64(start, text, std::strlen(text));
}

uint64_t CRC64(uint64_t start, const void* buffer, size_t length)
{
    return Buffer<false>(UseClmul(), start, buffer, length);
}

uint64_t CRC64Lowered(uint64_t start, const void* buffer, size_t length)
{
    return Buffer<true>(UseClmul(), start, buffer, length);
}

uint64_t CRC64LoweredText(uint64_t start, const char* text)
{
    return LoweredText(UseClmul(), start, text);
}

bool CRC64HasCarrylessMultiply()
{
#if defined(__x86_64__)
    return DetectClmul();
#else
    return false;
#endif
}

uint64_t CRC64With(CRC64Method method, uint64_t start, const void* buffer, size_t length, bool lowered)
{
    const bool clmul = Multiplies(method);
    return lowered ? Buffer<true>(clmul, start, buffer, length) : Buffer<false>(clmul, start, buffer, length);
}

uint64_t CRC64LoweredTextWith(CRC64Method method, uint64_t start, const char* text)
{
    return LoweredText(Multiplies(method), start, text);
}
