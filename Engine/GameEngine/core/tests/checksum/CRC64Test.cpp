/*
 * Checks the table and carry-less-multiply CRC-64 routines against a plain bytewise loop built on
 * CRC64Byte. Fixed values pin both methods and the compile-time form; the sweeps then compare
 * lengths, offsets and start values, for counted bytes and for zero-terminated text. The last
 * tests cover reads beside an inaccessible page, and symbols, whose hash is the lowered CRC from
 * start 0.
 */
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/checksum/CRC64.h"
#include "core/text/Symbol.h"

namespace {

// The definition, one bit at a time.
uint64_t Reference(uint64_t crc, const unsigned char* p, size_t n, bool lowered)
{
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = p[i];
        // Only ASCII capitals change, 'A' (65) to 'a' (97); '@', '[' and bytes from 0x80 up pass
        // through as they are.
        if (lowered && c >= 'A' && c <= 'Z')
            c = static_cast<unsigned char>(c + 32);
        crc = CRC64Byte(crc, c);
    }
    return crc;
}

// Bytes of every kind: capitals, lower-case letters, the bytes beside the
// capitals ('@', '[') and high bytes; no zero, so the text form can use them.
std::vector<unsigned char> Mixed(size_t n)
{
    static const unsigned char alphabet[] = "AZaz@[`{09_.\\/ \x80\xC9\xE9\xFF\x01";
    std::vector<unsigned char> v(n);
    // A fixed seed gives the same bytes on each run, so a failing length can be repeated.
    uint32_t x = 7;
    for (auto& b : v) {
        x = x * 1103515245u + 12345u;
        // sizeof counts the literal's closing zero; subtracting 1 keeps it from being picked,
        // which would end a text early.
        b = alphabet[(x >> 16) % (sizeof(alphabet) - 1)];
    }
    return v;
}

const CRC64Method kMethods[] = {CRC64Method::eTables, CRC64Method::eCarrylessMultiply};
const uint64_t kStarts[] = {0, 1, 0x8000000000000000ull, 0x66501A349A0E0855ull};

TEST(CRC64Test, CheckValuesAndConstantForm)
{
    static_assert(CRC64LoweredConstant(0, "123456789") == 0x6C40DF5F0B497347ull);
    static_assert(CRC64LoweredConstant(0, "ABC") == 0x66501A349A0E0855ull);
    static_assert(CRC64LoweredConstant(9, "") == 9 && CRC64LoweredConstant(9, nullptr) == 9);
    for (CRC64Method m : kMethods) {
        EXPECT_EQ(CRC64With(m, 0, "123456789", 9, false), 0x6C40DF5F0B497347ull);
        EXPECT_EQ(CRC64LoweredTextWith(m, 0, "ABC"), 0x66501A349A0E0855ull);
        EXPECT_EQ(CRC64LoweredTextWith(m, 0, "abcdef"), 0x242E9B2E16689F71ull);
        // No text leaves the start value as it was; a null pointer counts as none even with a
        // length of 10.
        EXPECT_EQ(CRC64LoweredTextWith(m, 5, ""), 5u);
        EXPECT_EQ(CRC64LoweredTextWith(m, 5, nullptr), 5u);
        EXPECT_EQ(CRC64With(m, 5, nullptr, 10, true), 5u);
    }
}

// Every length across the block sizes of both methods, at every alignment,
// lowered or not, from several start values.
TEST(CRC64Test, BothMethodsMatchTheDefinition)
{
    // The 16 spare bytes keep the largest case, offset 15 plus length 300, inside the buffer.
    const std::vector<unsigned char> data = Mixed(300 + 16);
    for (size_t offset = 0; offset < 16; offset += 5) {
        for (size_t n = 0; n <= 300; ++n) {
            const unsigned char* p = data.data() + offset;
            for (uint64_t start : kStarts) {
                for (bool lowered : {false, true}) {
                    const uint64_t want = Reference(start, p, n, lowered);
                    for (CRC64Method m : kMethods)
                        ASSERT_EQ(CRC64With(m, start, p, n, lowered), want)
                            << n << " at +" << offset << " lowered " << lowered << " method " << int(m);
                }
            }
            // The entry points that take no method must agree with the same reference.
            ASSERT_EQ(CRC64Lowered(1, p, n), Reference(1, p, n, true));
            ASSERT_EQ(CRC64(1, p, n), Reference(1, p, n, false));
        }
    }
}

TEST(CRC64Test, TextFormMatchesTheDefinition)
{
    const std::vector<unsigned char> data = Mixed(200 + 16);
    for (size_t offset = 0; offset < 16; offset += 3) {
        for (size_t n = 0; n <= 200; ++n) {
            // The string copies its slice, so the offset varies the content, and c_str() supplies
            // the closing zero.
            std::string text(reinterpret_cast<const char*>(data.data()) + offset, n);
            const auto* p = reinterpret_cast<const unsigned char*>(text.c_str());
            for (uint64_t start : kStarts) {
                const uint64_t want = Reference(start, p, n, true);
                for (CRC64Method m : kMethods)
                    ASSERT_EQ(CRC64LoweredTextWith(m, start, text.c_str()), want) << n << " method " << int(m);
                ASSERT_EQ(Symbol::Hash(start, text.c_str()), want) << n;
            }
        }
    }
}

// A text that ends at the last byte of a page followed by an inaccessible
// page: the one-pass form must stop at the terminator's block.
TEST(CRC64Test, TextAtTheEndOfAPage)
{
    const long page = sysconf(_SC_PAGESIZE);
    void* mem =
        mmap(nullptr, static_cast<size_t>(2 * page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mem, MAP_FAILED);
    char* second = static_cast<char*>(mem) + page;
    // Reading the second page now faults, so an overrun stops the test instead of passing
    // unnoticed.
    ASSERT_EQ(mprotect(second, static_cast<size_t>(page), PROT_NONE), 0);
    const std::vector<unsigned char> data = Mixed(70);
    for (size_t n = 0; n < 70; ++n) {
        // Places the terminator at second - 1, the last readable byte; with n = 0 the text is only
        // that byte.
        char* text = second - n - 1;
        std::memcpy(text, data.data(), n);
        text[n] = 0;
        const uint64_t want = Reference(0, data.data(), n, true);
        for (CRC64Method m : kMethods)
            ASSERT_EQ(CRC64LoweredTextWith(m, 0, text), want) << n;
        ASSERT_EQ(Symbol(text).mCrc64, want);
    }
    munmap(mem, static_cast<size_t>(2 * page));
}

TEST(CRC64Test, ConstantSymbolsEqualRunTimeSymbols)
{
    static constexpr Symbol kScene("Scene");
    // Concat carries on from the first hash, so "ABC" then "Def" gives the hash of "abcdef".
    static constexpr Symbol kJoined = Symbol("ABC").Concat("Def");
    static_assert(kScene.mCrc64 == CRC64LoweredConstant(0, "scene"));
    static_assert(kJoined.mCrc64 == 0x242E9B2E16689F71ull);
    static_assert(Symbol("").mCrc64 == 0 && Symbol(static_cast<const char*>(nullptr)).mCrc64 == 0);
    // Hashed at run time and in other capitals, yet equal to the constant because hashing lowers
    // the letters.
    std::string runtime = "sCENE";
    EXPECT_EQ(kScene, Symbol(runtime.c_str()));
    EXPECT_EQ(kJoined, Symbol("abcdef"));
}

} // namespace
