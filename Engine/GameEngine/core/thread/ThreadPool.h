#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "core/memory/StdAllocator.h"
#include "core/thread/Semaphore.h"
#include "core/thread/SpinMutex.h"
#include "core/thread/Thread.h"

// Runs short background jobs (a routine and one user-data pointer) on worker
// threads made on demand, up to a maximum.
class ThreadPool {
public:
    using JobRoutine = void (*)(void* userData);

    virtual ~ThreadPool() = default;
    virtual int GetIdleThreadCount() = 0;
    virtual int GetMinThreads() = 0;
    virtual int GetMaxThreads() = 0;
    virtual bool SetMinThreads(int count) = 0;
    virtual bool SetMaxThreads(int count) = 0;
    // False when the job cannot run: no worker exists and none can be started,
    // the pool is shutting down (a job that enqueues from inside the pool's
    // destruction is refused), or the queue is full.
    virtual bool Enqueue(JobRoutine routine, void* userData) = 0;

    // The process-wide default pool: one worker, so jobs run in queue order.
    static ThreadPool* CreateDefault();
    static ThreadPool* GetDefault();
    static void DestroyDefault();
};

class ThreadPool_Default : public ThreadPool {
public:
    // Each queued job and each worker holds one count of the wake semaphore,
    // so together they must stay below its maximum: past these, jobs are
    // refused and no further worker starts.
    static constexpr int kMaxQueuedJobs = int(Semaphore::kMaxCount / 2);
    static constexpr int kMaxWorkers = int(Semaphore::kMaxCount / 2);

    ThreadPool_Default() = default;
    // Runs every job queued before it began, then ends the workers; jobs
    // enqueued from then on are refused.
    ~ThreadPool_Default() override;

    int GetIdleThreadCount() override { return mMaxThreads.load() - mBusyCount.load(); }
    int GetMinThreads() override { return mMinThreads.load(); }
    int GetMaxThreads() override { return mMaxThreads.load(); }
    bool SetMinThreads(int count) override;
    bool SetMaxThreads(int count) override;
    bool Enqueue(JobRoutine routine, void* userData) override;

    int GetWorkerCount() const;

private:
    struct Job {
        JobRoutine mpRoutine;
        void* mpUserData;
    };

    static uint32_t WorkerProc(void* pool);
    bool AddWorkerIfAllBusy();

    std::atomic<int> mMinThreads{1};
    std::atomic<int> mMaxThreads{1};
    std::atomic<bool> mbShuttingDown{false};
    std::atomic<int> mBusyCount{0};

    mutable std::mutex mWorkersLock;
    std::vector<std::unique_ptr<Thread>> mWorkers;

    SpinMutex mQueueLock;
    std::deque<Job, StdAllocator<Job>> mQueue;
    Semaphore mWake{0};
};
