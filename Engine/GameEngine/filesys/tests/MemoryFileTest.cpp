/*
 * Exercises the in-memory files and the Huffman tree reader and writer that run on them, using
 * real writes, seeks and reads. A typical test fills a file with known bytes, moves the position
 * and compares what comes back with the source or with an expected count. Writing leaves the
 * position behind the written bytes, so tests that read back seek to 0 first. DummyFile and the
 * classes derived from it play partners that take too little or deliver nothing.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/codec/HuffmanTree.h"
#include "filesys/DummyFile.h"
#include "filesys/FileInterface_MemBuffer.h"
#include "filesys/FileMemory.h"
#include "filesys/HuffmanTreeFile.h"

namespace {

// The low byte of i * 31 repeats after 256 positions, so i >> 8 is mixed in to make neighbouring
// stretches differ and let misplaced data show. With seed 1, index 1 gives 32 and index 257 gives
// 33.
std::vector<unsigned char> Pattern(size_t n, unsigned seed = 1)
{
    std::vector<unsigned char> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<unsigned char>((i * 31 + seed) ^ (i >> 8));
    return v;
}

// A destination that takes at most a few bytes of every write.
class StingyFile : public DummyFile {
public:
    int Write(const void*, int size) override { return size < 10 ? size : 10; }
};

} // namespace

TEST(FileMemoryTest, GrowsInPagesAndReadsStopAtTheEnd)
{
    FileMemory f;
    EXPECT_TRUE(f.CanRead());
    EXPECT_TRUE(f.CanWrite());
    EXPECT_TRUE(f.IsMemoryFile());
    const auto data = Pattern(70000);
    EXPECT_EQ(f.Write(data.data(), 70000), 70000);
    // Two pages for 70000 bytes mean that the write, and the read below, cross a page boundary.
    EXPECT_EQ(f.GetPageCount(), 2);
    EXPECT_EQ(f.GetSize(), 70000);
    EXPECT_EQ(f.Seek(0, 0), 0);
    std::vector<unsigned char> back(100000);
    EXPECT_EQ(f.Read(back.data(), 100000), 70000);
    EXPECT_EQ(std::memcmp(back.data(), data.data(), 70000), 0);
    // The position now stands at the end, where a read answers 0 instead of an error.
    EXPECT_EQ(f.Read(back.data(), 10), 0);
}

TEST(FileMemoryTest, SeekClampsAndCountsBackFromTheEnd)
{
    FileMemory f;
    const auto data = Pattern(100);
    f.Write(data.data(), 100);
    // Origin 0 counts from the start, 1 from the position and 2 back from the end, so {10, 2}
    // gives 100 - 10 = 90. The order matters: {20, 0} sets the position from which {5, 1} reaches
    // 25, and {-50, 1} then lands at -25, clamped to 0.
    struct Case {
        int offset, origin, expected;
    } cases[] = {{-5, 0, 0}, {105, 0, 100}, {10, 2, 90}, {-10, 2, 100}, {20, 0, 20}, {5, 1, 25}, {-50, 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(f.Seek(c.offset, c.origin), c.expected) << c.offset << "," << c.origin;
}

TEST(FileMemoryTest, WritingInsideOverwritesInPlace)
{
    FileMemory f;
    f.Write("abcdefgh", 8);
    f.Seek(2, 0);
    f.Write("XY", 2);
    EXPECT_EQ(f.GetSize(), 8);
    // Two of the four bytes replace "gh" and two extend the file, so the size goes from 8 to 10.
    f.Seek(6, 0);
    f.Write("1234", 4);
    EXPECT_EQ(f.GetSize(), 10);
    // Eleven zeroed characters leave a terminator after the ten that are read, which the string
    // comparison needs.
    char out[11] = {};
    f.Seek(0, 0);
    f.Read(out, 10);
    EXPECT_STREQ(out, "abXYef1234");
}

TEST(FileMemoryTest, CloseEmptiesAndLeavesItUsable)
{
    FileMemory f;
    const auto data = Pattern(70000);
    f.Write(data.data(), 70000);
    EXPECT_TRUE(f.Close());
    EXPECT_EQ(f.GetSize(), 0);
    EXPECT_EQ(f.GetPosition(), 0);
    EXPECT_EQ(f.GetPageCount(), 0);
    f.Write("x", 1);
    EXPECT_EQ(f.GetSize(), 1);
}

TEST(FileMemoryTest, CopyToWritesPagesAndAnswersTheSize)
{
    FileMemory source;
    const auto data = Pattern(150000, 7);
    source.Write(data.data(), 150000);
    // A position away from the start shows that the copy takes the whole file and puts the
    // position back.
    source.Seek(123, 0);
    FileMemory copy;
    EXPECT_EQ(source.CopyTo(&copy), 150000);
    EXPECT_EQ(copy.GetSize(), 150000);
    EXPECT_TRUE(source.ContentsEqual(&copy));
    EXPECT_EQ(source.GetPosition(), 123);

    StingyFile stingy;
    // The answer is the source's size, even though this destination reports at most 10 bytes for a
    // write.
    EXPECT_EQ(source.CopyTo(&stingy), 150000);
}

TEST(FileMemoryTest, ContentsEqualKeepsPositions)
{
    FileMemory a, b;
    const auto data = Pattern(20000, 3);
    a.Write(data.data(), 20000);
    b.Write(data.data(), 20000);
    a.Seek(17, 0);
    b.Seek(9000, 0);
    EXPECT_TRUE(a.ContentsEqual(&b));
    EXPECT_EQ(a.GetPosition(), 17);
    EXPECT_EQ(b.GetPosition(), 9000);

    // One byte changed in the third 8 KB block.
    b.Seek(19000, 0);
    // The pattern holds 0x81 at 19000, so '!' (0x21) is a real change.
    b.Write("!", 1);
    b.Seek(9000, 0);
    EXPECT_FALSE(a.ContentsEqual(&b));
    EXPECT_EQ(a.GetPosition(), 17);
    EXPECT_EQ(b.GetPosition(), 9000);

    FileMemory shorter;
    shorter.Write(data.data(), 19999);
    EXPECT_FALSE(a.ContentsEqual(&shorter));

    FileMemory e1, e2;
    EXPECT_TRUE(e1.ContentsEqual(&e2));
}

TEST(FileMemoryTest, ContentsEqualEndsWhenAReadBringsNothing)
{
    // A file claiming a size it cannot deliver must not loop.
    class Liar : public DummyFile {
    public:
        // The claimed size equals that of the other file, so the comparison gets past the sizes
        // and meets a read that returns 0.
        int GetSize() override { return 100; }
    };
    FileMemory a;
    const auto data = Pattern(100);
    a.Write(data.data(), 100);
    Liar liar;
    EXPECT_FALSE(a.ContentsEqual(&liar));
}

TEST(FileInterfaceMemBufferTest, ReadsWritesAndSeeksWithoutClamping)
{
    unsigned char bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<unsigned char>(i);
    FileInterface_MemBuffer f;
    EXPECT_FALSE(f.Open("x", 2, 0));
    f.SetBuffer(bytes, 16, 0, false);
    EXPECT_TRUE(f.IsMemoryFile());
    EXPECT_EQ(f.GetSize(), 16);
    unsigned char out[32];
    EXPECT_EQ(f.Read(out, 10), 10);
    // Only 6 of the 16 bytes are left; they are bytes 10 to 15, so out[5] is 15.
    EXPECT_EQ(f.Read(out, 10), 6);
    EXPECT_EQ(out[5], 15);
    EXPECT_EQ(f.Read(out, 10), 0);
    EXPECT_EQ(f.Write("ab", 2), 0);
    EXPECT_EQ(f.Seek(40, 0), 40);
    EXPECT_EQ(f.Read(out, 4), 0);
    // The position may leave the buffer on either side: 40 - 50 gives -10, and reads out there
    // bring nothing.
    EXPECT_EQ(f.Seek(-50, 1), -10);
    EXPECT_EQ(f.Read(out, 4), 0);
    EXPECT_EQ(f.Seek(4, 2), 12);
    EXPECT_EQ(f.Read(out, 8), 4);

    f.SetBuffer(bytes, 16, 0, true);
    f.Seek(14, 0);
    // From 14 only two bytes fit, so 'W' and 'X' are stored and the rest is dropped.
    EXPECT_EQ(f.Write("WXYZ", 4), 2);
    EXPECT_EQ(bytes[15], 'X');
}

TEST(DummyFileTest, CountsWrittenBytesOnly)
{
    DummyFile d;
    EXPECT_EQ(d.Write("abc", 3), 3);
    EXPECT_EQ(d.Write("abcde", 5), 5);
    EXPECT_EQ(d.GetPosition(), 8);
    EXPECT_EQ(d.GetSize(), 0);
    char buffer[4];
    EXPECT_EQ(d.Read(buffer, 4), 0);
    EXPECT_EQ(d.Seek(5, 0), 0);
    EXPECT_FALSE(d.IsMemoryFile());
}

TEST(FileInterfaceTest, BaseAnswersAndLockIsRecursive)
{
    FileMemory f;
    EXPECT_FALSE(f.ReservedQueryA());
    EXPECT_FALSE(f.ReservedQueryB());
    EXPECT_TRUE(f.ReservedQueryC());
    EXPECT_EQ(f.Clone(), nullptr);
    EXPECT_FALSE(f.Prefetch(0, 1, 0));
    EXPECT_TRUE(f.HasDebugStrings());
    EXPECT_TRUE(f.HasMemberBlocks());
    EXPECT_EQ(f.GetSymbolTable(), nullptr);
    // The flags replace the ones a new file starts with, so CanRead, true for a fresh FileMemory,
    // is false below.
    f.SetFlags(0x2 | 0x4 | 0x100);
    EXPECT_TRUE(f.RetriesOnMediaErrors());
    EXPECT_TRUE(f.IsFlag04Set());
    EXPECT_FALSE(f.IsFlag40Set());
    EXPECT_TRUE(f.IsFlag100Set());
    EXPECT_FALSE(f.IsFlag200Set());
    EXPECT_FALSE(f.CanRead());
    f.SetName("a\\b.txt");
    EXPECT_EQ(f.GetName(), String("a\\b.txt"));
    // The second Lock comes from the thread that already holds the first; a plain lock would hang
    // here.
    f.Lock();
    f.Lock();
    f.Unlock();
    f.Unlock();
}

TEST(FileInterfaceTest, BaseCopyToKeepsThePosition)
{
    unsigned char bytes[100];
    for (int i = 0; i < 100; ++i)
        bytes[i] = static_cast<unsigned char>(i);
    FileInterface_MemBuffer source;
    source.SetBuffer(bytes, 100, 0, false);
    source.Seek(40, 0);
    FileMemory dest;
    // The two bytes stay in front because the copy starts at the destination's position: 2 + 100 =
    // 102.
    dest.Write("ab", 2);
    EXPECT_EQ(source.CopyTo(&dest), 100);
    EXPECT_EQ(source.GetPosition(), 40);
    EXPECT_EQ(dest.GetSize(), 102);
}

TEST(HuffmanTreeFileTest, ReadMergesRepeatsAndWritesThemBack)
{
    FileMemory f;
    auto put32 = [&](uint32_t v) { f.Write(&v, 4); };
    auto put64 = [&](uint64_t v) { f.Write(&v, 8); };
    // The stream is a 32-bit count, then a 64-bit symbol and a 32-bit weight per entry. 0xAAAA
    // comes twice, with 2 and 5, and is merged into one leaf of weight 7.
    put32(3);
    put64(0xAAAA);
    put32(2);
    put64(0xBBBB);
    put32(7);
    put64(0xAAAA);
    put32(5);
    f.Seek(0, 0);
    HuffmanTree t;
    ASSERT_TRUE(ReadHuffmanTree(t, &f));
    ASSERT_EQ(t.GetLeaves().size(), 2u);
    EXPECT_EQ(t.FindLeaf(Symbol(uint64_t(0xAAAA)))->mWeight, 7u);
    ASSERT_NE(t.GetRoot(), nullptr);

    FileMemory out;
    ASSERT_TRUE(WriteHuffmanTree(t, &out));
    // Merged leaves are written once: a count of 4 bytes and two entries of 12 make 28.
    EXPECT_EQ(out.GetSize(), 4 + 2 * 12);
    out.Seek(0, 0);
    HuffmanTree again;
    ASSERT_TRUE(ReadHuffmanTree(again, &out));
    EXPECT_EQ(again.GetLeaves()[0]->mSymbol, Symbol(uint64_t(0xAAAA)));
    EXPECT_EQ(again.GetLeaves()[1]->mWeight, 7u);
}

TEST(HuffmanTreeFileTest, CountPastTheDataIsRefused)
{
    FileMemory f;
    // This count would need 0x10000000 * 12 bytes, about 3.2 billion, while 8 follow it.
    uint32_t n = 0x10000000u;
    f.Write(&n, 4);
    uint64_t s = 1;
    f.Write(&s, 8);
    f.Seek(0, 0);
    HuffmanTree t;
    EXPECT_FALSE(ReadHuffmanTree(t, &f));
    EXPECT_TRUE(t.GetLeaves().empty());
    EXPECT_EQ(t.GetRoot(), nullptr);

    FileMemory empty;
    EXPECT_FALSE(ReadHuffmanTree(t, &empty));
}
