#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/memory/BlockPool.h"
#include "core/memory/Heap.h"
#include "support/BrokenInvariants.h"
#include "support/ConsoleCapture.h"
#include "support/WorkerThread.h"

namespace {

uint32_t Word(const void* block, int index)
{
    uint32_t value;
    std::memcpy(&value, static_cast<const char*>(block) + index * 4, 4);
    return value;
}

bool InRange(const void* p, const void* start, size_t bytes)
{
    const auto a = reinterpret_cast<uintptr_t>(p);
    const auto s = reinterpret_cast<uintptr_t>(start);
    return a >= s && a - s < bytes;
}

TEST(BlockPoolTest, PoolForSizePicksSmallestClassThatFits)
{
    struct Row {
        size_t size;
        const char* name;
    };
    const Row rows[] = {
        {0, "Block8"},   {1, "Block8"},   {4, "Block8"},     {8, "Block8"},     {9, "Block12"},    {12, "Block12"},
        {13, "Block16"}, {20, "Block24"}, {24, "Block24"},   {28, "Block40"},   {40, "Block40"},   {44, "Block56"},
        {56, "Block56"}, {57, "Block96"}, {100, "Block192"}, {280, "Block384"}, {385, "Block768"}, {768, "Block768"},
    };
    for (const Row& row : rows) {
        BlockPool* pool = BlockPool::GetPoolForSize(row.size);
        ASSERT_NE(pool, nullptr) << row.size;
        EXPECT_STREQ(pool->GetName(), row.name) << row.size;
        EXPECT_TRUE(pool->IsSizeClass());
        EXPECT_GE(pool->GetBlockSize(), row.size);
    }
    EXPECT_EQ(BlockPool::GetPoolForSize(769), nullptr);
    EXPECT_EQ(BlockPool::GetPoolForSize(SIZE_MAX), nullptr);
}

TEST(BlockPoolTest, SizeClassesAreRegisteredWithTheirCounts)
{
    struct Row {
        const char* name;
        size_t size;
        uint32_t initial;
        uint32_t growth;
    };
    const Row rows[] = {
        {"Block8", 8, 256, 128},     {"Block12", 12, 8192, 2048},  {"Block16", 16, 8192, 2048},
        {"Block24", 24, 4096, 1024}, {"Block40", 40, 32768, 4096}, {"Block56", 56, 4096, 1024},
        {"Block96", 96, 512, 512},   {"Block192", 192, 512, 512},  {"Block384", 384, 512, 512},
        {"Block768", 768, 32, 16},
    };
    for (const Row& row : rows) {
        BlockPool* pool = BlockPool::GetPoolForSize(row.size);
        ASSERT_NE(pool, nullptr);
        EXPECT_STREQ(pool->GetName(), row.name);
        EXPECT_EQ(pool->GetBlockSize(), row.size);
        EXPECT_EQ(pool->GetInitialBlockCount(), row.initial);
        EXPECT_EQ(pool->GetGrowthBlockCount(), row.growth);
        EXPECT_GE(pool->GetCapacityBytes(), row.size * row.initial) << row.name;
    }
    int sizeClasses = 0;
    for (BlockPool* pool = BlockPool::GetFirstPool(); pool; pool = pool->GetNextPool())
        sizeClasses += pool->IsSizeClass() ? 1 : 0;
    EXPECT_EQ(sizeClasses, 10);
}

TEST(BlockPoolTest, FreshPoolTotals)
{
    BlockPool pool(false, "Fresh", 24, 100, 10);
    EXPECT_EQ(pool.GetUsedBytes(), 0u);
    EXPECT_EQ(pool.GetCapacityBytes(), 2400u);
    EXPECT_EQ(pool.GetChunkCount(), 1);
    EXPECT_STREQ(pool.GetName(), "Fresh");
    EXPECT_FALSE(pool.IsSizeClass());
}

TEST(BlockPoolTest, BlocksComeInAddressOrderAndGrowthAddsNewestChunk)
{
    BlockPool pool(false, "Growing", 16, 4, 3);
    std::vector<char*> first;
    for (int i = 0; i < 4; ++i)
        first.push_back(static_cast<char*>(pool.Alloc(16)));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(first[i], first[0] + 16 * i);
    EXPECT_EQ(pool.GetChunkCount(), 1);
    EXPECT_EQ(pool.GetUsedBytes(), 64u);

    char* grown = static_cast<char*>(pool.Alloc(16));
    ASSERT_NE(grown, nullptr);
    EXPECT_FALSE(InRange(grown, first[0], 64));
    EXPECT_EQ(pool.GetChunkCount(), 2);
    EXPECT_EQ(pool.GetCapacityBytes(), 64u + 48u);
    EXPECT_EQ(pool.GetUsedBytes(), 80u);

    // The new chunk is searched first: a block freed in the old chunk waits
    // until the new one is used up.
    EXPECT_TRUE(pool.Free(first[2]));
    char* a = static_cast<char*>(pool.Alloc(16));
    char* b = static_cast<char*>(pool.Alloc(16));
    EXPECT_EQ(a, grown + 16);
    EXPECT_EQ(b, grown + 32);
    EXPECT_EQ(pool.Alloc(16), first[2]);

    for (char* p : first)
        EXPECT_TRUE(pool.Free(p));
    for (char* p : {grown, a, b})
        EXPECT_TRUE(pool.Free(p));
    EXPECT_EQ(pool.GetUsedBytes(), 0u);
}

TEST(BlockPoolTest, APointerIntoABlockIsReportedAndLeftAlone)
{
    velmora_test::ReleaseInvariantChecks release;
    velmora_test::ConsoleCapture cap;
    BlockPool pool(false, "Interior", 16, 4, 3);
    char* block = static_cast<char*>(pool.Alloc(16));
    EXPECT_FALSE(pool.Free(block + 8));
    ASSERT_EQ(cap.Lines().size(), 1u);
    EXPECT_EQ(velmora_test::WithoutLine(cap.Lines()[0].text),
              "Broken invariant: chunk->IsBlockStart(block) (BlockPool.cpp)");
    EXPECT_EQ(pool.GetUsedBytes(), 16u);
    EXPECT_TRUE(pool.Free(block));
    EXPECT_EQ(pool.GetUsedBytes(), 0u);
}

// Hundreds of chunks: frees in scattered order find their own chunks, and
// allocation still takes the frontmost chunk that has room.
TEST(BlockPoolTest, ManyChunksKeepFrontFirstOrder)
{
    BlockPool pool(false, "Many", 24, 4, 4);
    std::vector<char*> blocks;
    for (int i = 0; i < 2000; ++i)
        blocks.push_back(static_cast<char*>(pool.Alloc()));
    EXPECT_EQ(pool.GetChunkCount(), 500);
    for (size_t i = 0; i < blocks.size(); i += 7)
        EXPECT_TRUE(pool.Free(blocks[(i * 389) % blocks.size()]));
    std::set<char*> freed;
    for (size_t i = 0; i < blocks.size(); i += 7)
        freed.insert(blocks[(i * 389) % blocks.size()]);

    // Blocks were made oldest chunk first, so the newest chunk holds the
    // highest indexes: reuse runs from the newest freed block down.
    std::vector<char*> expected;
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
        if (freed.count(*it))
            expected.push_back(*it);
    }
    for (char* want : expected) {
        char* got = static_cast<char*>(pool.Alloc());
        // Within one chunk the last freed block comes first, so compare chunks.
        EXPECT_EQ((std::find(blocks.begin(), blocks.end(), got) - blocks.begin()) / 4,
                  (std::find(blocks.begin(), blocks.end(), want) - blocks.begin()) / 4);
    }
    EXPECT_EQ(pool.GetChunkCount(), 500);
    EXPECT_FALSE(pool.Free(reinterpret_cast<char*>(&pool)));
    for (char* p : blocks)
        EXPECT_TRUE(pool.Free(p));
    EXPECT_EQ(pool.GetUsedBytes(), 0u);
}

