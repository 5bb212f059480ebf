/*
 * Runs blocking HTTP requests through libcurl, into a string or a file. A fetch borrows the
 * process-wide handle pair if it is free, else makes its own, and its destructor gives back or
 * frees what it holds. ToString and ToFile clear the last outcome, let Prepare check the request
 * and set the common options, add their own, call Perform, and turn curl's code and the HTTP
 * status into a result or a failure text. EndRequest then drops the expected size and entity tag,
 * so both have to be set anew for each request. Another thread can cut a running transfer's wait
 * short with WakeAll.
 */
#include "services/http/HttpFetch.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <curl/curl.h>

#include "core/checksum/MD5.h"
#include "core/console/ConsoleBase.h"
#include "core/thread/Thread.h"
#include "filesys/FileInterface.h"
#include "filesys/FileSys_Directory.h"
#include "services/http/HttpHeaderCollector.h"
#include "services/http/HttpRequestChecks.h"
#include "services/http/HttpSinks.h"

namespace {

constexpr long kStringTimeoutMs = 30 * 1000;
constexpr long kFileTimeoutMs = 600 * 1000;
constexpr long kConnectTimeoutMs = 3 * 1000;

// The one long-lived handle, lent to one HttpFetch at a time so consecutive
// requests reuse its connections (kept by its multi handle). OpenSSL 3 locks
// for itself: the lock table of older OpenSSL versions has nothing left to do.
struct SharedHandle {
    // Guards the fields below, not the transfers: a borrower uses the handles without the lock,
    // and mbTaken keeps others off them meanwhile.
    std::mutex mLock;
    CURL* mpHandle = nullptr;
    CURLM* mpMulti = nullptr;
    bool mbTaken = false;
    // Stays set through GlobalShutdown, so a later GlobalInit makes new handles without a second
    // curl_global_init.
    bool mbGlobalDone = false;
};

// The multi handles of the transfers running now, so WakeAll can wake them.
struct RunningTransfers {
    // WakeAll holds this while it wakes. A transfer needs it to unlist itself, so no listed multi
    // handle can be cleaned up in the middle of a wake.
    std::mutex mLock;
    std::vector<CURLM*> mMultis;
};

RunningTransfers& Running()
{
    static RunningTransfers running;
    return running;
}

// Listed while its transfer runs; unlisted before the handle can go.
class RunningTransfer {
public:
    explicit RunningTransfer(CURLM* multi) : mpMulti(multi)
    {
        std::lock_guard<std::mutex> lock(Running().mLock);
        Running().mMultis.push_back(multi);
    }
    ~RunningTransfer()
    {
        RunningTransfers& running = Running();
        std::lock_guard<std::mutex> lock(running.mLock);
        // The constructor listed this pointer, so find has a match; erasing the end iterator would
        // be undefined.
        running.mMultis.erase(std::find(running.mMultis.begin(), running.mMultis.end(), mpMulti));
    }
    // A copy would unlist the same handle a second time.
    RunningTransfer(const RunningTransfer&) = delete;
    RunningTransfer& operator=(const RunningTransfer&) = delete;

private:
    CURLM* mpMulti;
};

String Seconds(long ms)
{
    // Whole seconds read as seconds, the rest as milliseconds: 30000 gives "30 s", 1500 gives
    // "1500 ms".
    return ms % 1000 == 0 ? String::Format("%ld s", ms / 1000) : String::Format("%ld ms", ms);
}

SharedHandle& Shared()
{
    static SharedHandle shared;
    return shared;
}

// Callers keep the classic progress signature; libcurl's current one counts
// in integers.
int ProgressTrampoline(void* function, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow)
{
    // The caller's function pointer itself travels as the callback's data, so it has no context of
    // its own and gets null as its first argument. A non-zero return makes libcurl abort the
    // transfer.
    const auto progress = reinterpret_cast<HttpFetch::ProgressFunction>(function);
    return progress(nullptr, double(dlTotal), double(dlNow), double(ulTotal), double(ulNow));
}

// The console takes lines from the main thread only; a worker's are dropped
// here, quietly.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* format, ...)
{
    if (!Thread::IsMainThread() || !GetEngineConsole())
        return;
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // The finished line goes through "%s", because it may hold server text whose percent signs
    // must not be read as a format. Lines over 1023 characters are cut.
    ConsolePrintf(0, nullptr, "%s", line);
}

} // namespace

