#include "core/thread/ThreadPool.h"

#include <algorithm>
#include <new>

namespace {

std::atomic<ThreadPool*> gDefaultPool{nullptr};

} // namespace

ThreadPool* ThreadPool::CreateDefault()
{
    ThreadPool* pool = gDefaultPool.load();
    if (pool == nullptr) {
        pool = new (std::nothrow) ThreadPool_Default();
        gDefaultPool.store(pool);
    }
    return pool;
}

ThreadPool* ThreadPool::GetDefault()
{
    return gDefaultPool.load();
}

void ThreadPool::DestroyDefault()
{
    delete gDefaultPool.exchange(nullptr);
}

ThreadPool_Default::~ThreadPool_Default()
{
    std::vector<std::unique_ptr<Thread>> workers;
    {
        // Under both locks: no job is queued and no worker starts after this.
        std::lock_guard<std::mutex> workersLock(mWorkersLock);
        std::lock_guard<SpinMutex> queueLock(mQueueLock);
        mbShuttingDown.store(true);
        workers.swap(mWorkers);
    }
    // One wake per worker, behind the counts of the jobs still queued, so every
    // queued job runs before the workers end. The workers are waited for
    // without any lock held: a job that enqueues meanwhile is refused, not
    // blocked. The caps keep the semaphore below its maximum.
    for (size_t i = 0; i < workers.size(); ++i)
        mWake.Release(1);
    Thread::WaitAll(workers);
    std::lock_guard<SpinMutex> queueLock(mQueueLock);
    mQueue.clear();
}

bool ThreadPool_Default::SetMinThreads(int count)
{
    mMinThreads.store(count);
    return true;
}

bool ThreadPool_Default::SetMaxThreads(int count)
{
    mMaxThreads.store(count);
    return true;
}

int ThreadPool_Default::GetWorkerCount() const
{
    std::lock_guard<std::mutex> lock(mWorkersLock);
    return static_cast<int>(mWorkers.size());
}

bool ThreadPool_Default::AddWorkerIfAllBusy()
{
    std::lock_guard<std::mutex> lock(mWorkersLock);
    if (mbShuttingDown.load())
        return false;
    const int workers = static_cast<int>(mWorkers.size());
    const int limit = std::min(mMaxThreads.load(), kMaxWorkers);
    // Jobs no worker has taken count as well as the busy ones: a burst
    // enqueued before the first worker wakes still gets its workers.
    int waiting = 0;
    {
        std::lock_guard<SpinMutex> queueLock(mQueueLock);
        waiting = static_cast<int>(mQueue.size());
    }
    if (workers < limit && workers <= mBusyCount.load() + waiting) {
        auto worker = std::make_unique<Thread>(&ThreadPool_Default::WorkerProc, this);
        if (worker->Start())
            mWorkers.push_back(std::move(worker));
    }
    return !mWorkers.empty();
}

bool ThreadPool_Default::Enqueue(JobRoutine routine, void* userData)
{
    // The worker is decided before the job is queued, so a job that could never
    // run is refused instead of waiting forever.
    if (routine == nullptr || !AddWorkerIfAllBusy())
        return false;
    {
        std::lock_guard<SpinMutex> lock(mQueueLock);
        if (mbShuttingDown.load() || mQueue.size() >= size_t(kMaxQueuedJobs))
            return false;
        mQueue.push_back(Job{routine, userData});
    }
    mWake.Release(1);
    return true;
}

// One job per wake: the wake count stays the number of jobs queued (plus one
// per worker at shutdown), however often jobs enqueue themselves.
uint32_t ThreadPool_Default::WorkerProc(void* opaque)
{
    auto* pool = static_cast<ThreadPool_Default*>(opaque);
    for (;;) {
        pool->mWake.Wait();
        Job job{nullptr, nullptr};
        {
            std::lock_guard<SpinMutex> lock(pool->mQueueLock);
            if (!pool->mQueue.empty()) {
                job = pool->mQueue.front();
                pool->mQueue.pop_front();
                // Busy from the moment it leaves the queue, so a job is
                // always counted, queued or busy, when workers are added.
                pool->mBusyCount.fetch_add(1);
            } else if (pool->mbShuttingDown.load()) {
                return 0;
            }
        }
        if (job.mpRoutine == nullptr)
            continue;
        job.mpRoutine(job.mpUserData);
        pool->mBusyCount.fetch_sub(1);
    }
}
