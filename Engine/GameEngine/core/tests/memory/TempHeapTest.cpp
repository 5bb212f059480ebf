/*
 * Checks the stack-like temporary allocator through its static TempHeap interface. The fixture
 * installs a context of its own before each test, so marks and blocks start out empty and the
 * calls in the test body act on that context. A context has a large block of 0x180000 bytes, whose
 * requests are rounded to four, and a small block of 0x4000 bytes, which counts single bytes.
 * Memory goes back by setting a mark to an earlier value, and the blocks themselves return to Heap
 * when their context is destroyed.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/memory/Heap.h"
#include "core/memory/TempHeap.h"

namespace {

// Each test works on a context of its own, so the main one stays untouched.
class TempHeapTest : public testing::Test {
protected:
    // SetCurrentContext returns the context it replaces. Keeping that pointer lets TearDown put it
    // back before mContext, a member of the fixture, is destroyed.
    void SetUp() override { mpPrevious = TempHeap::SetCurrentContext(&mContext); }
    void TearDown() override { TempHeap::SetCurrentContext(mpPrevious); }

    TempHeap::Context mContext;
    TempHeap::Context* mpPrevious = nullptr;
};

TEST_F(TempHeapTest, BlocksAreMadeOnFirstUse)
{
    EXPECT_FALSE(TempHeap::HasBlock());
    EXPECT_EQ(TempHeap::GetMark(), 0u);
    // Asking for the mark or the free size does not make a block, so the full size is reported
    // before any memory exists. GetTop below is the call that makes it.
    EXPECT_EQ(TempHeap::GetFreeSize(), 0x180000u);
    void* top = TempHeap::GetTop();
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(TempHeap::HasBlock());
    EXPECT_EQ(Heap::GetBlockSize(mContext.mpLarge) >= 0x180000u, true);
    EXPECT_EQ(TempHeap::Alloc(16), top);
}

TEST_F(TempHeapTest, LargeAllocationsRoundToFourAndSmallOnesDoNot)
{
    // One byte takes 4, then 6 bytes take 8, so the mark goes 0, 4, 12. A request for 0 returns
    // the current top, a + 12, and leaves the mark alone.
    char* a = static_cast<char*>(TempHeap::Alloc(1));
    EXPECT_EQ(TempHeap::GetMark(), 4u);
    char* b = static_cast<char*>(TempHeap::Alloc(6));
    EXPECT_EQ(b, a + 4);
    EXPECT_EQ(TempHeap::GetMark(), 12u);
    EXPECT_EQ(TempHeap::Alloc(0), a + 12);
    EXPECT_EQ(TempHeap::GetMark(), 12u);

    // The small block has its own mark and no rounding: 1 byte and then 3 bytes end at 4.
    char* s = static_cast<char*>(TempHeap::AllocSmall(1));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(TempHeap::GetSmallMark(), 1u);
    EXPECT_EQ(TempHeap::AllocSmall(3), s + 1);
    EXPECT_EQ(TempHeap::GetSmallMark(), 4u);
}

TEST_F(TempHeapTest, LargeBlockFillsExactly)
{
    // 0x180000 - 8 is a multiple of four, so no rounding eats into the last 8 bytes.
    TempHeap::Alloc(0x180000 - 8);
    EXPECT_NE(TempHeap::Alloc(8), nullptr);
    EXPECT_EQ(TempHeap::GetMark(), 0x180000u);
    EXPECT_EQ(TempHeap::Alloc(1), nullptr);
    EXPECT_EQ(TempHeap::GetMark(), 0x180000u);
    EXPECT_EQ(TempHeap::GetFreeSize(), 0u);
    EXPECT_NE(TempHeap::Alloc(0), nullptr); // nothing asked, nothing moves
}

TEST_F(TempHeapTest, OversizedRequestsLeaveTheTop)
{
    TempHeap::Alloc(100);
    // 0x180000 - 100 + 1 rounds past the end; the huge ones would wrap a 32-bit sum.
    for (size_t size : {size_t(0x180000 - 100 + 1), size_t(0x180000), size_t(0xFFFFFFFF), size_t(0xFFFFFFFE),
                        size_t(0x100000000), SIZE_MAX, static_cast<size_t>(int64_t(-4))}) {
        // Each size breaks a different shortcut. Cut to 32 bits, 0x100000000 becomes 0 and would
        // pass as an empty request; 0xFFFFFFFF rounded up to four wraps to 0; and -4 added to the
        // mark of 100 would give 96.
        EXPECT_EQ(TempHeap::Alloc(size), nullptr) << size;
        EXPECT_EQ(TempHeap::GetMark(), 100u);
        EXPECT_EQ(TempHeap::AllocSmall(size), nullptr) << size;
    }
    EXPECT_NE(TempHeap::Alloc(0x180000 - 100), nullptr);
}

TEST_F(TempHeapTest, SmallBlockFillsExactly)
{
    EXPECT_NE(TempHeap::AllocSmall(0x4000 - 1), nullptr);
    EXPECT_NE(TempHeap::AllocSmall(1), nullptr);
    EXPECT_EQ(TempHeap::AllocSmall(1), nullptr);
    EXPECT_EQ(TempHeap::GetSmallMark(), 0x4000u);
    TempHeap::SetSmallMark(10);
    // With the mark back at 10, exactly 0x4000 - 10 bytes are open again.
    EXPECT_NE(TempHeap::AllocSmall(0x4000 - 10), nullptr);
}

TEST_F(TempHeapTest, MarksReleaseInStackOrder)
{
    TempHeap::Alloc(40);
    const uint32_t outer = TempHeap::GetMark();
    char* a = static_cast<char*>(TempHeap::Alloc(100));
    const uint32_t inner = TempHeap::GetMark();
    TempHeap::Alloc(200);
    // The marks run 40, 140, 340. Going back to 140 drops the 200 bytes, and going back to 40
    // drops the 100 as well, so the next request of 100 lands on a again.
    TempHeap::SetMark(inner);
    EXPECT_EQ(TempHeap::GetMark(), 140u);
    TempHeap::SetMark(outer);
    EXPECT_EQ(TempHeap::Alloc(100), a);

    TempHeap::SetMark(0xFFFFFFFF); // a bogus mark cannot open memory past the block
    EXPECT_EQ(TempHeap::GetMark(), 0x180000u);
    EXPECT_EQ(TempHeap::Alloc(4), nullptr);
}

TEST_F(TempHeapTest, LockLendsTheRestAndKeepsSmallBlockWorking)
{
    TempHeap::Alloc(64);
    char* rest = static_cast<char*>(TempHeap::LockRemaining());
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest, TempHeap::GetTop());
    EXPECT_TRUE(TempHeap::IsLocked());
    EXPECT_EQ(TempHeap::GetMark(), 64u);
    EXPECT_EQ(TempHeap::GetFreeSize(), 0x180000u - 64u);
    rest[0] = 1;
    rest[TempHeap::GetFreeSize() - 1] = 2; // the whole rest is the borrower's

    // While the rest is lent out, the large block refuses requests, because they would overlap the
    // borrower's bytes.
    EXPECT_EQ(TempHeap::Alloc(4), nullptr);
    EXPECT_NE(TempHeap::AllocSmall(4), nullptr);

    TempHeap::Unlock();
    EXPECT_FALSE(TempHeap::IsLocked());
    // Locking did not move the mark, so the first request after Unlock starts where the lent
    // memory started.
    EXPECT_EQ(TempHeap::Alloc(4), rest);
}

TEST_F(TempHeapTest, ContextReturnsBlocksToHeap)
{
    const int64_t before = Heap::GetAllocatedBytes();
    {
        TempHeap::Context context;
        TempHeap::Context* previous = TempHeap::SetCurrentContext(&context);
        TempHeap::Alloc(4);
        TempHeap::AllocSmall(4);
        EXPECT_GT(Heap::GetAllocatedBytes(), before);
        // The local context must stop being current before its scope ends, or the current pointer
        // would refer to a destroyed object.
        TempHeap::SetCurrentContext(previous);
    }
    EXPECT_EQ(Heap::GetAllocatedBytes(), before);
    EXPECT_EQ(TempHeap::GetCurrentContext(), &mContext);
}

// A plain TEST, because the fixture would put its own context in place of the main one. Passing
// null selects the main context, and the returned previous pointer is the main context's address,
// not null.
TEST(TempHeapContextTest, MainContextIsCurrentByDefault)
{
    EXPECT_EQ(TempHeap::GetCurrentContext(), &TempHeap::GetMainContext());
    TempHeap::Context* previous = TempHeap::SetCurrentContext(nullptr);
    EXPECT_EQ(previous, &TempHeap::GetMainContext());
    EXPECT_EQ(TempHeap::GetCurrentContext(), &TempHeap::GetMainContext());
}

} // namespace