TEST(BlockPoolTest, FreedBlockIsReusedFirst)
{
    BlockPool pool(false, "Lifo", 40, 8, 8);
    void* a = pool.Alloc();
    void* b = pool.Alloc();
    void* c = pool.Alloc();
    EXPECT_TRUE(pool.Free(a));
    EXPECT_TRUE(pool.Free(c));
    EXPECT_EQ(pool.Alloc(), c);
    EXPECT_EQ(pool.Alloc(), a);
    for (void* p : {a, b, c})
        pool.Free(p);
}

TEST(BlockPoolTest, MarkerWordOfFreeAndHandedOutBlocks)
{
    BlockPool pool(false, "Marker", 8, 4, 4);
    char* a = static_cast<char*>(pool.Alloc());
    char* b = static_cast<char*>(pool.Alloc());
    EXPECT_EQ(Word(a, 1), 0u);
    EXPECT_EQ(Word(b, 1), 0u);
    // Free blocks not yet handed out carry the marker too (once their batch is linked).
    EXPECT_EQ(Word(b + 8, 1), BlockPool::kFreeMarker);
    std::memset(a, 0xCD, 8);
    EXPECT_TRUE(pool.Free(a));
    EXPECT_EQ(Word(a, 1), BlockPool::kFreeMarker);
    EXPECT_EQ(Word(a, 1), 0x12345678u);
    EXPECT_EQ(pool.Alloc(), a);
    EXPECT_EQ(Word(a, 1), 0u);
    pool.Free(a);
    pool.Free(b);
}

