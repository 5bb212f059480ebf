#pragma once

#include <atomic>
#include <cstdint>

// A lock that spins a while before sleeping: the memory services hold it for a
// few instructions, so a waiter usually gets it without a system call, and an
// uncontended lock and unlock cost one atomic exchange and one plain store.
// Meets the standard Lockable requirements (std::lock_guard, std::unique_lock).
class SpinMutex {
public:
    static constexpr int kSpinCount = 4000;

    constexpr SpinMutex() noexcept = default;
    SpinMutex(const SpinMutex&) = delete;
    SpinMutex& operator=(const SpinMutex&) = delete;

    void lock() noexcept
    {
        if (mState.exchange(1, std::memory_order_acquire) != 0)
            LockSlow();
    }

    bool try_lock() noexcept
    {
        return mState.load(std::memory_order_relaxed) == 0 && mState.exchange(1, std::memory_order_acquire) == 0;
    }

    void unlock() noexcept
    {
        mState.store(0, std::memory_order_release);
        if (mSleepers.load(std::memory_order_relaxed) != 0)
            WakeOne();
    }

private:
    void LockSlow() noexcept;
    void WakeOne() noexcept;

    std::atomic<uint32_t> mState{0}; // 1 while held
    std::atomic<uint32_t> mSleepers{0};
};