// libcurl keeps pointers to these lists and does not copy them, so the caller of Prepare holds
// this object until Perform has returned. Lists never filled stay null, which curl_slist_free_all
// accepts.
struct HttpFetch::RequestSetup {
    curl_slist* mpHeaderList = nullptr;
    curl_slist* mpResolve = nullptr;
    ~RequestSetup()
    {
        curl_slist_free_all(mpHeaderList);
        curl_slist_free_all(mpResolve);
    }
};

void HttpFetch::GlobalInit()
{
    SharedHandle& shared = Shared();
    std::lock_guard<std::mutex> lock(shared.mLock);
    if (!shared.mbGlobalDone) {
        curl_global_init(CURL_GLOBAL_ALL);
        shared.mbGlobalDone = true;
    }
    if (!shared.mpHandle) {
        shared.mpHandle = curl_easy_init();
        shared.mpMulti = curl_multi_init();
    }
    shared.mbTaken = false;
}

void HttpFetch::GlobalShutdown()
{
    SharedHandle& shared = Shared();
    std::lock_guard<std::mutex> lock(shared.mLock);
    // A fetch still holding the handle cleans it up itself when it ends.
    if (shared.mpHandle && !shared.mbTaken) {
        curl_easy_cleanup(shared.mpHandle);
        if (shared.mpMulti)
            curl_multi_cleanup(shared.mpMulti);
    }
    // Cleared even while the handles are lent out. The borrower's destructor then finds that the
    // shared pointer no longer matches its own, and frees the pair itself.
    shared.mpHandle = nullptr;
    shared.mpMulti = nullptr;
    shared.mbTaken = false;
}

void HttpFetch::WakeAll()
{
    // Waking cancels nothing: each loop in Perform just goes round and asks IsCancelled again. The
    // cancel condition has to be in place before this call, or the transfer goes back to waiting.
    RunningTransfers& running = Running();
    std::lock_guard<std::mutex> lock(running.mLock);
    for (CURLM* multi : running.mMultis)
        curl_multi_wakeup(multi);
}

const char* HttpFetch::GetMethodName(int method)
{
    switch (method) {
    case eHttpGet: return "GET";
    case eHttpPost: return "POST";
    case eHttpPut: return "PUT";
    default: return nullptr;
    }
}

HttpFetch::HttpFetch()
{
    SharedHandle& shared = Shared();
    {
        std::lock_guard<std::mutex> lock(shared.mLock);
        // Only one fetch at a time gets the shared pair. A second one alive at the same moment, or
        // one made before GlobalInit, falls through to its own handles below.
        if (shared.mpHandle && !shared.mbTaken) {
            shared.mbTaken = true;
            mEasyHandle = shared.mpHandle;
            mMultiHandle = shared.mpMulti;
            mUsesSharedHandle = true;
        }
    }
    if (!mEasyHandle) {
        mEasyHandle = curl_easy_init();
        mMultiHandle = curl_multi_init();
    }
}

HttpFetch::~HttpFetch()
{
    if (mUsesSharedHandle) {
        SharedHandle& shared = Shared();
        std::lock_guard<std::mutex> lock(shared.mLock);
        // A match means the handle is still the shared one, so it is only marked free and its
        // connections stay open for the next fetch.
        if (shared.mpHandle == mEasyHandle) {
            shared.mbTaken = false;
            return;
        }
        // The shared handle was shut down while lent: it is ours to free.
    }
    if (mEasyHandle)
        curl_easy_cleanup(static_cast<CURL*>(mEasyHandle));
    if (mMultiHandle)
        curl_multi_cleanup(static_cast<CURLM*>(mMultiHandle));
}

void HttpFetch::SetExpectedSize(int64_t size)
{
    // The flag sets an expected size of 0, for which ToFile makes an empty file without a request,
    // apart from no expectation at all.
    mExpectSize = true;
    mExpectedSize = size;
}

void HttpFetch::EndRequest()
{
    mExpectSize = false;
    mExpectedSize = 0;
    mEtag.clear();
}