TEST(BlockPoolTest, ForeignBlocksAreRefusedByGrowablePool)
{
    BlockPool pool(false, "Foreign", 24, 4, 4);
    BlockPool other(false, "Other", 24, 4, 4);
    void* theirs = other.Alloc();
    int local = 0;
    EXPECT_FALSE(pool.Free(theirs));
    EXPECT_FALSE(pool.Free(&local));
    EXPECT_FALSE(pool.Free(nullptr));
    EXPECT_EQ(Word(theirs, 1), 0u); // left alone
    EXPECT_EQ(other.GetUsedBytes(), 24u);
    EXPECT_TRUE(other.Free(theirs));
}

TEST(BlockPoolTest, FixedPoolLendsHeapBlocksWhenFull)
{
    const int64_t baseline = Heap::GetAllocatedBytes();
    {
        BlockPool pool(false, "Fixed", 32, 2, 0);
        void* a = pool.Alloc();
        void* b = pool.Alloc();
        const int64_t full = Heap::GetAllocatedBytes();
        void* extra = pool.Alloc();
        ASSERT_NE(extra, nullptr);
        EXPECT_GE(Heap::GetBlockSize(extra), 32u);
        EXPECT_GT(Heap::GetAllocatedBytes(), full);
        EXPECT_EQ(pool.GetChunkCount(), 1);
        EXPECT_EQ(pool.GetCapacityBytes(), 64u);
        EXPECT_TRUE(pool.Free(extra)); // back to the heap
        EXPECT_EQ(Heap::GetAllocatedBytes(), full);
        EXPECT_TRUE(pool.Free(a));
        EXPECT_TRUE(pool.Free(b));
    }
    EXPECT_EQ(Heap::GetAllocatedBytes(), baseline);
}

// A growable pool at its chunk cap answers null once every block is out, and
// serves again when one comes back or the cap is lifted.
TEST(BlockPoolTest, AChunkLimitRunsThePoolDry)
{
    BlockPool pool(false, "Capped", 32, 2, 2);
    void* a = pool.Alloc();
    void* b = pool.Alloc();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    pool.SetChunkLimit(1);
    EXPECT_EQ(pool.Alloc(), nullptr);
    EXPECT_EQ(pool.GetChunkCount(), 1);
    EXPECT_TRUE(pool.Free(b));
    void* again = pool.Alloc();
    EXPECT_EQ(again, b);
    pool.SetChunkLimit(0);
    void* grown = pool.Alloc();
    EXPECT_NE(grown, nullptr);
    EXPECT_EQ(pool.GetChunkCount(), 2);
    for (void* block : {a, again, grown})
        EXPECT_TRUE(pool.Free(block));
}

