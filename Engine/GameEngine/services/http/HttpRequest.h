#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/text/String.h"
#include "core/thread/Event.h"
#include "script/threads/ScriptSleepHandler.h"
#include "services/http/HttpFetch.h"
#include "services/http/HttpOAuth.h"

// One request of a script. Perform runs on a worker and touches only this
// record.
struct HttpRequest {
    String mUrl;
    HttpMethod mMethod = eHttpGet;
    String mBody;
    int32_t mSigned = 0;
    int32_t mNumber = 3; // kept from the script's call; no step reads it
    String mResponse;
    // Why the request failed; "" when it has its response (an empty one
    // too).
    String mFailure;
    // The settings a signed request was made with (read on the main thread),
    // or, without them, why it may not be signed.
    std::shared_ptr<const HttpOAuthSettings> mpOAuth;
    String mSigningRefusal;

    // Fills mResponse, or mFailure; `cancel` (may be null) ends it early.
    void Perform(const std::atomic<bool>* cancel = nullptr);
    bool Failed() const { return !mFailure.empty(); }
    // "HTTP GET http://host/path failed: <cause>\n" (no query or user: they
    // may carry secrets).
    String FailureLine() const;
    // The same for a request ended unanswered: "... cancelled: <why>\n".
    String CancelLine(const char* why) const;
};

// The script requests in flight. Each runs on a worker of the HTTP pool,
// several at once, so a server that never answers holds up only its own
// requests; the main thread never waits on one. When the game quits every
// request not yet answered is cancelled with one line each, and its script
// hears nothing more.
class HttpRequestRunner {
public:
    // Transfers that run side by side; later requests wait their turn.
    static constexpr int kMaxTransfers = 8;

    // A request's work, shared by the worker and whoever waits for it.
    class Job {
    public:
        virtual ~Job() = default;
        // Worker, after the request has run (or was cancelled before).
        virtual void Finish() = 0;

        HttpRequest mRequest;
        std::atomic<bool> mbCancelled{false};
        // Set by CancelAll, which printed the request's line already.
        std::atomic<bool> mbCancelReported{false};
        // Its place in the runner's list, in the order started.
        uint64_t mRunnerSeq = 0;
    };

    // Main thread. Queues the job; false when no worker can take it (the job
    // then has failed, and has been finished, on this thread).
    static bool Start(const std::shared_ptr<Job>& job);
    // Main thread: cancels every request not finished yet, each with its
    // line naming `why`; answers how many.
    static int CancelAll(const char* why);
    // Main thread, the engine's shutdown: CancelAll, then waits for the
    // workers to end and lets them go (the next Start makes them again).
    static void Shutdown(const char* why);
    // Requests started and not finished yet.
    static int GetInFlightCount();
};

// A sleep handler whose work runs on a worker. The work is owned jointly by
// the handler and the worker, so the handler may go first (its thread
// killed, a restore, the script runtime's shutdown) and the worker finishes
// on what it holds.
class ScriptSleepHandlerThreaded : public ScriptSleepHandler {
public:
    struct Work {
        virtual ~Work() = default;
        virtual void Run() = 0;
        Event mEvent; // set by the worker once Run has finished
    };

    explicit ScriptSleepHandlerThreaded(std::shared_ptr<Work> work) : mpWork(std::move(work)) { mbDone = false; }

    void Update() override { mbDone = mpWork->mEvent.IsSet(); }
    // Queues the work on the default pool; when the pool refuses it the
    // work counts as done with nothing (it never runs on the main thread).
    virtual void Start();
    static void JobProc(void* data);

protected:
    std::shared_ptr<Work> mpWork;
};

// The waiting forms' handler: the thread wakes with the response as one
// string, or with nil (and the failure's one line) when there is none.
class HttpGetSleepHandler : public ScriptSleepHandlerThreaded {
public:
    explicit HttpGetSleepHandler(HttpRequest request);
    // Runs the request on the HTTP runner.
    void Start() override;
    int PushResults(lua_State* L) override;

private:
    struct RequestWork : Work, HttpRequestRunner::Job {
        void Run() override {}
        void Finish() override { mEvent.Set(); }
    };
    RequestWork& GetWork() { return static_cast<RequestWork&>(*mpWork); }
};

// The asynchronous forms' record: the request and the global function the
// response goes to (none when empty). The function gets the response, or
// no argument (nil) when there is none; a failure's line is printed either
// way.
struct HttpAsyncRequest : HttpRequestRunner::Job {
    String mCallbackName;

    // Queues the record on the HTTP runner; false when no worker takes it
    // (its callback is then posted at once, as a failure).
    static bool Start(std::shared_ptr<HttpAsyncRequest> record);
    void Finish() override;
};