// The checks and the options every request shares. False refuses the request
// before anything is sent.
bool HttpFetch::Prepare(const String& url, const std::vector<String>* extraHeaders, RequestSetup& setup)
{
    CURL* curl = static_cast<CURL*>(mEasyHandle);
    // These checks run before the handle is touched, and each leaves its reason in mFailure, since
    // the callers add no text of their own when Prepare refuses.
    if (IsCancelled()) {
        mbCancelled = true;
        mFailure = "cancelled";
        return false;
    }
    if (!curl) {
        mFailure = "libcurl made no handle";
        return false;
    }
    const String refusal = HttpRequestChecks::UrlRefusal(url);
    if (!refusal.empty()) {
        mFailure = refusal;
        return false;
    }
    // The tag is pasted between quotes into a header line below, where a line break would begin
    // another header.
    if (!HttpRequestChecks::IsSafeETag(mEtag)) {
        mFailure = "its entity tag holds a line break or a quote";
        return false;
    }
    if (extraHeaders)
        for (const String& line : *extraHeaders)
            if (!HttpRequestChecks::IsSafeHeaderText(line)) {
                mFailure = "a header line holds a line break";
                return false;
            }

    // Wipes the options of the previous request, perhaps another fetch's, but keeps live
    // connections. Every option has to be set after this line, so callers add theirs once Prepare
    // has returned.
    curl_easy_reset(curl);
    mErrorText[0] = '\0';
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, mErrorText);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Redirects are not followed, as libcurl's default is left alone; a 3xx answer reaches
    // DescribeFailure as a plain status.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for its timeouts, which would not suit transfers on several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (const char* caFile = std::getenv("VELMORA_HTTP_CA_FILE"); caFile && *caFile)
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile);
    if (HttpRequestChecks::IsLoopbackOnly()) {
        // localhost is pinned to the loopback address: no name is looked up.
        String host;
        bool https = false;
        HttpRequestChecks::GetHttpHost(url, host, https);
        CURLU* parsed = curl_url();
        char* port = nullptr;
        if (parsed && curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK)
            curl_url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT);
        const String entry = String("localhost:") + (port ? port : "80") + ":127.0.0.1";
        // Freed only now, since entry has its own copy of the port text.
        curl_free(port);
        curl_url_cleanup(parsed);
        setup.mpResolve = curl_slist_append(nullptr, entry.c_str());
        curl_easy_setopt(curl, CURLOPT_RESOLVE, setup.mpResolve);
    }

    // Puts back the quotes that ParseETag strips: a tag abc is sent as "abc".
    String etagLine = "If-None-Match: \"" + mEtag + "\"";
    setup.mpHeaderList = curl_slist_append(setup.mpHeaderList, etagLine.c_str());
    if (extraHeaders)
        for (const String& line : *extraHeaders)
            setup.mpHeaderList = curl_slist_append(setup.mpHeaderList, line.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, setup.mpHeaderList);
    return true;
}

int HttpFetch::Perform()
{
    CURL* curl = static_cast<CURL*>(mEasyHandle);
    CURLM* multi = static_cast<CURLM*>(mMultiHandle);
    // Without a multi handle there is no loop to wake, so IsCancelled is asked only once, before
    // the transfer starts.
    if (!multi)
        return IsCancelled() ? CURLE_ABORTED_BY_CALLBACK : curl_easy_perform(curl);
    if (curl_multi_add_handle(multi, curl) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode result = CURLE_OK;
    {
        // Lives just for this block, so the transfer is unlisted on every way out of the loop.
        RunningTransfer listed(multi);
        for (bool done = false; !done;) {
            if (IsCancelled()) {
                result = CURLE_ABORTED_BY_CALLBACK;
                break;
            }
            int active = 0;
            if (curl_multi_perform(multi, &active) != CURLM_OK) {
                result = CURLE_FAILED_INIT;
                break;
            }
            int left = 0;
            // Messages are drained before the active count is judged, so the transfer's own result
            // is taken before the loop can end.
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == curl) {
                    result = message->data.result;
                    done = true;
                }
            }
            done = done || active == 0;
            // WakeAll ends the wait at once; the second is only a backstop.
            if (!done)
                curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
    }
    // Needed after failures too: a handle still attached could not be added again for the next
    // request.
    curl_multi_remove_handle(multi, curl);
    // A progress function can cause the same code by returning non-zero; that counts as cancelled
    // only if IsCancelled agrees.
    if (result == CURLE_ABORTED_BY_CALLBACK && IsCancelled())
        mbCancelled = true;
    return result;
}