TEST(BlockPoolTest, TrimReleasesWhollyFreeOlderChunksOnly)
{
    BlockPool pool(false, "Trim", 16, 2, 2);
    std::vector<void*> blocks;
    for (int i = 0; i < 6; ++i)
        blocks.push_back(pool.Alloc());
    ASSERT_EQ(pool.GetChunkCount(), 3);

    // Free the whole first (oldest) chunk and one block of the middle chunk.
    pool.Free(blocks[0]);
    pool.Free(blocks[1]);
    pool.Free(blocks[2]);
    BlockPool::TrimAll();
    EXPECT_EQ(pool.GetChunkCount(), 2);
    EXPECT_EQ(pool.GetCapacityBytes(), 64u);
    EXPECT_EQ(pool.GetUsedBytes(), 48u);

    // The newest chunk stays even when wholly free.
    for (int i = 3; i < 6; ++i)
        pool.Free(blocks[i]);
    BlockPool::TrimAll();
    EXPECT_EQ(pool.GetChunkCount(), 1);
    EXPECT_EQ(pool.GetCapacityBytes(), 32u);
    EXPECT_EQ(pool.GetUsedBytes(), 0u);
    BlockPool::TrimAll();
    EXPECT_EQ(pool.GetChunkCount(), 1);
}

// A trim that found nothing to release skips the pool until a chunk may have
// become free: it must still see every chunk freed after it.
TEST(BlockPoolTest, TrimSeesChunksFreedAfterATrimThatReleasedNothing)
{
    BlockPool pool(false, "TrimAgain", 16, 2, 2);
    void* a = pool.Alloc();
    void* b = pool.Alloc();
    void* c = pool.Alloc(); // a second chunk, now the newest
    BlockPool::TrimAll();
    EXPECT_EQ(pool.GetChunkCount(), 2);
    pool.Free(a);
    BlockPool::TrimAll();
    EXPECT_EQ(pool.GetChunkCount(), 2);
    pool.Free(b);
    BlockPool::TrimAll();
    EXPECT_EQ(pool.GetChunkCount(), 1);

    // The newest chunk, wholly free, is kept; used and freed again once a
    // newer one exists, it goes.
    pool.Free(c);
    BlockPool::TrimAll();
    ASSERT_EQ(pool.GetChunkCount(), 1);
    std::vector<void*> held{pool.Alloc(), pool.Alloc(), pool.Alloc()};
    EXPECT_EQ(pool.GetChunkCount(), 2);
    pool.Free(held[0]);
    pool.Free(held[1]);
    BlockPool::TrimAll();
    EXPECT_EQ(pool.GetChunkCount(), 1);
    EXPECT_EQ(pool.GetUsedBytes(), 16u);
    pool.Free(held[2]);
}

TEST(BlockPoolTest, EmptyFirstChunkGrowsOnFirstUse)
{
    BlockPool pool(false, "Lazy", 8, 0, 5);
    EXPECT_EQ(pool.GetCapacityBytes(), 0u);
    EXPECT_EQ(pool.GetChunkCount(), 1);
    void* p = pool.Alloc();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(pool.GetCapacityBytes(), 40u);
    EXPECT_EQ(pool.GetChunkCount(), 2);
    pool.Free(p);
    BlockPool::TrimAll(); // the empty construction chunk goes
    EXPECT_EQ(pool.GetChunkCount(), 1);
    EXPECT_EQ(pool.GetCapacityBytes(), 40u);
}

TEST(BlockPoolTest, TinyBlockSizeIsRaisedToTwoWords)
{
    BlockPool pool(false, "Tiny", 1, 3, 3);
    EXPECT_EQ(pool.GetBlockSize(), BlockPool::kMinBlockSize);
    char* a = static_cast<char*>(pool.Alloc(1));
    char* b = static_cast<char*>(pool.Alloc(1));
    EXPECT_EQ(b - a, 8);
    pool.Free(a);
    pool.Free(b);
}

TEST(BlockPoolTest, AbsurdChunkIsRefusedWithoutCrash)
{
    const int64_t baseline = Heap::GetAllocatedBytes();
    {
        BlockPool pool(false, "Huge", size_t(1) << 31, 0xFFFFFFFFu, 0xFFFFFFFFu);
        EXPECT_EQ(pool.GetCapacityBytes(), 0u);
        EXPECT_EQ(pool.Alloc(), nullptr);
        EXPECT_EQ(pool.GetUsedBytes(), 0u);
    }
    EXPECT_EQ(Heap::GetAllocatedBytes(), baseline);
}

