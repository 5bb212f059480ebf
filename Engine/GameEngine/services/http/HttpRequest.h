#pragma once

#include <cstdint>
#include <memory>

#include "core/text/String.h"
#include "core/thread/Event.h"
#include "script/threads/ScriptSleepHandler.h"
#include "services/http/HttpFetch.h"
#include "services/http/HttpOAuth.h"

// One request of a script. Perform runs on a pool worker and touches only
// this record.
struct HttpRequest {
    String mUrl;
    HttpMethod mMethod = eHttpGet;
    String mBody;
    int32_t mSigned = 0;
    int32_t mNumber = 3; // kept from the script's call; no step reads it
    String mResponse;
    // The settings a signed request was made with (read on the main thread).
    std::shared_ptr<const HttpOAuthSettings> mpOAuth;

    // Fills mResponse ("" on any failure).
    void Perform();
};

// A sleep handler whose work runs on the default pool. The work is owned
// jointly by the handler and the worker, so the handler may go first (its
// thread killed, a restore, the script runtime's shutdown) and the worker
// finishes on what it holds.
class ScriptSleepHandlerThreaded : public ScriptSleepHandler {
public:
    struct Work {
        virtual ~Work() = default;
        virtual void Run() = 0;
        Event mEvent; // set by the worker once Run has finished
    };

    explicit ScriptSleepHandlerThreaded(std::shared_ptr<Work> work) : mpWork(std::move(work)) { mbDone = false; }

    void Update() override { mbDone = mpWork->mEvent.IsSet(); }
    // Queues the work; when the pool refuses it the work counts as done
    // with nothing (it never runs on the main thread).
    void Start();
    static void JobProc(void* data);

protected:
    std::shared_ptr<Work> mpWork;
};

// The waiting forms' handler: the thread wakes with the response as one string.
class HttpGetSleepHandler : public ScriptSleepHandlerThreaded {
public:
    explicit HttpGetSleepHandler(HttpRequest request);
    int PushResults(lua_State* L) override;

private:
    struct RequestWork : Work {
        void Run() override { mRequest.Perform(); }
        HttpRequest mRequest;
    };
};

// The asynchronous forms' record: the request and the global function the
// response goes to (none when empty), freed on the worker.
struct HttpAsyncRequest {
    HttpRequest mRequest;
    String mCallbackName;

    // Queues the record on the default pool, which then owns it. Without a
    // pool, or when it refuses the job, the request is not made, the named
    // function is still called (with "") and the result is false.
    static bool Start(std::unique_ptr<HttpAsyncRequest> record);
    static void Run(void* data);
    // The named function gets the response in a later script update; any
    // thread.
    void PostCallback();
};