String HttpFetch::DescribeFailure(int code, long status, long timeoutMs) const
{
    // The most telling cause wins: cancellation first, then the HTTP status if the transfer itself
    // went well (302 / 100 is 3, a redirect), then curl's detailed text, and its general one when
    // that is empty.
    if (mbCancelled)
        return "cancelled";
    switch (code) {
    case CURLE_OK:
        if (status / 100 == 3)
            return String::Format("the server answered %ld, a redirect, which is not followed", status);
        return String::Format("the server answered %ld", status);
    case CURLE_OPERATION_TIMEDOUT: return "no answer within " + Seconds(timeoutMs);
    case CURLE_PARTIAL_FILE: return "the body was cut off";
    default: break;
    }
    if (mErrorText[0])
        return String(mErrorText);
    return String(curl_easy_strerror(CURLcode(code)));
}

String HttpFetch::ToString(const String& url, HttpMethod method, const String* body,
                           const std::vector<String>* extraHeaders)
{
    mContentHash.clear();
    mHeaders.clear();
    mFailure.clear();
    mbCancelled = false;
    String result;
    RequestSetup setup;
    if (Prepare(url, extraHeaders, setup)) {
        CURL* curl = static_cast<CURL*>(mEasyHandle);
        HttpStringSink sink(kMaxStringBody);
        HttpHeaderCollector collector(mHeaders);
        const long timeoutMs = mTimeoutMs > 0 ? mTimeoutMs : kStringTimeoutMs;
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &HttpStringSink::Write);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
        curl_easy_setopt(curl, CURLOPT_RESUME_FROM_LARGE, curl_off_t(0));
        // A POST without a body sends an empty one: libcurl would otherwise
        // read the body from standard input.
        static const char kNoBody[] = "";
        // The explicit size lets a body with zero bytes inside go out whole. libcurl does not copy
        // the body, so it must live until Perform returns.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body ? body->size() : 0));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body ? body->c_str() : kNoBody);
        // Setting POSTFIELDS has already turned the request into a POST, so the method is chosen
        // after it: PUT keeps the body and changes the verb, while HTTPGET switches back to a GET
        // without a body.
        if (method == eHttpPost)
            curl_easy_setopt(curl, CURLOPT_POST, 1L);
        else if (method == eHttpPut)
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT");
        else
            curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &HttpHeaderCollector::OnHeaderLine);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &collector);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 1L);

        const int code = Perform();
        long status = 0;
        // The status stays 0 if no response code came, which ToString accepts as success along
        // with 2xx; ToFile insists on 2xx.
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        // An empty body is an answer too: the caller tells it from a failure
        // by GetFailure.
        if (code == CURLE_OK && (status == 0 || status / 100 == 2)) {
            Log("   - New content eTag: '%s'\n", ParseETag().c_str());
            Log("   - Writing %u bytes to string\n", sink.mByteCount);
            result = std::move(sink.mBody);
        } else if (sink.mbOverCap) {
            mFailure = String::Format("the body is over %zu bytes", kMaxStringBody);
        } else {
            mFailure = DescribeFailure(code, status, timeoutMs);
        }
        // Nothing of this request's body stays with the handle.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, nullptr);
    }
    EndRequest();
    return result;
}

bool HttpFetch::CreateEmptyFile(Ptr<FileSys_Directory> directory, const String& name)
{
    // An older file of this name is removed first, so none of its bytes remain.
    if (directory->ExistFile(name))
        directory->DeleteFile(name);
    FileInterface* file = directory->OpenFile(name, FileInterface::eModeWrite);
    if (!file)
        return false;
    const bool closed = directory->CloseFile(file);
    if (closed) {
        unsigned char digest[16];
        // The hash of zero bytes, so an empty file reports a content hash like any download. The
        // text takes 32 hex digits and a terminator.
        MD5Digest("", 0, digest);
        char text[33];
        MD5ToHex(digest, text, sizeof text);
        mContentHash = text;
    }
    return closed;
}

