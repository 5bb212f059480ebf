#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <atomic>

#include "services/http/HttpRequest.h"
#include "services/tests/http/HttpRunnerWait.h"
#include "support/LoopbackHttpServer.h"

using velmora_test::LoopbackHttpServer;

namespace {

LoopbackHttpServer::Response SlowBody(const LoopbackHttpServer::Request&)
{
    LoopbackHttpServer::Response response;
    response.mBody = "slow body";
    response.mChunkBytes = 1;
    response.mChunkPause = std::chrono::milliseconds(5);
    return response;
}

HttpRequest GetOf(const std::string& url)
{
    HttpRequest request;
    request.mUrl = url.c_str();
    return request;
}

// The requests run on the HTTP workers, which each test lets go at its end.
class HttpSleepHandlerTest : public ::testing::Test {
protected:
    ~HttpSleepHandlerTest() override { HttpRequestRunner::Shutdown("the test ends"); }
};

} // namespace

TEST_F(HttpSleepHandlerTest, TheHandlerIsDoneOnceTheWorkerHasTheResponse)
{
    LoopbackHttpServer server(&SlowBody);
    auto* handler = new HttpGetSleepHandler(GetOf(server.Url("/")));
    handler->Start();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!handler->IsDone() && std::chrono::steady_clock::now() < limit) {
        handler->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(handler->IsDone());
    delete handler;
    EXPECT_EQ(server.RequestCount(), 1);
}

TEST_F(HttpSleepHandlerTest, AHandlerDeletedFirstLeavesTheWorkerItsShare)
{
    LoopbackHttpServer server(&SlowBody);
    for (int i = 0; i < 3; ++i) {
        auto* handler = new HttpGetSleepHandler(GetOf(server.Url("/")));
        handler->Start();
        handler->Update();
        delete handler;
    }
    // The queued requests run to their end after their handlers are gone.
    ASSERT_TRUE(http_test::WaitForHttpRequests());
    EXPECT_EQ(server.RequestCount(), 3);
}

// A cancel ends a request the server holds: the handler is done at once,
// with nothing to give its thread but nil.
TEST_F(HttpSleepHandlerTest, ACancelledRequestEndsItsHandlerWithoutAnAnswer)
{
    std::atomic<bool> answer{false};
    LoopbackHttpServer server([&answer](const LoopbackHttpServer::Request&) {
        // Bounded only so that a broken test cannot hang the run.
        for (int i = 0; i < 30000 && !answer.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        LoopbackHttpServer::Response response;
        response.mBody = "late";
        return response;
    });
    HttpGetSleepHandler handler(GetOf(server.Url("/held")));
    handler.Start();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (server.RequestCount() == 0 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    handler.Update();
    EXPECT_FALSE(handler.IsDone());
    EXPECT_EQ(HttpRequestRunner::CancelAll("the game is quitting"), 1);
    while (!handler.IsDone() && std::chrono::steady_clock::now() < limit) {
        handler.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(handler.IsDone());
    EXPECT_TRUE(http_test::WaitForHttpRequests());
    answer.store(true);
}
