/*
 * Builds a manual-reset event from a flag, a mutex and a condition variable.
 */
#include "core/thread/Event.h"

#include <chrono>

void Event::Set()
{
    std::lock_guard<std::mutex> lock(mLock);
    mbSet = true;
    mChanged.notify_all();
}

void Event::Reset()
{
    std::lock_guard<std::mutex> lock(mLock);
    mbSet = false;
}

bool Event::IsSet() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mbSet;
}

void Event::Wait()
{
    std::unique_lock<std::mutex> lock(mLock);
    // The predicate returns at once if the flag is already set and ignores spurious wake-ups.
    mChanged.wait(lock, [this] { return mbSet; });
}

bool Event::WaitFor(uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> lock(mLock);
    return mChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return mbSet; });
}