bool HttpFetch::ToFile(const String& url, Ptr<FileSys_Directory> directory, const String& name,
                       const std::vector<String>* extraHeaders, ProgressFunction progress)
{
    mContentHash.clear();
    mHeaders.clear();
    mFailure.clear();
    mbCancelled = false;
    bool result = false;
    if (!directory || !HttpRequestChecks::IsPlainRelativeName(name)) {
        mFailure = directory ? "its file name leaves its folder" : "there is no folder to write to";
        EndRequest();
        return false;
    }
    // Nothing is sent for a file known to be empty, so Prepare's checks do not run either.
    if (mExpectSize && mExpectedSize == 0) {
        result = CreateEmptyFile(directory, name);
        if (!result)
            mFailure = "the empty file cannot be made";
        EndRequest();
        return result;
    }

    HttpFileSink sink(directory, name);
    // Every download is bounded: by the size it must have, else by the
    // maximum.
    const bool expected = mExpectSize && mExpectedSize > 0;
    // With 5000 bytes expected the sink's limit is 5000; without a positive expected size it is
    // mMaxFileSize.
    sink.mLimit = expected ? uint64_t(mExpectedSize) : mMaxFileSize;
    curl_off_t resumeFrom = 0;
    bool complete = false;
    // A partial file is resumed only when the full size is known. With 1000 expected, 400 bytes
    // present resume at 400, 1200 are discarded for a fresh start at 0, and exactly 1000 are
    // hashed and reported as done without a request.
    if (expected && directory->ExistFile(name)) {
        const uint32_t have = sink.PrimeFromFile();
        resumeFrom = curl_off_t(have);
        if (have > uint64_t(mExpectedSize)) {
            sink.Discard();
            resumeFrom = 0;
        } else if (have == uint64_t(mExpectedSize)) {
            sink.Finish();
            mContentHash = sink.mHash;
            result = true;
            complete = true;
        } else if (have > 0) {
            Log("   (Resuming from %u)\n", have);
        }
    }

    RequestSetup setup;
    if (!complete && Prepare(url, extraHeaders, setup)) {
        CURL* curl = static_cast<CURL*>(mEasyHandle);
        HttpHeaderCollector collector(mHeaders);
        const long timeoutMs = mTimeoutMs > 0 ? mTimeoutMs : kFileTimeoutMs;
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &HttpFileSink::Write);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &HttpHeaderCollector::OnHeaderLine);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &collector);
        if (progress) {
            curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &ProgressTrampoline);
            curl_easy_setopt(curl, CURLOPT_XFERINFODATA, reinterpret_cast<void*>(progress));
        } else {
            curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 1L);
        }
        // An offset above 0 asks the server for the rest of the file only; 0 asks for all of it.
        curl_easy_setopt(curl, CURLOPT_RESUME_FROM_LARGE, resumeFrom);

        const int code = Perform();
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        if (code == CURLE_OK && status / 100 == 2 && sink.mByteCount > 0) {
            // Finish comes before mHash is read, here as in the branch for a file already
            // complete.
            sink.Finish();
            Log("   - New content eTag: '%s'\n", ParseETag().c_str());
            Log("   - Writing %u bytes to '%s'\n", sink.mByteCount, name.c_str());
            mContentHash = sink.mHash;
            result = true;
        } else if (sink.mbOverLimit) {
            // The sink's own reasons are tried before DescribeFailure, which knows only curl's
            // code and the status and could not name the limit.
            mFailure =
                String::Format("the download passes its %llu bytes%s", static_cast<unsigned long long>(sink.mLimit),
                               expected ? "" : ", the most a download without a size may take");
        } else if (sink.mbOpenFailed) {
            mFailure = "its file cannot be written";
        } else if (code == CURLE_OK && status / 100 == 2) {
            // Unlike in ToString, an empty body is a failure here; a file meant to be empty has to
            // be announced with SetExpectedSize(0).
            mFailure = "the body is empty";
        } else {
            mFailure = DescribeFailure(code, status, timeoutMs);
        }
    }
    EndRequest();
    return result;
}

String HttpFetch::GetHeader(const String& name) const
{
    // A missing header and one with an empty value both come back as an empty string.
    const String* value = FindHeaderIgnoringCase(mHeaders, name);
    return value ? *value : String();
}

String HttpFetch::ParseETag() const
{
    String value = GetHeader("ETag");
    const char* blanks = " \t\r\n";
    const size_t first = value.find_first_not_of(blanks);
    if (first == String::npos)
        return String();
    const size_t last = value.find_last_not_of(blanks);
    value = value.substr(first, last - first + 1);
    // Only a pair of enclosing quotes is taken off: "abc" becomes abc, while W/"abc" stays whole
    // because it starts with W. The size test keeps a lone quote from counting as both ends.
    if (value.size() > 1 && value.front() == '"' && value.back() == '"')
        return value.substr(1, value.size() - 2);
    return value;
}
