// A loopback download written to a file with its MD5 (HttpFetch::ToFile)
// beside a plain socket reading the same response, and 1 MB of JSON parsed
// into the script state (JsonToLua) beside YAJL parsing it with no callbacks.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <yajl/yajl_parse.h>

#include "core/thread/Thread.h"
#include "filesys/DirectoryPosix.h"
#include "filesys/FileSysBase.h"
#include "lua.h"
#include "Platform/os/PosixFileSystem.h"
#include "script/ScriptManager.h"
#include "services/http/HttpFetch.h"
#include "services/json/JsonToLua.h"
#include "TimeRecordingReporter.h"

namespace {

// Compares each engine path with a bare baseline that handles the same data. Both download
// benchmarks fetch from one in-process server thread, which the first call of Server() starts, and
// both JSON benchmarks parse one text that JsonMegabyte() builds once. Each counts bytes of
// payload, so the rates within a pair share a basis, and main names the pairs whose times are
// divided.
constexpr size_t kDownloadBytes = 64u << 20;

// Serves one fixed response to every request on 127.0.0.1, one connection at
// a time, keeping it alive.
class BenchServer {
public:
    BenchServer() : mBody(kDownloadBytes, 'x')
    {
        // Marks the start of each 4096-byte block with its index cut to a char: offset 4096 gets
        // 1, and offset 1 MB (index 256) is back at 0.
        for (size_t i = 0; i < mBody.size(); i += 4096)
            mBody[i] = char(i / 4096);
        // The connection stays open after a response, so Content-Length is what tells a client
        // where the body ends.
        mHead = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(mBody.size()) + "\r\n\r\n";
        mFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(mFd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(mFd, 4);
        // The port was left zero for bind, so the system picks a free one; getsockname reads back
        // which.
        socklen_t length = sizeof address;
        ::getsockname(mFd, reinterpret_cast<sockaddr*>(&address), &length);
        mPort = ntohs(address.sin_port);
        // Started last, because Run() reads the socket and both strings. A client that connects
        // before the first accept waits in the listen queue.
        mThread = std::thread([this] { Run(); });
        // Run() has no stop signal, and destroying a joinable std::thread would end the process.
        // Once detached, the thread still uses this object, which must therefore outlive it.
        mThread.detach();
    }

    int Port() const { return mPort; }
    size_t ResponseBytes() const { return mHead.size() + mBody.size(); }

private:
    void Run()
    {
        for (;;) {
            const int client = ::accept(mFd, nullptr, nullptr);
            if (client < 0)
                return;
            std::string request;
            char buffer[4096];
            // Serves this client until it closes (recv gives 0) or an error occurs, then goes back
            // to accept the next.
            for (;;) {
                const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                // A request may arrive in pieces, so bytes collect here until the blank line that
                // ends its header is found.
                request.append(buffer, size_t(got));
                size_t end;
                // Several requests can sit in one read; each blank line gets one response. The
                // path isn't looked at, and a request body isn't expected.
                while ((end = request.find("\r\n\r\n")) != std::string::npos) {
                    request.erase(0, end + 4);
                    ::send(client, mHead.data(), mHead.size(), MSG_NOSIGNAL);
                    ::send(client, mBody.data(), mBody.size(), MSG_NOSIGNAL);
                }
            }
            ::close(client);
        }
    }

    std::string mBody;
    std::string mHead;
    int mFd = -1;
    int mPort = 0;
    std::thread mThread;
};

BenchServer& Server()
{
    // Never deleted, since the detached thread goes on using its members until the process ends.
    static BenchServer* server = new BenchServer;
    return *server;
}

void BM_HttpToFileWithMd5(benchmark::State& state)
{
    Thread::RecordMainThread();
    HttpFetch::GlobalInit();
    FileSysBase fileSys;
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char folder[] = "/tmp/velmora-bench-http-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    DirectoryPosix directory;
    directory.Init(PosixFileSystem::ToEngineFolder(folder), false, 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(Server().Port()) + "/file";
    for (auto _ : state) {
        HttpFetch fetch;
        if (!fetch.ToFile(url.c_str(), &directory, "download.bin"))
            state.SkipWithError("the download failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDownloadBytes));
    // rmdir removes only an empty folder, so the file goes first.
    std::remove((std::string(folder) + "/download.bin").c_str());
    ::rmdir(folder);
    HttpFetch::GlobalShutdown();
}
// Waiting on the server thread hardly shows in this thread's CPU time, so wall time is used. It
// also adds "/real_time" to the name, which main has to spell out.
BENCHMARK(BM_HttpToFileWithMd5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainSocketRead(benchmark::State& state)
{
    const std::string request = "GET /file HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    std::string buffer(1 << 16, '\0');
    for (auto _ : state) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(uint16_t(Server().Port()));
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        size_t total = 0;
        // The server keeps the connection open, so the end is found by counting header and body
        // bytes; waiting for recv to return 0 would block.
        while (total < Server().ResponseBytes()) {
            const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), 0);
            if (got <= 0)
                break;
            total += size_t(got);
        }
        ::close(fd);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDownloadBytes));
}
BENCHMARK(BM_PlainSocketRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// About 1 MB: objects of strings, numbers, booleans and a nested array.
const String& JsonMegabyte()
{
    static const String text = [] {
        String out = "[";
        // The size is tested before each object, so the text ends less than one object, plus the
        // bracket, past 1 MB. For i = 3 the value is written as 1.500000.
        for (int i = 0; out.size() < (1u << 20); ++i) {
            if (i)
                out += ",";
            out += "{\"name\": \"item " + String(std::to_string(i).c_str()) +
                   "\", \"value\": " + String(std::to_string(i * 0.5).c_str()) +
                   ", \"on\": true, \"list\": [1, 2, 3, null]}";
        }
        return out + "]";
    }();
    return text;
}

void BM_JsonIntoLua(benchmark::State& state)
{
    Thread::RecordMainThread();
    ScriptManager::Initialize();
    lua_State* L = ScriptManager::GetState();
    const String& text = JsonMegabyte();
    for (auto _ : state) {
        JsonToLua parser(L);
        if (!parser.Parse(text))
            state.SkipWithError("the parse failed");
        // Emptying the stack drops its references to the parsed values, so the full collection
        // below can free them and garbage doesn't build up between passes. Both steps are part of
        // the measured time.
        lua_settop(L, 0);
        lua_gc(L, LUA_GCCOLLECT, 0);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    ScriptManager::Shutdown();
}
BENCHMARK(BM_JsonIntoLua)->Unit(benchmark::kMillisecond);

void BM_YajlParseAlone(benchmark::State& state)
{
    const String& text = JsonMegabyte();
    // All callbacks are null, which YAJL skips, leaving the cost of reading tokens and checking
    // the grammar.
    static const yajl_callbacks kNone = {};
    for (auto _ : state) {
        yajl_handle parser = yajl_alloc(&kNone, nullptr, nullptr);
        yajl_config(parser, yajl_allow_comments, 1);
        yajl_parse(parser, reinterpret_cast<const unsigned char*>(text.data()), text.size());
        // Also reports an error met by yajl_parse above, so this one check covers both calls.
        if (yajl_complete_parse(parser) != yajl_status_ok)
            state.SkipWithError("the parse failed");
        yajl_free(parser);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_YajlParseAlone)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return TimeRecordingReporter::RunAndPrintRatios(
        argc, argv,
        {{"BM_HttpToFileWithMd5/real_time", "BM_PlainSocketRead/real_time", "download with MD5 / plain socket read"},
         {"BM_JsonIntoLua", "BM_YajlParseAlone", "JSON into Lua / YAJL alone"}});
}
