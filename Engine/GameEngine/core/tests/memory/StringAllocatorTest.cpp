#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "core/memory/Heap.h"
#include "core/memory/StringAllocator.h"
#include "core/memory/ThreadCache.h"
#include "core/memory/Tlsf.h"
#include "core/text/String.h"
#include "support/WorkerThread.h"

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

int64_t CachedStringBytes()
{
    int64_t bytes = 0;
    ThreadCache::ForEach([&bytes](const ThreadCache& cache) { bytes += cache.mStringBytes.load(); });
    return bytes;
}

// Buffers waiting in a live thread's cache are free for the count, and a
// region release takes them back first.
TEST(StringAllocatorTest, BuffersCachedByALiveThreadAreFree)
{
    TouchRegion();
    ASSERT_EQ(StringAllocator::GetBytesInUse(), 0);
    velmora_test::WorkerThread worker;
    worker.Do([] {
        std::vector<String> texts;
        for (int i = 0; i < 40; ++i)
            texts.emplace_back(static_cast<size_t>(20 + i * 5), 'w');
    });
    EXPECT_GT(CachedStringBytes(), 0);
    EXPECT_EQ(StringAllocator::GetBytesInUse(), 0);

    const int64_t heap = Heap::GetAllocatedBytes();
    StringAllocator::ReleaseRegion();
    EXPECT_EQ(CachedStringBytes(), 0);
    EXPECT_LE(Heap::GetAllocatedBytes(), heap - static_cast<int64_t>(StringAllocator::kRegionSize)); // released
    worker.Do([] {
        String again(100, 'y'); // a fresh region, on the thread whose cache was emptied
        EXPECT_TRUE(StringAllocator::RegionContains(again.data()));
    });
    EXPECT_EQ(StringAllocator::GetBytesInUse(), 0);
}

// With one thread, the peak is the true high-water mark even though most
// buffers come from and go to the thread's cache.
TEST(StringAllocatorTest, PeakIsExactOnOneThread)
{
    TouchRegion();
    ASSERT_EQ(StringAllocator::GetBytesInUse(), 0);
    StringAllocator::ReleaseRegion(); // starts the peak from 0
    ASSERT_EQ(StringAllocator::GetPeakBytesInUse(), 0);
    std::vector<String> live;
    int64_t highest = 0;
    uint32_t x = 99;
    for (int step = 0; step < 3000; ++step) {
        x = x * 1664525u + 1013904223u;
        // One allocation or one release per step; sizes inside and above the cached range.
        if ((x >> 28) < 9 || live.empty()) {
            live.emplace_back(static_cast<size_t>(16 + (x >> 8) % 320), 'p');
        } else {
            const size_t pick = (x >> 4) % live.size();
            std::swap(live[pick], live.back());
            live.pop_back();
        }
        highest = std::max(highest, StringAllocator::GetBytesInUse());
        // Reading the peak folds the thread's figures, so read it only now and then.
        if (step % 5 == 4) {
            ASSERT_EQ(StringAllocator::GetPeakBytesInUse(), highest) << "step " << step;
        }
    }
    live.clear();
    EXPECT_EQ(StringAllocator::GetBytesInUse(), 0);
    EXPECT_EQ(StringAllocator::GetPeakBytesInUse(), highest);
}

// Strings made on one thread and destroyed on another: the buffers land in
// the destroying thread's cache and the counts stay exact.
TEST(StringAllocatorTest, CrossThreadReleasesKeepCounts)
{
    TouchRegion();
    const int64_t region = StringAllocator::GetBytesInUse();
    const int64_t heap = Heap::GetAllocatedBytes();
    std::mutex mutex;
    std::condition_variable ready;
    std::vector<String> handed;
    bool done = false;
    std::thread maker([&] {
        for (int i = 0; i < 3000; ++i) {
            String s(static_cast<size_t>(17 + i % 240), static_cast<char>('a' + i % 26));
            std::lock_guard<std::mutex> lock(mutex);
            handed.push_back(std::move(s));
            ready.notify_one();
        }
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        ready.notify_one();
    });
    int failures = 0;
    for (int i = 0;;) {
        std::unique_lock<std::mutex> lock(mutex);
        ready.wait(lock, [&] { return done || !handed.empty(); });
        if (handed.empty())
            break;
        std::vector<String> batch;
        batch.swap(handed);
        lock.unlock();
        for (const String& s : batch) {
            failures += s != String(static_cast<size_t>(17 + i % 240), static_cast<char>('a' + i % 26));
            ++i;
        }
    }
    maker.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(StringAllocator::GetBytesInUse(), region);
    EXPECT_EQ(Heap::GetAllocatedBytes(), heap);
}

} // namespace

// Strings made while a thread exits, after its cache was given back (a late
// thread-exit destructor), keep nothing aside that no flush could reach.
TEST(StringAllocatorTest, StringsMadeDuringThreadExitKeepNothingAside)
{
    TouchRegion(); // the cache's exit hook exists before the key below, so it runs first
    const int64_t region = StringAllocator::GetBytesInUse();
    pthread_key_t key;
    ASSERT_EQ(pthread_key_create(&key,
                                 [](void*) {
                                     for (int i = 0; i < 40; ++i) {
                                         String s(static_cast<size_t>(40 + i % 2), 'e');
                                         String copy = s;
                                     }
                                 }),
              0);
    std::thread([key] {
        String warm(60, 'w'); // registers this thread's cache
        pthread_setspecific(key, &key);
    }).join();
    pthread_key_delete(key);
    EXPECT_EQ(StringAllocator::GetBytesInUse(), region);
}

// Flushes of every thread's cache (a region release, refused or not) and
// readings of the counts while threads churn strings: nothing is lost and the
// counts come back exact. Under ThreadSanitizer this covers the flush handshake.
TEST(StringAllocatorTest, FlushesWhileThreadsChurnKeepCounts)
{
    TouchRegion();
    const int64_t region = StringAllocator::GetBytesInUse();
    std::atomic<int> running{4};
    std::vector<int> failures(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &running, &failures] {
            std::vector<String> keep;
            for (int i = 0; i < 3000; ++i) {
                const auto size = static_cast<size_t>(16 + (i * 13 + t) % 200);
                String s(size, static_cast<char>('a' + t));
                keep.push_back(s);
                if (keep.size() > 8) {
                    failures[t] += keep.front() != String(keep.front().size(), static_cast<char>('a' + t));
                    keep.erase(keep.begin());
                }
            }
            --running;
        });
    }
    do {
        // The figures read here may be off while the threads run; only the
        // final ones are exact.
        StringAllocator::ReleaseRegion();
        StringAllocator::GetBytesInUse();
        StringAllocator::GetPeakBytesInUse();
    } while (running.load() > 0);
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(failures[t], 0) << "thread " << t;
    EXPECT_EQ(StringAllocator::GetBytesInUse(), region);
}
