#include "core/SpinMutex.h"

namespace {

inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

} // namespace

void SpinMutex::LockSlow() noexcept
{
    for (int i = 0; i < kSpinCount; ++i) {
        CpuRelax();
        uint32_t expected = kFree;
        if (mState.load(std::memory_order_relaxed) == kFree &&
            mState.compare_exchange_weak(expected, kLocked, std::memory_order_acquire, std::memory_order_relaxed))
            return;
    }
    // Mark the lock contended so the holder wakes us, then sleep until it is free.
    uint32_t state = mState.exchange(kContended, std::memory_order_acquire);
    while (state != kFree) {
        mState.wait(kContended, std::memory_order_relaxed);
        state = mState.exchange(kContended, std::memory_order_acquire);
    }
}
