#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "core/list/LinkedList.h"
#include "core/thread/Event.h"
#include "core/thread/JobManager.h"
#include "core/thread/Semaphore.h"
#include "core/thread/SpinMutex.h"
#include "core/thread/Thread.h"

class JobSet_Async;

// One worker per logical processor, one shared FIFO queue of jobs.
class JobManager_Async : public JobManager {
public:
    // workerCount 0: one worker per logical processor (at least one).
    explicit JobManager_Async(int workerCount = 0);
    // Ends the workers; jobs still queued are dropped, counted as failed, and
    // complete their sets so no waiter hangs.
    ~JobManager_Async() override;
    JobManager_Async(const JobManager_Async&) = delete;
    JobManager_Async& operator=(const JobManager_Async&) = delete;

    JobSet* CreateJobSet() override;

    int GetWorkerCount() const { return static_cast<int>(mWorkers.size()); }
    static int GetProcessorCount();

private:
    friend class JobSet_Async;

    enum JobKind : uint32_t { kInflate = 0 };
    struct Job : ListNode<Job, 0> {
        JobKind mKind = kInflate;
        JobSet_Async* mpSet = nullptr;
        const void* mpSource = nullptr;
        uint32_t mSourceBytes = 0;
        void* mpDestination = nullptr;
        uint32_t mDestinationCapacity = 0;
    };

    // False (nothing queued) once the manager is shutting down.
    bool Submit(JobSet_Async* set, const void* source, uint32_t sourceBytes, void* destination,
                uint32_t destinationCapacity);
    void Detach(JobSet_Async* set);
    // Takes the oldest queued job (a copy; its record is freed).
    bool PopJob(Job* out);
    static uint32_t WorkerProc(void* manager);
    static bool RunJob(const Job& job);

    std::atomic<bool> mbRunning{false};
    std::vector<std::unique_ptr<Thread>> mWorkers;
    SpinMutex mQueueLock;
    LinkedList<Job, 0> mQueue;
    Semaphore mWake{0};

    std::mutex mSetsLock;
    std::vector<JobSet_Async*> mSets;
};

class JobSet_Async : public JobSet {
public:
    explicit JobSet_Async(JobManager_Async* manager);
    ~JobSet_Async() override;

    void Begin(int count) override;
    bool Wait() override;
    void CompleteJob() override;
    void AddInflateJob(const void* source, uint32_t sourceBytes, void* destination,
                       uint32_t destinationCapacity) override;
    bool HasFailed() const override { return mFailed.load() > 0; }
    int GetFailedCount() const override { return mFailed.load(); }

private:
    friend class JobManager_Async;

    void FinishJob(bool succeeded);
    void WaitForSubmitted();

    std::atomic<JobManager_Async*> mpManager;
    Event mDone;
    int mTotal = 0;
    std::atomic<int> mOutstanding{0};
    int mSubmitted = 0;
    std::atomic<int> mFailed{0};
};
