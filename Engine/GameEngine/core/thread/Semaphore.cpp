/*
 * Keeps a count under one mutex: waiters sleep on a condition variable until it is above zero, and
 * releases raise it, up to a cap.
 */
#include "core/thread/Semaphore.h"

Semaphore::Semaphore(uint32_t initialCount) : mCount(initialCount > kMaxCount ? kMaxCount : initialCount) {}

void Semaphore::Wait()
{
    std::unique_lock<std::mutex> lock(mLock);
    mAvailable.wait(lock, [this] { return mCount > 0; });
    --mCount;
}

bool Semaphore::TryWait()
{
    std::lock_guard<std::mutex> lock(mLock);
    if (mCount == 0)
        return false;
    --mCount;
    return true;
}

bool Semaphore::Release(uint32_t count)
{
    std::lock_guard<std::mutex> lock(mLock);
    // Compared by subtraction because mCount + count could wrap; mCount never passes the maximum,
    // so this cannot underflow. At 65530, a release of 5 fits and 6 is refused.
    if (count > kMaxCount - mCount)
        return false;
    mCount += count;
    if (count == 1)
        mAvailable.notify_one();
    else
        mAvailable.notify_all();
    return true;
}

uint32_t Semaphore::GetCount() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mCount;
}
