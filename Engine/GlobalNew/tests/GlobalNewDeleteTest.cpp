/*
 * Checks that the replaced operators take memory from the tracked heap and fail in the standard
 * way. Each test notes the heap's byte count at the start and expects it back at the end, so a
 * leak or an uncounted block shows up as a difference. The counts are compared exactly, which
 * requires that nothing else allocates in between.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <vector>

#include "core/memory/Heap.h"

namespace {

// The engine's binaries take the global operator new and delete of the
// tracked heap: objects, arrays, over-aligned objects and standard-library
// buffers are counted, and failures follow the standard.
TEST(GlobalNewDeleteTest, AllocationsAreCountedByTheTrackedHeap)
{
    const int64_t before = Heap::GetAllocatedBytes();
    auto* numbers = new int[1000];
    // 1000 ints of four bytes; the block may be larger, and the count follows the block's size,
    // not the request.
    EXPECT_GE(Heap::GetBlockSize(numbers), 4000u);
    EXPECT_EQ(Heap::GetAllocatedBytes(), before + static_cast<int64_t>(Heap::GetBlockSize(numbers)));
    delete[] numbers;
    EXPECT_EQ(Heap::GetAllocatedBytes(), before);

    // 256 is above the default alignment, so new and delete pick their align_val_t forms.
    struct alignas(256) Wide {
        char mBytes[512];
    };
    auto* wide = new Wide;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 256, 0u);
    EXPECT_EQ(Heap::GetAllocatedBytes(), before + static_cast<int64_t>(Heap::GetBlockSize(wide)));
    delete wide;
    EXPECT_EQ(Heap::GetAllocatedBytes(), before);

    {
        // The inner scope ends the vector's life before the count is checked again.
        std::vector<char> buffer(1 << 20);
        EXPECT_GE(Heap::GetBlockSize(buffer.data()), size_t(1) << 20);
        EXPECT_EQ(Heap::GetAllocatedBytes(), before + static_cast<int64_t>(Heap::GetBlockSize(buffer.data())));
    }
    EXPECT_EQ(Heap::GetAllocatedBytes(), before);
}

TEST(GlobalNewDeleteTest, FailureFollowsTheStandard)
{
    const int64_t before = Heap::GetAllocatedBytes();
    // One byte more than the heap grants, so the failure does not depend on how much memory is
    // free.
    const size_t tooLarge = Heap::kMaxRequest + 1;
    // Called as functions: a new-expression and its delete may be elided.
    EXPECT_EQ(::operator new[](tooLarge, std::nothrow), nullptr);
    EXPECT_EQ(::operator new(tooLarge, std::align_val_t(64), std::nothrow), nullptr);
    // The inner call throws, so the delete around it is never reached.
    EXPECT_THROW(::operator delete[](::operator new[](tooLarge)), std::bad_alloc);

    // The new-handler is asked until it gives up.
    static int sHandlerCalls = 0;
    // A new-handler is a plain function pointer, so the lambda cannot capture and counts in a
    // static. Calls one and two just return and cause another try; the third removes the handler,
    // and the next failure finds none and throws, which leaves the count at 3.
    std::set_new_handler([] {
        if (++sHandlerCalls == 3)
            std::set_new_handler(nullptr);
    });
    EXPECT_THROW(::operator delete(::operator new(tooLarge)), std::bad_alloc);
    EXPECT_EQ(sHandlerCalls, 3);
    EXPECT_EQ(Heap::GetAllocatedBytes(), before);
}

TEST(GlobalNewDeleteTest, AlignedBlocksFromTheHeapAreCountedAndFreed)
{
    const int64_t before = Heap::GetAllocatedBytes();
    for (size_t alignment : {size_t(1), size_t(16), size_t(64), size_t(4096)}) {
        void* p = Heap::AllocAligned(100, alignment);
        ASSERT_NE(p, nullptr) << alignment;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
        EXPECT_EQ(Heap::GetAllocatedBytes(), before + static_cast<int64_t>(Heap::GetBlockSize(p)));
        Heap::Free(p);
    }
    // 3 is not a power of two, so the request is refused with null.
    EXPECT_EQ(Heap::AllocAligned(100, 3), nullptr);
    EXPECT_EQ(Heap::AllocAligned(Heap::kMaxRequest + 1, 64), nullptr);
    EXPECT_EQ(Heap::GetAllocatedBytes(), before);
}

} // namespace
