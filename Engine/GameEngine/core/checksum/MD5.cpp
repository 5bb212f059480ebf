/*
 * Computes MD5 digests, either incrementally through a context or in one call, and converts
 * digests to and from hex text. A context is initialised, fed any number of updates and then
 * finalised. Updates hash whole blocks straight from the input where they can and stage the
 * remainder in the context's buffer. The byte count covers only hashed blocks until finalising
 * adds the staged rest, pads it and hashes it. The digest is the context's four state words
 * written out in little-endian order.
 */
#include "core/checksum/MD5.h"

#include <algorithm>
#include <cstring>

namespace {

// c must be 1 to 31: a count of 0 would shift right by 32, which is undefined. The steps below use
// 4 to 23.
inline uint32_t Rotl(uint32_t x, int c)
{
    return (x << c) | (x >> (32 - c));
}

// Assembling from single bytes makes the result independent of host byte order and of alignment.
inline uint32_t LoadLE32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline void StoreLE32(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

constexpr uint32_t kK[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Expects the message words in a local named x. Arguments are pasted in without parentheses, and
// some more than once, so pass only plain variables and constants.
#define MD5_STEP(f, a, b, c, d, i, k, s) a = b + Rotl(a + f(b, c, d) + x[i] + kK[k], s)
// Selects bitwise: where b has a 1 the result is c's bit, elsewhere d's. MD5_G does the same with
// d choosing between b and c.
#define MD5_F(b, c, d) (d ^ (b & (c ^ d)))
#define MD5_G(b, c, d) (c ^ (d & (b ^ c)))
#define MD5_H(b, c, d) (b ^ c ^ d)
#define MD5_I(b, c, d) (c ^ (b | ~d))

// Reads exactly blocks * 64 bytes and updates only the state; counting is left to the caller. Zero
// blocks change nothing.
void ProcessBlocks(uint32_t state[4], const unsigned char* p, size_t blocks)
{
    for (; blocks; --blocks, p += 64) {
        uint32_t x[16];
        for (int i = 0; i < 16; ++i)
            x[i] = LoadLE32(p + 4 * i);
        uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

        // Instead of moving values between registers, each step names them one place further
        // round, so four steps return to the starting order. Every step reads what the previous
        // one wrote, so they cannot be reordered.
        MD5_STEP(MD5_F, a, b, c, d, 0, 0, 7);
        MD5_STEP(MD5_F, d, a, b, c, 1, 1, 12);
        MD5_STEP(MD5_F, c, d, a, b, 2, 2, 17);
        MD5_STEP(MD5_F, b, c, d, a, 3, 3, 22);
        MD5_STEP(MD5_F, a, b, c, d, 4, 4, 7);
        MD5_STEP(MD5_F, d, a, b, c, 5, 5, 12);
        MD5_STEP(MD5_F, c, d, a, b, 6, 6, 17);
        MD5_STEP(MD5_F, b, c, d, a, 7, 7, 22);
        MD5_STEP(MD5_F, a, b, c, d, 8, 8, 7);
        MD5_STEP(MD5_F, d, a, b, c, 9, 9, 12);
        MD5_STEP(MD5_F, c, d, a, b, 10, 10, 17);
        MD5_STEP(MD5_F, b, c, d, a, 11, 11, 22);
        MD5_STEP(MD5_F, a, b, c, d, 12, 12, 7);
        MD5_STEP(MD5_F, d, a, b, c, 13, 13, 12);
        MD5_STEP(MD5_F, c, d, a, b, 14, 14, 17);
        MD5_STEP(MD5_F, b, c, d, a, 15, 15, 22);

        MD5_STEP(MD5_G, a, b, c, d, 1, 16, 5);
        MD5_STEP(MD5_G, d, a, b, c, 6, 17, 9);
        MD5_STEP(MD5_G, c, d, a, b, 11, 18, 14);
        MD5_STEP(MD5_G, b, c, d, a, 0, 19, 20);
        MD5_STEP(MD5_G, a, b, c, d, 5, 20, 5);
        MD5_STEP(MD5_G, d, a, b, c, 10, 21, 9);
        MD5_STEP(MD5_G, c, d, a, b, 15, 22, 14);
        MD5_STEP(MD5_G, b, c, d, a, 4, 23, 20);
        MD5_STEP(MD5_G, a, b, c, d, 9, 24, 5);
        MD5_STEP(MD5_G, d, a, b, c, 14, 25, 9);
        MD5_STEP(MD5_G, c, d, a, b, 3, 26, 14);
        MD5_STEP(MD5_G, b, c, d, a, 8, 27, 20);
        MD5_STEP(MD5_G, a, b, c, d, 13, 28, 5);
        MD5_STEP(MD5_G, d, a, b, c, 2, 29, 9);
        MD5_STEP(MD5_G, c, d, a, b, 7, 30, 14);
        MD5_STEP(MD5_G, b, c, d, a, 12, 31, 20);

        MD5_STEP(MD5_H, a, b, c, d, 5, 32, 4);
        MD5_STEP(MD5_H, d, a, b, c, 8, 33, 11);
        MD5_STEP(MD5_H, c, d, a, b, 11, 34, 16);
        MD5_STEP(MD5_H, b, c, d, a, 14, 35, 23);
        MD5_STEP(MD5_H, a, b, c, d, 1, 36, 4);
        MD5_STEP(MD5_H, d, a, b, c, 4, 37, 11);
        MD5_STEP(MD5_H, c, d, a, b, 7, 38, 16);
        MD5_STEP(MD5_H, b, c, d, a, 10, 39, 23);
        MD5_STEP(MD5_H, a, b, c, d, 13, 40, 4);
        MD5_STEP(MD5_H, d, a, b, c, 0, 41, 11);
        MD5_STEP(MD5_H, c, d, a, b, 3, 42, 16);
        MD5_STEP(MD5_H, b, c, d, a, 6, 43, 23);
        MD5_STEP(MD5_H, a, b, c, d, 9, 44, 4);
        MD5_STEP(MD5_H, d, a, b, c, 12, 45, 11);
        MD5_STEP(MD5_H, c, d, a, b, 15, 46, 16);
        MD5_STEP(MD5_H, b, c, d, a, 2, 47, 23);

        MD5_STEP(MD5_I, a, b, c, d, 0, 48, 6);
        MD5_STEP(MD5_I, d, a, b, c, 7, 49, 10);
        MD5_STEP(MD5_I, c, d, a, b, 14, 50, 15);
        MD5_STEP(MD5_I, b, c, d, a, 5, 51, 21);
        MD5_STEP(MD5_I, a, b, c, d, 12, 52, 6);
        MD5_STEP(MD5_I, d, a, b, c, 3, 53, 10);
        MD5_STEP(MD5_I, c, d, a, b, 10, 54, 15);
        MD5_STEP(MD5_I, b, c, d, a, 1, 55, 21);
        MD5_STEP(MD5_I, a, b, c, d, 8, 56, 6);
        MD5_STEP(MD5_I, d, a, b, c, 15, 57, 10);
        MD5_STEP(MD5_I, c, d, a, b, 6, 58, 15);
        MD5_STEP(MD5_I, b, c, d, a, 13, 59, 21);
        MD5_STEP(MD5_I, a, b, c, d, 4, 60, 6);
        MD5_STEP(MD5_I, d, a, b, c, 11, 61, 10);
        MD5_STEP(MD5_I, c, d, a, b, 2, 62, 15);
        MD5_STEP(MD5_I, b, c, d, a, 9, 63, 21);

        // Adding the block's result to the state it began from chains the blocks together.
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
    }
}

#undef MD5_STEP
#undef MD5_F
#undef MD5_G
#undef MD5_H
#undef MD5_I

// The count is in bytes, low word first. Joining the halves into 64 bits carries from one to the
// other.
void AddCount(MD5Context* ctx, uint64_t bytes)
{
    uint64_t total = (uint64_t(ctx->mCount[1]) << 32 | ctx->mCount[0]) + bytes;
    ctx->mCount[0] = static_cast<uint32_t>(total);
    ctx->mCount[1] = static_cast<uint32_t>(total >> 32);
}

void Process(MD5Context* ctx, const unsigned char* p, size_t blocks)
{
    ProcessBlocks(ctx->mState, p, blocks);
    AddCount(ctx, uint64_t(blocks) * 64);
}

// Returns -1 for any non-hex character, the terminator included, which MD5FromHex relies on to
// stop at the end of short text.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// The buffer needs no clearing, because only its first mStaged bytes are ever read as input.
void MD5Init(MD5Context* ctx)
{
    ctx->mState[0] = 0x67452301;
    ctx->mState[1] = 0xEFCDAB89;
    ctx->mState[2] = 0x98BADCFE;
    ctx->mState[3] = 0x10325476;
    ctx->mCount[0] = ctx->mCount[1] = 0;
    ctx->mStaged = 0;
}

// Null arguments or zero length leave the context as it was. How the input is split over calls
// does not affect the digest.
void MD5Update(MD5Context* ctx, const void* data, size_t length)
{
    if (!ctx || !data || length == 0)
        return;
    const auto* p = static_cast<const unsigned char*>(data);
    if (ctx->mStaged) {
        size_t take = std::min<size_t>(length, sizeof(ctx->mBuffer) - ctx->mStaged);
        std::memcpy(ctx->mBuffer + ctx->mStaged, p, take);
        ctx->mStaged += static_cast<uint32_t>(take);
        p += take;
        length -= take;
        // A lone full block waits for more input or for MD5Final. With 64 bytes staged and 10 more
        // arriving, 74 are held: one block is hashed and the last 10 move to the front.
        if (ctx->mStaged > 64) {
            size_t blocks = ctx->mStaged / 64;
            Process(ctx, ctx->mBuffer, blocks);
            ctx->mStaged -= static_cast<uint32_t>(blocks * 64);
            std::memmove(ctx->mBuffer, ctx->mBuffer + blocks * 64, ctx->mStaged);
        }
    }
    // Input left over at this point means the buffer was empty or has just been filled to its end.
    // Hashing directly from p keeps the byte order only if that full buffer was then emptied, so
    // its size must be a multiple of 64 greater than 64.
    if (length > 64) { // exactly 64 bytes stay staged
        size_t blocks = length / 64;
        Process(ctx, p, blocks);
        p += blocks * 64;
        length -= blocks * 64;
    }
    if (length) {
        std::memcpy(ctx->mBuffer + ctx->mStaged, p, length);
        ctx->mStaged += static_cast<uint32_t>(length);
    }
}

// Once done, the state holds the digest, so MD5ReadDigest can return it again. Call MD5Init before
// hashing another message with the same context.
void MD5Final(MD5Context* ctx, unsigned char digest[16])
{
    uint32_t staged = ctx->mStaged;
    // The staged bytes must be counted before the length is stored. The padding goes through
    // ProcessBlocks rather than Process, so it never enters the count.
    AddCount(ctx, staged);
    // Padding runs up to 8 bytes short of a block end, leaving room for the length. 3 staged bytes
    // take 53 of padding and make one block; 56 take 64 and make two, so the buffer must hold 128
    // bytes. The least is 1, at 55 staged, which is just the 0x80 byte.
    uint32_t pad = staged < 56 ? 56 - staged : 120 - staged;
    ctx->mBuffer[staged] = 0x80;
    std::memset(ctx->mBuffer + staged + 1, 0, pad - 1);
    uint32_t lo = ctx->mCount[0], hi = ctx->mCount[1];
    // The stored length is in bits, so the byte count is multiplied by 8, with the low word's top
    // three bits carried into the high word.
    StoreLE32(ctx->mBuffer + staged + pad, lo << 3);
    StoreLE32(ctx->mBuffer + staged + pad + 4, (hi << 3) | (lo >> 29));
    ProcessBlocks(ctx->mState, ctx->mBuffer, (staged + pad + 8) / 64);
    ctx->mStaged = 0;
    MD5ReadDigest(ctx, digest);
}

// Before MD5Final this gives the state after the blocks hashed so far, without any staged bytes.
void MD5ReadDigest(const MD5Context* ctx, unsigned char digest[16])
{
    for (int i = 0; i < 4; ++i)
        StoreLE32(digest + 4 * i, ctx->mState[i]);
}

// Null data is ignored by MD5Update, so it yields the digest of empty input whatever the length.
void MD5Digest(const void* data, size_t length, unsigned char digest[16])
{
    MD5Context ctx;
    MD5Init(&ctx);
    MD5Update(&ctx, data, length);
    MD5Final(&ctx, digest);
}

// Writes whole digit pairs while they fit, then a terminator if a byte remains. Size 33 takes all
// 32 digits and the terminator, 32 the digits alone, and 5 two pairs and the terminator.
void MD5ToHex(const unsigned char digest[16], char* text, size_t size)
{
    static const char kDigits[] = "0123456789abcdef";
    if (!text)
        return;
    size_t w = 0;
    for (int i = 0; i < 16 && size - w >= 2; ++i) {
        text[w++] = kDigits[digest[i] >> 4];
        text[w++] = kDigits[digest[i] & 15];
    }
    if (w < size)
        text[w] = '\0';
}

// Accepts either case and ignores whatever follows the 32nd digit. Decoding into a local array
// leaves the caller's digest untouched on failure.
bool MD5FromHex(unsigned char digest[16], const char* text)
{
    if (!text)
        return false;
    unsigned char out[16];
    for (int i = 0; i < 16; ++i) {
        // The high digit is checked before the low one is read, so text that ends early is not
        // read past its terminator. "7f" gives 7 << 4 | 15, or 127.
        int hi = HexValue(text[2 * i]);
        if (hi < 0)
            return false;
        int lo = HexValue(text[2 * i + 1]);
        if (lo < 0)
            return false;
        out[i] = static_cast<unsigned char>(hi << 4 | lo);
    }
    std::memcpy(digest, out, 16);
    return true;
}
