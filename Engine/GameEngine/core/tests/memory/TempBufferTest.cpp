/*
 * Tests a scoped buffer that takes scratch memory from the temp heap on the main thread, falls
 * back to the tracked heap when scratch cannot serve it, and gives the memory back at the end of
 * its scope. The fixture installs a fresh temp context and captures console output, so marks start
 * at zero and a fallback or refusal can be matched to its message. Other threads go straight to
 * the heap without a message.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>

#include "core/memory/Heap.h"
#include "core/memory/TempBuffer.h"
#include "core/memory/TempHeap.h"
#include "core/thread/Thread.h"
#include "support/ConsoleCapture.h"

namespace {

class TempBufferTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Scratch is for the main thread only, so the thread running the test is recorded as such
        // before any buffer is made.
        Thread::RecordMainThread();
        mpPrevious = TempHeap::SetCurrentContext(&mContext);
    }
    // The context is a member of the fixture and dies with it, so it must not stay current.
    void TearDown() override { TempHeap::SetCurrentContext(mpPrevious); }

    velmora_test::ConsoleCapture mCapture;
    TempHeap::Context mContext;
    TempHeap::Context* mpPrevious = nullptr;
};

TEST_F(TempBufferTest, MainThreadUsesScratchAndRestoresTop)
{
    TempHeap::Alloc(8);
    {
        TempBuffer buffer(100);
        ASSERT_NE(buffer.GetBuffer(), nullptr);
        EXPECT_TRUE(buffer.IsScratch());
        EXPECT_EQ(buffer.GetSize(), 100u);
        EXPECT_EQ(TempHeap::GetMark(), 108u);
        std::memset(buffer.GetBuffer(), 0x5A, 100);
    }
    EXPECT_EQ(TempHeap::GetMark(), 8u);
    EXPECT_EQ(mCapture.Text(), "");
}

TEST_F(TempBufferTest, NestedBuffersReleasedInReverseOrder)
{
    TempHeap::Alloc(12);
    {
        TempBuffer outer(50);
        {
            TempBuffer inner(70);
            // Space is taken in steps of 4 bytes: 50 becomes 52 and 70 becomes 72, so the mark is
            // 136.
            EXPECT_EQ(TempHeap::GetMark(), 12u + 52u + 72u);
            EXPECT_EQ(static_cast<char*>(inner.GetBuffer()), static_cast<char*>(outer.GetBuffer()) + 52);
        }
        EXPECT_EQ(TempHeap::GetMark(), 12u + 52u);
    }
    EXPECT_EQ(TempHeap::GetMark(), 12u);
}

TEST_F(TempBufferTest, FullScratchFallsBackToHeapWithLine)
{
    const int64_t before = Heap::GetAllocatedBytes();
    // Leaves 16 bytes of scratch, too few for the buffer below.
    TempHeap::Alloc(0x180000 - 16);
    // Measured after the Alloc, because the first use of the context may itself raise the heap
    // count.
    const int64_t withScratch = Heap::GetAllocatedBytes();
    {
        TempBuffer buffer(100);
        ASSERT_NE(buffer.GetBuffer(), nullptr);
        EXPECT_FALSE(buffer.IsScratch());
        EXPECT_GE(Heap::GetBlockSize(buffer.GetBuffer()), 100u);
        EXPECT_GT(Heap::GetAllocatedBytes(), withScratch);
        EXPECT_EQ(TempHeap::GetMark(), 0x180000u - 16);
    }
    EXPECT_EQ(Heap::GetAllocatedBytes(), withScratch);
    EXPECT_GE(withScratch, before);
    const auto lines = mCapture.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, 3);
    EXPECT_EQ(lines[0].text, "Temp buffer failed to allocate 100 bytes, allocating from heap.");
}

TEST_F(TempBufferTest, LockedScratchFallsBackToHeap)
{
    // While the remainder is locked, even 32 bytes from an otherwise unused context must come from
    // the heap.
    TempHeap::LockRemaining();
    {
        TempBuffer buffer(32);
        EXPECT_FALSE(buffer.IsScratch());
        EXPECT_NE(buffer.GetBuffer(), nullptr);
    }
    TempHeap::Unlock();
    EXPECT_EQ(mCapture.Text(), "Temp buffer failed to allocate 32 bytes, allocating from heap.\n");
}

TEST_F(TempBufferTest, OtherThreadsUseHeapSilently)
{
    const uint32_t mark = TempHeap::GetMark();
    // Both flags start at the value the test rejects, so a worker that set nothing would fail it.
    bool scratch = true;
    bool gotBuffer = false;
    std::thread worker([&] {
        TempBuffer buffer(64);
        scratch = buffer.IsScratch();
        gotBuffer = buffer.GetBuffer() != nullptr;
        if (gotBuffer)
            std::memset(buffer.GetBuffer(), 1, 64);
    });
    worker.join();
    EXPECT_FALSE(scratch);
    EXPECT_TRUE(gotBuffer);
    EXPECT_EQ(TempHeap::GetMark(), mark);
    EXPECT_TRUE(mCapture.Lines().empty());
    EXPECT_EQ(mCapture.DebugText(), "");
}

TEST_F(TempBufferTest, AbsurdSizesAreRefused)
{
    const int64_t before = Heap::GetAllocatedBytes();
    // Negative sizes become huge when converted: -100 turns into SIZE_MAX - 99. One above kMaxSize
    // checks the limit itself.
    for (size_t size : {static_cast<size_t>(int64_t(-1)), static_cast<size_t>(int64_t(-100)),
                        size_t(TempBuffer::kMaxSize) + 1, SIZE_MAX}) {
        mCapture.Clear();
        TempBuffer buffer(size);
        EXPECT_EQ(buffer.GetBuffer(), nullptr);
        EXPECT_EQ(buffer.GetSize(), 0u);
        EXPECT_EQ(mCapture.Text(), "Temp buffer refused a request of " + std::to_string(size) + " bytes.\n");
    }
    EXPECT_EQ(TempHeap::GetMark(), 0u);
    EXPECT_EQ(Heap::GetAllocatedBytes(), before);
}

TEST_F(TempBufferTest, ZeroSizeIsAValidEmptyBuffer)
{
    TempBuffer buffer(0);
    // A refused buffer also reports size 0, so only the pointer tells an empty buffer from a
    // refusal.
    EXPECT_NE(buffer.GetBuffer(), nullptr);
    EXPECT_EQ(buffer.GetSize(), 0u);
    EXPECT_EQ(mCapture.Text(), "");
}

} // namespace
