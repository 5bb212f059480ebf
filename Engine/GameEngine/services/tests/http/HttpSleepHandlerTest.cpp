#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/thread/ThreadPool.h"
#include "services/http/HttpRequest.h"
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

// A pool of its own for each test, ended (its jobs run out) by the test.
class HttpSleepHandlerTest : public ::testing::Test {
protected:
    HttpSleepHandlerTest()
    {
        ThreadPool::DestroyDefault();
        ThreadPool::CreateDefault();
    }
    ~HttpSleepHandlerTest() override { ThreadPool::DestroyDefault(); }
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
    ThreadPool::DestroyDefault();
    EXPECT_EQ(server.RequestCount(), 3);
}

TEST_F(HttpSleepHandlerTest, WithoutAPoolTheHandlerEndsAtOnceWithNothing)
{
    ThreadPool::DestroyDefault();
    HttpGetSleepHandler handler(GetOf("http://127.0.0.1:1/"));
    handler.Start();
    handler.Update();
    EXPECT_TRUE(handler.IsDone());
}
