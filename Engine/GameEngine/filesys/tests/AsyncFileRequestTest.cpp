/*
 * Tests how FileSysBase queues, orders, finishes and cancels asynchronous file requests. The
 * fixture mounts a temporary folder with one 1000-byte file; Queue adds a request for it and
 * attaches a Recorder, which copies what its callback saw into gDeliveries. The tests then finish
 * or cancel requests and compare those copies, the pending list and the heap count. As gDeliveries
 * is global, it is cleared for each test and between the steps of some.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memory/Heap.h"
#include "core/seams/ShellSeam.h"
#include "FilesTestSupport.h"
#include "filesys/AsyncFileRequest.h"
#include "filesys/DirectoryPosix.h"
#include "filesys/FileSysBase.h"
#include "support/ConsoleCapture.h"
#include "support/TempDir.h"

using files_test::EnginePath;
using velmora_test::TempDir;

namespace {

// What one callback saw while it ran.
struct Delivery {
    // Names the Recorder that made this entry, so a test can check the order of calls.
    std::string tag;
    const void* owner = nullptr;
    bool done = false;
    uint32_t size = 0;
    std::string bytes;
    void* buffer = nullptr;
    // Allocated bytes at the time of the call, which shows whether a buffer was still held then.
    int64_t heapDuringCall = 0;
    unsigned char firstUserByte = 0;
};

std::vector<Delivery> gDeliveries;

class Recorder : public FunctionBase {
public:
    explicit Recorder(std::string tag) : mTag(std::move(tag)) {}
    // Compares by identity, so two recorders with the same tag still count as different callbacks.
    bool IsEqual(const FunctionBase* other) const override { return other == this; }
    void Call(void* value, MetaClassDescription*) override
    {
        const auto* result = static_cast<const AsyncFileResult*>(value);
        Delivery d;
        d.tag = mTag;
        d.owner = result->mOwner;
        d.done = result->mbDone;
        d.size = result->mSize;
        d.buffer = result->mpBuffer;
        // The bytes are copied because a buffer owned by the request is freed after the callbacks;
        // the pointer kept in d.buffer is only good for comparing. An unfinished result leaves
        // bytes empty.
        if (result->mbDone && result->mpBuffer)
            d.bytes.assign(static_cast<const char*>(result->mpBuffer), result->mSize);
        d.heapDuringCall = Heap::GetAllocatedBytes();
        d.firstUserByte = result->mUserData[0];
        gDeliveries.push_back(d);
    }

private:
    std::string mTag;
};

class AsyncFileRequestTest : public ::testing::Test {
protected:
    AsyncFileRequestTest()
    {
        gDeliveries.clear();
        std::string bytes;
        // Byte i is 'A' + i % 26, so the content shows where a read began: offset 100 starts with
        // 'W' (100 % 26 = 22) and offset 990 with 'C'.
        for (int i = 0; i < 1000; ++i)
            bytes += char('A' + i % 26);
        mContent = bytes;
        mDir.WriteFile("data.bin", mContent);
        mFolder.Init(EnginePath(mDir.path()), false, 0);
        mFs.AddDirectory(&mFolder, false);
        // The request pool takes its first chunk here, so heap counts below see only buffers.
        mFs.FinishRequest(Queue(1));
        // Drops the delivery of the warm-up request above, so tests count from zero.
        gDeliveries.clear();
    }
    // Runs before the members are destroyed. mFolder goes before mFs, so the file system must let
    // go of it here.
    ~AsyncFileRequestTest() override { mFs.RemoveDirectory(&mFolder); }

    // The defaults ask for the whole file, with a buffer supplied by the request. Returns null
    // when the request is refused.
    AsyncFileRequest* Queue(float priority, const void* owner = nullptr, const char* tag = "r", uint32_t offset = 0,
                            uint32_t size = 0, void* buffer = nullptr)
    {
        AsyncFileResult description;
        // The case differs from the "data.bin" on disk, so requests made here also depend on a
        // lookup that ignores case.
        description.mName = "DATA.bin";
        description.mPriority = priority;
        description.mOwner = owner;
        description.mOffset = offset;
        description.mSize = size;
        description.mpBuffer = buffer;
        description.mUserData[0] = 0x7E;
        AsyncFileRequest* request = mFs.QueueAsyncRequest(description);
        // The callback is added after queueing, which works because the request is not completed
        // until a test finishes or cancels it.
        if (request)
            request->mCallbacks.Add(new Recorder(tag));
        return request;
    }

    velmora_test::ConsoleCapture mCapture;
    TempDir mDir;
    std::string mContent;
    FileSysBase mFs;
    DirectoryPosix mFolder;
};

} // namespace

// An engine whose frame clock stands at 41.5 s.
class EngineAtTime : public ShellSeam {
public:
    float GameEngineGetEngineTime() override { return 41.5f; }
};

TEST_F(AsyncFileRequestTest, ADescriptionStartsOneSecondAfterTheEngineTime)
{
    // Made before a seam is installed, when the engine time counts as 0, hence a priority of 1.
    AsyncFileResult plain;
    EXPECT_EQ(plain.mPriority, 1.0f);
    EXPECT_EQ(plain.mOwner, nullptr);
    EXPECT_EQ(plain.mSize, 0u);
    EXPECT_FALSE(plain.mbDone);
    EngineAtTime engine;
    // Declared after engine and so removed before it is destroyed. From here on the priority is
    // 41.5 + 1; both values are exact in a float, so they can be compared for equality.
    ScopedSeam<ShellSeam> install(&engine);
    AsyncFileResult timed;
    EXPECT_EQ(timed.mPriority, 42.5f);
}

TEST_F(AsyncFileRequestTest, AnUnknownNameIsNotQueued)
{
    AsyncFileResult description;
    description.mName = "missing.bin";
    EXPECT_EQ(mFs.QueueAsyncRequest(description), nullptr);
    EXPECT_TRUE(mFs.GetPendingRequests().empty());
}

TEST_F(AsyncFileRequestTest, PendingRequestsKeepPriorityOrderNewestFirstAmongEquals)
{
    // A smaller number is more urgent and stands nearer the front. The newer 5 goes ahead of the
    // older one, which gives 2, 5 (new), 5 (old).
    AsyncFileRequest* first5 = Queue(5);
    AsyncFileRequest* two = Queue(2);
    AsyncFileRequest* second5 = Queue(5);
    EXPECT_EQ(mFs.GetPendingRequests(), (std::vector<AsyncFileRequest*>{two, second5, first5}));

    // Lowering is refused; raising moves before every request of that value or more.
    mFs.RaiseRequestPriority(first5, 7);
    EXPECT_EQ(first5->mPriority, 5.0f);
    EXPECT_EQ(mFs.GetPendingRequests(), (std::vector<AsyncFileRequest*>{two, second5, first5}));
    // Raised to 1, first5 must pass even the request that already has priority 1, moving from the
    // last place to the first.
    AsyncFileRequest* one = Queue(1);
    mFs.RaiseRequestPriority(first5, 1);
    EXPECT_EQ(mFs.GetPendingRequests(), (std::vector<AsyncFileRequest*>{first5, one, two, second5}));
    mFs.RaiseRequestPriority(nullptr, 0);
    EXPECT_TRUE(gDeliveries.empty());
}

TEST_F(AsyncFileRequestTest, FinishingReadsTheRangeAndFreesTheOwnedBufferAfterTheCallbacks)
{
    // Taken before queueing, so the final comparison covers all that the request allocated and
    // freed.
    const int64_t before = Heap::GetAllocatedBytes();
    AsyncFileRequest* request = Queue(3, this, "whole-rest", 100, 0);
    request->mCallbacks.Add(new Recorder("second"));
    mFs.FinishRequest(request);
    ASSERT_EQ(gDeliveries.size(), 2u);
    for (const Delivery& d : gDeliveries) {
        EXPECT_TRUE(d.done);
        EXPECT_EQ(d.owner, this);
        EXPECT_EQ(d.size, 900u); // size 0: from the offset to the end
        EXPECT_EQ(d.bytes, mContent.substr(100));
        // The buffer still exists during both callbacks; the equal count after FinishRequest shows
        // that it was freed afterwards.
        EXPECT_GT(d.heapDuringCall, before);
        EXPECT_EQ(d.firstUserByte, 0x7E);
    }
    EXPECT_EQ(gDeliveries[0].tag, "whole-rest"); // in the order they were added
    EXPECT_EQ(Heap::GetAllocatedBytes(), before);
    EXPECT_TRUE(mFs.GetPendingRequests().empty());
}

TEST_F(AsyncFileRequestTest, FinishingIntoTheCallersBufferKeepsIt)
{
    char buffer[10] = {};
    // Bytes 26 to 35 are "ABCDEFGHIJ". The request must deliver the caller's own pointer, and the
    // array must still hold the data after the request has finished.
    mFs.FinishRequest(Queue(3, nullptr, "mine", 26, 10, buffer));
    ASSERT_EQ(gDeliveries.size(), 1u);
    EXPECT_TRUE(gDeliveries[0].done);
    EXPECT_EQ(gDeliveries[0].buffer, buffer);
    EXPECT_EQ(std::string(buffer, 10), mContent.substr(26, 10));
}

TEST_F(AsyncFileRequestTest, RangesPastTheEndAreNotDone)
{
    struct Case {
        // The ranges end past byte 1000 (990 + 20 = 1010), start past it, or ask for one byte too
        // many from 0. In the last one, 0xFFFFFFF0 + 0x20 wraps to 0x10 in 32 bits, so a check on
        // the plain sum would accept it.
        uint32_t offset, size;
    } cases[] = {{990, 20}, {1001, 0}, {2000, 5}, {0, 1001}, {0xFFFFFFF0u, 0x20}};
    for (const Case& c : cases) {
        gDeliveries.clear();
        const int64_t before = Heap::GetAllocatedBytes();
        mFs.FinishRequest(Queue(1, nullptr, "past", c.offset, c.size));
        // A failed request still calls back exactly once, so its owner learns that it is over.
        ASSERT_EQ(gDeliveries.size(), 1u) << c.offset << " " << c.size;
        EXPECT_FALSE(gDeliveries[0].done) << c.offset << " " << c.size;
        EXPECT_EQ(Heap::GetAllocatedBytes(), before);
    }
    // Up to the last byte exactly is fine.
    gDeliveries.clear();
    mFs.FinishRequest(Queue(1, nullptr, "edge", 990, 10));
    ASSERT_EQ(gDeliveries.size(), 1u);
    EXPECT_TRUE(gDeliveries[0].done);
    EXPECT_EQ(gDeliveries[0].bytes, mContent.substr(990));
}

TEST_F(AsyncFileRequestTest, AFileGoneBeforeFinishingIsNotDone)
{
    AsyncFileRequest* request = Queue(1);
    // The name was found when the request was queued, but the file is gone by the time it is read,
    // so the failure has to show up in FinishRequest.
    ASSERT_TRUE(mFolder.DeleteFile("data.bin"));
    mFs.FinishRequest(request);
    ASSERT_EQ(gDeliveries.size(), 1u);
    EXPECT_FALSE(gDeliveries[0].done);
    EXPECT_EQ(gDeliveries[0].buffer, nullptr);
}

TEST_F(AsyncFileRequestTest, CancellingDeliversAnOwnersRequestsUnreadInQueueOrder)
{
    // Only the addresses matter: they serve as two distinct owners.
    int ownerA = 0, ownerB = 0;
    Queue(4, &ownerA, "a4");
    AsyncFileRequest* b = Queue(2, &ownerB, "b2");
    Queue(1, &ownerA, "a1");
    // The queue is a1, b2, a4 at this point. Both requests of ownerA are delivered front to back,
    // not in the order they were queued, and b2 stays pending.
    mFs.CancelRequestsFor(&ownerA);
    ASSERT_EQ(gDeliveries.size(), 2u);
    EXPECT_EQ(gDeliveries[0].tag, "a1");
    EXPECT_EQ(gDeliveries[1].tag, "a4");
    EXPECT_FALSE(gDeliveries[0].done);
    EXPECT_FALSE(gDeliveries[1].done);
    EXPECT_EQ(gDeliveries[0].buffer, nullptr);
    EXPECT_EQ(mFs.GetPendingRequests(), (std::vector<AsyncFileRequest*>{b}));

    gDeliveries.clear();
    mFs.CancelRequestsFor(&ownerA); // nothing left of that owner
    mFs.ProcessCompletedRequests(); // nothing ever waits for the frame
    EXPECT_TRUE(gDeliveries.empty());
}

TEST_F(AsyncFileRequestTest, ShutdownFreesPendingRequestsWithoutCallingThem)
{
    Queue(1);
    Queue(2);
    // Unlike cancelling, shutdown drops the requests silently: the recorders attached by Queue
    // leave no delivery.
    mFs.Shutdown();
    EXPECT_TRUE(mFs.GetPendingRequests().empty());
    EXPECT_TRUE(gDeliveries.empty());
}

TEST_F(AsyncFileRequestTest, QueueingAndFinishingLeaveTheCurrentDirectoryAlone)
{
    DirectoryPosix other;
    TempDir otherDir;
    other.Init(EnginePath(otherDir.path()), false, 0);
    // The current directory is an empty folder, so the request has to find the file through the
    // mounted mFolder without switching to it for good.
    mFs.SetThreadDirectory(&other);
    mFs.FinishRequest(Queue(1));
    EXPECT_EQ(mFs.GetThreadDirectory(), &other);
    // other is destroyed at the end of this test, before mFs, so the file system must not keep
    // pointing to it.
    mFs.SetThreadDirectory(nullptr);
}
