#include "core/thread/SpinMutex.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <ctime>

#include "core/thread/CpuRelax.h"

namespace {

inline uint32_t* FutexWord(std::atomic<uint32_t>& word)
{
    static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t), "futex needs a plain 32-bit word");
    return reinterpret_cast<uint32_t*>(&word);
}

} // namespace

void SpinMutex::LockSlow() noexcept
{
    for (int i = 0; i < kSpinCount; ++i) {
        CpuRelax();
        if (try_lock())
            return;
    }
    // The unlock is a plain store, so it can miss a sleeper that arrives at the
    // same moment; the bounded sleep makes that cost at most one time-out.
    const timespec timeout{0, 200 * 1000};
    for (;;) {
        mSleepers.fetch_add(1, std::memory_order_seq_cst);
        if (mState.exchange(1, std::memory_order_acquire) == 0) {
            mSleepers.fetch_sub(1, std::memory_order_relaxed);
            return;
        }
        syscall(SYS_futex, FutexWord(mState), FUTEX_WAIT_PRIVATE, 1u, &timeout, nullptr, 0);
        mSleepers.fetch_sub(1, std::memory_order_relaxed);
        if (try_lock())
            return;
    }
}

void SpinMutex::WakeOne() noexcept
{
    syscall(SYS_futex, FutexWord(mState), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}
