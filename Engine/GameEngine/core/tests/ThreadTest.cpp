/*
 * Records the test's thread as main and checks that a second thread, joined first, answers false.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/Thread.h"

TEST(ThreadTest, MainThreadIsTheRecordedOne)
{
    Thread::RecordMainThread();
    EXPECT_TRUE(Thread::IsMainThread());
    bool workerIsMain = true;
    std::thread worker([&] { workerIsMain = Thread::IsMainThread(); });
    worker.join();
    EXPECT_FALSE(workerIsMain);
}
