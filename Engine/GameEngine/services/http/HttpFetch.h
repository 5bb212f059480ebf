#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/text/String.h"
#include "resource/Ptr.h"

class FileSys_Directory;

enum HttpMethod { eHttpGet = 0, eHttpPost = 1, eHttpPut = 2 };

// One HTTP or HTTPS request over libcurl's easy interface, its body handed
// back as text or written to a file through the engine's file system. Worker
// threads only: a request blocks until it ends or times out. Only http and
// https are followed (redirects included); with VELMORA_HTTP_LOOPBACK_ONLY=1
// every host but 127.0.0.1 and localhost is refused before any name lookup.
// VELMORA_HTTP_CA_FILE names a CA bundle used in place of the system's.
class HttpFetch {
public:
    // libcurl's progress-callback signature.
    using ProgressFunction = int (*)(void* clientData, double dlTotal, double dlNow, double ulTotal, double ulNow);

    // Bodies read to text past this size fail the request.
    static constexpr size_t kMaxStringBody = 16u << 20;

    // Before the engine object exists / after it is gone; main thread.
    static void GlobalInit();
    static void GlobalShutdown();
    // "GET", "POST", "PUT"; null for any other value.
    static const char* GetMethodName(int method);

    HttpFetch();
    ~HttpFetch();
    HttpFetch(const HttpFetch&) = delete;
    HttpFetch& operator=(const HttpFetch&) = delete;

    void SetExpectedSize(int32_t size);

    // The response body; "" on any failure (a 304 included).
    String ToString(const String& url, HttpMethod method, const String* body = nullptr,
                    const std::vector<String>* extraHeaders = nullptr);
    // True when `name` in `directory` holds the whole resource and
    // mContentHash its MD5. A failed download keeps what it wrote, for a
    // later resume.
    bool ToFile(const String& url, Ptr<FileSys_Directory> directory, const String& name,
                const std::vector<String>* extraHeaders = nullptr, ProgressFunction progress = nullptr);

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
    int32_t mExpectedSize = 0;
    bool mUsesSharedHandle = false;

private:
    struct RequestSetup;
    bool Prepare(const String& url, const std::vector<String>* extraHeaders, RequestSetup& setup);
    bool CreateEmptyFile(Ptr<FileSys_Directory> directory, const String& name);
    void EndRequest();

    long mTimeoutMs = 0;
};
