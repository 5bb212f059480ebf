/*
 * Runs one routine on a std::thread and publishes its end through mbEnded, set under mStateLock.
 * Waiting has two stages: the condition variable, which can time out, then the join, which
 * std::thread offers only without a limit. mJoinLock keeps two waiters from joining the same
 * handle at once. The main thread's id is process-wide state, separate from the Thread objects.
 */
#include "core/thread/Thread.h"

#include <chrono>
#include <system_error>

namespace {

std::atomic<std::thread::id> gMainThreadId{std::thread::id()};

} // namespace

Thread::Thread(StartRoutine routine, void* userData) : mpRoutine(routine), mpUserData(userData) {}

Thread::~Thread()
{
    // std::thread aborts when destroyed joinable; an owner that forgot to wait
    // gets a blocking join instead.
    std::lock_guard<std::mutex> join(mJoinLock);
    if (mHandle.joinable())
        mHandle.join();
}

bool Thread::Start()
{
    if (mbStarted || mpRoutine == nullptr)
        return false;
    // Set before the thread exists, because a short routine may end and clear the flag before
    // Start goes on; setting it afterwards would leave it true for good.
    mbRunning.store(true, std::memory_order_release);
    try {
        mHandle = std::thread(&Thread::ThreadProc, this);
    } catch (const std::system_error&) {
        mbRunning.store(false, std::memory_order_release);
        return false;
    }
    mbStarted = true;
    return true;
}

void Thread::ThreadProc(Thread* self)
{
    // Thread-local slots start empty in a new thread (see TlsPtr).
    uint32_t code = self->mpRoutine(self->mpUserData);
    // Exit code and flag change under one lock, so a waiter that sees mbEnded also finds the final
    // code.
    std::lock_guard<std::mutex> lock(self->mStateLock);
    self->mExitCode = code;
    self->mbEnded = true;
    self->mbRunning.store(false, std::memory_order_release);
    self->mEnded.notify_all();
}

int Thread::Wait(uint32_t timeoutMs)
{
    if (!mbStarted)
        return 1;
    {
        std::unique_lock<std::mutex> lock(mStateLock);
        if (timeoutMs == kInfinite) {
            mEnded.wait(lock, [this] { return mbEnded; });
        } else if (!mEnded.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return mbEnded; })) {
            return 0;
        }
    }
    // The routine has ended by now, so the join only lasts until ThreadProc returns. A second
    // waiter finds the handle no longer joinable and returns 1 too.
    std::lock_guard<std::mutex> join(mJoinLock);
    if (mHandle.joinable()) {
        try {
            mHandle.join();
        } catch (const std::system_error&) {
            return -1;
        }
    }
    return 1;
}

int Thread::WaitAll(Thread* const* threads, size_t count, uint32_t timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    // One deadline serves the whole group: with 100 ms, if the first thread takes 70, the second
    // gets at most 30.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (size_t i = 0; i < count; ++i) {
        Thread* thread = threads[i];
        if (thread == nullptr)
            continue;
        uint32_t remaining = kInfinite;
        if (timeoutMs != kInfinite) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            // Past the deadline the wait is 0 ms, which still succeeds for a thread that has
            // already ended.
            remaining = left > 0 ? static_cast<uint32_t>(left) : 0;
        }
        int result = thread->Wait(remaining);
        if (result != 1)
            return result;
    }
    return 1;
}

uint32_t Thread::GetExitCode() const
{
    std::lock_guard<std::mutex> lock(mStateLock);
    return mExitCode;
}

void Thread::RecordMainThread()
{
    gMainThreadId.store(std::this_thread::get_id(), std::memory_order_release);
}

bool Thread::IsMainThread()
{
    std::thread::id recorded = gMainThreadId.load(std::memory_order_acquire);
    return recorded != std::thread::id() && recorded == std::this_thread::get_id();
}

bool Thread::IsMainThreadRecorded()
{
    return gMainThreadId.load(std::memory_order_acquire) != std::thread::id();
}

void SleepMs(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
