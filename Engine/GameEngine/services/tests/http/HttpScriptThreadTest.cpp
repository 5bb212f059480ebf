#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "core/thread/ThreadPool.h"
#include "script/callbacks/ScriptCallbackQueue.h"
#include "script/objects/ScriptObject.h"
#include "script/tests/ScriptTestSupport.h"
#include "services/http/HttpRequest.h"
#include "services/tests/http/HttpRunnerWait.h"
#include "support/LoopbackHttpServer.h"

// Script threads waiting on requests that run on the pool's worker: the
// thread or the whole runtime may go while the transfer is still running.
// Also built into a small program of its own for the ThreadSanitizer step.

using velmora_test::LoopbackHttpServer;

namespace {

LoopbackHttpServer::Response SlowBody(const LoopbackHttpServer::Request&)
{
    LoopbackHttpServer::Response response;
    response.mBody.assign(40, 's');
    response.mChunkBytes = 1;
    response.mChunkPause = std::chrono::milliseconds(10);
    return response;
}

class HttpScriptThreadTest : public script_test::ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        ThreadPool::DestroyDefault();
        ThreadPool::CreateDefault();
        HttpFetch::GlobalInit();
        lua_register(L(), "WaitHttp", &WaitHttp);
    }

    void TearDown() override
    {
        HttpRequestRunner::Shutdown("the test ends");
        ThreadPool::DestroyDefault();
        ScriptManager::PollOrphanedSleepHandlers();
        EXPECT_EQ(ScriptManager::GetOrphanedSleepHandlerCount(), 0);
        HttpFetch::GlobalShutdown();
        ScriptTest::TearDown();
    }

    // The waiting form as the script functions build it.
    static int WaitHttp(lua_State* L)
    {
        HttpRequest request;
        request.mUrl = lua_tostring(L, 1);
        lua_settop(L, 0);
        auto* handler = new HttpGetSleepHandler(std::move(request));
        ScriptManager::SleepOnHandler(ScriptManager::Runtime().mpCurrentThread, handler);
        handler->Start();
        return ScriptManager::YieldThread(L);
    }

    void Update()
    {
        ScriptManager::PollOrphanedSleepHandlers();
        ScriptManager::UpdateThreads(0.02f);
        ScriptManager::ReapDeadThreads();
    }

    Ptr<ScriptObject> StartThread(const std::string& body)
    {
        EXPECT_EQ(Run("function gThreadBody() " + body + " end"), "");
        lua_settop(L(), 0);
        lua_getfield(L(), LUA_GLOBALSINDEX, "gThreadBody");
        Ptr<ScriptObject> thread = ScriptManager::StartThread(L(), 1);
        lua_settop(L(), 0);
        return thread;
    }

    void SetUrl(const std::string& url) { ASSERT_EQ(Run("URL = '" + url + "'"), ""); }
};

TEST_F(HttpScriptThreadTest, AWaitingThreadWakesWithTheBody)
{
    LoopbackHttpServer server(&SlowBody);
    SetUrl(server.Url("/slow"));
    Ptr<ScriptObject> thread = StartThread("gBody = WaitHttp(URL)");
    ASSERT_TRUE(thread);
    // Only guards against a hang.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Eval("gBody") == "nil" && std::chrono::steady_clock::now() < limit) {
        Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(Eval("gBody"), std::string(40, 's'));
}

TEST_F(HttpScriptThreadTest, AKilledThreadsRequestEndsCleanly)
{
    LoopbackHttpServer server(&SlowBody);
    SetUrl(server.Url("/slow"));
    Ptr<ScriptObject> thread = StartThread("gBody = WaitHttp(URL)");
    ASSERT_TRUE(thread);
    Update();
    thread->SetRunState(ScriptObject::eDead);
    thread.reset();
    for (int i = 0; i < 3; ++i)
        Update();
    // The worker finishes on what it holds; nothing wakes.
    ASSERT_TRUE(http_test::WaitForHttpRequests());
    ScriptManager::PollOrphanedSleepHandlers();
    EXPECT_EQ(Eval("gBody"), "nil");
    EXPECT_EQ(server.RequestCount(), 1);
}

TEST_F(HttpScriptThreadTest, RequestsOutliveARestartOfTheScriptRuntime)
{
    LoopbackHttpServer server(&SlowBody);
    SetUrl(server.Url("/slow"));
    ASSERT_TRUE(StartThread("gBody = WaitHttp(URL)"));
    auto record = std::make_shared<HttpAsyncRequest>();
    record->mRequest.mUrl = server.Url("/slow").c_str();
    record->mCallbackName = "OnBody";
    ASSERT_TRUE(HttpAsyncRequest::Start(std::move(record)));
    // A restore or a return to the title shuts the runtime down and starts
    // it again while both transfers run.
    ScriptManager::Shutdown();
    ASSERT_TRUE(ScriptManager::Initialize());
    ASSERT_TRUE(http_test::WaitForHttpRequests());
    ScriptCallbackQueue::RunPending(nullptr);
    EXPECT_EQ(server.RequestCount(), 2);
    EXPECT_EQ(Eval("gBody"), "nil");
}

} // namespace
