#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/memory/Heap.h"
#include "core/memory/StringAllocator.h"
#include "core/memory/Tlsf.h"
#include "core/text/String.h"

namespace {

// Makes sure the lazily created region exists before a test takes its baseline.
void TouchRegion()
{
    String s(100, 'x');
}

TEST(StringAllocatorTest, InlineTextsAllocateNothing)
{
    TouchRegion();
    int64_t heap = Heap::GetAllocatedBytes();
    int64_t region = StringAllocator::GetBytesInUse();
    String s("123456789012345");
    String copy = s;
    EXPECT_EQ(copy.size(), 15u);
    EXPECT_EQ(Heap::GetAllocatedBytes(), heap);
    EXPECT_EQ(StringAllocator::GetBytesInUse(), region);
}

TEST(StringAllocatorTest, LongTextTakesRegionBlockCountedByPayload)
{
    TouchRegion();
    int64_t heap = Heap::GetAllocatedBytes();
    int64_t region = StringAllocator::GetBytesInUse();
    {
        String s("1234567890123456");
        EXPECT_TRUE(StringAllocator::RegionContains(s.data()));
        int64_t grown = StringAllocator::GetBytesInUse() - region;
        EXPECT_GE(grown, 17);
        EXPECT_EQ(grown, static_cast<int64_t>(tlsf_block_size(s.data())));
        EXPECT_GE(StringAllocator::GetPeakBytesInUse(), StringAllocator::GetBytesInUse());
        EXPECT_EQ(Heap::GetAllocatedBytes(), heap); // the region is not the heap
    }
    EXPECT_EQ(StringAllocator::GetBytesInUse(), region);
}

TEST(StringAllocatorTest, FullRegionFallsBackToHeapAndCountsReturnToBaseline)
{
    TouchRegion();
    int64_t heap = Heap::GetAllocatedBytes();
    int64_t region = StringAllocator::GetBytesInUse();
    {
        std::vector<String> texts;
        size_t fromHeap = 0;
        // 64 KiB texts: the 2 MiB region holds at most 31 of them.
        for (int i = 0; i < 40; ++i) {
            texts.emplace_back(64 * 1024, static_cast<char>('a' + i % 26));
            if (!StringAllocator::RegionContains(texts.back().data()))
                ++fromHeap;
        }
        EXPECT_GE(fromHeap, 9u);
        EXPECT_GT(Heap::GetAllocatedBytes(), heap);
        for (size_t i = 0; i < texts.size(); ++i)
            ASSERT_EQ(texts[i], String(64 * 1024, static_cast<char>('a' + i % 26)));

        // Freeing a heap block leaves the region's count alone.
        for (size_t i = 0; i < texts.size(); ++i) {
            if (!StringAllocator::RegionContains(texts[i].data())) {
                int64_t before = StringAllocator::GetBytesInUse();
                texts[i] = String();
                EXPECT_EQ(StringAllocator::GetBytesInUse(), before);
                break;
            }
        }
        EXPECT_GE(StringAllocator::GetPeakBytesInUse(), int64_t(31) * 64 * 1024);
    }
    EXPECT_EQ(StringAllocator::GetBytesInUse(), region);
    EXPECT_EQ(Heap::GetAllocatedBytes(), heap);
}

TEST(StringAllocatorTest, DirectAllocAndFree)
{
    TouchRegion();
    int64_t region = StringAllocator::GetBytesInUse();
    void* small = StringAllocator::Alloc(1);
    ASSERT_NE(small, nullptr);
    EXPECT_TRUE(StringAllocator::RegionContains(small));
    EXPECT_EQ(StringAllocator::GetBytesInUse() - region, 12); // the smallest block
    // Bigger than the whole region: served by the heap, not counted.
    void* huge = StringAllocator::Alloc(3 * 1024 * 1024);
    ASSERT_NE(huge, nullptr);
    EXPECT_FALSE(StringAllocator::RegionContains(huge));
    EXPECT_EQ(StringAllocator::GetBytesInUse() - region, 12);
    StringAllocator::Free(huge, 0);
    StringAllocator::Free(small, 1);
    StringAllocator::Free(nullptr, 10);
    EXPECT_EQ(StringAllocator::GetBytesInUse(), region);
}

TEST(StringAllocatorTest, ReleaseRegionOnlyWhenEmpty)
{
    TouchRegion();
    {
        String live(200, 'z');
        ASSERT_TRUE(StringAllocator::RegionContains(live.data()));
        StringAllocator::ReleaseRegion(); // refused: `live` is in it
        EXPECT_TRUE(StringAllocator::RegionContains(live.data()));
    }
    ASSERT_EQ(StringAllocator::GetBytesInUse(), 0);
    int64_t heap = Heap::GetAllocatedBytes();
    StringAllocator::ReleaseRegion();
    EXPECT_LE(Heap::GetAllocatedBytes(), heap - static_cast<int64_t>(StringAllocator::kRegionSize));
    EXPECT_EQ(StringAllocator::GetPeakBytesInUse(), 0);
    String again(100, 'y'); // a fresh region
    EXPECT_TRUE(StringAllocator::RegionContains(again.data()));
}

// Many threads create, copy, grow and destroy strings at once; run under
// ThreadSanitizer it shows the allocator's lock covers every path.
TEST(StringAllocatorTest, ThreadedChurnKeepsCounts)
{
    TouchRegion();
    int64_t region = StringAllocator::GetBytesInUse();
    int64_t heap = Heap::GetAllocatedBytes();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            std::vector<String> keep;
            for (int i = 0; i < 2000; ++i) {
                String s(static_cast<size_t>(20 + (i * 7 + t) % 180), static_cast<char>('a' + t));
                String copy = s;
                copy += "tail";
                if (i % 3 == 0)
                    keep.push_back(copy);
                if (keep.size() > 50)
                    keep.erase(keep.begin(), keep.begin() + 25);
                // Now and then a text too big for the region's free space.
                if (i % 500 == 0)
                    keep.emplace_back(300 * 1024, 'q');
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(StringAllocator::GetBytesInUse(), region);
    EXPECT_EQ(Heap::GetAllocatedBytes(), heap);
}

} // namespace
