/*
 * Checks three implementations of one allocator interface by watching the counters of the memory
 * behind them: the byte count of the tracked heap and the two marks of the temp heap. The temp
 * test installs its own context first and puts the previous one back at the end, so its marks
 * start from zero.
 */
#include <gtest/gtest.h>

#include "core/memory/Heap.h"
#include "core/memory/IZ6Allocator.h"
#include "core/memory/TempHeap.h"

namespace {

TEST(IZ6AllocatorTest, HeapAllocatorUsesTrackedHeap)
{
    IZ6Allocator& allocator = Z6HeapAllocator::Instance();
    const int64_t before = Heap::GetAllocatedBytes();
    void* p = allocator.Alloc(48);
    ASSERT_NE(p, nullptr);
    // The count grows by the block's real size, which may exceed the 48 bytes asked for, so it is
    // read back.
    EXPECT_EQ(Heap::GetAllocatedBytes(), before + static_cast<int64_t>(Heap::GetBlockSize(p)));
    allocator.Free(p);
    EXPECT_EQ(Heap::GetAllocatedBytes(), before);
}

TEST(IZ6AllocatorTest, FastTempTakesSmallBlockThenLarge)
{
    TempHeap::Context context;
    TempHeap::Context* previous = TempHeap::SetCurrentContext(&context);
    IZ6Allocator& allocator = Z6FastTempAllocator::Instance();

    void* a = allocator.Alloc(10);
    EXPECT_EQ(TempHeap::GetSmallMark(), 10u);
    EXPECT_EQ(TempHeap::GetMark(), 0u);
    allocator.Free(a); // nothing happens
    EXPECT_EQ(TempHeap::GetSmallMark(), 10u);

    void* b = allocator.Alloc(0x4000); // too big for the small block
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(TempHeap::GetSmallMark(), 10u);
    EXPECT_EQ(TempHeap::GetMark(), 0x4000u);

    // A request that fits neither block gives null; this allocator does not turn to the heap.
    EXPECT_EQ(allocator.Alloc(0x200000), nullptr);
    TempHeap::SetCurrentContext(previous);
}

TEST(IZ6AllocatorTest, NullAllocatorGivesNothing)
{
    IZ6Allocator& allocator = Z6NullAllocator::Instance();
    const int64_t before = Heap::GetAllocatedBytes();
    EXPECT_EQ(allocator.Alloc(16), nullptr);
    allocator.Free(nullptr);
    EXPECT_EQ(Heap::GetAllocatedBytes(), before);
}

} // namespace
