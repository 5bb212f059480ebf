#pragma once

#include <atomic>
#include <cstdint>

// A lock that spins a while before sleeping: the memory services hold it for a
// few instructions, so a waiter usually gets it without a system call. Meets
// the standard Lockable requirements (std::lock_guard, std::unique_lock).
class SpinMutex {
public:
    static constexpr int kSpinCount = 4000;

    constexpr SpinMutex() noexcept = default;
    SpinMutex(const SpinMutex&) = delete;
    SpinMutex& operator=(const SpinMutex&) = delete;

    void lock() noexcept
    {
        uint32_t expected = kFree;
        if (!mState.compare_exchange_strong(expected, kLocked, std::memory_order_acquire, std::memory_order_relaxed))
            LockSlow();
    }

    bool try_lock() noexcept
    {
        uint32_t expected = kFree;
        return mState.compare_exchange_strong(expected, kLocked, std::memory_order_acquire, std::memory_order_relaxed);
    }

    void unlock() noexcept
    {
        if (mState.exchange(kFree, std::memory_order_release) == kContended)
            mState.notify_one();
    }

private:
    // kContended: held, and someone may be asleep waiting for it.
    enum : uint32_t { kFree = 0, kLocked = 1, kContended = 2 };

    void LockSlow() noexcept;

    std::atomic<uint32_t> mState{kFree};
};
