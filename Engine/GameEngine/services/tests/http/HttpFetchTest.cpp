/*
 * Exercises HttpFetch against a server on this machine, and HttpHeaderCollector with lines handed
 * to it directly. A fetch test gives the server a lambda that answers requests, calls ToString or
 * ToFile, and checks the returned text or the file in a temporary folder. The requests the server
 * recorded show what was sent, or that nothing was; GetFailure and the captured console lines tell
 * the cause and the course. The fixture starts and stops the global HTTP state around each test,
 * and the fetches are locals of the test body, so they are gone before TearDown.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "core/checksum/MD5.h"
#include "filesys/DirectoryPosix.h"
#include "filesys/FileSysBase.h"
#include "Platform/os/PosixFileSystem.h"
#include "services/http/HttpFetch.h"
#include "services/http/HttpHeaderCollector.h"
#include "support/ConsoleCapture.h"
#include "support/LoopbackHttpServer.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

using velmora_test::ConsoleCapture;
using velmora_test::ConsoleLine;
using velmora_test::LoopbackHttpServer;
using velmora_test::ScopedEnv;
using velmora_test::TempDir;
using Response = LoopbackHttpServer::Response;
using Request = LoopbackHttpServer::Request;

namespace {

std::string Md5Hex(const std::string& bytes)
{
    unsigned char digest[16];
    MD5Digest(bytes.data(), bytes.size(), digest);
    // Two digits for each of the 16 bytes and a closing zero, which the conversion to std::string
    // relies on.
    char text[33];
    MD5ToHex(digest, text, sizeof text);
    return text;
}

// The 1000 bytes repeat the alphabet, so the letter depends on the position: byte 300 is 'o' (300
// % 26 = 14). A piece written at a wrong offset therefore changes the contents and the MD5, unless
// it is off by a multiple of 26.
std::string Resource()
{
    std::string bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += char('a' + i % 26);
    return bytes;
}

// Answers GET /file with the resource, honouring "bytes=N-" ranges with 206
// unless told to ignore them, and 304 when the tag matches.
Response FileAnswer(const Request& request, bool honourRange = true)
{
    Response response;
    const std::string body = Resource();
    response.mHeaderLines.push_back("ETag: \"v1\"");
    // The tag is looked at before the range, so a matching tag gives 304 without a body even when
    // a range was asked for.
    if (request.Header("If-None-Match") == "\"v1\"") {
        response.mStatus = 304;
        response.mReason = "Not Modified";
        return response;
    }
    const std::string range = request.Header("Range");
    if (honourRange && range.rfind("bytes=", 0) == 0) {
        // The number is read up to the '-': "bytes=300-" gives 300, and the answer is the 700
        // bytes from there on.
        const size_t from = std::stoul(range.substr(6));
        response.mStatus = 206;
        response.mReason = "Partial Content";
        // The end of a Content-Range is inclusive, hence the size less one: "bytes 300-999/1000".
        response.mHeaderLines.push_back("Content-Range: bytes " + std::to_string(from) + "-" +
                                        std::to_string(body.size() - 1) + "/" + std::to_string(body.size()));
        response.mBody = body.substr(from);
        return response;
    }
    response.mBody = body;
    return response;
}

class HttpFetchTest : public ::testing::Test {
protected:
    HttpFetchTest() { mDir.Init(PosixFileSystem::ToEngineFolder(mTemp.path()), false, 0); }
    void SetUp() override { HttpFetch::GlobalInit(); }
    void TearDown() override { HttpFetch::GlobalShutdown(); }

    // Reads in binary mode, so the bytes compare exactly. A file that does not exist reads as an
    // empty string, the same as an empty file.
    std::string ReadFile(const std::string& name)
    {
        std::ifstream in(mTemp.path() + "/" + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    ConsoleCapture mCapture;
    FileSysBase mFs;
    // Members are destroyed in reverse order, so mDir goes before the TempDir whose path it was
    // given. Keep mTemp declared ahead of it.
    TempDir mTemp;
    DirectoryPosix mDir;
};

} // namespace

TEST_F(HttpFetchTest, TheEntityTagIsAlwaysSentAndClearedAfterwards)
{
    LoopbackHttpServer server([](const Request&) {
        Response response;
        response.mBody = "body";
        return response;
    });
    HttpFetch fetch;
    EXPECT_EQ(fetch.ToString(server.Url("/a").c_str(), eHttpGet), String("body"));
    // The tag is set without quotes and the fetch adds them: the server sees "abc" in quotes. It
    // serves one request only and is empty afterwards, so a caller sets it again for the next.
    fetch.mEtag = "abc";
    EXPECT_EQ(fetch.ToString(server.Url("/b").c_str(), eHttpGet), String("body"));
    EXPECT_TRUE(fetch.mEtag.empty());
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].HasHeader("If-None-Match"));
    EXPECT_EQ(requests[0].Header("If-None-Match"), "\"\"");
    EXPECT_EQ(requests[1].Header("If-None-Match"), "\"abc\"");
    EXPECT_EQ(requests[0].mMethod, "GET");
    // The request was made here, on the main thread: its lines are logged.
    const std::vector<ConsoleLine> lines = mCapture.Lines();
    // Both requests log, so there may be more than two lines; only the first request's lines are
    // compared, in their order.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "   - New content eTag: ''");
    EXPECT_EQ(lines[1].text, "   - Writing 4 bytes to string");
}

TEST_F(HttpFetchTest, MethodsAndBodies)
{
    LoopbackHttpServer server([](const Request& request) {
        Response response;
        // The server echoes the method and the body, so one comparison of the text checks both.
        response.mBody = request.mMethod + ":" + request.mBody;
        return response;
    });
    HttpFetch fetch;
    // "%2" is an incomplete percent escape: the body has to arrive byte for byte, neither decoded
    // nor encoded again.
    const String body = "x=1&y=%2";
    EXPECT_EQ(fetch.ToString(server.Url("/p").c_str(), eHttpPost, &body), String("POST:x=1&y=%2"));
    EXPECT_EQ(fetch.ToString(server.Url("/p").c_str(), eHttpPut, &body), String("PUT:x=1&y=%2"));
    const String empty;
    EXPECT_EQ(fetch.ToString(server.Url("/p").c_str(), eHttpGet, &empty), String("GET:"));
    EXPECT_EQ(fetch.ToString(server.Url("/p").c_str(), eHttpGet), String("GET:"));
    // No body given: an empty one, never standard input.
    EXPECT_EQ(fetch.ToString(server.Url("/p").c_str(), eHttpPost), String("POST:"));
    const std::vector<String> extra = {"X-Test: yes"};
    // The returned text does not matter here; the header is checked in what the server recorded
    // last.
    fetch.ToString(server.Url("/h").c_str(), eHttpGet, nullptr, &extra);
    EXPECT_EQ(server.Requests().back().Header("X-Test"), "yes");
    EXPECT_STREQ(HttpFetch::GetMethodName(eHttpPut), "PUT");
    // A number that is no method has a null name, so a caller must check before using it as text.
    EXPECT_EQ(HttpFetch::GetMethodName(3), nullptr);
}

TEST_F(HttpFetchTest, FailuresGiveEmptyText)
{
    LoopbackHttpServer server([](const Request& request) {
        Response response;
        if (request.mTarget == "/404") {
            response.mStatus = 404;
            response.mBody = "missing";
        } else if (request.mTarget == "/empty") {
            response.mBody = "";
        } else if (request.mTarget == "/big") {
            // One byte past the limit for text. The result is expected to be empty, not the body
            // cut to the limit.
            response.mBody.assign(HttpFetch::kMaxStringBody + 1, 'b');
        }
        return response;
    });
    HttpFetch fetch;
    // The 404 comes with a body, so the empty text shows that an error page is dropped rather than
    // returned as content.
    EXPECT_EQ(fetch.ToString(server.Url("/404").c_str(), eHttpGet), String());
    EXPECT_EQ(fetch.ToString(server.Url("/empty").c_str(), eHttpGet), String());
    EXPECT_EQ(fetch.ToString(server.Url("/big").c_str(), eHttpGet), String());
    EXPECT_EQ(fetch.ToString("", eHttpGet), String());
    // Nothing is expected to listen on port 1, so this case fails while connecting, before any
    // answer.
    EXPECT_EQ(fetch.ToString("http://127.0.0.1:1/closed", eHttpGet), String());
}

TEST_F(HttpFetchTest, NotModifiedLeavesTextAndFileUntouched)
{
    LoopbackHttpServer server([](const Request& request) { return FileAnswer(request); });
    HttpFetch fetch;
    fetch.mEtag = "v1";
    EXPECT_EQ(fetch.ToString(server.Url("/file").c_str(), eHttpGet), String());
    mTemp.WriteFile("kept.bin", "old contents");
    // The request above used up the tag. Without setting it again the server would answer 200 with
    // the whole resource, and the file would not be put to the test.
    fetch.mEtag = "v1";
    // False covers "not modified" as well as an error: nothing was written and no hash was made,
    // so a caller cannot take false to mean that the old file is bad.
    EXPECT_FALSE(fetch.ToFile(server.Url("/file").c_str(), &mDir, "kept.bin"));
    EXPECT_EQ(ReadFile("kept.bin"), "old contents");
    EXPECT_TRUE(fetch.mContentHash.empty());
    // Both requests reached the server, so the untouched text and file come from its 304 and not
    // from a refusal to ask.
    EXPECT_EQ(server.RequestCount(), 2);
}

TEST_F(HttpFetchTest, ADownloadHashesTheWholeFileAndReadsTheTag)
{
    LoopbackHttpServer server([](const Request& request) { return FileAnswer(request); });
    HttpFetch fetch;
    ASSERT_TRUE(fetch.ToFile(server.Url("/file").c_str(), &mDir, "whole.bin"));
    EXPECT_EQ(ReadFile("whole.bin"), Resource());
    EXPECT_EQ(std::string(fetch.mContentHash.c_str()), Md5Hex(Resource()));
    // The server sends the tag in quotes and ParseETag returns it without them, the form mEtag
    // takes for the next request.
    EXPECT_EQ(fetch.ParseETag(), String("v1"));
    EXPECT_EQ(mCapture.Lines().back().text, "   - Writing 1000 bytes to 'whole.bin'");
}

TEST_F(HttpFetchTest, AResumedDownloadSendsItsRangeAndHashesTheWholeFile)
{
    LoopbackHttpServer server([](const Request& request) { return FileAnswer(request); });
    // The first 300 of 1000 bytes are on disk. Together with the expected size they make the fetch
    // ask from byte 300, the first one missing.
    mTemp.WriteFile("part.bin", Resource().substr(0, 300));
    HttpFetch fetch;
    fetch.SetExpectedSize(1000);
    ASSERT_TRUE(fetch.ToFile(server.Url("/file").c_str(), &mDir, "part.bin"));
    ASSERT_EQ(server.RequestCount(), 1);
    EXPECT_EQ(server.Requests()[0].Header("Range"), "bytes=300-");
    EXPECT_EQ(ReadFile("part.bin"), Resource());
    // The hash covers the 300 bytes that were there and the 700 received; hashing only the
    // received part would give another value.
    EXPECT_EQ(std::string(fetch.mContentHash.c_str()), Md5Hex(Resource()));
    EXPECT_EQ(mCapture.Lines().front().text, "   (Resuming from 300)");
    // The expected size holds for one request. A caller who reuses the fetch sets it again each
    // time, as the tests below do.
    EXPECT_FALSE(fetch.mExpectSize);
}

TEST_F(HttpFetchTest, AWholeAnswerToARangeFailsAndKeepsThePartialFile)
{
    // With false the server ignores the range and answers 200 with all 1000 bytes. Appended to the
    // 300 on disk they would make a file of 1300.
    LoopbackHttpServer server([](const Request& request) { return FileAnswer(request, false); });
    mTemp.WriteFile("part.bin", Resource().substr(0, 300));
    HttpFetch fetch;
    fetch.SetExpectedSize(1000);
    EXPECT_FALSE(fetch.ToFile(server.Url("/file").c_str(), &mDir, "part.bin"));
    // The partial file stays as it was, so a later attempt can still resume from byte 300.
    EXPECT_EQ(ReadFile("part.bin"), Resource().substr(0, 300));
    EXPECT_TRUE(fetch.mContentHash.empty());
}

TEST_F(HttpFetchTest, ExpectedSizesDecideWhetherToAsk)
{
    LoopbackHttpServer server([](const Request& request) { return FileAnswer(request); });
    HttpFetch fetch;
    // Zero: no request, an empty file, the hash of no bytes.
    mTemp.WriteFile("zero.bin", "stale");
    fetch.SetExpectedSize(0);
    EXPECT_TRUE(fetch.ToFile(server.Url("/file").c_str(), &mDir, "zero.bin"));
    EXPECT_EQ(ReadFile("zero.bin"), "");
    EXPECT_EQ(fetch.mContentHash, String("d41d8cd98f00b204e9800998ecf8427e"));
    // The size the file has already: no request, the file's hash.
    mTemp.WriteFile("done.bin", Resource());
    fetch.SetExpectedSize(1000);
    EXPECT_TRUE(fetch.ToFile(server.Url("/file").c_str(), &mDir, "done.bin"));
    EXPECT_EQ(std::string(fetch.mContentHash.c_str()), Md5Hex(Resource()));
    // The count covers both cases above: the empty file and the complete one were settled from the
    // expected size and the disk alone.
    EXPECT_EQ(server.RequestCount(), 0);
    // Longer than expected: written again from the start.
    mTemp.WriteFile("long.bin", Resource() + "extra");
    // The file has 1005 bytes where 1000 are expected, so there is nothing to resume: the request
    // carries no range and the five extra bytes must be gone afterwards.
    fetch.SetExpectedSize(1000);
    EXPECT_TRUE(fetch.ToFile(server.Url("/file").c_str(), &mDir, "long.bin"));
    ASSERT_EQ(server.RequestCount(), 1);
    EXPECT_FALSE(server.Requests()[0].HasHeader("Range"));
    EXPECT_EQ(ReadFile("long.bin"), Resource());
    // A body past the expected size is cut off.
    fetch.SetExpectedSize(100);
    // The server offers 1000 bytes against the 100 expected. The download fails and leaves no
    // hash, so the cut file cannot pass for a complete one.
    EXPECT_FALSE(fetch.ToFile(server.Url("/file").c_str(), &mDir, "short.bin"));
    EXPECT_TRUE(fetch.mContentHash.empty());
    EXPECT_EQ(fetch.GetFailure(), String("the download passes its 100 bytes"));
}

// Without an expected size a download still stops: at the maximum, which
// is the most a file of the engine holds unless set lower.
TEST_F(HttpFetchTest, ADownloadWithoutASizeStopsAtTheMaximum)
{
    LoopbackHttpServer server([](const Request& request) { return FileAnswer(request); });
    HttpFetch fetch;
    // This is 2,147,483,647, the largest value of a signed 32-bit integer.
    EXPECT_EQ(HttpFetch::kMaxFileBody, 0x7FFFFFFFu);
    // One byte less than the resource, while the call below allows exactly 1000: together they pin
    // the limit as inclusive.
    fetch.SetMaxFileSize(999);
    EXPECT_FALSE(fetch.ToFile(server.Url("/file").c_str(), &mDir, "capped.bin"));
    // How much was written before the stop is left open; the file just must not pass the limit.
    EXPECT_LE(ReadFile("capped.bin").size(), 999u);
    EXPECT_EQ(fetch.GetFailure(),
              String("the download passes its 999 bytes, the most a download without a size may take"));
    // The bound holds for later requests of the same fetch, exactly at the
    // size allowed too.
    fetch.SetMaxFileSize(1000);
    EXPECT_TRUE(fetch.ToFile(server.Url("/file").c_str(), &mDir, "capped.bin"));
    EXPECT_EQ(ReadFile("capped.bin"), Resource());
    // A success clears the cause the failed download left, so the text always belongs to the
    // latest request.
    EXPECT_TRUE(fetch.GetFailure().empty());
}

// Every failure says why, in a few words.
TEST_F(HttpFetchTest, AFailedRequestNamesItsCause)
{
    LoopbackHttpServer server([](const Request& request) {
        Response response;
        if (request.mTarget == "/gone") {
            response.mStatus = 410;
            response.mReason = "Gone";
        } else if (request.mTarget == "/moved") {
            response.mStatus = 301;
            response.mReason = "Moved Permanently";
            // If the redirect were followed, the fetch would try port 1 and report a different
            // cause from the one expected below.
            response.mHeaderLines.push_back("Location: http://127.0.0.1:1/");
        }
        return response;
    });
    ScopedEnv env;
    // This setting is what refuses example.com in the table, so the case needs no network and no
    // outside host is contacted.
    env.Set("VELMORA_HTTP_LOOPBACK_ONLY", "1");
    struct Case {
        std::string url;
        const char* cause;
    };
    const Case cases[] = {
        {server.Url("/gone"), "the server answered 410"},
        {server.Url("/moved"), "the server answered 301, a redirect, which is not followed"},
        {"ftp://127.0.0.1/x", "its address is not an http or https one"},
        {"http://example.com/x", "only the loopback host may be reached here"},
        {"http://127.0.0.1:" + std::to_string(server.Port()) + "/a\r\nX: y", "its address holds a line break"},
        {"", "there is no address"},
    };
    HttpFetch fetch;
    for (const Case& c : cases) {
        EXPECT_EQ(fetch.ToString(c.url.c_str(), eHttpGet), String()) << c.url;
        // The cause is compared word for word, so changing a message in the fetch means changing
        // this table too.
        EXPECT_EQ(fetch.GetFailure().ToStdString(), c.cause) << c.url;
    }
    // An empty body is an answer, not a failure.
    EXPECT_EQ(fetch.ToString(server.Url("/empty").c_str(), eHttpGet), String());
    // ToString returns empty text both for an empty body and for a failure; only GetFailure tells
    // the two apart.
    EXPECT_TRUE(fetch.GetFailure().empty()) << fetch.GetFailure().c_str();
    // ToFile is stricter than ToString: the same empty answer counts as a failure here.
    EXPECT_FALSE(fetch.ToFile(server.Url("/empty").c_str(), &mDir, "empty.bin"));
    EXPECT_EQ(fetch.GetFailure(), String("the body is empty"));
    EXPECT_FALSE(fetch.ToFile(server.Url("/x").c_str(), &mDir, "../outside.bin"));
    EXPECT_EQ(fetch.GetFailure(), String("its file name leaves its folder"));
}

// A cancel flag set from another thread ends a transfer that waits on a
// silent server at once (WakeAll), and refuses the fetch's next request.
TEST_F(HttpFetchTest, ACancelledTransferEndsWithoutItsAnswer)
{
    // Declared before the server because its handler holds a reference to it; locals are destroyed
    // in reverse order, so the flag outlives the server.
    std::atomic<bool> answer{false};
    LoopbackHttpServer server([&answer](const Request&) {
        // Bounded only so that a broken test cannot hang the run.
        for (int i = 0; i < 30000 && !answer.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Response response;
        response.mBody = "late";
        return response;
    });
    std::atomic<bool> cancel{false};
    HttpFetch fetch;
    fetch.SetCancelFlag(&cancel);
    std::thread canceller([&] {
        // Waits until the request has arrived, so the cancel meets a transfer under way. Set
        // earlier, it would only test the refusal of a request not yet sent.
        while (server.RequestCount() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        cancel.store(true);
        HttpFetch::WakeAll();
    });
    EXPECT_EQ(fetch.ToString(server.Url("/wait").c_str(), eHttpGet), String());
    // Joined before the checks, so no other thread is still using the flag or the server's count.
    canceller.join();
    EXPECT_TRUE(fetch.WasCancelled());
    EXPECT_EQ(fetch.GetFailure(), String("cancelled"));
    // The flag is still set, so this request is refused before it is sent; the count of 1 below
    // confirms it.
    EXPECT_FALSE(fetch.ToFile(server.Url("/wait").c_str(), &mDir, "never.bin"));
    EXPECT_EQ(fetch.GetFailure(), String("cancelled"));
    EXPECT_EQ(server.RequestCount(), 1);
    // Lets the handler go, which would otherwise sleep on for up to 300 seconds (30000 rounds of
    // 10 ms).
    answer.store(true);
}

TEST_F(HttpFetchTest, ASlowBodyHitsItsTimeOut)
{
    LoopbackHttpServer server([](const Request&) {
        Response response;
        // 200 bytes sent one at a time with 50 ms between them take about 10 seconds. Each pause
        // is shorter than the 300 ms allowed, so the limit has to count the whole transfer and not
        // just a silence.
        response.mBody.assign(200, 's');
        response.mChunkBytes = 1;
        response.mChunkPause = std::chrono::milliseconds(50);
        return response;
    });
    HttpFetch fetch;
    fetch.SetTimeoutMs(300);
    EXPECT_EQ(fetch.ToString(server.Url("/slow").c_str(), eHttpGet), String());
    // Set again before the second request, so the test does not depend on the limit lasting beyond
    // one.
    fetch.SetTimeoutMs(300);
    EXPECT_FALSE(fetch.ToFile(server.Url("/slow").c_str(), &mDir, "slow.bin"));
}

TEST_F(HttpFetchTest, HeaderNamesAreFoundIgnoringCase)
{
    LoopbackHttpServer server([](const Request&) {
        Response response;
        response.mHeaderLines = {"etag: W/\"weak\"", "X-Twice: one", "X-Twice: two"};
        response.mBody = "b";
        return response;
    });
    HttpFetch fetch;
    ASSERT_EQ(fetch.ToString(server.Url("/").c_str(), eHttpGet), String("b"));
    // A weak tag keeps its W/ and its quotes, unlike the plain "v1" above, which comes back bare.
    EXPECT_EQ(fetch.ParseETag(), String("W/\"weak\""));
    // Repeated headers are joined in the order they came. Each value keeps the space after its
    // colon and its line end, so a caller has to trim them.
    EXPECT_EQ(fetch.GetHeader("x-twice"), String(" one\r\n two\r\n"));
    EXPECT_EQ(fetch.GetHeader("Missing"), String());
}

TEST(HttpHeaderCollector, LinesAreCollectedUnderTheirNames)
{
    std::map<String, String> headers;
    HttpHeaderCollector collector(headers);
    // An interim answer comes first, then the real one, as a server may send them. The lines also
    // hold a folded continuation and one without a colon.
    for (const char* line : {"HTTP/1.1 100 Continue\r\n", "\r\n", "HTTP/1.1 200 OK\r\n", "Name: a\r\n", "\tfolded\r\n",
                             "NoColonHere\r\n", "\r\n"})
        collector.AddLine(line, std::strlen(line));
    // Each new status line replaces the one before, so the final answer's line remains and not
    // that of the 100.
    EXPECT_EQ(collector.mStatusLine, String("HTTP/1.1 200 OK\r\n"));
    EXPECT_EQ(headers.size(), 2u);
    // The folded line belongs to the header before it and is appended with its tab and line end.
    EXPECT_EQ(headers["Name"], String(" a\r\n\tfolded\r\n"));
    // A line without a colon becomes a name whose value is just the line end. The blank lines add
    // nothing, hence two entries.
    EXPECT_EQ(headers["NoColonHere"], String("\r\n"));
    ASSERT_NE(FindHeaderIgnoringCase(headers, "nAME"), nullptr);
}

TEST_F(HttpFetchTest, RefusedRequestsSendNothing)
{
    LoopbackHttpServer server([](const Request&) {
        Response response;
        response.mBody = "b";
        return response;
    });
    HttpFetch fetch;
    // The file exists, so if the file scheme were let through, its contents would come back as
    // text and the check would fail.
    mTemp.WriteFile("local.txt", "secret");
    const std::string fileUrl = "file://" + mTemp.path() + "/local.txt";
    for (const std::string& url : {fileUrl, std::string("ftp://127.0.0.1/x"), std::string("gopher://127.0.0.1/x"),
                                   std::string("dict://127.0.0.1/x"), std::string("http://velmora-test.invalid/"),
                                   server.Url("/a\r\nX-Evil: 1")}) {
        EXPECT_EQ(fetch.ToString(url.c_str(), eHttpGet), String()) << url;
        EXPECT_FALSE(fetch.ToFile(url.c_str(), &mDir, "out.bin")) << url;
    }
    // The line break would end the If-None-Match line and start a header of its own.
    fetch.mEtag = "a\r\nX-Evil: 1";
    EXPECT_EQ(fetch.ToString(server.Url("/").c_str(), eHttpGet), String());
    // A quote inside the tag would close the quoted value early.
    fetch.mEtag = "quote\"d";
    EXPECT_EQ(fetch.ToString(server.Url("/").c_str(), eHttpGet), String());
    // The first line is acceptable by itself; the second holds a line break, and the list is
    // expected to be refused as a whole.
    const std::vector<String> badHeader = {"X-Ok: 1", "X-Bad: 1\nX-Evil: 2"};
    EXPECT_EQ(fetch.ToString(server.Url("/").c_str(), eHttpGet, nullptr, &badHeader), String());
    // These climb out of the folder, start at a root, do either with backslashes, name no file at
    // all, or carry a drive prefix.
    for (const char* name : {"../x", "a/../b", "/abs", "\\abs", "a\\..\\b", "", "dir/", "C:x"})
        EXPECT_FALSE(fetch.ToFile(server.Url("/").c_str(), &mDir, name)) << name;
    // The bad tags, header and file names were all used with the server's own address, so a count
    // of 0 shows that they were refused before anything was sent.
    EXPECT_EQ(server.RequestCount(), 0);
    EXPECT_FALSE(fetch.ToFile(server.Url("/").c_str(), nullptr, "x.bin"));
}

TEST_F(HttpFetchTest, ARedirectIsNotFollowed)
{
    LoopbackHttpServer server([](const Request&) {
        Response response;
        response.mStatus = 302;
        response.mReason = "Found";
        response.mHeaderLines = {"Location: file:///etc/passwd"};
        response.mBody = "moved";
        return response;
    });
    HttpFetch fetch;
    // The 302 carries a body, so the empty text shows that it is treated as a failure and not as
    // content.
    EXPECT_EQ(fetch.ToString(server.Url("/").c_str(), eHttpGet), String());
    EXPECT_EQ(server.RequestCount(), 1);
}

TEST_F(HttpFetchTest, TheSharedHandleIsLentToOneFetchAtATime)
{
    LoopbackHttpServer server([](const Request&) {
        Response response;
        response.mBody = "b";
        return response;
    });
    {
        // The first fetch takes the shared handle; the second finds it lent out and gets one of
        // its own. The block ends both, which gives the shared handle back for the fetch below.
        HttpFetch first;
        HttpFetch second;
        EXPECT_TRUE(first.mUsesSharedHandle);
        EXPECT_FALSE(second.mUsesSharedHandle);
        EXPECT_NE(first.mEasyHandle, second.mEasyHandle);
        EXPECT_EQ(first.ToString(server.Url("/").c_str(), eHttpGet), String("b"));
        EXPECT_EQ(second.ToString(server.Url("/").c_str(), eHttpGet), String("b"));
    }
    HttpFetch again;
    EXPECT_TRUE(again.mUsesSharedHandle);
    // The shared handle keeps its connection between requests.
    EXPECT_EQ(again.ToString(server.Url("/").c_str(), eHttpGet), String("b"));
    // Three requests over two connections: the first fetch and this one use the same connection
    // through the shared handle, the second fetch had its own.
    EXPECT_EQ(server.ConnectionCount(), 2);
}

TEST_F(HttpFetchTest, TlsIsVerifiedAgainstTheCertificatesName)
{
    LoopbackHttpServer server(
        [](const Request&) {
            Response response;
            response.mBody = "secure";
            return response;
        },
        true);
    ScopedEnv env;
    HttpFetch fetch;
    // Without the test's certificate among the trusted ones: refused.
    env.Set("VELMORA_HTTP_CA_FILE", nullptr);
    EXPECT_EQ(fetch.ToString(server.Url("/").c_str(), eHttpGet), String());
    // The fetch was made before this variable was set and still honours it, so the certificate
    // file is looked up for the request and not when the fetch is built.
    env.Set("VELMORA_HTTP_CA_FILE", server.CaFile().c_str());
    EXPECT_EQ(fetch.ToString(server.Url("/").c_str(), eHttpGet), String("secure"));
    // The certificate names localhost, not the address.
    const std::string byAddress = "https://127.0.0.1:" + std::to_string(server.Port()) + "/";
    EXPECT_EQ(fetch.ToString(byAddress.c_str(), eHttpGet), String());
    // Only the accepted request counts: the two refused ones ended while the connection was being
    // secured, before a request was sent.
    EXPECT_EQ(server.RequestCount(), 1);
}
