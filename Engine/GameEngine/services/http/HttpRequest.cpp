#include "services/http/HttpRequest.h"

#include <map>
#include <mutex>
#include <vector>

#include "core/thread/ThreadPool.h"
#include "lua.h"
#include "meta/GetMetaClassDescription.h"
#include "script/callbacks/QueuedScriptCallback.h"
#include "script/callbacks/ScriptCallbackQueue.h"
#include "script/state/ScriptConsole.h"
#include "services/http/HttpRequestChecks.h"

namespace {

constexpr const char* kChannel = "ScriptError";

String RequestName(const HttpRequest& request)
{
    const char* method = HttpFetch::GetMethodName(request.mMethod);
    return String("HTTP ") + (request.mSigned == 1 ? "signed " : "") + (method ? method : "?") + " " +
           HttpRequestChecks::PrintableUrl(request.mUrl);
}

void Print(const String& line)
{
    ScriptConsoleWrite(0, kChannel, std::string_view(line.data(), line.size()));
}

// The runner's pool and the jobs it has not finished, in the order started
// (a script may queue thousands: each leaves in log time). The lock is never
// held while a job runs or finishes.
struct RunnerState {
    std::mutex mLock;
    std::unique_ptr<ThreadPool_Default> mpPool;
    std::map<uint64_t, std::shared_ptr<HttpRequestRunner::Job>> mInFlight;
    // Out of the list, their Finish still to return: not finished yet.
    int mFinishing = 0;
    uint64_t mNextSeq = 1;
};

// Never destroyed: a worker still running when a program ends without the
// engine's shutdown (a tool, a test) must not meet a destroyed list.
RunnerState& Runner()
{
    static RunnerState* const state = new RunnerState;
    return *state;
}

// What travels to the worker: a share of the job.
struct QueuedJob {
    std::shared_ptr<HttpRequestRunner::Job> mpJob;
};

void Unlist(const HttpRequestRunner::Job& job)
{
    RunnerState& state = Runner();
    std::lock_guard<std::mutex> lock(state.mLock);
    state.mInFlight.erase(job.mRunnerSeq);
    ++state.mFinishing;
}

void Finished()
{
    RunnerState& state = Runner();
    std::lock_guard<std::mutex> lock(state.mLock);
    --state.mFinishing;
}

void RunJob(void* data)
{
    const std::unique_ptr<QueuedJob> queued(static_cast<QueuedJob*>(data));
    HttpRequestRunner::Job& job = *queued->mpJob;
    job.mRequest.Perform(&job.mbCancelled);
    // Once unlisted, no cancel can report it: what Finish reads is final.
    Unlist(job);
    job.Finish();
    Finished();
}

} // namespace

void HttpRequest::Perform(const std::atomic<bool>* cancel)
{
    mResponse.clear();
    mFailure.clear();
    if (cancel && cancel->load(std::memory_order_acquire)) {
        mFailure = "cancelled";
        return;
    }
    if (mSigned == 1) {
        if (!mpOAuth) {
            mFailure = mSigningRefusal.empty() ? String("it may not be signed") : mSigningRefusal;
            return;
        }
        HttpOAuth oauth(*mpOAuth);
        oauth.SetCancelFlag(cancel);
        if (!oauth.RequestToken()) {
            mFailure = "the OAuth exchange failed: " + oauth.GetFailure();
            return;
        }
        mResponse = oauth.SignedRequest(mUrl, mMethod, mBody);
        mFailure = oauth.GetFailure();
        return;
    }
    HttpFetch fetch;
    fetch.SetCancelFlag(cancel);
    // The body is always passed: a GET ignores it.
    mResponse = fetch.ToString(mUrl, mMethod, &mBody);
    mFailure = fetch.GetFailure();
}

String HttpRequest::FailureLine() const
{
    return RequestName(*this) + " failed: " + mFailure + "\n";
}

String HttpRequest::CancelLine(const char* why) const
{
    return RequestName(*this) + " cancelled: " + why + "\n";
}

bool HttpRequestRunner::Start(const std::shared_ptr<Job>& job)
{
    RunnerState& state = Runner();
    {
        std::lock_guard<std::mutex> lock(state.mLock);
        if (!state.mpPool) {
            state.mpPool = std::make_unique<ThreadPool_Default>();
            state.mpPool->SetMaxThreads(kMaxTransfers);
        }
        job->mRunnerSeq = state.mNextSeq++;
        state.mInFlight.emplace(job->mRunnerSeq, job);
        auto* queued = new QueuedJob{job};
        if (state.mpPool->Enqueue(&RunJob, queued))
            return true;
        delete queued;
        state.mInFlight.erase(job->mRunnerSeq);
    }
    job->mRequest.mFailure = "no worker can take it";
    job->Finish();
    return false;
}

int HttpRequestRunner::CancelAll(const char* why)
{
    std::vector<std::shared_ptr<Job>> cancelled;
    {
        RunnerState& state = Runner();
        std::lock_guard<std::mutex> lock(state.mLock);
        for (const auto& [seq, job] : state.mInFlight) {
            if (job->mbCancelReported.exchange(true))
                continue;
            job->mbCancelled.store(true, std::memory_order_release);
            cancelled.push_back(job);
        }
    }
    HttpFetch::WakeAll();
    for (const std::shared_ptr<Job>& job : cancelled)
        Print(job->mRequest.CancelLine(why));
    return int(cancelled.size());
}

void HttpRequestRunner::Shutdown(const char* why)
{
    CancelAll(why);
    std::unique_ptr<ThreadPool_Default> pool;
    {
        RunnerState& state = Runner();
        std::lock_guard<std::mutex> lock(state.mLock);
        pool = std::move(state.mpPool);
    }
    // Runs what is queued (each cancelled, so at once) and ends the workers.
    pool.reset();
}

int HttpRequestRunner::GetInFlightCount()
{
    RunnerState& state = Runner();
    std::lock_guard<std::mutex> lock(state.mLock);
    return int(state.mInFlight.size()) + state.mFinishing;
}

namespace {

// What travels to the default pool's worker: a share of the work.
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
    GetWork().mRequest = std::move(request);
}

void HttpGetSleepHandler::Start()
{
    // The job shares the work's ownership.
    HttpRequestRunner::Start(std::shared_ptr<HttpRequestRunner::Job>(mpWork, &GetWork()));
}

int HttpGetSleepHandler::PushResults(lua_State* L)
{
    const RequestWork& work = GetWork();
    if (!work.mRequest.Failed()) {
        lua_pushlstring(L, work.mRequest.mResponse.data(), work.mRequest.mResponse.size());
        return 1;
    }
    // A cancelled request had its line when it was cancelled.
    if (!work.mbCancelReported.load())
        Print(work.mRequest.FailureLine());
    lua_pushnil(L);
    return 1;
}

bool HttpAsyncRequest::Start(std::shared_ptr<HttpAsyncRequest> record)
{
    return HttpRequestRunner::Start(record);
}

void HttpAsyncRequest::Finish()
{
    if (mbCancelReported.load())
        return;
    auto* callback = new QueuedScriptCallback(mCallbackName);
    if (mRequest.Failed())
        callback->SetConsoleLine(kChannel, mRequest.FailureLine());
    else
        callback->AddArgument(&mRequest.mResponse, GetMetaClassDescription<String>());
    if (mCallbackName.empty() && callback->GetConsoleLine().empty()) {
        delete callback;
        return;
    }
    ScriptCallbackQueue::Post(callback);
}
