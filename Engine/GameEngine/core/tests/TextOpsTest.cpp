/*
 * Pins the stored form of symbols and debug strings, and the String lifecycle functions that work
 * on raw storage. Streams are byte vectors read through a ByteCursor, whose position shows how
 * much each read consumed. With debug names on, a symbol's 8-byte hash is followed by a 4-byte
 * length and that many bytes of text, which the reader skips; with them off, only the hash is
 * read.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/CRC32.h"
#include "core/Heap.h"
#include "core/StringOps.h"
#include "core/SymbolOps.h"

namespace {

TEST(SymbolOpsTest, WritesTwelveBytesAndReadsThemBack)
{
    Symbol s("abc");
    std::vector<uint8_t> bytes;
    SymbolSerializeWrite(s, bytes);
    // The hash of "abc", 0x66501A349A0E0855, low byte first, then a zero length for the debug
    // name.
    const std::vector<uint8_t> expect = {0x55, 0x08, 0x0E, 0x9A, 0x34, 0x1A, 0x50, 0x66, 0, 0, 0, 0};
    EXPECT_EQ(bytes, expect);

    for (bool debugNames : {true, false}) {
        ByteCursor in(bytes.data(), bytes.size());
        Symbol back;
        ASSERT_TRUE(SymbolSerializeRead(back, in, debugNames));
        EXPECT_EQ(back, s);
        EXPECT_EQ(in.Position(), debugNames ? 12u : 8u);
    }
}

TEST(SymbolOpsTest, ReadSkipsAStoredDebugName)
{
    std::vector<uint8_t> bytes = {1, 0, 0, 0, 0, 0, 0, 0x80, 3, 0, 0, 0, 'a', 'b', 'c', 0xEE};
    ByteCursor in(bytes.data(), bytes.size());
    Symbol s;
    ASSERT_TRUE(SymbolSerializeRead(s, in, true));
    EXPECT_EQ(s.mCrc64, 0x8000000000000001ull);
    // 8 hash bytes, 4 length bytes and 3 of text make 15; the trailing 0xEE stays unread.
    EXPECT_EQ(in.Position(), 15u);
}

TEST(SymbolOpsTest, ShortOrLyingStreamsFailWithoutChange)
{
    struct Row {
        std::vector<uint8_t> bytes;
        bool debugNames;
    };
    const Row rows[] = {
        {{}, false},
        {{1, 2, 3, 4, 5, 6, 7}, false},
        {{1, 2, 3, 4, 5, 6, 7, 8}, true},                         // no length
        {{1, 2, 3, 4, 5, 6, 7, 8, 0, 0}, true},                   // half a length
        {{1, 2, 3, 4, 5, 6, 7, 8, 5, 0, 0, 0, 'a'}, true},        // text cut short
        {{1, 2, 3, 4, 5, 6, 7, 8, 0xFF, 0xFF, 0xFF, 0xFF}, true}, // absurd length
    };
    for (const Row& r : rows) {
        ByteCursor in(r.bytes.data(), r.bytes.size());
        // A recognisable start value, so a failed read that wrote part of the hash would show.
        Symbol s(uint64_t{77});
        EXPECT_FALSE(SymbolSerializeRead(s, in, r.debugNames)) << r.bytes.size();
        EXPECT_EQ(s.mCrc64, 77u);
        EXPECT_EQ(in.Position(), 0u);
    }
    // A null buffer fails even though the cursor was given 100 bytes.
    ByteCursor none(nullptr, 100);
    Symbol s;
    EXPECT_FALSE(SymbolSerializeRead(s, none, false));
}

TEST(SymbolOpsTest, TextOperations)
{
    // Starts with text, so the check proves SymbolToString empties the output rather than leaving
    // it alone.
    String out("previous");
    SymbolToString(Symbol("anything"), out);
    EXPECT_TRUE(out.empty());

    Symbol s(uint64_t{5});
    String text("Scene");
    SymbolFromString(s, &text);
    EXPECT_EQ(s, Symbol("scene"));
    SymbolFromString(s, nullptr);
    EXPECT_EQ(s, Symbol());

    SymbolConvertFromString(s, String("ABC"));
    EXPECT_EQ(s.mCrc64, 0x66501A349A0E0855ull);
    EXPECT_TRUE(SymbolEquivalence(Symbol("x"), Symbol("X")));
    EXPECT_FALSE(SymbolEquivalence(Symbol("x"), Symbol("y")));
}

TEST(DebugStringOpsTest, SerializeNeverTouchesTheText)
{
    std::vector<uint8_t> bytes;
    DebugStringSerializeWrite(bytes);
    EXPECT_EQ(bytes, std::vector<uint8_t>(4, 0));

    // Length 2 and "hi" take 6 bytes; the final 9 is too short to hold another length, so the last
    // read fails and stays at 6.
    std::vector<uint8_t> stored = {2, 0, 0, 0, 'h', 'i', 9};
    ByteCursor in(stored.data(), stored.size());
    EXPECT_TRUE(DebugStringSerializeRead(in, false));
    EXPECT_EQ(in.Position(), 0u);
    EXPECT_TRUE(DebugStringSerializeRead(in, true));
    EXPECT_EQ(in.Position(), 6u);
    EXPECT_FALSE(DebugStringSerializeRead(in, true)); // one byte left
    EXPECT_EQ(in.Position(), 6u);
}

TEST(DebugStringOpsTest, ObjectStateAndConvert)
{
    DebugString d;
    DebugStringConvertFrom(d, String("name"));
    EXPECT_EQ(d, "name");
    // Continues from the CRC of "pre", so the result must equal that of "prename" in one run.
    uint32_t crc = CRC32(0, "pre", 3);
    EXPECT_TRUE(DebugStringObjectState(d, crc));
    EXPECT_EQ(crc, CRC32(0, "prename", 7));
}

TEST(StringOpsTest, LifecycleKeepsCountsBalanced)
{
    String(100, 'r'); // the string region is made on first use; not part of the balance
    int64_t heap = Heap::GetAllocatedBytes();
    void* s = StringNew();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(static_cast<String*>(s)->empty());
    EXPECT_EQ(static_cast<String*>(s)->capacity(), 15u);
    *static_cast<String*>(s) = String(100, 'x');

    // Raw storage aligned for a String: each construct call needs its StringDestroy before the
    // slot is reused, or the 100-character text would stay allocated.
    alignas(String) unsigned char slot[sizeof(String)];
    StringCopyConstruct(slot, s);
    EXPECT_EQ(*reinterpret_cast<String*>(slot), String(100, 'x'));
    StringDestroy(slot);
    StringConstruct(slot);
    EXPECT_TRUE(reinterpret_cast<String*>(slot)->empty());
    StringDestroy(slot);
    StringDelete(s);
    StringDelete(nullptr);
    EXPECT_EQ(Heap::GetAllocatedBytes(), heap);
}

} // namespace
