// The content-sync download path with both of its inputs hostile: the bytes
// before the first NUL are a manifest, parsed by the engine's own parser;
// the bytes after it are what a server answers, byte for byte (status line,
// headers, body), to every download the manifest's entries ask for. Each
// entry is fetched over the loopback interface into a temporary folder as
// the synchronisation fetches it (its length as the expected size, a partial
// file resumed when one is there), then hashed; nothing may be written past
// the bound of a download.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/thread/Thread.h"
#include "filesys/DirectoryPosix.h"
#include "filesys/FileInterface_MemBuffer.h"
#include "filesys/FileSysBase.h"
#include "Platform/os/PosixFileSystem.h"
#include "services/http/HttpFetch.h"
#include "services/syncfs/SyncFsManifest.h"

namespace {

// Answers every connection with the current reply, then closes it.
class RawServer {
public:
    RawServer()
    {
        mFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (mFd < 0 || ::bind(mFd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(mFd, 16) != 0 ||
            ::getsockname(mFd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            std::abort();
        mPort = ntohs(address.sin_port);
        std::thread([this] { Serve(); }).detach();
    }

    void SetReply(std::string reply)
    {
        std::lock_guard<std::mutex> lock(mLock);
        mReply = std::move(reply);
    }
    int Port() const { return mPort; }

private:
    void Serve()
    {
        for (;;) {
            const int client = ::accept(mFd, nullptr, nullptr);
            if (client < 0)
                continue;
            // The request's head, then the reply whatever it asked.
            std::string head;
            char buffer[4096];
            while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
                const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                head.append(buffer, size_t(got));
            }
            std::string reply;
            {
                std::lock_guard<std::mutex> lock(mLock);
                reply = mReply;
            }
            size_t sent = 0;
            while (sent < reply.size()) {
                const ssize_t put = ::send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
                if (put <= 0)
                    break;
                sent += size_t(put);
            }
            ::shutdown(client, SHUT_RDWR);
            ::close(client);
        }
    }

    int mFd = -1;
    int mPort = 0;
    std::mutex mLock;
    std::string mReply;
};

struct Setup {
    Setup()
    {
        Thread::RecordMainThread();
        ::setenv("VELMORA_HTTP_LOOPBACK_ONLY", "1", 1);
        HttpFetch::GlobalInit();
        char pattern[] = "/tmp/velmora-syncfs-fuzz-XXXXXX";
        if (!::mkdtemp(pattern))
            std::abort();
        mFolder = pattern;
        mpTemp = new DirectoryPosix;
        mpTemp->Init(String(PosixFileSystem::ToEngineFolder(mFolder).c_str()), false, 0);
    }
    // Empties the folder between inputs.
    void Clear()
    {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(mFolder, error))
            std::filesystem::remove_all(entry.path(), error);
    }

    FileSysBase mFileSys;
    std::string mFolder;
    DirectoryPosix* mpTemp;
    RawServer mServer;
};

// Bounded, so a reply without an end still ends the input.
constexpr long kTimeoutMs = 2000;
constexpr uint64_t kMaxDownload = 1u << 20;

void Fetch(Setup& setup, const String& name, const SyncFs::FileInfo* entry, bool partial)
{
    HttpFetch fetch;
    fetch.SetTimeoutMs(kTimeoutMs);
    fetch.SetMaxFileSize(kMaxDownload);
    if (entry)
        fetch.SetExpectedSize(int64_t(entry->mContentLength));
    if (partial) {
        FileInterface* file = setup.mpTemp->OpenFile(name, FileInterface::eModeWrite);
        if (file) {
            file->Write("partial", 7);
            setup.mpTemp->CloseFile(file);
        }
    }
    const String url = String::Format("http://127.0.0.1:%d/c/%s", setup.mServer.Port(), name.c_str());
    const bool ok = fetch.ToFile(url, setup.mpTemp, name);
    fetch.ParseETag();
    fetch.GetHeader("Content-Range");
    if (ok != fetch.GetFailure().empty())
        std::abort();
    // What the download wrote stays within its bound.
    std::error_code error;
    const uintmax_t written = std::filesystem::file_size(setup.mFolder + "/" + name.c_str(), error);
    const uint64_t bound = entry && entry->mContentLength > 0 ? entry->mContentLength : kMaxDownload;
    if (!error && written > bound && written > 7)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Setup* setup = new Setup;
    const uint8_t* end = data + size;
    const uint8_t* split = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t manifestSize = split ? size_t(split - data) : size;
    std::vector<uint8_t> manifestBytes(data, data + manifestSize);
    setup->mServer.SetReply(split ? std::string(reinterpret_cast<const char*>(split + 1), size_t(end - split - 1))
                                  : std::string());

    FileInterface_MemBuffer file;
    file.SetBuffer(manifestBytes.data(), int(manifestBytes.size()), 0, false);
    SyncFs::DeferredLines lines;
    SyncFs::Manifest manifest;
    manifest.ParseFile(&file, &lines);

    setup->Clear();
    int fetched = 0;
    for (const SyncFs::FileInfo* entry : manifest.GetEntries()) {
        if (fetched == 3)
            break;
        Fetch(*setup, entry->mMd5, entry, fetched == 1);
        ++fetched;
    }
    if (fetched == 0)
        Fetch(*setup, "fuzz.bin", nullptr, false);
    return 0;
}
