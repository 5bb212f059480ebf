/*
 * Pins down the heap budget arithmetic, the allocation category names and the process-wide count
 * of allocated bytes. The heap tests share one pattern: read the count as a baseline, allocate and
 * free, then compare with the baseline plus the usable sizes that GetBlockSize reports, not the
 * sizes requested. The comparisons are exact, so nothing else may allocate or free through Heap
 * while one of these tests runs. The threaded tests join or park their workers before reading the
 * count, which keeps the expected value fixed.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/memory/AllocType.h"
#include "core/memory/Heap.h"

namespace {

// The ull suffix keeps the arithmetic in 64 bits; 16 * kGiB would not fit in 32.
constexpr uint64_t kMiB = 1024ull * 1024;
constexpr uint64_t kGiB = 1024 * kMiB;

TEST(HeapBudgetTest, ClampsPhysicalMemoryMinusOneGiB)
{
    struct Row {
        uint64_t physical;
        uint32_t budget;
    };
    // The budget is physical memory less 1 GiB, held between 512 MiB and 1 GiB: 1.75 GiB gives 768
    // MiB. The rows below 1 GiB guard the unsigned subtraction, since 768 MiB less 1 GiB would
    // wrap to a huge value and land on the upper clamp instead of the lower.
    const Row rows[] = {
        {0, 512 * kMiB},
        {768 * kMiB, 512 * kMiB},
        {kGiB - 1, 512 * kMiB},
        {kGiB, 512 * kMiB},
        {kGiB + kGiB / 2, 512 * kMiB},         // exactly 1.5 GiB
        {kGiB + kGiB / 2 + 1, 512 * kMiB + 1}, // just past the lower clamp
        {kGiB + 3 * kGiB / 4, 768 * kMiB},     // 1.75 GiB
        {2 * kGiB - 1, static_cast<uint32_t>(kGiB - 1)},
        {2 * kGiB, static_cast<uint32_t>(kGiB)},
        {3 * kGiB, static_cast<uint32_t>(kGiB)},
        {16 * kGiB, static_cast<uint32_t>(kGiB)},
        {UINT64_MAX, static_cast<uint32_t>(kGiB)},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ComputeHeapBudget(row.physical), row.budget) << "physical " << row.physical;
}

TEST(HeapBudgetTest, MachineBudgetIsWithinClampAndStable)
{
    EXPECT_GT(QueryPhysicalMemoryBytes(), 0u);
    const uint32_t budget = GetHeapBudget();
    EXPECT_GE(budget, 512 * kMiB);
    EXPECT_LE(budget, kGiB);
    EXPECT_EQ(budget, ComputeHeapBudget(QueryPhysicalMemoryBytes()));
    EXPECT_EQ(GetHeapBudget(eTextureAlloc), budget); // one budget for every category
    // Initialising after the budget has been read must not change it.
    InitHeapBudget();
    EXPECT_EQ(GetHeapBudget(), budget);
}

TEST(AllocTypeTest, Names)
{
    struct Row {
        int type;
        const char* name;
    };
    // The last three rows hold values without a category, which must yield the fallback text
    // rather than an out-of-range lookup. A new category given the value 22 would break the first
    // of them.
    const Row rows[] = {
        {eErrorAlloc, "eErrorAlloc"},
        {eLuaAlloc, "eLuaAlloc"},
        {eGraphicsAlloc, "eGraphicsAlloc"},
        {eTextureAlloc, "eTextureAlloc"},
        {eEffectAlloc, "eEffectAlloc"},
        {eMeshAlloc, "eMeshAlloc"},
        {eContainerAlloc, "eContainerAlloc"},
        {ePoolAlloc, "ePoolAlloc"},
        {eStringAlloc, "eStringAlloc"},
        {eCachedResource, "eCachedResource"},
        {eAnimation, "eAnimation"},
        {eAudio, "eAudio"},
        {eChore, "eChore"},
        {eSceneAlloc, "eSceneAlloc"},
        {eDlgAlloc, "eDlgAlloc"},
        {ePropertySet, "ePropertySet"},
        {eSkeletonAlloc, "eSkeletonAlloc"},
        {eFontAlloc, "eFontAlloc"},
        {eLanguageAlloc, "eLanguageAlloc"},
        {eInputMapperAlloc, "eInputMapperAlloc"},
        {eActingAlloc, "eActingAlloc"},
        {eMiscAlloc, "eMiscAlloc"},
        {eOverhead, "eOverhead"},
        {22, "Unknown alloc type"},
        {-2, "Unknown alloc type"},
        {1000, "Unknown alloc type"},
    };
    for (const Row& row : rows)
        EXPECT_STREQ(GetAllocTypeName(row.type), row.name) << row.type;
}

TEST(HeapTest, FreeNullLeavesCountUnchanged)
{
    const int64_t before = Heap::GetAllocatedBytes();
    Heap::Free(nullptr);
    EXPECT_EQ(Heap::GetAllocatedBytes(), before);
    EXPECT_EQ(Heap::GetBlockSize(nullptr), 0u);
}

TEST(HeapTest, ZeroByteRequestGivesFreeableCountedBlock)
{
    const int64_t before = Heap::GetAllocatedBytes();
    void* p = Heap::Alloc(0);
    ASSERT_NE(p, nullptr);
    // Even an empty request occupies space, so it has to show up in the count and leave it again
    // on Free.
    EXPECT_GT(Heap::GetBlockSize(p), 0u);
    EXPECT_EQ(Heap::GetAllocatedBytes(), before + static_cast<int64_t>(Heap::GetBlockSize(p)));
    Heap::Free(p);
    EXPECT_EQ(Heap::GetAllocatedBytes(), before);
}

TEST(HeapTest, CountsUsableSizeAndReturnsToBaseline)
{
    const int64_t before = Heap::GetAllocatedBytes();
    std::vector<void*> blocks;
    int64_t expected = before;
    for (size_t size : {1u, 7u, 24u, 100u, 4096u, 100000u}) {
        void* p = Heap::Alloc(size);
        ASSERT_NE(p, nullptr);
        EXPECT_GE(Heap::GetBlockSize(p), size);
        std::memset(p, 0xAB, Heap::GetBlockSize(p)); // the whole usable size is the caller's
        // The count grows by the usable size, which may exceed the request through rounding, so
        // the expected total is built from GetBlockSize.
        expected += static_cast<int64_t>(Heap::GetBlockSize(p));
        EXPECT_EQ(Heap::GetAllocatedBytes(), expected);
        blocks.push_back(p);
    }
    // Release out of order.
    for (size_t i = 0; i < blocks.size(); i += 2)
        Heap::Free(blocks[i]);
    // Blocks 0, 2 and 4 are already gone, so these frees hit blocks whose neighbours in allocation
    // order were released first.
    for (size_t i = 1; i < blocks.size(); i += 2)
        Heap::Free(blocks[i]);
    EXPECT_EQ(Heap::GetAllocatedBytes(), before);
}

TEST(HeapTest, AbsurdRequestsAreRefused)
{
    const int64_t before = Heap::GetAllocatedBytes();
    // The values near SIZE_MAX would wrap to a tiny size if anything were added to them before the
    // limit check; -16 becomes SIZE_MAX - 15, so adding 16 gives 0.
    for (size_t size : {Heap::kMaxRequest + 1, SIZE_MAX, static_cast<size_t>(-1) / 2,
                        static_cast<size_t>(static_cast<int64_t>(-16))}) {
        EXPECT_EQ(Heap::Alloc(size), nullptr) << size;
    }
    EXPECT_EQ(Heap::GetAllocatedBytes(), before);
}

TEST(HeapTest, ReallocKeepsBytesAndCountsTheNewSize)
{
    const int64_t before = Heap::GetAllocatedBytes();
    // Realloc on null acts as a plain allocation and must be counted like one.
    auto* p = static_cast<unsigned char*>(Heap::Realloc(nullptr, 64));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 64; ++i)
        p[i] = static_cast<unsigned char>(i);
    // Across the size where large blocks are mapped rather than carved.
    for (size_t size : {size_t(1000), size_t(300000), size_t(4000000), size_t(200)}) {
        p = static_cast<unsigned char*>(Heap::Realloc(p, size));
        ASSERT_NE(p, nullptr);
        // Only the first 64 bytes were ever written, and every size in the list is larger, so they
        // must survive each move.
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(p[i], i) << size;
        // Baseline plus the new block alone: the old block's size must have been taken off.
        EXPECT_EQ(Heap::GetAllocatedBytes(), before + static_cast<int64_t>(Heap::GetBlockSize(p)));
    }
    // A refused resize leaves the block as it was.
    EXPECT_EQ(Heap::Realloc(p, Heap::kMaxRequest + 1), nullptr);
    // After the refusal p still belongs to the caller, so its last patterned byte is readable and
    // it still needs the Free below.
    EXPECT_EQ(p[63], 63);
    Heap::Free(p);
    EXPECT_EQ(Heap::GetAllocatedBytes(), before);
}

TEST(HeapTest, CountStaysExactAcrossThreads)
{
    const int64_t before = Heap::GetAllocatedBytes();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t] {
            std::vector<void*> blocks;
            for (int i = 0; i < 2000; ++i) {
                // Sizes run from 1 to 300 and differ by thread: i = 10, t = 2 gives 1 + 372 % 300
                // = 73.
                blocks.push_back(Heap::Alloc(static_cast<size_t>(1 + (i * 37 + t) % 300)));
                // Every fourth pass frees the oldest block, so allocation and release interleave;
                // 500 of the 2000 go here and 1500 remain for the final loop.
                if (i % 4 == 3) {
                    Heap::Free(blocks.front());
                    blocks.erase(blocks.begin());
                }
            }
            for (void* p : blocks)
                Heap::Free(p);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(Heap::GetAllocatedBytes(), before);
}

// Each thread counts in a share of its own: a block taken by one thread and
// given back by another, by a thread that has exited meanwhile, or read while
// the threads still live, is still counted once.
TEST(HeapTest, BlocksCrossingThreadsAreCountedOnce)
{
    const int64_t before = Heap::GetAllocatedBytes();
    std::vector<void*> made(400);
    std::thread maker([&made] {
        for (size_t i = 0; i < made.size(); ++i)
            made[i] = Heap::Alloc(16 + i % 500);
    });
    maker.join(); // its share is folded in at its exit
    int64_t expected = before;
    for (void* p : made)
        expected += static_cast<int64_t>(Heap::GetBlockSize(p));
    EXPECT_EQ(Heap::GetAllocatedBytes(), expected);

    std::mutex lock;
    std::condition_variable changed;
    // Both flags are read and written only under lock.
    bool freed = false;
    bool done = false;
    // Releases the 200 even-indexed blocks, which another thread made, then parks so that its
    // share is still live when the count is read.
    std::thread freer([&] {
        for (size_t i = 0; i < made.size(); i += 2)
            Heap::Free(made[i]);
        std::unique_lock<std::mutex> guard(lock);
        freed = true;
        changed.notify_all();
        changed.wait(guard, [&] { return done; }); // still alive while the main thread reads
    });
    {
        std::unique_lock<std::mutex> guard(lock);
        // The predicate covers the case where freed was set before this wait began.
        changed.wait(guard, [&] { return freed; });
    }
    int64_t stillHeld = before;
    // Only odd indices may be queried here; the even blocks have already been freed.
    for (size_t i = 1; i < made.size(); i += 2)
        stillHeld += static_cast<int64_t>(Heap::GetBlockSize(made[i]));
    EXPECT_EQ(Heap::GetAllocatedBytes(), stillHeld);
    for (size_t i = 1; i < made.size(); i += 2)
        Heap::Free(made[i]);
    EXPECT_EQ(Heap::GetAllocatedBytes(), before);
    {
        // Setting done under the lock stops the change from slipping between the freer's predicate
        // check and its sleep, which would lose the wakeup and hang the join.
        std::lock_guard<std::mutex> guard(lock);
        done = true;
    }
    changed.notify_all();
    freer.join();
    // Read again now that the freer has exited, as folding in its share must not alter the total.
    EXPECT_EQ(Heap::GetAllocatedBytes(), before);
}

TEST(HeapTest, ClampedCountMatchesSmallCount)
{
    // The two agree only while the total is small enough for the 32-bit form to hold it unclamped.
    EXPECT_EQ(static_cast<int64_t>(Heap::GetAllocatedBytes32()), Heap::GetAllocatedBytes());
}

} // namespace
