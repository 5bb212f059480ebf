/*
 * Checks TlsfHeap, which runs an allocator inside a memory range given by its caller and keeps a
 * count of the bytes in use. Initialize takes the start and the end of the range and must succeed
 * before Alloc or Realloc can give memory. The count starts at the fixed overhead of 3180 bytes,
 * and each live block adds its payload plus 16. The range stays the caller's property, so the
 * tests supply it from Heap or from a vector.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/memory/Heap.h"
#include "core/memory/TlsfHeap.h"

namespace {

TEST(TlsfHeapTest, FreshHeapUsesOnlyTheOverhead)
{
    const size_t bytes = 0x500000;
    void* memory = Heap::Alloc(bytes);
    ASSERT_NE(memory, nullptr);
    TlsfHeap heap;
    heap.Initialize(memory, static_cast<char*>(memory) + bytes);
    EXPECT_TRUE(heap.IsInitialized());
    EXPECT_EQ(heap.GetUsedBytes(), 3180u);
    EXPECT_EQ(heap.GetRegionBytes(), 5242880u);
    // The value is a fraction of the region, about 0.0006 here, not a number out of 100.
    EXPECT_EQ(heap.GetPercentUsed(), 3180.0f / 5242880.0f);
    Heap::Free(memory);
}

TEST(TlsfHeapTest, CountsPayloadPlusSixteenPerBlock)
{
    // Words rather than bytes, so that the region start is aligned to four.
    std::vector<uint32_t> memory(4096);
    char* start = reinterpret_cast<char*>(memory.data());
    TlsfHeap heap;
    heap.Initialize(start, start + memory.size() * 4);

    void* a = heap.Alloc(1);
    ASSERT_NE(a, nullptr);
    // The smallest payload is 12, so a request of 1 byte counts as 12 + 16 = 28.
    EXPECT_EQ(heap.BlockSize(a), 12u);
    EXPECT_EQ(heap.GetUsedBytes(), 3180u + 28u);
    void* b = heap.Alloc(100);
    EXPECT_EQ(heap.GetUsedBytes(), 3180u + 28u + 116u);

    // 40 + 16 = 56 replaces the 28 counted before; adding it on top would leave a stale 28 after
    // the release.
    a = heap.Realloc(a, 40); // grows in place or moves; either way counted once
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(heap.GetUsedBytes(), 3180u + 56u + 116u);

    EXPECT_EQ(heap.Realloc(a, 0x40000000), nullptr); // refused, nothing changes
    EXPECT_EQ(heap.GetUsedBytes(), 3180u + 56u + 116u);

    void* c = heap.Realloc(nullptr, 8);
    EXPECT_EQ(heap.GetUsedBytes(), 3180u + 56u + 116u + 28u);
    // Size 0 releases c, so null is the normal answer here and not a failure.
    EXPECT_EQ(heap.Realloc(c, 0), nullptr);
    EXPECT_EQ(heap.GetUsedBytes(), 3180u + 56u + 116u);

    EXPECT_EQ(heap.Alloc(0), nullptr);
    // 1 << 20 is far more than the 16384 bytes of the region.
    EXPECT_EQ(heap.Alloc(1 << 20), nullptr);
    EXPECT_EQ(heap.GetUsedBytes(), 3180u + 56u + 116u);

    heap.Free(a);
    heap.Free(b);
    heap.Free(nullptr);
    EXPECT_EQ(heap.GetUsedBytes(), 3180u);
}

TEST(TlsfHeapTest, ContainsCoversTheRegionOnly)
{
    std::vector<uint32_t> memory(2048);
    char* start = reinterpret_cast<char*>(memory.data());
    char* end = start + memory.size() * 4;
    TlsfHeap heap;
    heap.Initialize(start, end);
    // The range is half open: start belongs to it, end does not.
    EXPECT_TRUE(heap.Contains(start));
    EXPECT_TRUE(heap.Contains(end - 1));
    EXPECT_FALSE(heap.Contains(end));
    EXPECT_FALSE(heap.Contains(start - 1));
    EXPECT_FALSE(heap.Contains(nullptr));
    void* p = heap.Alloc(64);
    EXPECT_TRUE(heap.Contains(p));
    int outside = 0;
    EXPECT_FALSE(heap.Contains(&outside));
    heap.Free(p);
}

TEST(TlsfHeapTest, FailedRegionGivesNothing)
{
    std::vector<uint32_t> memory(100);
    char* start = reinterpret_cast<char*>(memory.data());
    TlsfHeap heap;
    testing::internal::CaptureStdout();
    // 400 bytes are below the minimum of 3192. The refusal prints its message to stdout, and the
    // heap then answers requests with null.
    heap.Initialize(start, start + 400);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "tlsf_create: Pool size must be between 3192 and 1073745004 bytes.\n");
    EXPECT_FALSE(heap.IsInitialized());
    EXPECT_EQ(heap.Alloc(16), nullptr);
    EXPECT_EQ(heap.Realloc(nullptr, 16), nullptr);
    heap.Free(nullptr);
    EXPECT_EQ(heap.GetUsedBytes(), 3180u);

    TlsfHeap backwards;
    testing::internal::CaptureStdout();
    // The end lies before the start, so there is no usable size. The percentage must still come
    // out as 0. Fetching the captured text ends the capture and keeps the message out of the test
    // output.
    backwards.Initialize(start + 400, start);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(backwards.IsInitialized());
    EXPECT_EQ(backwards.GetPercentUsed(), 0.0f);
}

} // namespace
