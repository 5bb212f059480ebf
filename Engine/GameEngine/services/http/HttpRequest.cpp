#include "services/http/HttpRequest.h"

#include "core/thread/ThreadPool.h"
#include "lua.h"
#include "meta/GetMetaClassDescription.h"
#include "script/callbacks/QueuedScriptCallback.h"
#include "script/callbacks/ScriptCallbackQueue.h"

void HttpRequest::Perform()
{
    if (mSigned == 1) {
        if (!mpOAuth)
            return;
        HttpOAuth oauth(*mpOAuth);
        if (oauth.RequestToken())
            mResponse = oauth.SignedRequest(mUrl, mMethod, mBody);
        return;
    }
    HttpFetch fetch;
    mResponse = fetch.ToString(mUrl, mMethod, &mBody);
}

namespace {

// What travels to the worker: a share of the work.
struct QueuedWork {
    std::shared_ptr<ScriptSleepHandlerThreaded::Work> mpWork;
};

} // namespace

void ScriptSleepHandlerThreaded::Start()
{
    ThreadPool* pool = ThreadPool::GetDefault();
    auto* queued = new QueuedWork{mpWork};
    if (!pool || !pool->Enqueue(&ScriptSleepHandlerThreaded::JobProc, queued)) {
        delete queued;
        mpWork->mEvent.Set();
    }
}

void ScriptSleepHandlerThreaded::JobProc(void* data)
{
    auto* queued = static_cast<QueuedWork*>(data);
    queued->mpWork->Run();
    queued->mpWork->mEvent.Set();
    delete queued;
}

HttpGetSleepHandler::HttpGetSleepHandler(HttpRequest request)
    : ScriptSleepHandlerThreaded(std::make_shared<RequestWork>())
{
    static_cast<RequestWork&>(*mpWork).mRequest = std::move(request);
}

int HttpGetSleepHandler::PushResults(lua_State* L)
{
    const String& response = static_cast<RequestWork&>(*mpWork).mRequest.mResponse;
    lua_pushlstring(L, response.data(), response.size());
    return 1;
}

bool HttpAsyncRequest::Start(std::unique_ptr<HttpAsyncRequest> record)
{
    ThreadPool* pool = ThreadPool::GetDefault();
    if (pool && pool->Enqueue(&HttpAsyncRequest::Run, record.get())) {
        record.release();
        return true;
    }
    // Never sent: the script still hears of it, as of any failed request.
    record->mRequest.mResponse.clear();
    record->PostCallback();
    return false;
}

void HttpAsyncRequest::Run(void* data)
{
    std::unique_ptr<HttpAsyncRequest> record(static_cast<HttpAsyncRequest*>(data));
    record->mRequest.Perform();
    record->PostCallback();
}

void HttpAsyncRequest::PostCallback()
{
    if (mCallbackName.empty())
        return;
    auto* callback = new QueuedScriptCallback(mCallbackName);
    callback->AddArgument(&mRequest.mResponse, GetMetaClassDescription<String>());
    ScriptCallbackQueue::Post(callback);
}
