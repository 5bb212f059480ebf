/*
 * Inflates raw deflate chunks on worker threads and lets a caller wait for a whole batch. A set
 * counts its jobs and passes them to the manager's queue; a worker pops one, runs it and reports
 * back through FinishJob, which sets the event on the last job. A job the manager refuses goes
 * through FinishJob as well, so the counts still reach zero. The submitting side keeps the plain
 * counters, while workers touch the atomic ones.
 */
#include "core/thread/JobManager_Async.h"

#include <algorithm>
#include <new>
#include <thread>
#include <zlib.h>

#include "core/codec/InflateRaw.h"
#include "core/memory/Heap.h"

int JobManager_Async::GetProcessorCount()
{
    unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? static_cast<int>(count) : 1;
}

JobManager_Async::JobManager_Async(int workerCount)
{
    if (workerCount <= 0)
        workerCount = GetProcessorCount();
    // Set before any thread starts, because a worker that reads false exits.
    mbRunning.store(true);
    mWorkers.reserve(static_cast<size_t>(workerCount));
    for (int i = 0; i < workerCount; ++i) {
        auto worker = std::make_unique<Thread>(&JobManager_Async::WorkerProc, this);
        if (worker->Start())
            mWorkers.push_back(std::move(worker));
    }
}

JobManager_Async::~JobManager_Async()
{
    mbRunning.store(false);
    for (size_t i = 0; i < mWorkers.size(); ++i)
        mWake.Release(1); // refused only at the maximum count, which wakes everyone anyway
    Thread::WaitAll(mWorkers);
    mWorkers.clear();

    // Jobs nobody will run: each fails and completes its set.
    Job job;
    while (PopJob(&job))
        job.mpSet->FinishJob(false);

    std::lock_guard<std::mutex> lock(mSetsLock);
    // Sets may outlive the manager: a null pointer makes their later jobs fail and their
    // destructors skip Detach.
    for (JobSet_Async* set : mSets)
        set->mpManager.store(nullptr);
    mSets.clear();
}

JobSet* JobManager_Async::CreateJobSet()
{
    auto* set = new (std::nothrow) JobSet_Async(this);
    if (set) {
        std::lock_guard<std::mutex> lock(mSetsLock);
        mSets.push_back(set);
    }
    return set;
}

void JobManager_Async::Detach(JobSet_Async* set)
{
    std::lock_guard<std::mutex> lock(mSetsLock);
    mSets.erase(std::remove(mSets.begin(), mSets.end(), set), mSets.end());
}

bool JobManager_Async::Submit(JobSet_Async* set, const void* source, uint32_t sourceBytes, void* destination,
                              uint32_t destinationCapacity)
{
    if (!mbRunning.load() || mWorkers.empty())
        return false;
    void* memory = Heap::Alloc(sizeof(Job));
    if (memory == nullptr)
        return false;
    Job* job = new (memory) Job();
    job->mKind = kInflate;
    job->mpSet = set;
    job->mpSource = source;
    job->mSourceBytes = sourceBytes;
    job->mpDestination = destination;
    job->mDestinationCapacity = destinationCapacity;
    {
        std::lock_guard<SpinMutex> lock(mQueueLock);
        mQueue.Insert(nullptr, job);
    }
    // A refused release (count at its maximum) loses nothing: workers drain
    // the queue on every wake.
    mWake.Release(1);
    return true;
}

bool JobManager_Async::PopJob(Job* out)
{
    Job* job;
    {
        std::lock_guard<SpinMutex> lock(mQueueLock);
        job = mQueue.GetHead();
        if (job == nullptr)
            return false;
        mQueue.Remove(job);
    }
    *out = *job;
    // The record is already unlinked, so only this thread reaches it; placement new built it,
    // hence the explicit destructor call.
    job->~Job();
    Heap::Free(job);
    return true;
}

bool JobManager_Async::RunJob(const Job& job)
{
    if (job.mKind != kInflate)
        return false;
    uint32_t written = job.mDestinationCapacity;
    int result = InflateRaw(job.mpDestination, &written, job.mpSource, job.mSourceBytes);
    // A stream that ends early fails even with Z_OK: 65000 bytes written for a capacity of 65536
    // gives false.
    return result == Z_OK && written == job.mDestinationCapacity;
}

uint32_t JobManager_Async::WorkerProc(void* opaque)
{
    auto* manager = static_cast<JobManager_Async*>(opaque);
    for (;;) {
        manager->mWake.Wait();
        for (;;) {
            // Checked before each pop, so on shutdown a worker finishes the job in hand and leaves
            // the rest to the destructor.
            if (!manager->mbRunning.load())
                return 0;
            Job job;
            if (!manager->PopJob(&job))
                break;
            job.mpSet->FinishJob(RunJob(job));
        }
    }
}

JobSet_Async::JobSet_Async(JobManager_Async* manager) : mpManager(manager) {}

JobSet_Async::~JobSet_Async()
{
    WaitForSubmitted();
    if (JobManager_Async* manager = mpManager.load())
        manager->Detach(this);
}

void JobSet_Async::WaitForSubmitted()
{
    // mTotal - mOutstanding is the number finished. With 10 begun, 4 submitted and 7 outstanding,
    // 3 are finished and 1 is pending, so the loop goes on.
    while (mSubmitted - (mTotal - mOutstanding.load()) > 0)
        SleepMs(1);
}

void JobSet_Async::Begin(int count)
{
    // A batch still running would be miscounted by the new one.
    WaitForSubmitted();
    if (count < 0)
        count = 0;
    // Without the reset, Wait would return at once on the previous batch's event.
    mDone.Reset();
    mTotal = count;
    mOutstanding.store(count);
    mSubmitted = 0;
    mFailed.store(0);
}

void JobSet_Async::FinishJob(bool succeeded)
{
    // The failure is counted before the decrement, so a waiter released by the last job sees it.
    // fetch_sub returns the old value: 1 means this was the last.
    if (!succeeded)
        mFailed.fetch_add(1);
    if (mOutstanding.fetch_sub(1) == 1)
        mDone.Set();
}

void JobSet_Async::CompleteJob()
{
    if (mSubmitted >= mTotal) {
        mFailed.fetch_add(1); // more jobs than the batch was begun with
        return;
    }
    ++mSubmitted;
    FinishJob(true);
}

void JobSet_Async::AddInflateJob(const void* source, uint32_t sourceBytes, void* destination,
                                 uint32_t destinationCapacity)
{
    if (mSubmitted >= mTotal) {
        mFailed.fetch_add(1);
        return;
    }
    // Counted before the hand-over, since a worker may finish the job before Submit returns.
    ++mSubmitted;
    JobManager_Async* manager = mpManager.load();
    if (manager == nullptr || !manager->Submit(this, source, sourceBytes, destination, destinationCapacity))
        FinishJob(false);
}

bool JobSet_Async::Wait()
{
    if (mSubmitted < mTotal) {
        // Halfway: the event is set only when the whole batch is done.
        while (mTotal - mOutstanding.load() < mSubmitted)
            SleepMs(5);
    } else if (mTotal != 0) {
        // A batch of zero never gets here, as no job would set the event.
        mDone.Wait();
    }
    return !HasFailed();
}
