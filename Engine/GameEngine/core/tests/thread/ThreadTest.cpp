/*
 * Exercises threads, events, semaphores and per-thread slots, often one through another. Two small
 * routines serve as thread bodies: one counts its runs and returns a fixed exit code, the other
 * blocks on an event, so the test decides when the thread may end. In the thread waits, 1 means
 * ended and 0 means the time ran out.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "core/thread/Event.h"
#include "core/thread/Semaphore.h"
#include "core/thread/Thread.h"
#include "core/thread/TlsPtr.h"

namespace {

uint32_t ReturnSeven(void* ran)
{
    static_cast<std::atomic<int>*>(ran)->fetch_add(1);
    return 7;
}

uint32_t WaitForEvent(void* event)
{
    static_cast<Event*>(event)->Wait();
    return 0;
}

} // namespace

TEST(ThreadTest, MainThreadIsTheRecordedOne)
{
    // Recorded here so that the checks below do not depend on which tests ran before.
    Thread::RecordMainThread();
    EXPECT_TRUE(Thread::IsMainThread());
    bool workerIsMain = true;
    std::thread worker([&] { workerIsMain = Thread::IsMainThread(); });
    worker.join();
    EXPECT_FALSE(workerIsMain);
}

TEST(ThreadTest, RunsRoutineOnceAndRefusesASecondStart)
{
    std::atomic<int> ran{0};
    Thread thread(&ReturnSeven, &ran);
    EXPECT_FALSE(thread.IsStarted());
    ASSERT_TRUE(thread.Start());
    EXPECT_FALSE(thread.Start());
    EXPECT_EQ(thread.Wait(), 1);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.GetExitCode(), 7u);
    // A thread object is good for one run: Start is refused even after the routine has ended and
    // been waited for.
    EXPECT_FALSE(thread.Start());
    EXPECT_EQ(ran.load(), 1);
}

TEST(ThreadTest, WaitOnAThreadNeverStartedReturnsAtOnce)
{
    // The null argument is fine only because the thread is never started; ReturnSeven would
    // dereference it.
    Thread thread(&ReturnSeven, nullptr);
    EXPECT_EQ(thread.Wait(0), 1);
    EXPECT_EQ(thread.Wait(), 1);
}

TEST(ThreadTest, WaitTimesOutWhileTheRoutineRuns)
{
    Event release;
    Thread thread(&WaitForEvent, &release);
    ASSERT_TRUE(thread.Start());
    EXPECT_TRUE(thread.IsRunning());
    // The routine cannot return before release is set, so both timed waits must give 0 however
    // slowly the thread starts.
    EXPECT_EQ(thread.Wait(0), 0);
    EXPECT_EQ(thread.Wait(5), 0);
    release.Set();
    EXPECT_EQ(thread.Wait(), 1);
}

TEST(ThreadTest, WaitAllJoinsMoreThanSixtyFourThreads)
{
    Event release;
    std::vector<std::unique_ptr<Thread>> threads;
    std::vector<Thread*> group;
    // All the threads block on the same event, so one Set lets the whole group end.
    for (int i = 0; i < 80; ++i) {
        threads.push_back(std::make_unique<Thread>(&WaitForEvent, &release));
        ASSERT_TRUE(threads.back()->Start());
        group.push_back(threads.back().get());
    }
    EXPECT_EQ(Thread::WaitAll(group.data(), group.size(), 0), 0);
    release.Set();
    EXPECT_EQ(Thread::WaitAll(group.data(), group.size()), 1);
    for (Thread* thread : group)
        EXPECT_FALSE(thread->IsRunning());
    // All have ended: a second wait gives 1 at once.
    EXPECT_EQ(Thread::WaitAll(group.data(), group.size(), 0), 1);
    // An empty group counts as ended, even with a null array.
    EXPECT_EQ(Thread::WaitAll(nullptr, 0, 0), 1);
}

TEST(ThreadTest, DestroyingAStartedThreadWithoutWaitingJoinsIt)
{
    // Declared outside the inner block because the thread writes to it until the destructor has
    // joined.
    std::atomic<int> ran{0};
    {
        Thread thread(&ReturnSeven, &ran);
        ASSERT_TRUE(thread.Start());
    }
    EXPECT_EQ(ran.load(), 1);
}

TEST(EventTest, IsSetDoesNotConsumeAndResetClears)
{
    Event event;
    EXPECT_FALSE(event.IsSet());
    EXPECT_FALSE(event.WaitFor(0));
    event.Set();
    EXPECT_TRUE(event.IsSet());
    EXPECT_TRUE(event.IsSet());
    // Neither Wait nor WaitFor uses up the event; it stays set until Reset.
    event.Wait();
    EXPECT_TRUE(event.WaitFor(0));
    event.Reset();
    EXPECT_FALSE(event.IsSet());
}

TEST(EventTest, SetReleasesEveryWaiter)
{
    Event event;
    Thread a(&WaitForEvent, &event);
    Thread b(&WaitForEvent, &event);
    ASSERT_TRUE(a.Start());
    ASSERT_TRUE(b.Start());
    // Set may come before either thread reaches its Wait. Because the event stays set, a late
    // thread passes as well.
    event.Set();
    Thread* both[] = {&a, &b};
    EXPECT_EQ(Thread::WaitAll(both, 2), 1);
}

TEST(SemaphoreTest, TryWaitTakesEachCountOnce)
{
    Semaphore semaphore(1);
    EXPECT_TRUE(semaphore.TryWait());
    EXPECT_FALSE(semaphore.TryWait());
    // Of the two counts given back, TryWait takes one and Wait the other without blocking, so the
    // last try finds zero.
    EXPECT_TRUE(semaphore.Release(2));
    EXPECT_TRUE(semaphore.TryWait());
    semaphore.Wait();
    EXPECT_FALSE(semaphore.TryWait());
}

TEST(SemaphoreTest, ReleasePastTheMaximumIsRefused)
{
    // Starts one below the maximum: the first release fills it, and the refused one leaves the
    // count unchanged.
    Semaphore semaphore(Semaphore::kMaxCount - 1);
    EXPECT_TRUE(semaphore.Release(1));
    EXPECT_FALSE(semaphore.Release(1));
    EXPECT_EQ(semaphore.GetCount(), Semaphore::kMaxCount);
    Semaphore clamped(0x20000);
    EXPECT_EQ(clamped.GetCount(), Semaphore::kMaxCount);
}

TEST(SemaphoreTest, WaitBlocksUntilARelease)
{
    Semaphore semaphore(0);
    std::atomic<bool> taken{false};
    std::thread waiter([&] {
        semaphore.Wait();
        taken = true;
    });
    // Holds whatever the timing, since nothing has been released yet.
    EXPECT_FALSE(taken.load());
    semaphore.Release();
    waiter.join();
    EXPECT_TRUE(taken.load());
}

namespace {

// sLive rises and falls with the objects, which shows when a thread's value has been destroyed.
struct Counted {
    static inline std::atomic<int> sLive{0};
    static inline std::atomic<int> sMade{0};
    int mValue = 0;
    Counted()
    {
        ++sLive;
        ++sMade;
    }
    ~Counted() { --sLive; }
};

// The exit code names the failed check: 1 for a value that was not fresh, 2 for a second Get that
// returned another object, 0 when both hold.
uint32_t UseSlot(void* slot)
{
    auto* tls = static_cast<TlsPtr<Counted>*>(slot);
    Counted* value = tls->Get();
    if (value->mValue != 0)
        return 1; // a worker must start with its own fresh value
    value->mValue = 99;
    return tls->Get() == value ? 0 : 2;
}

} // namespace

TEST(TlsPtrTest, MainThreadValueSurvivesAWorkerMakingItsOwn)
{
    int liveBefore = Counted::sLive;
    {
        TlsPtr<Counted> slot;
        // Peeking does not make a value; the first access through the arrow does.
        EXPECT_EQ(slot.PeekValue(), nullptr);
        slot->mValue = 5;
        Counted* mine = slot.Get();
        Thread worker(&UseSlot, &slot);
        ASSERT_TRUE(worker.Start());
        ASSERT_EQ(worker.Wait(), 1);
        EXPECT_EQ(worker.GetExitCode(), 0u);
        EXPECT_EQ(slot.Get(), mine);
        EXPECT_EQ(slot->mValue, 5);
        // The worker's value went with the worker.
        EXPECT_EQ(Counted::sLive, liveBefore + 1);
    }
    EXPECT_EQ(Counted::sLive, liveBefore);
}

TEST(TlsPtrTest, SlotsJoinAndLeaveTheProcessList)
{
    // Compared with a starting count because other slots may already be in the list.
    int before = TlsPtrBase::GetSlotCount();
    {
        TlsPtr<Counted> a;
        TlsPtr<int> b;
        EXPECT_EQ(TlsPtrBase::GetSlotCount(), before + 2);
    }
    EXPECT_EQ(TlsPtrBase::GetSlotCount(), before);
}
