/*
 * Exercises a bump allocator that carves aligned pieces out of a chain of pages and moves to
 * another page when the current one cannot hold a request. Objects made with New are also
 * recorded, so that Reset, FreeAll and the heap's destructor can destroy them. Reset keeps the
 * pages for reuse, while FreeAll gives them back to the tracked heap. The tests pin this down with
 * pointer offsets, page counts and heap byte counts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/memory/Heap.h"
#include "core/memory/LinearHeap.h"

namespace {

using Page = LinearHeap::Page;

// Appends its id to a shared log when destroyed, which shows whether and in which order
// destructors ran. The log must outlive the heap that holds these objects.
struct Tracked {
    Tracked(std::vector<int>* log, int id) : mpLog(log), mId(id) {}
    ~Tracked() { mpLog->push_back(mId); }
    std::vector<int>* mpLog;
    int mId;
};

TEST(LinearHeapTest, StartsEmptyAndMakesDefaultPages)
{
    LinearHeap heap(1024);
    EXPECT_EQ(heap.GetPageCount(), 0);
    EXPECT_EQ(heap.GetTotalPageBytes(), 0u);
    EXPECT_EQ(heap.GetFirstPage(), nullptr);

    char* a = static_cast<char*>(heap.Allocate(10, 4));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(heap.GetPageCount(), 1);
    EXPECT_EQ(heap.GetTotalPageBytes(), 1024u);
    EXPECT_EQ(a, heap.GetFirstPage()->Data());
    // The header before the data takes 32 bytes, a multiple of 16, so the data is as well aligned
    // as the block itself.
    EXPECT_EQ(a - reinterpret_cast<char*>(heap.GetFirstPage()), 32);
    EXPECT_EQ(Heap::GetBlockSize(heap.GetFirstPage()) >= 32u + 1024u, true);

    // Offsets round up to the alignment.
    char* b = static_cast<char*>(heap.Allocate(1, 8));
    // 10 bytes are used, which rounds up to 16 for alignment 8. The next byte is at 17, and the 20
    // then used round up to 32 for alignment 16.
    EXPECT_EQ(b, a + 16);
    char* c = static_cast<char*>(heap.Allocate(3, 1));
    EXPECT_EQ(c, a + 17);
    char* d = static_cast<char*>(heap.Allocate(4, 16));
    EXPECT_EQ(d, a + 32);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(d) % 16, 0u);
}

TEST(LinearHeapTest, FullPageMovesOnAndLargeRequestGetsExactPage)
{
    LinearHeap heap(256);
    heap.Allocate(200, 4);
    // 200 + 100 exceeds the 256-byte page, so the rest of the first page is left unused.
    char* second = static_cast<char*>(heap.Allocate(100, 4));
    EXPECT_EQ(heap.GetPageCount(), 2);
    EXPECT_EQ(second, heap.GetCurrentPage()->Data());
    EXPECT_EQ(heap.GetFirstPage()->mpNext, heap.GetCurrentPage());

    heap.Allocate(1000, 4);
    EXPECT_EQ(heap.GetPageCount(), 3);
    EXPECT_EQ(heap.GetCurrentPage()->mCapacity, 1000u);
    EXPECT_EQ(heap.GetCurrentPage()->mUsed, 1000u);
    EXPECT_EQ(heap.GetTotalPageBytes(), 256u + 256u + 1000u);
}

TEST(LinearHeapTest, ResetReusesFirstPageAndRunsDestructorsNewestFirst)
{
    std::vector<int> log;
    LinearHeap heap(512);
    char* first = static_cast<char*>(heap.Allocate(16, 4));
    for (int id = 1; id <= 3; ++id)
        ASSERT_NE(heap.New<Tracked>(&log, id), nullptr);
    heap.Allocate(600, 4); // a second page
    EXPECT_EQ(heap.GetObjectCount(), 3);
    const int pages = heap.GetPageCount();
    const size_t bytes = heap.GetTotalPageBytes();

    heap.Reset();
    EXPECT_EQ(log, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(heap.GetObjectCount(), 0);
    EXPECT_EQ(heap.GetPageCount(), pages);
    EXPECT_EQ(heap.GetTotalPageBytes(), bytes);
    EXPECT_EQ(heap.GetCurrentPage(), heap.GetFirstPage());
    EXPECT_EQ(heap.Allocate(16, 4), first);

    // After a reset the later pages are reused before any new one is made.
    Page* second = heap.GetFirstPage()->mpNext;
    // The first page has 16 of its 512 bytes in use, so 500 more do not fit and the kept 600-byte
    // page serves them.
    EXPECT_EQ(heap.Allocate(500, 4), second->Data());
    EXPECT_EQ(heap.GetPageCount(), pages);
}

TEST(LinearHeapTest, FreeAllReturnsPagesAndHeapGrowsAgain)
{
    const int64_t before = Heap::GetAllocatedBytes();
    std::vector<int> log;
    {
        LinearHeap heap(128);
        heap.New<Tracked>(&log, 7);
        heap.New<std::string>(100, 'x'); // owns memory of its own: must be destroyed
        heap.Allocate(300, 8);
        heap.FreeAll();
        EXPECT_EQ(log, std::vector<int>{7});
        EXPECT_EQ(heap.GetPageCount(), 0);
        EXPECT_EQ(heap.GetTotalPageBytes(), 0u);
        EXPECT_EQ(heap.GetFirstPage(), nullptr);
        EXPECT_EQ(Heap::GetAllocatedBytes(), before);

        EXPECT_NE(heap.Allocate(8, 8), nullptr);
        EXPECT_EQ(heap.GetPageCount(), 1);
        // Still alive at the end of the scope, so its id reaches the log only through the heap's
        // destructor.
        heap.New<Tracked>(&log, 8);
    }
    // The destructor frees everything too.
    EXPECT_EQ(log, (std::vector<int>{7, 8}));
    EXPECT_EQ(Heap::GetAllocatedBytes(), before);
}

TEST(LinearHeapTest, BadRequestsAreRefused)
{
    LinearHeap heap(64);
    EXPECT_EQ(heap.Allocate(8, 0), nullptr);
    EXPECT_EQ(heap.Allocate(8, 3), nullptr);
    EXPECT_EQ(heap.Allocate(8, 32), nullptr);
    EXPECT_EQ(heap.Allocate(SIZE_MAX, 4), nullptr);
    // The size itself is representable, but adding the 32-byte page header would wrap.
    EXPECT_EQ(heap.Allocate(SIZE_MAX - 16, 4), nullptr);
    EXPECT_EQ(heap.GetPageCount(), 0);
    EXPECT_NE(heap.Allocate(8, 4), nullptr);
    // With 8 bytes used, the wrapped sum would be 5 and seem to fit the 64-byte page.
    EXPECT_EQ(heap.Allocate(SIZE_MAX - 2, 4), nullptr); // offset + size would wrap
    EXPECT_EQ(heap.GetPageCount(), 1);
}

} // namespace
