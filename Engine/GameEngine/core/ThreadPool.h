#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "containers/List.h"
#include "core/Semaphore.h"
#include "core/SpinMutex.h"
#include "core/Thread.h"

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
    // or the pool is shutting down.
    virtual bool Enqueue(JobRoutine routine, void* userData) = 0;

    // The process-wide default pool: one worker, so jobs run in queue order.
    static ThreadPool* CreateDefault();
    static ThreadPool* GetDefault();
    static void DestroyDefault();
};

class ThreadPool_Default : public ThreadPool {
public:
    ThreadPool_Default() = default;
    // Runs every job still queued, then ends the workers.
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
        bool operator==(const Job& other) const
        {
            return mpRoutine == other.mpRoutine && mpUserData == other.mpUserData;
        }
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
    List<Job> mQueue;
    Semaphore mWake{0};
};
