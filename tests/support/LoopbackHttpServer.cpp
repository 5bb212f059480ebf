/*
 * Runs a small HTTP server inside the test process. The constructor prepares the certificate if
 * asked, binds the socket and starts the accept thread, which starts one worker thread per
 * connection. A worker reads a request, records it, calls the handler and writes the answer, and
 * repeats until either side closes. The request list, open descriptors and worker list are shared
 * under mLock, while the stop flag and the connection count are atomic. Stop ends the accept
 * thread first and then the workers.
 */
#include "support/LoopbackHttpServer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora_test {

namespace {

// Changes ASCII letters only, whatever the locale, which is enough for header names.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    // Text made only of blanks has no first character to keep, so it becomes empty.
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

} // namespace

// A self-signed certificate for "localhost" and its key, made at start-up.
struct LoopbackHttpServer::Tls {
    SSL_CTX* mpContext = nullptr;
    EVP_PKEY* mpKey = nullptr;
    X509* mpCert = nullptr;

    // The context holds its own references to the certificate and key, so all three are released
    // here. The free functions accept null, which matters when Make throws halfway.
    ~Tls()
    {
        SSL_CTX_free(mpContext);
        X509_free(mpCert);
        EVP_PKEY_free(mpKey);
    }

    // Builds the certificate, writes it to `pemPath` for the client, and sets up the context the
    // connections share. The private key is not written to the file.
    void Make(const std::string& pemPath)
    {
        mpKey = EVP_EC_gen("P-256");
        mpCert = X509_new();
        if (!mpKey || !mpCert)
            throw std::runtime_error("certificate: no key");
        // The field counts from zero, so 2 means X.509 version 3, which extensions need.
        X509_set_version(mpCert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(mpCert), 1);
        // Valid from one hour ago until 24 hours from now.
        X509_gmtime_adj(X509_getm_notBefore(mpCert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(mpCert), 24 * 3600);
        X509_set_pubkey(mpCert, mpKey);
        X509_NAME* name = X509_get_subject_name(mpCert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1,
                                   -1, 0);
        // Issuer and subject are the same name, as the certificate signs itself.
        X509_set_issuer_name(mpCert, name);
        X509V3_CTX v3;
        X509V3_set_ctx_nodb(&v3);
        X509V3_set_ctx(&v3, mpCert, mpCert, nullptr, nullptr, 0);
        // Clients match the host against the alternative name, and the CA flags let the same
        // certificate serve as the client's trust root.
        const char* extensions[][2] = {
            {"subjectAltName", "DNS:localhost"},
            {"basicConstraints", "critical,CA:TRUE"},
            {"keyUsage", "critical,digitalSignature,keyCertSign"},
        };
        for (const auto& [extName, value] : extensions) {
            X509_EXTENSION* ext = X509V3_EXT_conf(nullptr, &v3, extName, value);
            if (!ext)
                throw std::runtime_error("certificate: extension");
            X509_add_ext(mpCert, ext, -1);
            X509_EXTENSION_free(ext);
        }
        // The signature covers all the fields and extensions, so nothing in the certificate may
        // change after this.
        if (!X509_sign(mpCert, mpKey, EVP_sha256()))
            throw std::runtime_error("certificate: sign");

        FILE* file = std::fopen(pemPath.c_str(), "w");
        if (!file)
            throw std::runtime_error("certificate: file");
        PEM_write_X509(file, mpCert);
        std::fclose(file);

        mpContext = SSL_CTX_new(TLS_server_method());
        if (!mpContext || SSL_CTX_use_certificate(mpContext, mpCert) != 1 ||
            SSL_CTX_use_PrivateKey(mpContext, mpKey) != 1)
            throw std::runtime_error("certificate: context");
    }
};

// One accepted connection, plain or TLS.
struct LoopbackHttpServer::Connection {
    // Not closed by this struct; Serve closes it once the connection object is gone.
    int mFd;
    SSL* mpSsl = nullptr;

    ~Connection()
    {
        if (mpSsl) {
            SSL_shutdown(mpSsl);
            SSL_free(mpSsl);
        }
    }

    // End of stream and errors both come back as -1, so callers only test for a positive count.
    long Read(char* buffer, size_t size)
    {
        if (mpSsl) {
            const int got = SSL_read(mpSsl, buffer, int(size));
            return got > 0 ? got : -1;
        }
        const ssize_t got = ::recv(mFd, buffer, size, 0);
        return got > 0 ? long(got) : -1;
    }

