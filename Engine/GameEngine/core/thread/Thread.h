#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// A worker thread with a start routine and one user-data pointer. Started at
// most once; waiting for it joins it, so no joinable thread outlives its owner.
class Thread {
public:
    using StartRoutine = uint32_t (*)(void* userData);
    static constexpr uint32_t kInfinite = 0xFFFFFFFFu;

    Thread(StartRoutine routine, void* userData);
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // False when already started or when the system cannot create the thread.
    bool Start();

    // 1 when the thread has ended (or never started), 0 on time-out, -1 on failure.
    int Wait(uint32_t timeoutMs = kInfinite);

    // Waits for every thread of the group, with no limit on the group's size.
    static int WaitAll(Thread* const* threads, size_t count, uint32_t timeoutMs = kInfinite);
    template <class Owner>
    static int WaitAll(const std::vector<Owner>& threads, uint32_t timeoutMs = kInfinite)
    {
        std::vector<Thread*> group;
        group.reserve(threads.size());
        for (const Owner& thread : threads)
            group.push_back(&*thread);
        return WaitAll(group.data(), group.size(), timeoutMs);
    }

    bool IsRunning() const { return mbRunning.load(std::memory_order_acquire); }
    bool IsStarted() const { return mbStarted; }
    uint32_t GetExitCode() const;

    // Records the calling thread as the engine's main thread.
    static void RecordMainThread();
    // False on every thread before the record is made.
    static bool IsMainThread();
    static bool IsMainThreadRecorded();

private:
    static void ThreadProc(Thread* self);

    std::thread mHandle;
    StartRoutine mpRoutine;
    void* mpUserData;
    std::atomic<bool> mbRunning{false};
    bool mbStarted = false;

    mutable std::mutex mStateLock;
    std::condition_variable mEnded;
    bool mbEnded = false;
    uint32_t mExitCode = 0;
    std::mutex mJoinLock;
};

// Suspends the calling thread.
void SleepMs(uint32_t milliseconds);
