/*
 * Reads a chunked archive at chosen offsets and checks both the bytes and which chunks end up in
 * the decode cache. SetUp opens the archive and rebuilds its decoded stream from the expected
 * members; Read and Expect then take the same offset, one through the archive and one from that
 * stream. Offsets are counted from chunk 39, which lies in the compressed run, since chunks stored
 * unchanged would never show up in the cache. A last test writes and reads its own archive of
 * noise.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ArchiveTestData.h"
#include "filesys/FileSysBase.h"
#include "filesys/KVArchive.h"

using archive_test::GeneratedDir;
using archive_test::ReadAll;

namespace {

// The generated chunked archives use 4 KB chunks; chunks 38 to 54 hold only zeros, which compress
// (chunks of random bytes are stored unchanged and never cached).
class ChunkCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mArchive = std::make_unique<KVArchive>();
        mArchive->Open(String(GeneratedDir() + "/v9_chunk_enc.kvarch"));
        ASSERT_TRUE(mArchive->IsChunked());
        ASSERT_EQ(mArchive->GetChunkSizeKB(), 4);
        // The whole decoded stream, rebuilt from the expected members.
        const std::string dir = GeneratedDir() + "/v9_chunk_enc.kvarch.expect/";
        for (const auto& [name, info] : mArchive->GetFileTable()) {
            const std::string bytes = ReadAll(dir + name);
            // Members may come in any order of offset, so the stream grows to fit the furthest one
            // seen; gaps between members stay zero.
            if (mStream.size() < size_t(info.mOffset) + bytes.size())
                mStream.resize(size_t(info.mOffset) + bytes.size());
            mStream.replace(size_t(info.mOffset), bytes.size(), bytes);
        }
    }

    std::string Read(int at, int count)
    {
        // Test offsets start at chunk 39, so at = 0 is byte 39 * 4096 = 159744 of the stream.
        at += Z;
        std::string out(size_t(count), '\0');
        mArchive->SeekData(mArchive->GetDataBase() + at, 0);
        const int got = mArchive->ReadData(out.data(), count);
        // A short read shortens the result, and a negative count becomes an empty string instead
        // of a huge size.
        out.resize(size_t(std::max(got, 0)));
        return out;
    }

    std::string Expect(size_t at, size_t count) const { return mStream.substr(at + Z, count); }

    // Must equal the 4 KB chunk size that SetUp asserts, or the offsets no longer fall on chunk
    // boundaries.
    static constexpr int C = 4096;
    static constexpr int Z = 39 * C;
    std::unique_ptr<KVArchive> mArchive;
    std::string mStream;
};

TEST_F(ChunkCacheTest, ReadAcrossABoundaryTakesTwoEntries)
{
    // Six bytes come from the end of chunk 39 and four from the start of chunk 40.
    EXPECT_EQ(Read(C - 6, 10), Expect(C - 6, 10));
    EXPECT_EQ(mArchive->GetCacheEntryCount(), 2);
    EXPECT_TRUE(mArchive->IsChunkCached(39 + 0));
    EXPECT_TRUE(mArchive->IsChunkCached(39 + 1));
    // Served again from the cache.
    EXPECT_EQ(Read(C - 3, 6), Expect(C - 3, 6));
    EXPECT_EQ(mArchive->GetCacheEntryCount(), 2);
}

TEST_F(ChunkCacheTest, WholeChunksBypassTheCache)
{
    // Starts and ends on a boundary, so chunks 41 to 43 are wanted whole and need no cache entry.
    EXPECT_EQ(Read(2 * C, 3 * C), Expect(2 * C, 3 * C));
    EXPECT_EQ(mArchive->GetCacheEntryCount(), 0);
    // Whole chunks with partial ends: only the ends are cached.
    EXPECT_EQ(Read(C + 100, 4 * C), Expect(C + 100, 4 * C));
    EXPECT_EQ(mArchive->GetCacheEntryCount(), 2);
    EXPECT_TRUE(mArchive->IsChunkCached(39 + 1));
    EXPECT_FALSE(mArchive->IsChunkCached(39 + 2));
    EXPECT_TRUE(mArchive->IsChunkCached(39 + 5));
}

TEST_F(ChunkCacheTest, LeastRecentlyUsedEntryIsReused)
{
    // Eight partial reads fill the cache, which holds eight entries; the next new chunk has to
    // push one out.
    for (int chunk = 0; chunk < 8; ++chunk)
        EXPECT_EQ(Read(chunk * C + 10, 20), Expect(size_t(chunk * C + 10), 20));
    EXPECT_EQ(mArchive->GetCacheEntryCount(), 8);
    // Touch chunk 0 so chunk 1 is the oldest.
    EXPECT_EQ(Read(5, 5), Expect(5, 5));
    EXPECT_EQ(Read(8 * C + 1, 7), Expect(size_t(8 * C + 1), 7));
    EXPECT_EQ(mArchive->GetCacheEntryCount(), 8);
    EXPECT_TRUE(mArchive->IsChunkCached(39 + 0));
    EXPECT_FALSE(mArchive->IsChunkCached(39 + 1));
    EXPECT_TRUE(mArchive->IsChunkCached(39 + 8));
    // The evicted chunk decodes again.
    EXPECT_EQ(Read(C + 1, 9), Expect(C + 1, 9));
    EXPECT_TRUE(mArchive->IsChunkCached(39 + 1));
}

TEST_F(ChunkCacheTest, ReadPastTheLastChunkAnswersZero)
{
    const int chunks = int(mArchive->GetChunkSizes().size());
    // Read adds Z back, so this starts 4 bytes before the end of the last chunk and runs 6 past
    // it. The answer is empty, not the 4 bytes that exist. The line below does the same from
    // before the start.
    EXPECT_EQ(Read(chunks * C - 4 - Z, 10), "");
    EXPECT_EQ(Read(-100 - Z, 10), "");
}

TEST_F(ChunkCacheTest, SeekDataInChunkedModeKeepsThePositionForOtherOrigins)
{
    const int base = mArchive->GetDataBase();
    EXPECT_EQ(mArchive->SeekData(base + 100, 0), base + 100);
    // With origin 1 the 50 is ignored: the position stays at base + 100 and does not become base +
    // 150.
    EXPECT_EQ(mArchive->SeekData(50, 1), base + 100);
}

TEST(ChunkCacheLarge, ReadNeedingMoreThanTheSharedBufferRefillsIt)
{
    // Random bytes are stored unchanged, so 3 MB of them overflow the 2 MB buffer.
    velmora_test::TempDir dir;
    // 3 MB is 48 chunks of 64 KB, while 2 MB has room for 32.
    std::string data(3 << 20, '\0');
    // A fixed seed gives the same bytes on each run. The unsigned product wraps, and the top byte
    // is taken because the low bits of such a generator repeat quickly.
    uint32_t x = 99;
    for (char& c : data) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 24);
    }
    const std::string src = dir.WriteFile("in/noise.bin", data);
    FileSysBase fileSys;
    const auto in = archive_test::MountSourceFolder(fileSys, dir, "in");
    KVArchive writer;
    writer.SetName(String(dir / "noise.kvarch"));
    writer.SetDataMode(2);
    writer.SetChunkSizeKB(64);
    ASSERT_TRUE(writer.QueueFile(String(src), String(dir / "in/"), false));
    ASSERT_TRUE(writer.BuildFromQueue(nullptr));
    KVArchive reader;
    reader.Open(String(dir / "noise.kvarch"));
    ASSERT_EQ(reader.GetFileTable().size(), 1u);
    // The first chunk takes a full 65536 bytes in the archive, which confirms it was stored and
    // not compressed.
    EXPECT_EQ(reader.GetChunkSizes()[0], 65536u);
    std::string out(data.size(), '\0');
    reader.SeekData(reader.GetDataBase(), 0);
    EXPECT_EQ(reader.ReadData(out.data(), int(out.size())), int(out.size()));
    // Compared as a bool, so a mismatch does not print two 3 MB strings.
    EXPECT_TRUE(out == data);
}

} // namespace