    // Loops because a send may take only part of the data. An empty buffer succeeds without any
    // call, which covers responses with no body.
    bool Write(const char* data, size_t size)
    {
        while (size > 0) {
            long put;
            if (mpSsl)
                put = SSL_write(mpSsl, data, int(size));
            else
                put = long(::send(mFd, data, size, MSG_NOSIGNAL));
            if (put <= 0)
                return false;
            data += put;
            size -= size_t(put);
        }
        return true;
    }
};

// If a header is repeated the first one sent wins. An empty value looks the same as a missing
// header here; HasHeader tells them apart.
std::string LoopbackHttpServer::Request::Header(const std::string& name) const
{
    const std::string lower = Lower(name);
    for (const auto& [key, value] : mHeaders)
        if (Lower(key) == lower)
            return value;
    return std::string();
}

bool LoopbackHttpServer::Request::HasHeader(const std::string& name) const
{
    const std::string lower = Lower(name);
    for (const auto& header : mHeaders)
        if (Lower(header.first) == lower)
            return true;
    return false;
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler, bool tls) : mHandler(std::move(handler)), mbTls(tls)
{
    // OpenSSL writes with plain send(): a client that hung up must not end
    // the test program.
    ::signal(SIGPIPE, SIG_IGN);
    // Done before the accept thread starts, so workers can read mpTls without a lock.
    if (mbTls) {
        char dir[] = "/tmp/velmora-tls-XXXXXX";
        if (!mkdtemp(dir))
            throw std::runtime_error("no temporary folder");
        mCaDir = dir;
        mCaFile = mCaDir + "/localhost.pem";
        mpTls = std::make_unique<Tls>();
        mpTls->Make(mCaFile);
    }
    mListenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname below finds out which.
    address.sin_port = 0;
    if (mListenFd < 0 || ::bind(mListenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(mListenFd, 16) != 0)
        throw std::runtime_error("loopback server: cannot listen");
    socklen_t length = sizeof address;
    ::getsockname(mListenFd, reinterpret_cast<sockaddr*>(&address), &length);
    mPort = ntohs(address.sin_port);
    // Started last, when the members the thread uses are set.
    mAcceptThread = std::thread([this] { AcceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    Stop();
    if (!mCaDir.empty()) {
        std::remove(mCaFile.c_str());
        ::rmdir(mCaDir.c_str());
    }
}

// Only the first call does the work; a later one returns at once, even if the first is still
// waiting. It must not be called from the handler, because it would join the thread it runs on.
void LoopbackHttpServer::Stop()
{
    if (mbStopping.exchange(true))
        return;
    ::shutdown(mListenFd, SHUT_RDWR);
    // Joined before the descriptors are gone through, so no new connection can be added behind the
    // loop below.
    if (mAcceptThread.joinable())
        mAcceptThread.join();
    ::close(mListenFd);
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(mLock);
        // Wakes workers blocked in a read or write; they still close their own descriptors.
        for (int fd : mOpenFds)
            ::shutdown(fd, SHUT_RDWR);
        // Joined outside the lock, since each worker takes mLock on its way out and would
        // otherwise wait forever.
        workers.swap(mWorkers);
    }
    for (std::thread& worker : workers)
        worker.join();
}

std::string LoopbackHttpServer::Url(const std::string& path) const
{
    // The TLS form must use the name, as the certificate is made out to "localhost" and not to the
    // address.
    return (mbTls ? "https://localhost:" : "http://127.0.0.1:") + std::to_string(mPort) + path;
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::Requests() const
{
    // Returns a copy, so the caller can look through it while workers keep adding requests.
    std::lock_guard<std::mutex> lock(mLock);
    return mRequests;
}

int LoopbackHttpServer::RequestCount() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return int(mRequests.size());
}

void LoopbackHttpServer::AcceptLoop()
{
    while (!mbStopping.load()) {
        pollfd waiting{mListenFd, POLLIN, 0};
        // The 100 ms limit makes the loop look at the stop flag again even when no client
        // connects.
        if (::poll(&waiting, 1, 100) <= 0)
            continue;
        const int fd = ::accept4(mListenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Counted before any TLS handshake, so a client that then refuses the certificate is
        // included.
        ++mConnections;
        std::lock_guard<std::mutex> lock(mLock);
        if (mbStopping.load()) {
            ::close(fd);
            break;
        }
        // Descriptor and thread are registered under one lock, so Stop sees both or neither.
        // Finished threads stay in the list until Stop joins them.
        mOpenFds.push_back(fd);
        mWorkers.emplace_back([this, fd] { Serve(fd); });
    }
}

void LoopbackHttpServer::Serve(int fd)
{
    {
        // The inner scope ends the connection object, and with it the TLS session, while the
        // descriptor is still open.
        Connection connection{fd};
        bool ok = true;
        if (mpTls) {
            connection.mpSsl = SSL_new(mpTls->mpContext);
            SSL_set_fd(connection.mpSsl, fd);
            // A client that refuses the certificate ends here.
            ok = SSL_accept(connection.mpSsl) == 1;
        }
        // Bytes read beyond one request stay here and begin the next one on the same connection.
        std::string pending;
        char buffer[16384];
        while (ok && !mbStopping.load()) {
            size_t headEnd;
            while ((headEnd = pending.find("\r\n\r\n")) == std::string::npos) {
                if (pending.size() > kMaxHeadBytes)
                    break;
                const long got = connection.Read(buffer, sizeof buffer);
                if (got <= 0)
                    break;
                pending.append(buffer, size_t(got));
            }
            if (headEnd == std::string::npos)
                break;

            Request request;
            const std::string head = pending.substr(0, headEnd);
            pending.erase(0, headEnd + 4);
            size_t lineEnd = head.find("\r\n");
            const std::string requestLine = head.substr(0, lineEnd);
            const size_t space1 = requestLine.find(' ');
            // With no space at all, space1 + 1 wraps to 0 and this search fails as well.
            const size_t space2 = requestLine.find(' ', space1 + 1);
            if (space1 == std::string::npos || space2 == std::string::npos)
                break;
            request.mMethod = requestLine.substr(0, space1);
            request.mTarget = requestLine.substr(space1 + 1, space2 - space1 - 1);
            // Each pass starts just after the previous line end. For "GET /a HTTP/1.1" that end is
            // at 15, so the first header starts at 17. Without headers the loop is skipped.
            while (lineEnd != std::string::npos) {
                const size_t start = lineEnd + 2;
                lineEnd = head.find("\r\n", start);
                const std::string line =
                    head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
                const size_t colon = line.find(':');
                if (colon != std::string::npos)
                    request.mHeaders.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
            }
            // A missing header gives 0, meaning no body. A value too large for the type becomes
            // the maximum and is turned away by the cap.
            const size_t bodyLength = size_t(std::strtoull(request.Header("Content-Length").c_str(), nullptr, 10));
            if (bodyLength > kMaxBodyBytes)
                break;
            // Such a client may hold back the body until it gets this interim answer, so it has to
            // go out before the body is read.
            if (Lower(request.Header("Expect")) == "100-continue") {
                static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
                connection.Write(kContinue, sizeof kContinue - 1);
            }
            while (pending.size() < bodyLength) {
                const long got = connection.Read(buffer, sizeof buffer);
                if (got <= 0)
                    break;
                pending.append(buffer, size_t(got));
            }
            if (pending.size() < bodyLength)
                break;
            request.mBody = pending.substr(0, bodyLength);
            pending.erase(0, bodyLength);

            {
                std::lock_guard<std::mutex> lock(mLock);
                // The lock covers both the check and the insertion, so workers running side by
                // side cannot pass the limit together.
                if (int(mRequests.size()) >= kMaxRequests)
                    break;
                mRequests.push_back(request);
            }

            // Called without the lock, so the handler may ask for Requests() or RequestCount(),
            // which already include this request. Handlers can run on several workers at once and
            // must guard their own state.
            const Response response = mHandler(request);
            std::string out = "HTTP/1.1 " + std::to_string(response.mStatus) + " " + response.mReason + "\r\n";
            for (const std::string& line : response.mHeaderLines)
                out += line + "\r\n";
            // A body without a length can only end with the connection, so that case has to close
            // it.
            const bool close =
                response.mbClose || response.mbNoContentLength || Lower(request.Header("Connection")) == "close";
            if (!response.mbNoContentLength)
                out += "Content-Length: " + std::to_string(response.mBody.size()) + "\r\n";
            if (close)
                out += "Connection: close\r\n";
            out += "\r\n";
            if (!connection.Write(out.data(), out.size()))
                break;
            if (response.mChunkBytes == 0) {
                if (!connection.Write(response.mBody.data(), response.mBody.size()))
                    break;
            } else {
                bool sent = true;
                // Plain pieces of the body, not chunked encoding: 10 bytes with a size of 4 go out
                // as 4, 4 and 2. A stop request ends the sending between pieces.
                for (size_t at = 0; at < response.mBody.size() && sent && !mbStopping.load();
                     at += response.mChunkBytes) {
                    const size_t n = std::min(response.mChunkBytes, response.mBody.size() - at);
                    sent = connection.Write(response.mBody.data() + at, n);
                    std::this_thread::sleep_for(response.mChunkPause);
                }
                if (!sent)
                    break;
            }
            if (close)
                break;
        }
    }
    // Removing the descriptor and closing it happen under the same lock. Otherwise Stop could shut
    // down an unrelated descriptor that had been given the same number.
    std::lock_guard<std::mutex> lock(mLock);
    mOpenFds.erase(std::remove(mOpenFds.begin(), mOpenFds.end(), fd), mOpenFds.end());
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

} // namespace velmora_test