TEST(BlockPoolTest, HeapCountReturnsToBaselineAfterPoolLife)
{
    const int64_t baseline = Heap::GetAllocatedBytes();
    {
        BlockPool pool(false, "Count", 56, 16, 16);
        std::vector<void*> blocks;
        for (int i = 0; i < 100; ++i)
            blocks.push_back(pool.Alloc());
        for (size_t i = 0; i < blocks.size(); i += 3)
            pool.Free(blocks[i]);
        BlockPool::TrimAll();
        for (size_t i = 0; i < blocks.size(); ++i) {
            if (i % 3 != 0)
                pool.Free(blocks[i]);
        }
        BlockPool::TrimAll();
    }
    EXPECT_EQ(Heap::GetAllocatedBytes(), baseline);
}

TEST(BlockPoolTest, EightThreadsShareOnePool)
{
    BlockPool pool(false, "Stress", 40, 64, 32);
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    std::vector<std::thread> threads;
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&pool, &failures, t] {
            std::vector<unsigned char*> held;
            for (int round = 0; round < kRounds; ++round) {
                auto* p = static_cast<unsigned char*>(pool.Alloc(40));
                if (!p) {
                    ++failures[t];
                    continue;
                }
                std::memset(p, t, 40);
                held.push_back(p);
                if (round % 3 == 2) {
                    // Release two, checking nobody else wrote into our blocks.
                    for (int k = 0; k < 2 && !held.empty(); ++k) {
                        unsigned char* q = held.back();
                        held.pop_back();
                        for (int i = 0; i < 40; ++i)
                            failures[t] += q[i] != t;
                        failures[t] += !pool.Free(q);
                    }
                }
                if (t == 0 && round % 250 == 0)
                    BlockPool::TrimAll();
            }
            for (unsigned char* q : held)
                failures[t] += !pool.Free(q);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(failures[t], 0) << "thread " << t;
    EXPECT_EQ(pool.GetUsedBytes(), 0u);
}

// The pool's order as the plain algorithm gives it: chunks newest first, each
// with a stack of free block indexes; wholly free chunks other than the
// newest go at each trim.
class ReferencePool {
public:
    ReferencePool(uint32_t initial, uint32_t growth) : mGrowth(growth) { AddChunk(initial); }

    // (chunk id, block index) of the next block handed out.
    std::pair<int, uint32_t> Alloc()
    {
        for (Chunk& chunk : mChunks) {
            if (!chunk.mFree.empty()) {
                const uint32_t index = chunk.mFree.back();
                chunk.mFree.pop_back();
                return {chunk.mId, index};
            }
        }
        AddChunk(mGrowth);
        const uint32_t index = mChunks.front().mFree.back();
        mChunks.front().mFree.pop_back();
        return {mChunks.front().mId, index};
    }

    void Free(int id, uint32_t index)
    {
        for (Chunk& chunk : mChunks) {
            if (chunk.mId == id)
                chunk.mFree.push_back(index);
        }
    }

    void Trim()
    {
        for (auto it = std::next(mChunks.begin()); it != mChunks.end();)
            it = it->mFree.size() == it->mBlocks ? mChunks.erase(it) : std::next(it);
    }

    size_t Used() const
    {
        size_t used = 0;
        for (const Chunk& chunk : mChunks)
            used += chunk.mBlocks - chunk.mFree.size();
        return used;
    }
    size_t Capacity() const
    {
        size_t blocks = 0;
        for (const Chunk& chunk : mChunks)
            blocks += chunk.mBlocks;
        return blocks;
    }
    int Chunks() const { return static_cast<int>(mChunks.size()); }

private:
    struct Chunk {
        int mId;
        uint32_t mBlocks;
        std::vector<uint32_t> mFree; // top at the back
    };

    void AddChunk(uint32_t blocks)
    {
        Chunk chunk{mNextId++, blocks, {}};
        for (uint32_t i = blocks; i > 0; --i)
            chunk.mFree.push_back(i - 1);
        mChunks.insert(mChunks.begin(), chunk);
    }

    uint32_t mGrowth;
    int mNextId = 0;
    std::vector<Chunk> mChunks;
};

