/*
 * Pins down a symbol as the CRC64 of its text with ASCII capitals folded to lower case, so that
 * names compare without case as plain 64-bit numbers. Fixed checksums anchor the algorithm, and
 * long texts are checked against a checksum built one byte at a time. The other tests cover empty
 * and null text, appending, ordering and zero bytes.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/checksum/CRC64.h"
#include "core/text/Symbol.h"

namespace {

TEST(SymbolTest, CheckValues)
{
    EXPECT_EQ(Symbol("123456789").mCrc64, 0x6C40DF5F0B497347ull);
    EXPECT_EQ(Symbol("abc").mCrc64, 0x66501A349A0E0855ull);
    EXPECT_EQ(Symbol("ABC").mCrc64, 0x66501A349A0E0855ull);
    EXPECT_EQ(Symbol("abcdef").mCrc64, 0x242E9B2E16689F71ull);
    // Digits are not changed by folding, so the raw checksum must equal the symbol's value, in
    // both the terminated and the counted form.
    EXPECT_EQ(CRC64(0, "123456789"), 0x6C40DF5F0B497347ull);
    EXPECT_EQ(CRC64(0, "123456789", 9), 0x6C40DF5F0B497347ull);
}

TEST(SymbolTest, EmptyTextIsTheDefaultSymbol)
{
    EXPECT_EQ(Symbol(""), Symbol());
    EXPECT_EQ(Symbol(static_cast<const char*>(nullptr)), Symbol());
    EXPECT_EQ(Symbol(String()), Symbol());
    EXPECT_EQ(Symbol::EmptySymbol.mCrc64, 0u);
    // A 64-bit number is taken as a finished checksum and is not hashed again.
    EXPECT_EQ(Symbol(uint64_t{42}).mCrc64, 42u);
}

TEST(SymbolTest, FoldsOnlyAsciiLetters)
{
    EXPECT_EQ(Symbol("Scene"), Symbol("SCENE"));
    EXPECT_EQ(Symbol("Scene"), Symbol("scene"));
    EXPECT_EQ(Symbol(String("Scene")), Symbol("scene"));
    // These two bytes differ by 0x20, as do '[' and '{', just like a letter and its capital.
    // Folding by that bit alone would merge both pairs.
    EXPECT_NE(Symbol("caf\xE9"), Symbol("caf\xC9"));
    EXPECT_NE(Symbol("a[b"), Symbol("a{b")); // '[' is not a capital

    // Names long enough for the eight-byte path, with letters and non-letters
    // on every lane position, against the byte-at-a-time definition.
    std::string all;
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c);
    // Each start moves every byte one lane along, and the lengths 255 down to 240 leave every
    // possible remainder after blocks of eight.
    for (size_t start = 0; start < 16; ++start) {
        std::string text = all.substr(start);
        std::string lowered = text;
        for (char& c : lowered)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c + 32);
        uint64_t byteWise = 0;
        for (char c : lowered)
            byteWise = CRC64(byteWise, &c, 1);
        EXPECT_EQ(Symbol(text.c_str()).mCrc64, byteWise) << start;
        EXPECT_EQ(CRC64(0, lowered.c_str()), byteWise);
    }
}

TEST(SymbolTest, ConcatContinuesTheChecksum)
{
    Symbol s;
    s.Concat("abc");
    EXPECT_EQ(s, Symbol("abc"));
    s.Concat("def");
    EXPECT_EQ(s, Symbol("abcdef"));
    EXPECT_EQ(Symbol("ABC").Concat("Def"), Symbol("abcdef"));
    EXPECT_EQ(Symbol("abc").Concat(nullptr), Symbol("abc"));
    EXPECT_EQ(CRC64(CRC64(0, "abc"), "def"), CRC64(0, "abcdef"));
}

TEST(SymbolTest, OrdersAsUnsigned64)
{
    // Read as a signed number this value would be negative and sort before one.
    Symbol high(0x8000000000000000ull);
    Symbol one(uint64_t{1});
    EXPECT_TRUE(one < high);
    EXPECT_FALSE(high < one);
    // The high halves, 1 and 2, must decide although the low halves order the other way.
    EXPECT_TRUE(Symbol(0x00000001FFFFFFFFull) < Symbol(0x0000000200000000ull));
    EXPECT_TRUE(Symbol(0x0000000180000000ull) < Symbol(0x00000001FFFFFFFFull));
    std::map<Symbol, int> m{{high, 2}, {one, 1}};
    EXPECT_EQ(m.begin()->first, one);
}

TEST(SymbolTest, TextEndsAtFirstZeroByte)
{
    String withZero("ab\0cd", 5);
    EXPECT_EQ(Symbol(withZero), Symbol("ab"));
    Symbol s;
    s.SetText(withZero);
    EXPECT_EQ(s, Symbol("ab"));
    // The buffer form counts every byte, zeros included.
    EXPECT_NE(CRC64(0, withZero.data(), withZero.size()), CRC64(0, "ab"));
    EXPECT_EQ(CRC64(0, withZero.data(), 2), CRC64(0, "ab"));
    EXPECT_EQ(CRC64(7, nullptr, 3), 7u);
}

} // namespace
