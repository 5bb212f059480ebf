/*
 * Checks two cases that must leave the allocator's byte count alone, by comparing it before and
 * after.
 */
#include <gtest/gtest.h>

#include "core/Heap.h"
#include "core/String.h"
#include "core/StringAllocator.h"

namespace {

TEST(StringAllocatorTest, InlineTextsAllocateNothing)
{
    int64_t heap = Heap::GetAllocatedBytes();
    int64_t region = StringAllocator::GetBytesInUse();
    {
        // Fifteen characters, the capacity of an empty String, so neither the text nor its copy
        // needs heap or region memory.
        String s("123456789012345");
        String copy = s;
        EXPECT_EQ(copy.size(), 15u);
        EXPECT_EQ(Heap::GetAllocatedBytes(), heap);
        EXPECT_EQ(StringAllocator::GetBytesInUse(), region);
    }
}

TEST(StringAllocatorTest, FreeOfNullIsIgnored)
{
    int64_t region = StringAllocator::GetBytesInUse();
    StringAllocator::Free(nullptr, 10);
    EXPECT_EQ(StringAllocator::GetBytesInUse(), region);
}

} // namespace
