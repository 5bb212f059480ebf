// A game that quits with requests in flight, run as a process the way a
// player runs it: the fast request is served while three others wait on a
// server that never answers, and the quit ends the process without waiting
// for them.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/LoopbackHttpServer.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

extern char** environ;

namespace {

using velmora_test::LoopbackHttpServer;

// Lines of a file that begin with `prefix`, in order.
std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

TEST(HttpQuitProcessTest, QuittingWithRequestsInFlightEndsTheGameWithoutWaitingForThem)
{
    std::mutex lock;
    std::condition_variable release;
    bool released = false;
    LoopbackHttpServer server([&](const LoopbackHttpServer::Request& request) {
        LoopbackHttpServer::Response response;
        if (request.mTarget == "/never") {
            std::unique_lock<std::mutex> hold(lock);
            // Answered only once the game has ended (bounded against a hang).
            release.wait_for(hold, std::chrono::minutes(5), [&] { return released; });
            response.mBody = "too late";
        } else {
            response.mBody = "served";
        }
        return response;
    });

    velmora_test::TempDir dir;
    const std::string never = server.Url("/never");
    dir.WriteFile("quit.lua", "-- scripttest: --frames 100000\n"
                              "function OnNever(body) print('never answered: ' .. tostring(body)) end\n"
                              "function OnFast(body)\n"
                              "  print('fast: ' .. tostring(body))\n"
                              "  EngineQuit()\n"
                              "end\n"
                              "for i = 1, 3 do HttpGetAsync('" +
                                  never +
                                  "', 'OnNever') end\n"
                                  "HttpGetAsync('" +
                                  server.Url("/fast") + "', 'OnFast')\n");
    const std::string outPath = dir / "out.txt";

    velmora_test::ScopedEnv env;
    env.Set("VELMORA_HTTP_LOOPBACK_ONLY", "1");
    env.Set("VELMORA_KEY_FILE", VELMORA_TEST_DATA_DIR "/test.key");
    env.Set("LC_ALL", "C");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string tool = VELMORA_SCRIPTTEST_TOOL;
    const std::string script = dir / "quit.lua";
    std::vector<char*> argv = {const_cast<char*>(tool.c_str()), const_cast<char*>(script.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    // The limit only guards a hang: the game must end while the three
    // requests are still unanswered, whatever the machine's speed.
    int status = 0;
    bool ended = false;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(4);
    while (!ended && std::chrono::steady_clock::now() < limit) {
        ended = ::waitpid(pid, &status, WNOHANG) == pid;
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    {
        std::lock_guard<std::mutex> hold(lock);
        released = true;
    }
    release.notify_all();
    ASSERT_TRUE(ended) << "the game did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    const std::string out = velmora_test::TempDir::ReadFile(outPath);
    // The fast one first, then the three held ones cancelled by the quit,
    // and none of their callbacks.
    const std::string cancelled = "[ScriptError] HTTP GET " + never + " cancelled: the game is quitting";
    const std::vector<std::string> lines = LinesStartingWith(out, "[Script");
    EXPECT_EQ(lines, (std::vector<std::string>{"[ScriptOutput] fast: served", cancelled, cancelled, cancelled})) << out;
    EXPECT_EQ(server.RequestCount(), 4);
}

} // namespace
