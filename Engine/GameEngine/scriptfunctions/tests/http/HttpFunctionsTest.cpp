/*
 * Drives the script HTTP functions against a loopback server and checks what reaches the script,
 * the console and the server. Requests run beside the main thread, and their answers reach Lua
 * only when that thread pumps, so a test starts a script and then calls `UpdateUntilSet` on a
 * global the script sets when it is done. `Echo`, `FakeService` and `HostileService` are the
 * server's answer functions for plain, signed and broken replies. The signing settings sit in a
 * process-wide store, and teardown ends the requests before the pool and the runtime.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/memory/TempHeap.h"
#include "core/thread/ThreadPool.h"
#include "script/callbacks/ScriptCallbackQueue.h"
#include "scriptfunctions/tests/ScriptFunctionTestSupport.h"
#include "services/http/HttpFetch.h"
#include "services/http/HttpOAuth.h"
#include "services/http/HttpRequest.h"
#include "services/tests/http/HttpRunnerWait.h"
#include "shell/platform/SettingsStore.h"
#include "support/LoopbackHttpServer.h"
#include "support/ScopedEnv.h"

using velmora_test::LoopbackHttpServer;
using velmora_test::ScopedEnv;
using Response = LoopbackHttpServer::Response;
using Request = LoopbackHttpServer::Request;

namespace {

// The consumer credentials of the fake service; never printed.
constexpr const char* kConsumerKey = "0123456789abcdef0123456789abcdef012345678";
constexpr const char* kConsumerSecret = "fedcba9876543210fedcba9876543210";
// Handed out by `FakeService` in the third exchange step; the signing test then searches the
// console text for it.
constexpr const char* kAccessSecret = "access-secret-55";

class HttpFunctionsTest : public scriptfunctions_test::ScriptFunctionTest {
protected:
    void SetUp() override
    {
        ScriptFunctionTest::SetUp();
        if (!ThreadPool::GetDefault())
            ThreadPool::CreateDefault();
        HttpFetch::GlobalInit();
        // The waiting forms need the main thread's scratch block.
        if (!TempHeap::HasBlock()) {
            // Taking four bytes brings the block into being, and going back to the mark gives the
            // bytes up again.
            const uint32_t mark = TempHeap::GetMark();
            TempHeap::Alloc(4);
            TempHeap::SetMark(mark);
        }
    }

    void TearDown() override
    {
        // Every request still running ends before the runtime goes.
        HttpRequestRunner::Shutdown("the test ends");
        // The pool goes only after the runner has shut down, because running requests occupy its
        // workers.
        ThreadPool::DestroyDefault();
        HttpFetch::GlobalShutdown();
        // Drops the service address and credentials one test wrote, so the next does not start
        // with them.
        SettingsStore::ResetProcessStore();
        ScriptFunctionTest::TearDown();
    }

    // Script updates (threads, orphaned handlers, queued callbacks) until the
    // global `name` is set; false after a time-out that only guards a hang.
    bool UpdateUntilSet(const char* name)
    {
        // The steady clock keeps the limit right even if the system time is changed during the
        // run.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < limit) {
            Update();
            ScriptManager::PollOrphanedSleepHandlers();
            ScriptCallbackQueue::RunPending(L());
            lua_getfield(L(), LUA_GLOBALSINDEX, name);
            // Only nil counts as unset, so a global holding false would end the wait. A test that
            // reuses a name must first set it to nil, or the wait returns at once on the old
            // value.
            const bool set = !lua_isnil(L(), -1);
            // The lookup pushes a value even when it is nil; without the pop the Lua stack would
            // grow on each round.
            lua_pop(L(), 1);
            if (set)
                return true;
            // Gives the request workers and the server time to run between two rounds.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // The lines on "ScriptError".
    std::vector<std::string> ErrorLines()
    {
        std::vector<std::string> lines;
        for (const auto& line : mCapture.Lines())
            if (line.channel == "ScriptError")
                lines.push_back(line.text);
        return lines;
    }

    // Reads a global as text. Numbers are converted, so a count of 1 reads "1", while nil,
    // booleans and tables give "(not a string)".
    std::string Global(const char* name)
    {
        lua_getfield(L(), LUA_GLOBALSINDEX, name);
        size_t length = 0;
        const char* text = lua_tolstring(L(), -1, &length);
        // The copy is made before the pop, since Lua may free the string once it is off the stack.
        // The explicit length keeps zero bytes inside a body.
        std::string value = text ? std::string(text, length) : "(not a string)";
        lua_pop(L(), 1);
        return value;
    }

    // Sets the global URL to the server's address of `path`.
    void SetUrl(const std::string& url)
    {
        // The scripts read the address from a global, so it never has to be quoted inside Lua
        // source.
        lua_pushlstring(L(), url.data(), url.size());
        lua_setfield(L(), LUA_GLOBALSINDEX, "URL");
    }

    // A failing assertion here marks the test as failed but leaves only this helper, and the test
    // goes on. With `withSecret` false an already stored secret stays as it is.
    void WriteSettings(const std::string& address, bool withSecret = true)
    {
        SettingsStore* store = SettingsStore::GetProcessStore();
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(store->Write(HttpOAuthSettings::kKeyPath, HttpOAuthSettings::kServiceAddress, address.c_str()));
        ASSERT_TRUE(store->Write(HttpOAuthSettings::kKeyPath, HttpOAuthSettings::kConsumerKey, kConsumerKey));
        if (withSecret) {
            ASSERT_TRUE(store->Write(HttpOAuthSettings::kKeyPath, HttpOAuthSettings::kConsumerSecret, kConsumerSecret));
        }
    }

    // Joins the lines of all channels, for searches where the channel does not matter.
    std::string AllConsoleText()
    {
        std::string all;
        for (const auto& line : mCapture.Lines())
            all += line.text + "\n";
        return all;
    }
};

// Answers with the method, the path and the body.
Response Echo(const Request& request)
{
    Response response;
    if (request.mTarget == "/missing") {
        response.mStatus = 404;
        response.mBody = "not here";
        return response;
    }
    if (request.mTarget == "/percent") {
        // Percent signs that would change if the body were ever used as a format string.
        response.mBody = "100% %s %d %%";
        return response;
    }
    if (request.mTarget == "/slow") {
        // Forty bytes, one per 10 ms, take about 400 ms, which leaves time to kill a thread or
        // shut the runtime down while the answer is still arriving.
        response.mBody.assign(40, 's');
        response.mChunkBytes = 1;
        response.mChunkPause = std::chrono::milliseconds(10);
        return response;
    }
    if (request.mTarget == "/empty")
        return response;
    // The separators are there even without a body, so a GET of /a answers "GET /a " with a
    // trailing space.
    response.mBody = request.mMethod + " " + request.mTarget + " " + request.mBody;
    return response;
}

} // namespace

TEST_F(HttpFunctionsTest, AWaitingGetResumesWithExactlyOneString)
{
    LoopbackHttpServer server(&Echo);
    SetUrl(server.Url("/a"));
    // `count` puts the number of results in front, which tells a single nil from no result at all.
    // The extra argument 7 changes nothing.
    ASSERT_TRUE(Start("local function count(...) return select('#', ...), ... end\n"
                      "gCount, gBody = count(HttpGetAndWait(URL, 7))"));
    ASSERT_TRUE(UpdateUntilSet("gBody"));
    EXPECT_EQ(Global("gBody"), "GET /a ");
    EXPECT_EQ(Global("gCount"), "1");
    // One call makes one request; a silent retry would show here.
    ASSERT_EQ(server.RequestCount(), 1);
}

TEST_F(HttpFunctionsTest, AFailedWaitingRequestResumesWithNilAndOneLineAnEmptyBodyWithTheEmptyString)
{
    LoopbackHttpServer server(&Echo);
    struct Case {
        std::string url;
        const char* type;
        const char* line; // "" when there is none
    };
    const std::string where = "http://127.0.0.1:" + std::to_string(server.Port());
    // The empty-body row must stay last, because the check after the loop reads the `gBody` it
    // leaves.
    const Case cases[] = {
        {server.Url("/missing"), "nil", "HTTP POST {}/missing failed: the server answered 404"},
        {"file:///etc/passwd", "nil", "HTTP POST file:///etc/passwd failed: its address is not an http or https one"},
        {"", "nil", "HTTP POST (no address) failed: there is no address"},
        {server.Url("/empty"), "string", ""},
    };
    for (const Case& c : cases) {
        // Without the reset, the `gDone` of the case before would end the wait at once.
        Run("gDone = nil; gBody = nil");
        SetUrl(c.url);
        mCapture.Clear();
        ASSERT_TRUE(Start("local function count(...) return select('#', ...), ... end\n"
                          "gCount, gBody = count(HttpPostAndWait(URL, 'b'))\n"
                          "gType = type(gBody); gDone = 'yes'"));
        // Waits for `gDone` because `gBody` stays nil in the cases that fail.
        ASSERT_TRUE(UpdateUntilSet("gDone")) << c.url;
        EXPECT_EQ(Global("gCount"), "1") << c.url;
        EXPECT_EQ(Global("gType"), c.type) << c.url;
        std::string line = c.line;
        // Only the first row holds the placeholder, since the server's port is not known until it
        // runs; the other lines are compared as written.
        if (const size_t at = line.find("{}"); at != std::string::npos)
            line.replace(at, 2, where);
        EXPECT_EQ(ErrorLines(), line.empty() ? std::vector<std::string>{} : std::vector<std::string>{line}) << c.url;
    }
    EXPECT_EQ(Global("gBody"), "");
}

TEST_F(HttpFunctionsTest, APostCarriesItsBody)
{
    LoopbackHttpServer server(&Echo);
    SetUrl(server.Url("/post"));
    ASSERT_TRUE(Start("gBody = HttpPostAndWait(URL, 'a=1&b=%20')"));
    ASSERT_TRUE(UpdateUntilSet("gBody"));
    // The body arrives as written: `%20` and `&` are neither decoded nor escaped again.
    EXPECT_EQ(Global("gBody"), "POST /post a=1&b=%20");
}

TEST_F(HttpFunctionsTest, AnAsynchronousCallbackGetsTheBodyUnchanged)
{
    LoopbackHttpServer server(&Echo);
    SetUrl(server.Url("/percent"));
    Run("function OnBody(body) gBody = body; gType = type(body) end");
    ASSERT_TRUE(Start("HttpGetAsync(URL, 'OnBody')\ngReturned = 'yes'"));
    // Checked before the test pumps anything, so the call cannot have waited for its answer.
    EXPECT_EQ(Global("gReturned"), "yes") << "returned at once";
    ASSERT_TRUE(UpdateUntilSet("gBody"));
    EXPECT_EQ(Global("gBody"), "100% %s %d %%");
    EXPECT_EQ(Global("gType"), "string");
}

TEST_F(HttpFunctionsTest, APostWithoutACallbackIsStillMade)
{
    LoopbackHttpServer server(&Echo);
    SetUrl(server.Url("/quiet"));
    ASSERT_EQ(Run("HttpPostAsync(URL, nil, 5, 'the body')"), "");
    // Without a callback there is no global to wait for, so the test waits for the runner itself.
    ASSERT_TRUE(http_test::WaitForHttpRequests());
    ASSERT_EQ(server.RequestCount(), 1);
    EXPECT_EQ(server.Requests()[0].mBody, "the body");
    ScriptCallbackQueue::RunPending(L());
}

TEST_F(HttpFunctionsTest, TwoWaitingThreadsGetTheirOwnBodies)
{
    LoopbackHttpServer server(&Echo);
    SetUrl(server.Url(""));
    ASSERT_TRUE(Start("gFirst = HttpGetAndWait(URL .. '/first')"));
    ASSERT_TRUE(Start("gSecond = HttpGetAndWait(URL .. '/second')"));
    ASSERT_TRUE(UpdateUntilSet("gFirst"));
    ASSERT_TRUE(UpdateUntilSet("gSecond"));
    // The path in the body tells the two answers apart, so a swap between the threads would show.
    EXPECT_EQ(Global("gFirst"), "GET /first ");
    EXPECT_EQ(Global("gSecond"), "GET /second ");
}

TEST_F(HttpFunctionsTest, AKilledThreadsRequestEndsCleanly)
{
    LoopbackHttpServer server(&Echo);
    SetUrl(server.Url("/slow"));
    ASSERT_EQ(Run("gWaiter = ThreadStart(function() gBody = HttpGetAndWait(URL) end)"), "");
    Update();
    // The thread dies while the slow answer is still on its way.
    ASSERT_EQ(Run("ThreadKill(gWaiter); gWaiter = nil"), "");
    for (int i = 0; i < 3; ++i)
        Update();
    // The request must have ended before the poll below, which deals with the handler the dead
    // thread left behind.
    ASSERT_TRUE(http_test::WaitForHttpRequests());
    ScriptManager::PollOrphanedSleepHandlers();
    // This is how `Global` reads nil: the assignment after the wait never ran.
    EXPECT_EQ(Global("gBody"), "(not a string)");
    EXPECT_EQ(server.RequestCount(), 1);
}

TEST_F(HttpFunctionsTest, ARequestOutlivesTheScriptRuntime)
{
    LoopbackHttpServer server(&Echo);
    SetUrl(server.Url("/slow"));
    ASSERT_TRUE(Start("gBody = HttpGetAndWait(URL)"));
    ASSERT_EQ(Run("function OnBody(body) gLate = body end\nHttpGetAsync(URL, 'OnBody')"), "");
    // Both kinds of request, a waiting thread and a callback, are under way when the runtime goes.
    ScriptManager::Shutdown();
    ASSERT_TRUE(http_test::WaitForHttpRequests());
    // There is no Lua state now, so the answers that came in late have no function to call and the
    // queue is run with null.
    ScriptCallbackQueue::RunPending(nullptr);
    // Brings the runtime back before the fixture's own teardown.
    ASSERT_TRUE(ScriptManager::Initialize());
    EXPECT_EQ(server.RequestCount(), 2);
}

TEST_F(HttpFunctionsTest, JsonBothWays)
{
    ASSERT_EQ(Run("gText = HttpToJson({ a = 'x' })\n"
                  "gBack = HttpParseJson('{\"k\": [1, null, 2], \"10\": true}')\n"
                  "gSummary = #gBack.k .. ' ' .. gBack.k[2] .. ' ' .. tostring(gBack[10])\n"
                  "gNone = HttpToJson()"),
              "");
    EXPECT_EQ(Global("gText"), "{\n\t\"a\": \"x\"\n}\n");
    // The null is dropped and the 2 moves up, so the array has two elements and the second is 2.
    // The key "10" is found under the number 10.
    EXPECT_EQ(Global("gSummary"), "2 2 true");
    // No argument is written as JSON null.
    EXPECT_EQ(Global("gNone"), "null\n");
    mCapture.Clear();
    ASSERT_EQ(Run("local function count(...) return select('#', ...), ... end\n"
                  "gCount, gValue = count(HttpParseJson(''))\n"
                  "gType = type(gValue)"),
              "");
    // A failed parse gives one nil, not an empty result list.
    EXPECT_EQ(Global("gCount"), "1");
    EXPECT_EQ(Global("gType"), "nil");
    const auto lines = mCapture.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].text, "Error parsing JSON, empty or null string");
    mCapture.Clear();
    ASSERT_EQ(Run("gType = type(HttpParseJson('{\"a\": }'))"), "");
    EXPECT_EQ(Global("gType"), "nil");
    // The parser marks the place of the error; only that mark is looked for, not the full message.
    EXPECT_NE(AllConsoleText().find("(right here)"), std::string::npos) << AllConsoleText();
}

namespace {

// The fake online service: the three exchange steps and one signed resource.
struct FakeService {
    // When true, the first step answers with a token but leaves out `oauth_token_secret`.
    bool mbTokenLacksSecret = false;

    Response operator()(const Request& request) const
    {
        Response response;
        // Cuts off the query. Without a '?' `find` gives npos and `substr` keeps the whole target.
        const std::string path = request.mTarget.substr(0, request.mTarget.find('?'));
        if (path == "/1/auth/request_token") {
            response.mBody = mbTokenLacksSecret ? "oauth_token=rt" : "oauth_token=rt&oauth_token_secret=rts";
        } else if (path == "/1/auth/authorize_admin") {
            // The '&' and the space would break a form body if the client sent the verifier on
            // unescaped.
            response.mBody = "{\"oauth_verifier\": \"v&1 2\"}";
        } else if (path == "/1/auth/access_token") {
            response.mBody = std::string("oauth_token=at&oauth_token_secret=") + kAccessSecret;
        } else if (path == "/data" && !request.Header("Authorization").empty()) {
            response.mBody = "signed data";
        } else {
            // A /data request without an Authorization header ends here too, like an unknown path.
            response.mStatus = 403;
        }
        return response;
    }
};

} // namespace

TEST_F(HttpFunctionsTest, ASignedRequestMakesTheExchangeThenTheRequest)
{
    LoopbackHttpServer server(FakeService{}, true);
    ScopedEnv env;
    // The client learns of the test server's certificate through this variable, so it is set
    // before the first request.
    env.Set("VELMORA_HTTP_CA_FILE", server.CaFile().c_str());
    // The service and the signed address share one origin, without which signing is refused.
    WriteSettings(server.Url(""));
    SetUrl(server.Url("/data?x=1"));
    ASSERT_TRUE(Start("gBody = HttpSignedGetAndWait(URL)"));
    ASSERT_TRUE(UpdateUntilSet("gBody"));
    EXPECT_EQ(Global("gBody"), "signed data");

    const auto requests = server.Requests();
    // Stops the test here if the count is off, because the checks below index all four requests.
    ASSERT_EQ(requests.size(), 4u);
    const char* paths[] = {"/1/auth/request_token", "/1/auth/authorize_admin", "/1/auth/access_token", "/data?x=1"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(requests[i].mTarget, paths[i]) << i;
        // The three exchange steps are POSTs whatever the script asked for; only the last request
        // uses the script's own method.
        EXPECT_EQ(requests[i].mMethod, i < 3 ? "POST" : "GET") << i;
    }
    // The verifier travels escaped in the signed body of the third step.
    EXPECT_NE(requests[2].mBody.find("oauth_verifier=v%261%202"), std::string::npos) << requests[2].mBody;
    EXPECT_NE(requests[1].mBody.find("oauth_token=rt"), std::string::npos) << requests[1].mBody;
    // The header: the realm first, the oauth_ parameters, the signature last;
    // the query takes no part in it.
    const std::string header = requests[3].Header("Authorization");
    // `rfind` from position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ(header.rfind("OAuth%20realm=\"\", oauth_", 0), 0u) << header;
    EXPECT_NE(header.find("oauth_token=\"at\""), std::string::npos) << header;
    EXPECT_NE(header.find("oauth_signature_method=\"PLAINTEXT\""), std::string::npos) << header;
    const size_t signature = header.find("oauth_signature=\"");
    ASSERT_NE(signature, std::string::npos) << header;
    // A further parameter would follow the signature's closing quote after a comma, so finding
    // none proves it is last.
    EXPECT_EQ(header.find("\", ", signature), std::string::npos) << "the signature is last: " << header;
    // The address ends in "?x=1", so "x=" would appear if the query were copied into the header.
    EXPECT_EQ(header.find("x="), std::string::npos) << header;

    // Neither secret reaches the console.
    const std::string console = AllConsoleText();
    EXPECT_EQ(console.find(kConsumerSecret), std::string::npos);
    EXPECT_EQ(console.find(kAccessSecret), std::string::npos);
}

TEST_F(HttpFunctionsTest, ATokenAnswerLackingANameEndsTheExchange)
{
    FakeService service;
    service.mbTokenLacksSecret = true;
    LoopbackHttpServer server(service, true);
    ScopedEnv env;
    env.Set("VELMORA_HTTP_CA_FILE", server.CaFile().c_str());
    WriteSettings(server.Url(""));
    SetUrl(server.Url("/data"));
    mCapture.Clear();
    ASSERT_TRUE(Start("gType = type(HttpSignedPostAndWait(URL, 'b'))"));
    // `type` turns even a nil result into the string "nil", so this global is set on failure too.
    ASSERT_TRUE(UpdateUntilSet("gType"));
    EXPECT_EQ(Global("gType"), "nil");
    // Only the first step was made; the exchange stops at the bad answer and /data is never asked
    // for.
    EXPECT_EQ(server.RequestCount(), 1);
    // One line carries the whole chain of causes: the request, the exchange and the step that
    // failed.
    const std::string line = "HTTP signed POST " + server.Url("/data") +
                             " failed: the OAuth exchange failed: the request token: its answer is not what it must be";
    EXPECT_EQ(ErrorLines(), std::vector<std::string>{line});
}

TEST_F(HttpFunctionsTest, SigningIsRefusedWithoutHttpsToTheServicesHost)
{
    LoopbackHttpServer server(FakeService{}, true);
    ScopedEnv env;
    env.Set("VELMORA_HTTP_CA_FILE", server.CaFile().c_str());
    struct Case {
        std::string mService;
        std::string mUrl;
        bool mbSecret;
        // The number of lines on all channels together, not only on "ScriptError".
        size_t mLines;
    };
    const std::string https = server.Url("");
    const std::string plain = "http://localhost:" + std::to_string(server.Port());
    // In turn: a service address that is plain http, another name for the host on the same port, a
    // plain http request to an https service, and a missing consumer secret.
    const Case cases[] = {
        {plain, plain + "/data", true, 1},
        {https, "https://127.0.0.1:" + std::to_string(server.Port()) + "/data", true, 1},
        {https, plain + "/data", true, 1},
        // The missing setting's own line, then the request's.
        {https, https + "/data", false, 2},
    };
    for (const Case& c : cases) {
        WriteSettings(c.mService, c.mbSecret);
        // `WriteSettings` leaves the secret of the earlier rows in the store, so it has to be
        // overwritten here.
        if (!c.mbSecret)
            SettingsStore::GetProcessStore()->Write(HttpOAuthSettings::kKeyPath, HttpOAuthSettings::kConsumerSecret,
                                                    "");
        SetUrl(c.mUrl);
        mCapture.Clear();
        Run("gType = nil");
        ASSERT_TRUE(Start("gType = type(HttpSignedGetAndWait(URL))"));
        ASSERT_TRUE(UpdateUntilSet("gType"));
        EXPECT_EQ(Global("gType"), "nil") << c.mService << " " << c.mUrl;
        EXPECT_EQ(mCapture.Lines().size(), c.mLines) << AllConsoleText();
        EXPECT_NE(AllConsoleText().find("failed: not signed: "), std::string::npos) << AllConsoleText();
    }
    // The refusal comes before the exchange as well, so not even a token request was sent.
    EXPECT_EQ(server.RequestCount(), 0);
}

// The secrets travel in clear inside TLS: only to the service's own origin.
// Another port of the service's host is refused before anything is sent; the
// service's own port is signed.
TEST_F(HttpFunctionsTest, ASignedRequestGoesOnlyToTheServicesOwnPort)
{
    LoopbackHttpServer service(FakeService{}, true);
    // It could answer /data just as well, so only the client's own check keeps the request away.
    LoopbackHttpServer other(FakeService{}, true);
    ScopedEnv env;
    env.Set("VELMORA_HTTP_CA_FILE", service.CaFile().c_str());
    WriteSettings(service.Url(""));

    for (const char* form : {"HttpSignedGetAndWait(URL)", "HttpSignedPostAndWait(URL, 'b')"}) {
        SCOPED_TRACE(form);
        SetUrl(other.Url("/data"));
        mCapture.Clear();
        Run("gType = nil");
        ASSERT_TRUE(Start(std::string("gType = type(") + form + ")"));
        ASSERT_TRUE(UpdateUntilSet("gType"));
        EXPECT_EQ(Global("gType"), "nil");
        EXPECT_NE(AllConsoleText().find("failed: not signed: the request is not https to the service's host and port"),
                  std::string::npos)
            << AllConsoleText();
    }
    // A request sent by mistake would have ended by now and be counted below.
    ASSERT_TRUE(http_test::WaitForHttpRequests());
    EXPECT_EQ(other.RequestCount(), 0);
    EXPECT_EQ(service.RequestCount(), 0);

    SetUrl(service.Url("/data"));
    Run("gBody = nil");
    ASSERT_TRUE(Start("gBody = HttpSignedGetAndWait(URL)"));
    ASSERT_TRUE(UpdateUntilSet("gBody"));
    EXPECT_EQ(Global("gBody"), "signed data");
    // Three exchange steps and the signed request itself.
    EXPECT_EQ(service.RequestCount(), 4);
    EXPECT_EQ(other.RequestCount(), 0);
    const std::string console = AllConsoleText();
    EXPECT_EQ(console.find(kConsumerSecret), std::string::npos);
}

namespace {

// Answers that no script should take for a body, by path; "/held" is kept
// unanswered until the test lets it go.
struct HostileService {
    // Pointers into the test's own locals, so copies of this object share one lock and flag. The
    // locals must outlive the server; the tests declare them before it.
    std::mutex* mpLock;
    std::condition_variable* mpRelease;
    // Read and written only with `mpLock` held.
    bool* mpReleased;

    Response operator()(const Request& request) const
    {
        Response response;
        const std::string& path = request.mTarget;
        if (path == "/held") {
            std::unique_lock<std::mutex> lock(*mpLock);
            // Bounded only so that a broken test cannot hang the run.
            mpRelease->wait_for(lock, std::chrono::minutes(5), [this] { return *mpReleased; });
            response.mBody = "too late";
        } else if (path == "/empty") {
        } else if (path == "/cut") {
            // The server's own length is left out and 100 is announced instead, while only ten
            // bytes follow before the connection closes.
            response.mbNoContentLength = true;
            response.mHeaderLines.push_back("Content-Length: 100");
            response.mBody = "only ten..";
            response.mbClose = true;
        } else if (path == "/huge") {
            // One byte over the limit: 16777217 bytes where 16777216 are allowed.
            response.mBody.assign(HttpFetch::kMaxStringBody + 1, 'h');
        } else if (path == "/elsewhere" || path == "/file" || path == "/loop") {
            response.mStatus = 302;
            response.mReason = "Found";
            // The targets are another host, a local file and the same path again, which would go
            // round without end if redirects were followed.
            response.mHeaderLines.push_back(path == "/elsewhere" ? "Location: http://example.com/"
                                            : path == "/file"    ? "Location: file:///etc/passwd"
                                                                 : "Location: /loop");
        } else if (path == "/negative") {
            response.mbNoContentLength = true;
            response.mHeaderLines.push_back("Content-Length: -5");
            response.mBody = "body";
            response.mbClose = true;
        } else if (path == "/header") {
            // A single header line of more than 204800 characters.
            response.mHeaderLines.push_back("X-Filler: " + std::string(200 * 1024, 'x'));
            response.mBody = "body";
        } else if (path == "/teapot") {
            response.mStatus = 418;
            response.mReason = "I'm a teapot";
            response.mBody = "short and stout";
        } else {
            response.mBody = "fast";
        }
        return response;
    }
};

} // namespace

// Each reply that brings no body is one line naming its cause and nil for
// the script (its callback gets no argument); an empty body is "".
TEST_F(HttpFunctionsTest, HostileRepliesGiveNilAndOneLineEachAnEmptyBodyGivesTheEmptyString)
{
    std::mutex lock;
    std::condition_variable release;
    // Nothing is held back until the time-out part at the end sets this to false.
    bool released = true;
    LoopbackHttpServer server(HostileService{&lock, &release, &released});
    struct Case {
        const char* path;
        const char* cause; // "" for a body
    };
    const Case cases[] = {
        {"/empty", ""},
        {"/cut", "the body was cut off"},
        {"/huge", "the body is over 16777216 bytes"},
        {"/elsewhere", "the server answered 302, a redirect, which is not followed"},
        {"/file", "the server answered 302, a redirect, which is not followed"},
        {"/loop", "the server answered 302, a redirect, which is not followed"},
        {"/negative", "Invalid Content-Length"},
        {"/header", "header"},
        {"/teapot", "the server answered 418"},
    };
    // Taking `...` tells a call without arguments from one with nil. `gCount` is a number in both
    // cases, so the wait ends on failures too.
    Run("function OnReply(...) gCount = select('#', ...); gBody = ...; gType = type(gBody) end");
    for (const Case& c : cases) {
        SetUrl(server.Url(c.path));
        Run("gCount = nil; gBody = nil; gType = nil");
        mCapture.Clear();
        ASSERT_EQ(Run("HttpGetAsync(URL, 'OnReply')"), "");
        ASSERT_TRUE(UpdateUntilSet("gCount")) << c.path;
        const std::vector<std::string> lines = ErrorLines();
        // An empty cause marks the one row that brings a body.
        if (*c.cause == 0) {
            EXPECT_EQ(Global("gType"), "string") << c.path;
            EXPECT_EQ(Global("gBody"), "") << c.path;
            EXPECT_TRUE(lines.empty()) << c.path << ": " << AllConsoleText();
            continue;
        }
        EXPECT_EQ(Global("gCount"), "0") << c.path;
        EXPECT_EQ(Global("gType"), "nil") << c.path;
        // Must be exactly one, since the checks below index the first line.
        ASSERT_EQ(lines.size(), 1u) << c.path << ": " << AllConsoleText();
        EXPECT_EQ(lines[0].rfind("HTTP GET " + server.Url(c.path) + " failed: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.cause), std::string::npos) << lines[0];
    }
    // A time-out, and a host nobody listens on, the same way.
    mCapture.Clear();
    // Uses the fetch class directly, as the time limit is set on the object; the call blocks this
    // thread until it gives up.
    HttpFetch timed;
    timed.SetTimeoutMs(200);
    {
        std::lock_guard<std::mutex> hold(lock);
        released = false;
    }
    // The returned text is empty on failure, like an empty body, so the cause has to be asked for
    // separately.
    EXPECT_EQ(timed.ToString(String(server.Url("/held").c_str()), eHttpGet), "");
    EXPECT_EQ(timed.GetFailure().ToStdString(), "no answer within 200 ms");
    {
        std::lock_guard<std::mutex> hold(lock);
        // Setting the flag under the lock means the waiting handler cannot miss the wake-up. Left
        // held, it would keep its server thread for up to five minutes.
        released = true;
    }
    release.notify_all();
}

// Three requests a server never answers, then a fast one: the fast one is
// served and answered while the others are still held; quitting cancels the
// held ones (one line each), and their callbacks never run.
TEST_F(HttpFunctionsTest, RequestsRunSideBySideAndQuittingCancelsThoseInFlight)
{
    std::mutex lock;
    std::condition_variable release;
    bool released = false;
    LoopbackHttpServer server(HostileService{&lock, &release, &released});
    Run("gSlow = 0\n"
        "function OnSlow() gSlow = gSlow + 1 end\n"
        "function OnFast(body) gFast = body end");
    SetUrl(server.Url(""));
    // The held requests go first, so if requests were served one after another the fast one would
    // never be answered.
    ASSERT_EQ(Run("for i = 1, 3 do HttpGetAsync(URL .. '/held', 'OnSlow') end\n"
                  "HttpGetAsync(URL .. '/fast', 'OnFast')"),
              "");
    ASSERT_TRUE(UpdateUntilSet("gFast"));
    EXPECT_EQ(Global("gFast"), "fast");
    EXPECT_EQ(Global("gSlow"), "0");
    // The server sees all four before it answers any of the held ones (the
    // fast one may be answered before the last held one has arrived; the
    // wait only guards against a hang).
    for (int i = 0; i < 2000 && server.RequestCount() < 4; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(server.RequestCount(), 4);
    // The fast request has left the count; only the held ones remain.
    EXPECT_EQ(HttpRequestRunner::GetInFlightCount(), 3);

    mCapture.Clear();
    // Returns how many requests it cancelled.
    EXPECT_EQ(HttpRequestRunner::CancelAll("the game is quitting"), 3);
    const std::string line = "HTTP GET " + server.Url("/held") + " cancelled: the game is quitting";
    EXPECT_EQ(ErrorLines(), (std::vector<std::string>{line, line, line}));
    // Ended without an answer: the workers are free before the server is.
    ASSERT_TRUE(http_test::WaitForHttpRequests());
    // Several rounds give a callback queued by mistake the chance to run and be counted in
    // `gSlow`.
    for (int i = 0; i < 3; ++i) {
        Update();
        ScriptCallbackQueue::RunPending(L());
    }
    EXPECT_EQ(Global("gSlow"), "0");
    // Still three: the cancelled requests do not report a second time when their workers end.
    EXPECT_EQ(ErrorLines().size(), 3u);
    {
        // The server's handlers are still waiting although the client has gone; they are let go so
        // the server can stop.
        std::lock_guard<std::mutex> hold(lock);
        released = true;
    }
    release.notify_all();
}
