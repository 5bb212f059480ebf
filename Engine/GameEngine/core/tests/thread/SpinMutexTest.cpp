/*
 * Checks that the lock shuts out other threads as well as a second try by its holder, first with
 * try_lock alone and then with lock_guard under heavy contention.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "core/thread/SpinMutex.h"

namespace {

TEST(SpinMutexTest, TryLockFailsWhileHeld)
{
    SpinMutex lock;
    EXPECT_TRUE(lock.try_lock());
    EXPECT_FALSE(lock.try_lock());
    bool otherGotIt = true;
    std::thread([&] { otherGotIt = lock.try_lock(); }).join();
    EXPECT_FALSE(otherGotIt);
    lock.unlock();
    EXPECT_TRUE(lock.try_lock());
    lock.unlock();
}

// Holders that sleep inside the lock push waiters past spinning into the
// kernel wait, so both paths are exercised.
TEST(SpinMutexTest, ExcludesUnderContention)
{
    SpinMutex lock;
    long counter = 0;
    constexpr int kThreads = 8;
    constexpr int kRounds = 3000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                std::lock_guard<SpinMutex> guard(lock);
                // The read and the write are kept apart on purpose: two threads inside the lock at
                // once would lose an increment, and the total would fall short of 8 * 3000 =
                // 24000.
                const long seen = counter;
                // Thread t sleeps in rounds t, t + 500 and so on, six times in all.
                if (i % 500 == t)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                counter = seen + 1;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(counter, long(kThreads) * kRounds);
}

} // namespace
