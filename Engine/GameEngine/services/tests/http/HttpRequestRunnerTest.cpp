#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "core/thread/ThreadPool.h"
#include "services/http/HttpRequest.h"
#include "services/tests/http/HttpRunnerWait.h"
#include "support/LoopbackHttpServer.h"

using velmora_test::LoopbackHttpServer;

namespace {

struct CountingJob : HttpRequestRunner::Job {
    explicit CountingJob(std::atomic<int>& finished) : mFinished(finished) {}
    void Finish() override
    {
        mbFailed = mRequest.Failed();
        mFinished.fetch_add(1);
    }
    std::atomic<int>& mFinished;
    bool mbFailed = false;
};

} // namespace

// A script that queues more requests than the runner can hold: the one past
// the limit fails at once, on the caller's thread, and those queued before
// it all finish.
TEST(HttpRequestRunnerTest, ARequestPastTheQueuesLimitFailsAtOnceAndTheQueuedOnesAllFinish)
{
    std::atomic<bool> answer{false};
    std::atomic<int> held{0};
    LoopbackHttpServer server([&](const LoopbackHttpServer::Request&) {
        held.fetch_add(1);
        // Bounded only so that a broken test cannot hang the run.
        for (int i = 0; i < 30000 && !answer.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return LoopbackHttpServer::Response{};
    });
    std::atomic<int> finished{0};
    // Every worker held by the server, so what comes next stays queued.
    for (int i = 0; i < HttpRequestRunner::kMaxTransfers; ++i) {
        auto job = std::make_shared<CountingJob>(finished);
        job->mRequest.mUrl = server.Url("/held").c_str();
        ASSERT_TRUE(HttpRequestRunner::Start(job));
    }
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (held.load() < HttpRequestRunner::kMaxTransfers && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(held.load(), HttpRequestRunner::kMaxTransfers);

    // Cancelled before they start, so the drain below asks the server nothing.
    int queued = 0;
    for (; queued < ThreadPool_Default::kMaxQueuedJobs; ++queued) {
        auto job = std::make_shared<CountingJob>(finished);
        job->mbCancelled.store(true);
        job->mbCancelReported.store(true);
        ASSERT_TRUE(HttpRequestRunner::Start(job)) << queued;
    }
    auto refused = std::make_shared<CountingJob>(finished);
    refused->mRequest.mUrl = server.Url("/refused").c_str();
    EXPECT_FALSE(HttpRequestRunner::Start(refused));
    EXPECT_EQ(refused->mRequest.mFailure, "no worker can take it");
    EXPECT_TRUE(refused->mbFailed);
    EXPECT_EQ(finished.load(), 1);
    EXPECT_EQ(HttpRequestRunner::GetInFlightCount(), HttpRequestRunner::kMaxTransfers + queued);

    answer.store(true);
    EXPECT_TRUE(http_test::WaitForHttpRequests());
    EXPECT_EQ(finished.load(), 1 + HttpRequestRunner::kMaxTransfers + queued);
    EXPECT_EQ(server.RequestCount(), HttpRequestRunner::kMaxTransfers);
    HttpRequestRunner::Shutdown("the test ends");
}

namespace {

struct HeldFinishJob : HttpRequestRunner::Job {
    void Finish() override
    {
        mbEntered.store(true);
        // Bounded only so that a broken test cannot hang the run.
        for (int i = 0; i < 30000 && !mbRelease.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::atomic<bool> mbEntered{false};
    std::atomic<bool> mbRelease{false};
};

} // namespace

// Whoever waits for the requests to finish reads what Finish left: a job
// that has left the runner's list but is still in its Finish is not done.
TEST(HttpRequestRunnerTest, ARequestCountsAsInFlightUntilItsFinishReturns)
{
    auto job = std::make_shared<HeldFinishJob>();
    job->mbCancelled.store(true);
    job->mbCancelReported.store(true);
    ASSERT_TRUE(HttpRequestRunner::Start(job));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!job->mbEntered.load() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(job->mbEntered.load());
    EXPECT_EQ(HttpRequestRunner::GetInFlightCount(), 1);
    job->mbRelease.store(true);
    EXPECT_TRUE(http_test::WaitForHttpRequests());
    EXPECT_EQ(HttpRequestRunner::GetInFlightCount(), 0);
    HttpRequestRunner::Shutdown("the test ends");
}
