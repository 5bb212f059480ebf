#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "core/thread/Event.h"
#include "core/thread/ThreadPool.h"

namespace {

struct Recorder {
    std::mutex mLock;
    std::vector<int> mOrder;
};

struct Step {
    Recorder* mpRecorder;
    int mId;
    Event* mpGate = nullptr;    // waited on before recording
    Event* mpStarted = nullptr; // set when the job begins
};

void RunStep(void* opaque)
{
    auto* step = static_cast<Step*>(opaque);
    if (step->mpStarted)
        step->mpStarted->Set();
    if (step->mpGate)
        step->mpGate->Wait();
    std::lock_guard<std::mutex> lock(step->mpRecorder->mLock);
    step->mpRecorder->mOrder.push_back(step->mId);
}

// A job that enqueues itself again each time it runs, until the pool refuses.
struct Rerunner {
    ThreadPool* mpPool = nullptr;
    std::atomic<int> mAccepted{0};
    std::atomic<int> mRuns{0};
    int mSignalAt = 0;
    Event mReached;
};

void Rerun(void* opaque)
{
    auto* r = static_cast<Rerunner*>(opaque);
    if (r->mRuns.fetch_add(1) + 1 == r->mSignalAt)
        r->mReached.Set();
    if (r->mpPool->Enqueue(&Rerun, r))
        r->mAccepted.fetch_add(1);
}

} // namespace

TEST(ThreadPoolTest, DefaultPoolRunsJobsInOrderOnOneWorker)
{
    Recorder recorder;
    Event gate, started, last;
    std::vector<Step> steps;
    steps.push_back({&recorder, 0, &gate, &started});
    for (int i = 1; i < 6; ++i)
        steps.push_back({&recorder, i});
    Step marker{&recorder, 99, nullptr, &last};

    ThreadPool_Default pool;
    EXPECT_EQ(pool.GetMinThreads(), 1);
    EXPECT_EQ(pool.GetMaxThreads(), 1);
    EXPECT_EQ(pool.GetWorkerCount(), 0);
    EXPECT_EQ(pool.GetIdleThreadCount(), 1);
    ASSERT_TRUE(pool.Enqueue(&RunStep, &steps[0]));
    started.Wait();
    EXPECT_EQ(pool.GetIdleThreadCount(), 0);
    for (int i = 1; i < 6; ++i)
        ASSERT_TRUE(pool.Enqueue(&RunStep, &steps[i]));
    EXPECT_EQ(pool.GetWorkerCount(), 1);
    gate.Set();

    ASSERT_TRUE(pool.Enqueue(&RunStep, &marker));
    last.Wait();
    while (pool.GetIdleThreadCount() != 1)
        SleepMs(1);
    EXPECT_EQ(recorder.mOrder, (std::vector<int>{0, 1, 2, 3, 4, 5, 99}));
    EXPECT_EQ(pool.GetWorkerCount(), 1);
}

TEST(ThreadPoolTest, DestructionRunsEveryQueuedJob)
{
    Recorder recorder;
    Event gate, started;
    std::vector<Step> steps{{&recorder, 0, &gate, &started}, {&recorder, 1}, {&recorder, 2}, {&recorder, 3}};
    {
        ThreadPool_Default pool;
        for (Step& step : steps)
            ASSERT_TRUE(pool.Enqueue(&RunStep, &step));
        started.Wait();
        gate.Set();
    }
    EXPECT_EQ(recorder.mOrder, (std::vector<int>{0, 1, 2, 3}));
}

TEST(ThreadPoolTest, SecondWorkerStartsWhenAllowedAndTheFirstIsBusy)
{
    Recorder recorder;
    Event gate, firstStarted, secondStarted;
    Step first{&recorder, 1, &gate, &firstStarted};
    Step second{&recorder, 2, nullptr, &secondStarted};
    ThreadPool_Default pool; // declared last: it drains before the steps go
    EXPECT_TRUE(pool.SetMaxThreads(2));
    EXPECT_TRUE(pool.SetMinThreads(2));
    EXPECT_EQ(pool.GetMinThreads(), 2);
    ASSERT_TRUE(pool.Enqueue(&RunStep, &first));
    firstStarted.Wait();
    ASSERT_TRUE(pool.Enqueue(&RunStep, &second));
    EXPECT_EQ(pool.GetWorkerCount(), 2);
    // The second job runs while the first still blocks its worker.
    secondStarted.Wait();
    gate.Set();
}

// Jobs enqueued together, before any worker has woken, each get a worker
// up to the maximum: none waits behind another that blocks.
TEST(ThreadPoolTest, ABurstOfJobsGetsAWorkerEachUpToTheMaximum)
{
    constexpr int kJobs = 4;
    Recorder recorder;
    Event gate;
    Event started[kJobs];
    std::vector<Step> steps;
    for (int i = 0; i < kJobs; ++i)
        steps.push_back({&recorder, i, &gate, &started[i]});
    ThreadPool_Default pool; // declared last: it drains before the steps go
    pool.SetMaxThreads(kJobs);
    for (Step& step : steps)
        ASSERT_TRUE(pool.Enqueue(&RunStep, &step));
    EXPECT_EQ(pool.GetWorkerCount(), kJobs);
    // Every job runs while the others still block their workers; the limit
    // only guards a hang.
    bool all = true;
    for (Event& event : started)
        all = event.WaitFor(120000) && all;
    gate.Set();
    EXPECT_TRUE(all);
}

TEST(ThreadPoolTest, EnqueueFailsWhenNoWorkerCanExist)
{
    ThreadPool_Default pool;
    pool.SetMaxThreads(0);
    Recorder recorder;
    Step step{&recorder, 1};
    EXPECT_FALSE(pool.Enqueue(&RunStep, &step));
    EXPECT_FALSE(pool.Enqueue(nullptr, nullptr));
    EXPECT_EQ(pool.GetWorkerCount(), 0);
}

TEST(ThreadPoolTest, DefaultPoolIsCreatedOnceAndDestroyed)
{
    EXPECT_EQ(ThreadPool::GetDefault(), nullptr);
    ThreadPool* pool = ThreadPool::CreateDefault();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(ThreadPool::CreateDefault(), pool);
    EXPECT_EQ(ThreadPool::GetDefault(), pool);
    Recorder recorder;
    Step step{&recorder, 7};
    EXPECT_TRUE(pool->Enqueue(&RunStep, &step));
    ThreadPool::DestroyDefault();
    EXPECT_EQ(ThreadPool::GetDefault(), nullptr);
    EXPECT_EQ(recorder.mOrder, (std::vector<int>{7}));
}

// Jobs that keep enqueueing themselves while the pool is destroyed: the
// destruction ends, every job the pool accepted has run, and the rest were
// refused. One round runs past the wake semaphore's maximum count first.
TEST(ThreadPoolTest, DestructionEndsWhileJobsEnqueueThemselves)
{
    constexpr int kRounds = 150;
    for (int round = 0; round <= kRounds; ++round) {
        Rerunner r;
        auto pool = std::make_unique<ThreadPool_Default>();
        pool->SetMaxThreads(1 + round % 3);
        r.mpPool = pool.get();
        r.mSignalAt = round == kRounds ? int(Semaphore::kMaxCount) + 1000 : 1 + round % 40;
        for (int i = 0; i < 3; ++i)
            if (pool->Enqueue(&Rerun, &r))
                r.mAccepted.fetch_add(1);
        r.mReached.Wait();
        pool.reset();
        EXPECT_EQ(r.mRuns.load(), r.mAccepted.load()) << "round " << round;
    }
}
