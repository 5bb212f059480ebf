#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace velmora_test {

// A thread of its own that stays alive between jobs, for tests of what a live
// thread keeps (per-thread caches, thread-local state).
class WorkerThread {
public:
    WorkerThread() : mThread([this] { Run(); }) {}
    ~WorkerThread()
    {
        Do(nullptr);
        mThread.join();
    }
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Runs `job` on the worker and waits for it; null ends the thread.
    void Do(std::function<void()> job)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mJob = job ? std::move(job) : std::function<void()>([this] { mbStop = true; });
        mbPending = true;
        mChanged.notify_all();
        mChanged.wait(lock, [this] { return !mbPending; });
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        while (!mbStop) {
            mChanged.wait(lock, [this] { return mbPending; });
            mJob();
            mbPending = false;
            mChanged.notify_all();
        }
    }

    std::mutex mMutex;
    std::condition_variable mChanged;
    std::function<void()> mJob;
    bool mbPending = false;
    bool mbStop = false;
    std::thread mThread; // last, so it starts once the rest is made
};

} // namespace velmora_test