// A long random run of allocations, releases and trims on one thread hands
// out exactly the blocks the plain algorithm does, with exact totals, while
// the thread's cache serves most of the calls.
void RunAgainstTheModel(uint32_t initial, uint32_t growth)
{
    SCOPED_TRACE("chunks of " + std::to_string(initial) + " then " + std::to_string(growth));
    constexpr size_t kSize = 24;
    BlockPool pool(false, "Model", kSize, initial, growth);
    ReferencePool model(initial, growth);
    std::map<int, char*> chunkStart; // model chunk id -> storage
    struct Live {
        char* block;
        int id;
        uint32_t index;
    };
    std::vector<Live> live;
    uint32_t x = 12345;
    auto next = [&x](uint32_t range) {
        x = x * 1664525u + 1013904223u;
        return (x >> 8) % range;
    };
    for (int step = 0; step < 20000; ++step) {
        const uint32_t roll = next(100);
        if (roll < 52 || live.empty()) {
            auto* block = static_cast<char*>(pool.Alloc(kSize));
            const auto [id, index] = model.Alloc();
            ASSERT_NE(block, nullptr);
            auto found = chunkStart.find(id);
            if (found == chunkStart.end())
                found = chunkStart.emplace(id, block - index * kSize).first;
            ASSERT_EQ(block, found->second + index * kSize) << "step " << step;
            ASSERT_EQ(Word(block, 1), 0u);
            live.push_back({block, id, index});
        } else if (roll < 99) {
            // Mostly the newest blocks, now and then an old one.
            const size_t pick = next(4) == 0 ? next(static_cast<uint32_t>(live.size())) : live.size() - 1;
            const Live gone = live[pick];
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(pick));
            ASSERT_TRUE(pool.Free(gone.block));
            ASSERT_EQ(Word(gone.block, 1), BlockPool::kFreeMarker);
            model.Free(gone.id, gone.index);
        } else {
            BlockPool::TrimAll();
            model.Trim();
            ASSERT_EQ(pool.GetChunkCount(), model.Chunks()) << "step " << step;
            ASSERT_EQ(pool.GetCapacityBytes(), model.Capacity() * kSize);
        }
        ASSERT_EQ(pool.GetUsedBytes(), model.Used() * kSize) << "step " << step;
    }
    for (const Live& l : live)
        pool.Free(l.block);
    BlockPool::TrimAll();
    EXPECT_EQ(pool.GetUsedBytes(), 0u);
    EXPECT_EQ(pool.GetChunkCount(), 1);
}

// Small chunks, and chunks whose blocks are linked a batch at a time as the
// list runs empty: either way the order of a list made whole at once.
TEST(BlockPoolTest, OneThreadFollowsThePlainOrderThroughItsCache)
{
    for (const auto& [initial, growth] : {std::pair<uint32_t, uint32_t>{8, 4}, {300, 150}})
        RunAgainstTheModel(initial, growth);
}

// Blocks that wait in a live thread's cache are free for the totals, and
// TrimAll takes them back so that their chunk can go.
TEST(BlockPoolTest, TrimAllEmptiesTheCachesOfLiveThreads)
{
    BlockPool pool(false, "Live", 32, 4, 4);
    velmora_test::WorkerThread worker;
    std::vector<void*> blocks;
    worker.Do([&] {
        for (int i = 0; i < 4; ++i)
            blocks.push_back(pool.Alloc());
        for (void* p : blocks)
            EXPECT_TRUE(pool.Free(p)); // into the worker's cache
    });
    EXPECT_EQ(pool.GetUsedBytes(), 0u);

    // The first chunk's blocks all wait in the worker's cache, so this thread
    // finds no free block in any chunk list and the pool grows.
    void* mine = pool.Alloc();
    EXPECT_EQ(pool.GetChunkCount(), 2);
    EXPECT_EQ(pool.GetUsedBytes(), 32u);

    BlockPool::TrimAll();
    EXPECT_EQ(pool.GetChunkCount(), 1);
    EXPECT_EQ(pool.GetCapacityBytes(), 4u * 32);
    EXPECT_EQ(pool.GetUsedBytes(), 32u);

    // The worker's cache was emptied, not broken: it goes on as before.
    worker.Do([&] {
        void* p = pool.Alloc();
        EXPECT_NE(p, nullptr);
        EXPECT_NE(p, mine);
        EXPECT_TRUE(pool.Free(p));
    });
    EXPECT_TRUE(pool.Free(mine));
    EXPECT_EQ(pool.GetUsedBytes(), 0u);
}

