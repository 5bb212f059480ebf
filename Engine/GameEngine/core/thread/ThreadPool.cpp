#include "core/thread/ThreadPool.h"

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
    mbShuttingDown.store(true);
    std::lock_guard<std::mutex> lock(mWorkersLock);
    // One wake per worker, queued behind the counts of the jobs still waiting,
    // so every queued job runs before the workers end.
    for (size_t i = 0; i < mWorkers.size(); ++i)
        while (!mWake.Release(1))
            SleepMs(1);
    Thread::WaitAll(mWorkers);
    mWorkers.clear();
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
    const int workers = static_cast<int>(mWorkers.size());
    if (workers < mMaxThreads.load() && workers == mBusyCount.load()) {
        auto worker = std::make_unique<Thread>(&ThreadPool_Default::WorkerProc, this);
        if (worker->Start())
            mWorkers.push_back(std::move(worker));
    }
    return !mWorkers.empty();
}

bool ThreadPool_Default::Enqueue(JobRoutine routine, void* userData)
{
    if (routine == nullptr || mbShuttingDown.load())
        return false;
    // The worker is decided before the job is queued, so a job that could never
    // run is refused instead of waiting forever.
    if (!AddWorkerIfAllBusy())
        return false;
    {
        std::lock_guard<SpinMutex> lock(mQueueLock);
        mQueue.push_back(Job{routine, userData});
    }
    // A refused release (count at its maximum) loses nothing: workers drain
    // the queue on every wake.
    mWake.Release(1);
    return true;
}

uint32_t ThreadPool_Default::WorkerProc(void* opaque)
{
    auto* pool = static_cast<ThreadPool_Default*>(opaque);
    for (;;) {
        pool->mWake.Wait();
        for (;;) {
            Job job{nullptr, nullptr};
            {
                std::lock_guard<SpinMutex> lock(pool->mQueueLock);
                if (!pool->mQueue.empty()) {
                    job = pool->mQueue.front();
                    pool->mQueue.pop_front();
                } else if (pool->mbShuttingDown.load()) {
                    return 0;
                }
            }
            if (job.mpRoutine == nullptr)
                break;
            pool->mBusyCount.fetch_add(1);
            job.mpRoutine(job.mpUserData);
            pool->mBusyCount.fetch_sub(1);
        }
    }
}
