#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

#include "core/text/String.h"
#include "resource/Ptr.h"

class FileSys_Directory;

enum HttpMethod { eHttpGet = 0, eHttpPost = 1, eHttpPut = 2 };

// One HTTP or HTTPS request over libcurl's easy interface, its body handed
// back as text or written to a file through the engine's file system. Worker
// threads only: a request blocks until it ends, times out or is cancelled.
// Only http and https are fetched, and redirects are not followed; with
// VELMORA_HTTP_LOOPBACK_ONLY=1 every host but 127.0.0.1 and localhost is
// refused before any name lookup. VELMORA_HTTP_CA_FILE names a CA bundle
// used in place of the system's.
class HttpFetch {
public:
    // libcurl's progress-callback signature.
    using ProgressFunction = int (*)(void* clientData, double dlTotal, double dlNow, double ulTotal, double ulNow);

    // Bodies read to text past this size fail the request.
    static constexpr size_t kMaxStringBody = 16u << 20;
    // A file download with no expected size stops past this many bytes
    // unless SetMaxFileSize says otherwise: the most a file of the engine
    // can hold.
    static constexpr uint64_t kMaxFileBody = 0x7FFFFFFF;

    // Before the engine object exists / after it is gone; main thread.
    static void GlobalInit();
    static void GlobalShutdown();
    // "GET", "POST", "PUT"; null for any other value.
    static const char* GetMethodName(int method);
    // Any thread: every running transfer looks at its cancel flag at once
    // (a transfer otherwise looks between network events, or each second).
    static void WakeAll();

    HttpFetch();
    ~HttpFetch();
    HttpFetch(const HttpFetch&) = delete;
    HttpFetch& operator=(const HttpFetch&) = delete;

    void SetExpectedSize(int64_t size);
    // The bound of a file download that has no expected size; 0 restores
    // kMaxFileBody.
    void SetMaxFileSize(uint64_t bytes) { mMaxFileSize = bytes ? bytes : kMaxFileBody; }
    // A flag (kept by the caller, set from any thread) that ends this
    // fetch's transfers when it turns true, and refuses the next ones.
    void SetCancelFlag(const std::atomic<bool>* flag) { mpCancel = flag; }

    // The response body of a 2xx answer (empty when the body is); "" on any
    // failure (a 304 included), with the cause in GetFailure.
    String ToString(const String& url, HttpMethod method, const String* body = nullptr,
                    const std::vector<String>* extraHeaders = nullptr);
    // True when `name` in `directory` holds the whole resource and
    // mContentHash its MD5. A failed download keeps what it wrote, for a
    // later resume.
    bool ToFile(const String& url, Ptr<FileSys_Directory> directory, const String& name,
                const std::vector<String>* extraHeaders = nullptr, ProgressFunction progress = nullptr);

    // Why the last request failed, in a few words ("timed out after 30 s",
    // "the server answered 404"); "" after a success.
    const String& GetFailure() const { return mFailure; }
    bool WasCancelled() const { return mbCancelled; }

    // The last response's entity tag, its quotes removed (a weak tag keeps
    // its W/ and quotes); "" without one.
    String ParseETag() const;
    // The raw value of a received header; names compare ignoring ASCII case.
    String GetHeader(const String& name) const;

    // A total time-out in place of the default (30 s for text, 600 s for
    // files); 0 keeps the default.
    void SetTimeoutMs(long ms) { mTimeoutMs = ms; }

    void* mEasyHandle = nullptr;
    String mEtag;
    String mContentHash;
    std::map<String, String> mHeaders;
    bool mExpectSize = false;
    int64_t mExpectedSize = 0;
    bool mUsesSharedHandle = false;

private:
    struct RequestSetup;
    bool Prepare(const String& url, const std::vector<String>* extraHeaders, RequestSetup& setup);
    bool CreateEmptyFile(Ptr<FileSys_Directory> directory, const String& name);
    // The transfer, on the multi handle paired with the easy handle, so that
    // a cancel ends it between two network events.
    int Perform();
    bool IsCancelled() const { return mpCancel && mpCancel->load(std::memory_order_acquire); }
    // The cause of a finished transfer that did not succeed.
    String DescribeFailure(int code, long status, long timeoutMs) const;
    void EndRequest();

    void* mMultiHandle = nullptr;
    long mTimeoutMs = 0;
    uint64_t mMaxFileSize = kMaxFileBody;
    const std::atomic<bool>* mpCancel = nullptr;
    String mFailure;
    bool mbCancelled = false;
    char mErrorText[256] = {};
};