// Threads that took blocks from many chunks have exited: every wholly free
// chunk goes at the next trim.
TEST(BlockPoolTest, ExitedThreadsLeaveEveryFreeChunkToTheTrim)
{
    BlockPool pool(false, "Exit", 40, 16, 16);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&pool] {
            std::vector<void*> held;
            for (int i = 0; i < 200; ++i)
                held.push_back(pool.Alloc());
            for (size_t i = 0; i < held.size(); i += 2)
                pool.Free(held[i]);
            for (size_t i = 1; i < held.size(); i += 2)
                pool.Free(held[i]);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_GE(pool.GetChunkCount(), 13); // one thread alone holds 200 blocks
    EXPECT_EQ(pool.GetUsedBytes(), 0u);
    BlockPool::TrimAll();
    EXPECT_EQ(pool.GetChunkCount(), 1);
    EXPECT_EQ(pool.GetCapacityBytes(), 16u * 40);
}

// Producers allocate and fill blocks, consumers check and free them on other
// threads; each thread also frees its own. Nothing is lost or shared.
TEST(BlockPoolTest, CrossThreadFreesEndWithNothingUsed)
{
    BlockPool pool(false, "Cross", 48, 64, 64);
    constexpr int kPairs = 4;
    constexpr int kBlocks = 4000;
    struct Queue {
        std::mutex mutex;
        std::condition_variable ready;
        std::deque<unsigned char*> blocks;
        bool done = false;
    };
    std::vector<Queue> queues(kPairs);
    std::vector<int> failures(2 * kPairs, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kPairs; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kBlocks; ++i) {
                auto* p = static_cast<unsigned char*>(pool.Alloc());
                auto* own = static_cast<unsigned char*>(pool.Alloc());
                if (!p || !own) {
                    ++failures[t];
                    continue;
                }
                std::memset(p, 0x40 + t, 48);
                std::memset(own, 0x20 + t, 48);
                {
                    std::lock_guard<std::mutex> lock(queues[t].mutex);
                    queues[t].blocks.push_back(p);
                }
                queues[t].ready.notify_one();
                for (int k = 0; k < 48; ++k)
                    failures[t] += own[k] != 0x20 + t;
                failures[t] += !pool.Free(own);
            }
            std::lock_guard<std::mutex> lock(queues[t].mutex);
            queues[t].done = true;
            queues[t].ready.notify_one();
        });
        threads.emplace_back([&, t] {
            Queue& q = queues[t];
            for (;;) {
                std::unique_lock<std::mutex> lock(q.mutex);
                q.ready.wait(lock, [&q] { return q.done || !q.blocks.empty(); });
                if (q.blocks.empty())
                    return;
                unsigned char* p = q.blocks.front();
                q.blocks.pop_front();
                lock.unlock();
                for (int k = 0; k < 48; ++k)
                    failures[kPairs + t] += p[k] != 0x40 + t;
                failures[kPairs + t] += !pool.Free(p);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (size_t i = 0; i < failures.size(); ++i)
        EXPECT_EQ(failures[i], 0) << "thread " << i;
    EXPECT_EQ(pool.GetUsedBytes(), 0u);
    BlockPool::TrimAll();
    EXPECT_EQ(pool.GetChunkCount(), 1);
}

// A pool destroyed while a live thread caches its blocks leaves nothing
// behind: a new pool, perhaps at the same address, starts clean on that thread.
TEST(BlockPoolTest, DestroyedPoolLeavesNoCacheBehind)
{
    velmora_test::WorkerThread worker;
    alignas(BlockPool) unsigned char storage[sizeof(BlockPool)];
    auto* first = new (storage) BlockPool(false, "First", 24, 8, 8);
    worker.Do([first] {
        void* p = first->Alloc();
        first->Free(p);
    });
    first->~BlockPool();

    auto* second = new (storage) BlockPool(false, "Second", 24, 8, 8);
    std::vector<char*> blocks;
    worker.Do([&] {
        for (int i = 0; i < 10; ++i)
            blocks.push_back(static_cast<char*>(second->Alloc()));
    });
    // Address order from the first chunk, then the grown one.
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(blocks[i], blocks[0] + 24 * i);
    EXPECT_EQ(second->GetUsedBytes(), 240u);
    worker.Do([&] {
        for (char* p : blocks)
            EXPECT_TRUE(second->Free(p));
    });
    EXPECT_EQ(second->GetUsedBytes(), 0u);
    second->~BlockPool();
}

} // namespace
