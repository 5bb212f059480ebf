#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace velmora_test {

// An HTTP/1.1 server for tests, listening on 127.0.0.1 only at a port the
// system picks, plain or over TLS with a certificate for "localhost" made
// when it starts (CaFile() is its PEM for the client). Each connection gets
// its own thread; connections are kept alive. A handler scripts the answers;
// every request is recorded. Past kMaxRequests requests or a head or body
// past the size caps the connection is closed unanswered.
class LoopbackHttpServer {
public:
    static constexpr int kMaxRequests = 512;
    static constexpr size_t kMaxHeadBytes = 64 * 1024;
    static constexpr size_t kMaxBodyBytes = 4 * 1024 * 1024;

    struct Request {
        std::string mMethod;
        std::string mTarget; // path and query as sent
        std::vector<std::pair<std::string, std::string>> mHeaders;
        std::string mBody;
        // The value of a header (names ignoring case); "" when absent.
        std::string Header(const std::string& name) const;
        bool HasHeader(const std::string& name) const;
    };

    struct Response {
        int mStatus = 200;
        std::string mReason = "OK";
        // Whole header lines, without the line end ("ETag: \"x\"").
        std::vector<std::string> mHeaderLines;
        std::string mBody;
        // Without a Content-Length header (the body ends with the connection).
        bool mbNoContentLength = false;
        // The body sent in pieces of this size with a pause after each.
        size_t mChunkBytes = 0;
        std::chrono::milliseconds mChunkPause{0};
        bool mbClose = false;
    };

    using Handler = std::function<Response(const Request&)>;

    // Starts listening; tls: serve HTTPS with a fresh "localhost" certificate.
    explicit LoopbackHttpServer(Handler handler, bool tls = false);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int Port() const { return mPort; }
    // "http://127.0.0.1:PORT" or "https://localhost:PORT", then path.
    std::string Url(const std::string& path) const;
    // The PEM file of the certificate (TLS only).
    const std::string& CaFile() const { return mCaFile; }

    std::vector<Request> Requests() const;
    int RequestCount() const;
    // Connections accepted so far.
    int ConnectionCount() const { return mConnections.load(); }

    // Stops accepting and ends every connection; the destructor calls it.
    void Stop();

private:
    struct Tls;
    struct Connection;

    void AcceptLoop();
    void Serve(int fd);

    Handler mHandler;
    bool mbTls;
    std::unique_ptr<Tls> mpTls;
    std::string mCaFile;
    std::string mCaDir;
    int mListenFd = -1;
    int mPort = 0;
    std::atomic<bool> mbStopping{false};
    std::atomic<int> mConnections{0};
    std::thread mAcceptThread;
    mutable std::mutex mLock;
    std::vector<Request> mRequests;
    std::vector<int> mOpenFds;
    std::vector<std::thread> mWorkers;
};

} // namespace velmora_test
