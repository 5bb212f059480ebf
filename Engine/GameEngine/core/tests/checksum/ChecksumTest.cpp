/*
 * Checks the CRC-32 and MD5 routines against zlib, well-known digests and their own results on
 * split input. Hex and MD5Hex turn digests into text so that a failure prints readable values, and
 * Pattern supplies repeatable bytes for the length and split sweeps. CRC state is the plain return
 * value handed back in as the next seed, while MD5 state lives in a context that goes through
 * init, any number of updates and a final call. The hex conversions are tested at their limits:
 * short output buffers, null pointers and malformed text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

#include "core/checksum/CRC32.h"
#include "core/checksum/MD5.h"

namespace {

std::string Hex(const unsigned char digest[16])
{
    // 32 digits plus the ending zero. The return below builds a string from a plain char pointer,
    // so that zero has to fit.
    char text[33];
    MD5ToHex(digest, text, sizeof(text));
    return text;
}

std::string MD5Hex(const std::string& data)
{
    unsigned char d[16];
    MD5Digest(data.data(), data.size(), d);
    return Hex(d);
}

// Gives the same bytes on every run, so a failing length can be reproduced. Bits 16 to 23 of the
// generator state are used because the low bits of a generator modulo 2^32 repeat after short
// periods.
std::vector<unsigned char> Pattern(size_t n)
{
    std::vector<unsigned char> v(n);
    uint32_t x = 12345;
    for (auto& b : v) {
        x = x * 1103515245u + 12345u;
        b = static_cast<unsigned char>(x >> 16);
    }
    return v;
}

TEST(CRC32Test, CheckValuesAndTable)
{
    EXPECT_EQ(CRC32(0, "123456789", 9), 0xCBF43926u);
    EXPECT_EQ(GetCRC32Table()[1], 0x77073096u);
    EXPECT_EQ(CRC32(0, "abc", 0), 0u);
    // A null pointer gives 0 and not the seed 5. CRC32Words differs here: with null words it hands
    // its seed back.
    EXPECT_EQ(CRC32(5, nullptr, 10), 0u);
    EXPECT_EQ(CRC32(0, "ab", 2), CRC32(CRC32(0, "a", 1), "b", 1));
}

TEST(CRC32Test, MatchesZlibAtEveryLengthAndSplit)
{
    std::vector<unsigned char> data = Pattern(300);
    for (size_t len = 0; len <= data.size(); ++len) {
        uint32_t expect = static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(len)));
        ASSERT_EQ(CRC32(0, data.data(), len), expect) << len;
        // For lengths 0 to 2 the cut is 0, so an empty first part is covered as well; length 300
        // splits into 100 and 200.
        size_t cut = len / 3;
        ASSERT_EQ(CRC32(CRC32(0, data.data(), cut), data.data() + cut, len - cut), expect) << len;
    }
    // Unaligned starts.
    for (size_t off = 1; off < 16; ++off)
        EXPECT_EQ(CRC32(0, data.data() + off, 200), static_cast<uint32_t>(crc32(0, data.data() + off, 200)));
}

TEST(CRC32Test, LoweredFoldsAsciiCapitalsOnly)
{
    // The two \xC9 bytes lie outside ASCII and must pass through unfolded. A space follows them
    // because a hex escape swallows any hex digits that come next.
    std::string upper = "HELLO WORLD, A LONGER TEXT \xC9\xC9 OVER SIXTEEN BYTES";
    std::string lower = "hello world, a longer text \xC9\xC9 over sixteen bytes";
    EXPECT_EQ(CRC32Lowered(0, upper.data(), upper.size()), CRC32(0, lower.data(), lower.size()));
}

TEST(CRC32Test, WordsHash)
{
    const uint32_t* t = GetCRC32Table();
    uint32_t words[] = {0x12345678u, 0x9ABCDEF0u, 7u};
    uint32_t h = 3;
    // The word is added before the top byte picks the table entry, and is then mixed in whole.
    // First round: 3 + 0x12345678 = 0x1234567B, so the index is 0x12 and h becomes 0x300 ^ t[0x12]
    // ^ 0x12345678.
    for (uint32_t w : words)
        h = (h << 8) ^ t[((h + w) >> 24) & 0xFF] ^ w;
    EXPECT_EQ(CRC32Words(3, words, 3), h);
    EXPECT_EQ(CRC32Words(9, words, 0), 9u);
    EXPECT_EQ(CRC32Words(9, nullptr, 4), 9u);
}

TEST(MD5Test, StandardDigests)
{
    EXPECT_EQ(MD5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(MD5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(MD5Hex("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
    EXPECT_EQ(MD5Hex("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
              "57edf4a22be3c955ac49da2e2107b67a");
    // MD5 padding needs one marker byte and eight length bytes. 55 + 1 + 8 fills one 64-byte block
    // exactly, 56 spills into a second block, and 64 leaves a block that is all padding.
    EXPECT_EQ(MD5Hex(std::string(55, 'a')), "ef1772b6dff9a122358552954ad0df65");
    EXPECT_EQ(MD5Hex(std::string(56, 'a')), "3b0c8ac703f828b04c6c197006d17218");
    EXPECT_EQ(MD5Hex(std::string(64, 'a')), "014842d480b571495a4a0363793f7367");
}

TEST(MD5Test, ChunksOfManySizesEqualOneCall)
{
    std::vector<unsigned char> data = Pattern(1000);
    unsigned char whole[16];
    MD5Digest(data.data(), data.size(), whole);

    // Each row must add up to 1000, which the assertion on pos checks. The sizes sit around the
    // 64-byte block: 1 then 63 completes a staged block, 65 leaves one byte over, and 0 must
    // change nothing.
    const std::vector<std::vector<size_t>> splits = {
        {1, 63, 64, 65, 807}, {64, 64, 64, 808}, {128, 872}, {129, 871}, {0, 1000}, {999, 1}, {63, 1, 63, 1, 872},
    };
    for (const auto& chunks : splits) {
        MD5Context ctx;
        MD5Init(&ctx);
        size_t pos = 0;
        for (size_t n : chunks) {
            MD5Update(&ctx, data.data() + pos, n);
            pos += n;
        }
        ASSERT_EQ(pos, data.size());
        unsigned char d[16];
        MD5Final(&ctx, d);
        EXPECT_EQ(Hex(d), Hex(whole));
    }
    // Every chunk size from 1 to 130.
    for (size_t step = 1; step <= 130; ++step) {
        MD5Context ctx;
        MD5Init(&ctx);
        // The last chunk is cut to what is left: with step 130, seven chunks cover 910 bytes and
        // the eighth has 90.
        for (size_t pos = 0; pos < data.size(); pos += step)
            MD5Update(&ctx, data.data() + pos, std::min(step, data.size() - pos));
        unsigned char d[16];
        MD5Final(&ctx, d);
        ASSERT_EQ(Hex(d), Hex(whole)) << step;
    }
}

TEST(MD5Test, ReadDigestShowsStateWithoutFinishing)
{
    MD5Context ctx;
    MD5Init(&ctx);
    unsigned char d[16];
    MD5ReadDigest(&ctx, d);
    // These are MD5's four starting words written low byte first, so the first word 0x67452301
    // shows as 01234567.
    EXPECT_EQ(Hex(d), "0123456789abcdeffedcba9876543210");
    MD5Update(&ctx, "abc", 3);
    MD5ReadDigest(&ctx, d);
    EXPECT_EQ(Hex(d), "0123456789abcdeffedcba9876543210"); // still staged
    MD5Final(&ctx, d);
    EXPECT_EQ(Hex(d), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(MD5Test, ToHexNeverWritesPastTheGivenSize)
{
    unsigned char d[16];
    MD5Digest("abc", 3, d);
    struct Row {
        size_t size;
        std::string expect; // written characters; '#' is untouched
    };
    // Digits go out in pairs, and the ending zero is written only if a byte is left for it. Sizes
    // 2 and 32 are therefore filled with digits and have no terminator, while size 1 holds just
    // the zero. Rows with a zero inside pass an explicit length, since a string built from a bare
    // literal would stop there.
    const Row rows[] = {
        {0, std::string(40, '#')},
        {1, std::string(1, '\0') + std::string(39, '#')},
        {2, "90" + std::string(38, '#')},
        {3, std::string("90\0", 3) + std::string(37, '#')},
        {32, "900150983cd24fb0d6963f7d28e17f72" + std::string(8, '#')},
        {33, std::string("900150983cd24fb0d6963f7d28e17f72\0", 33) + std::string(7, '#')},
        {40, std::string("900150983cd24fb0d6963f7d28e17f72\0", 33) + std::string(7, '#')},
    };
    for (const Row& r : rows) {
        char buf[40];
        std::memset(buf, '#', sizeof(buf));
        MD5ToHex(d, buf, r.size);
        EXPECT_EQ(std::string(buf, sizeof(buf)), r.expect) << r.size;
    }
    MD5ToHex(d, nullptr, 33);
}

TEST(MD5Test, FromHexRoundTripsAndRejectsBadText)
{
    unsigned char d[16];
    ASSERT_TRUE(MD5FromHex(d, "900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(Hex(d), "900150983cd24fb0d6963f7d28e17f72");
    unsigned char keep[16];
    // The four refused texts below must leave the digest of the accepted one in place.
    std::memcpy(keep, d, 16);
    EXPECT_FALSE(MD5FromHex(d, "900150983cd24fb0d6963f7d28e17f7")); // short
    EXPECT_FALSE(MD5FromHex(d, "900150983cd24fb0d6963f7d28e17fzz"));
    EXPECT_FALSE(MD5FromHex(d, ""));
    EXPECT_FALSE(MD5FromHex(d, nullptr));
    EXPECT_EQ(0, std::memcmp(d, keep, 16));
}

} // namespace
