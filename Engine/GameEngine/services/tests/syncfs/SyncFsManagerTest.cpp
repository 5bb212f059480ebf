/*
 * Runs the sync manager end to end against a loopback TLS server and judges it by three things:
 * what the script callbacks logged, which files lie on disk, and which requests the server saw.
 * Publish fills the maps that Answer serves from, and a lock covers both because the server
 * answers while the test thread goes on. A job needs a fixed order of calls: QueueRequest, an
 * Update that starts it, WaitForWorker, then another Update that runs the done callback. The last
 * tests leave the server out and check the progress throttle, the fractions and the cancel flag
 * directly.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/thread/ThreadPool.h"
#include "filesys/FileInterface.h"
#include "services/http/HttpFetch.h"
#include "services/syncfs/SyncFsManager.h"
#include "services/syncfs/SyncFsProgress.h"
#include "services/tests/syncfs/SyncFsTestSupport.h"
#include "shell/GameEngine.h"
#include "shell/platform/Platform.h"
#include "shell/platform/SettingsStore.h"
#include "support/LoopbackHttpServer.h"
#include "support/ScopedEnv.h"

namespace syncfs_manager_test {

using syncfs_test::Entry;
using syncfs_test::Md5Of;
using velmora_test::LoopbackHttpServer;
using Names = std::vector<std::string>;

// The progress values of a log, in order.
std::vector<double> ProgressValues(const std::string& log)
{
    std::vector<double> values;
    // Each match is skipped by the nine characters of "progress ", and strtod stops at the
    // semicolon, so "progress 0.5;done true;" yields 0.5. Searching again from at + 1 keeps the
    // loop from finding the same match twice.
    for (size_t at = log.find("progress "); at != std::string::npos; at = log.find("progress ", at + 1))
        values.push_back(std::strtod(log.c_str() + at + 9, nullptr));
    return values;
}

// The content service on the loopback interface (TLS): manifests under
// "/1/", content under "/c/<md5>", byte ranges answered with 206.
class SyncFsServerTest : public syncfs_test::SyncFsTest {
protected:
    void SetUp() override
    {
        // The server has to exist before the two settings that depend on it: the CA file that lets
        // the client accept its certificate, and the service address, which contains its port.
        SyncFsTest::SetUp();
        mpServer = std::make_unique<LoopbackHttpServer>(
            [this](const LoopbackHttpServer::Request& request) { return Answer(request); }, true);
        mEnv.Set("VELMORA_HTTP_CA_FILE", mpServer->CaFile().c_str());
        ThreadPool::DestroyDefault();
        ThreadPool::CreateDefault();
        HttpFetch::GlobalInit();
        SetServiceAddress(mpServer->Url("/1/"));
    }

    void TearDown() override
    {
        // A job still running ends before the server and the pool go.
        Manager().Clear();
        ThreadPool::DestroyDefault();
        HttpFetch::GlobalShutdown();
        SetServiceAddress("");
        // The server's handler captures this fixture and uses its lock and maps. Members are
        // destroyed in reverse order of declaration, so without this reset the server, declared
        // first, would outlive everything its handler reads.
        mpServer.reset();
        SyncFsTest::TearDown();
    }

    // The ASSERT macros return from this function alone, so a failed write is recorded but the
    // calling SetUp or test still runs on.
    static void SetServiceAddress(const std::string& address)
    {
        SettingsStore* store = SettingsStore::GetProcessStore();
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(
            store->Write(SyncFs::Manager::kSettingsKeyPath, SyncFs::Manager::kServiceAddressValue, address.c_str()));
    }

    // Matches the request target exactly, manifests before content, and answers 404 for the rest.
    // The lock is held for the whole answer, so a Publish from the test thread can't change a body
    // or the tag halfway through.
    LoopbackHttpServer::Response Answer(const LoopbackHttpServer::Request& request)
    {
        std::lock_guard<std::mutex> lock(mLock);
        LoopbackHttpServer::Response response;
        if (auto manifest = mManifests.find(request.mTarget); manifest != mManifests.end()) {
            // A matching tag is not enough for a 304; the test must also set mbNotModified. With
            // the flag off, an unchanged manifest is sent again in full, which forces the client
            // to compare the entries itself.
            if (mbNotModified && request.Header("If-None-Match") == "\"" + mETag + "\"") {
                response.mStatus = 304;
                response.mReason = "Not Modified";
                return response;
            }
            response.mHeaderLines.push_back("ETag: \"" + mETag + "\"");
            response.mBody = manifest->second;
            return response;
        }
        if (auto content = mContent.find(request.mTarget); content != mContent.end()) {
            std::string body = content->second;
            const std::string range = request.Header("Range");
            // Just the start of the range is read; an end given by the client is ignored. For a
            // 1000-byte body, "bytes=100-" gives from = 100, the header "bytes 100-999/1000" and
            // the last 900 bytes.
            if (range.rfind("bytes=", 0) == 0) {
                const size_t from = std::strtoul(range.c_str() + 6, nullptr, 10);
                response.mStatus = 206;
                response.mReason = "Partial Content";
                response.mHeaderLines.push_back("Content-Range: bytes " + std::to_string(from) + "-" +
                                                std::to_string(body.size() - 1) + "/" + std::to_string(body.size()));
                // substr throws when its start lies past the end of the string, so the start is
                // capped at the body's size.
                body = body.substr(std::min(from, body.size()));
            }
            response.mBody = body;
            // Pacing applies to content alone, so a test that slows a download still gets its
            // manifest at the response's default speed.
            response.mChunkBytes = mChunkBytes;
            response.mChunkPause = mChunkPause;
            return response;
        }
        response.mStatus = 404;
        response.mReason = "Not Found";
        return response;
    }

    // Serves the manifest of the entries, and their content.
    void Publish(const std::string& fileSystem, const std::vector<Entry>& entries, const std::string& etag = "v1")
    {
        std::lock_guard<std::mutex> lock(mLock);
        // The second argument is the prefix of the content URLs, and each body is stored under its
        // MD5, so entries with equal bytes share one target. Content from earlier calls stays in
        // the map, and the one tag holds for every file system.
        mManifests["/1/" + fileSystem + ".json"] = ManifestJson(entries, mpServer->Url("/c/"));
        for (const Entry& entry : entries)
            mContent["/c/" + Md5Of(entry.mBytes)] = entry.mBytes;
        mETag = etag;
    }
    // Takes raw manifest text for cases that need malformed or unusual entries. Neither the tag
    // nor the content map changes, so the test adds any content itself.
    void PublishText(const std::string& fileSystem, const std::string& text)
    {
        std::lock_guard<std::mutex> lock(mLock);
        mManifests["/1/" + fileSystem + ".json"] = text;
    }
    void SlowContent(size_t chunk, int pauseMs)
    {
        // The tests use 1024 bytes with a 20 ms pause on a 48 KiB body: 48 chunks, roughly one
        // second, which leaves time to interrupt the download.
        std::lock_guard<std::mutex> lock(mLock);
        mChunkBytes = chunk;
        mChunkPause = std::chrono::milliseconds(pauseMs);
    }

    // One request from queue to finish: started, its worker's end, finished.
    void RunRequest(const std::string& name, bool mount = false)
    {
        // The callbacks are passed by name. What they append to the script's log, such as "done
        // true;", is what the tests read back with TakeLog.
        Manager().QueueRequest(name.c_str(), mount, "Done", "Progress");
        Manager().Update();
        Manager().WaitForWorker();
        Manager().Update();
    }

    std::vector<std::string> Targets() const
    {
        std::vector<std::string> targets;
        for (const auto& request : mpServer->Requests())
            targets.push_back(request.mTarget);
        return targets;
    }
    int CountTarget(const std::string& target) const
    {
        int count = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const auto& request : mpServer->Requests())
            count += request.mTarget == target;
        return count;
    }
    // Waits until the server has been asked for the target; the limit only
    // stops a hang.
    bool WaitForTarget(const std::string& target) const
    {
        // A steady clock keeps the limit right even if the system time is changed during the wait.
        // The count is taken once more after the loop, so a request that arrives just at the limit
        // still counts.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (CountTarget(target) == 0 && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return CountTarget(target) > 0;
    }

    std::unique_ptr<LoopbackHttpServer> mpServer;
    velmora_test::ScopedEnv mEnv;
    // Guards the maps, the tag and the pacing values, which the test thread writes and Answer
    // reads.
    std::mutex mLock;
    // Keyed by request target, for example "/1/fs.json".
    std::map<std::string, std::string> mManifests;
    // Keyed by request target too, "/c/" followed by the MD5 of the bytes.
    std::map<std::string, std::string> mContent;
    // Held without the quotes; Answer adds them both when it sends the tag and when it compares it
    // with If-None-Match.
    std::string mETag = "v1";
    bool mbNotModified = false;
    size_t mChunkBytes = 0;
    std::chrono::milliseconds mChunkPause{0};
};

// Two callbacks with different names show which request finished. The first Update takes the
// request queued last and leaves the other waiting, hence one queued while the manager is busy.
TEST_F(SyncFsServerTest, TwoRequestsInOneFrameRunNewestFirst)
{
    ASSERT_EQ(Run("function DoneOlder(v) log = log .. 'older ' .. tostring(v) .. ';' end\n"
                  "function DoneNewer(v) log = log .. 'newer ' .. tostring(v) .. ';' end\n"),
              "");
    Publish("older", {{"o.txt", "older content"}});
    Publish("newer", {{"n.txt", "newer content"}});
    Manager().QueueRequest("older", false, "DoneOlder", "");
    Manager().QueueRequest("newer", false, "DoneNewer", "");
    Manager().Update();
    EXPECT_TRUE(Manager().IsBusy());
    EXPECT_EQ(Manager().GetQueuedCount(), 1u);
    Manager().WaitForWorker();
    // The update that finishes the newer starts the older.
    Manager().Update();
    EXPECT_TRUE(Manager().IsBusy());
    EXPECT_EQ(Manager().GetQueuedCount(), 0u);
    EXPECT_EQ(TakeLog(), "newer true;");
    Manager().WaitForWorker();
    Manager().Update();
    EXPECT_FALSE(Manager().IsBusy());
    EXPECT_EQ(TakeLog(), "older true;");

    // The order of targets shows that jobs don't overlap: the newer one fetches its manifest and
    // content before the older one asks for anything.
    EXPECT_EQ(Targets(), (Names{"/1/newer.json", "/c/" + Md5Of("newer content"), "/1/older.json",
                                "/c/" + Md5Of("older content")}));
    EXPECT_EQ(Read(DataPath("newer") + "/n.txt"), "newer content");
    EXPECT_EQ(Read(DataPath("older") + "/o.txt"), "older content");
    EXPECT_EQ(List(SyncPath("Meta")), (Names{"newer.json", "older.json"}));
    EXPECT_TRUE(List(SyncPath("Temp")).empty());
    EXPECT_EQ(LinesStartingWith("SyncFs: New version of 'newer' detected, update successful").size(), 1u);
}

// The server doesn't answer 304 here, so the second run receives the same manifest in full. The
// single extra request, with no content after it, shows that the comparison found nothing to do,
// and Meta holding just fs.json shows that the pending manifest is gone.
TEST_F(SyncFsServerTest, AnUnchangedManifestDeletesThePendingOneAndDownloadsNothing)
{
    Publish("fs", {{"a.txt", "alpha"}, {"b.txt", "beta"}});
    RunRequest("fs");
    EXPECT_NE(TakeLog().find("done true;"), std::string::npos);
    const size_t before = mpServer->Requests().size();
    mCapture.Clear();

    RunRequest("fs");
    // Eval reads the log without emptying it, so the TakeLog after it still sees the done line.
    EXPECT_EQ(ProgressValues(Eval("log")).size(), 0u);
    EXPECT_EQ(TakeLog(), "done true;");
    const auto requests = mpServer->Requests();
    ASSERT_EQ(requests.size(), before + 1);
    EXPECT_EQ(requests.back().mTarget, "/1/fs.json");
    EXPECT_EQ(requests.back().Header("If-None-Match"), "\"v1\"");
    EXPECT_EQ(List(SyncPath("Meta")), Names{"fs.json"});
    EXPECT_EQ(List(DataPath("fs")), (Names{"a.txt", "b.txt"}));
    EXPECT_TRUE(LinesStartingWith("SyncFs: New version").empty());
}

// The bytes change from "first" to "second" but the tag stays "v1", so the 304 hides the change.
// The old file has to remain and the new content must not be requested, although the server could
// deliver it.
TEST_F(SyncFsServerTest, NotModifiedInstallsNothing)
{
    Publish("fs", {{"a.txt", "first"}});
    RunRequest("fs");
    TakeLog();
    Publish("fs", {{"a.txt", "second"}}, "v1");
    mbNotModified = true;
    RunRequest("fs");
    EXPECT_EQ(TakeLog(), "done true;");
    EXPECT_EQ(Read(DataPath("fs") + "/a.txt"), "first");
    EXPECT_EQ(CountTarget("/c/" + Md5Of("second")), 0);
    EXPECT_EQ(List(SyncPath("Meta")), Names{"fs.json"});
}

// The quote inside a"b would end the quoted tag early in an If-None-Match header. The second
// request therefore carries an empty pair of quotes, and it still succeeds because the manifest
// itself is unchanged.
TEST_F(SyncFsServerTest, ATagThatCouldNotBeSentBackIsNotKept)
{
    Publish("fs", {{"a.txt", "alpha"}}, "a\"b");
    RunRequest("fs");
    TakeLog();
    RunRequest("fs");
    EXPECT_EQ(TakeLog(), "done true;");
    const auto requests = mpServer->Requests();
    EXPECT_EQ(CountTarget("/1/fs.json"), 2);
    EXPECT_EQ(requests.back().Header("If-None-Match"), "\"\"");
}

// Three entries but two distinct contents: "shared" is requested once and ends up under both
// names.
TEST_F(SyncFsServerTest, SharedContentDownloadsOnceAndTheProgressEndsAtOne)
{
    Publish("fs", {{"first.txt", "shared"}, {"other.txt", "other"}, {"second.txt", "shared"}});
    RunRequest("fs");
    const std::string log = TakeLog();
    EXPECT_NE(log.find("done true;"), std::string::npos) << log;
    EXPECT_EQ(CountTarget("/c/" + Md5Of("shared")), 1);
    EXPECT_EQ(List(DataPath("fs")), (Names{"first.txt", "other.txt", "second.txt"}));
    EXPECT_EQ(Read(DataPath("fs") + "/first.txt"), "shared");
    EXPECT_EQ(Read(DataPath("fs") + "/second.txt"), "shared");
    // The oldest entry took the downloaded file, the newer got a copy.
    EXPECT_TRUE(List(SyncPath("Temp")).empty());

    const std::vector<double> progress = ProgressValues(log);
    ASSERT_FALSE(progress.empty()) << log;
    // Equal neighbours are allowed, falling values are not: progress may stand still but must not
    // run backwards, and it has to end at exactly 1.0.
    for (size_t i = 1; i < progress.size(); ++i)
        EXPECT_LE(progress[i - 1], progress[i]) << log;
    EXPECT_EQ(progress.back(), 1.0) << log;
}

// An entry that gives no length still has a bound: the maximum the settings
// set (past it the download stops and nothing is installed), and within it
// the file arrives whole.
TEST_F(SyncFsServerTest, AnEntryWithoutALengthStopsAtTheSetMaximum)
{
    const std::string body(1000, 'n');
    const std::string md5 = Md5Of(body);
    // Written by hand so that the entry has no "content-length" key.
    const std::string manifest = "{\"objects\": [{\"name\": \"big.bin\", \"md5\": \"" + md5 + "\", \"url\": \"" +
                                 mpServer->Url("/c/") + md5 + "\"}]}";
    PublishText("fs", manifest);
    {
        std::lock_guard<std::mutex> lock(mLock);
        mContent["/c/" + md5] = body;
    }
    SettingsStore* store = SettingsStore::GetProcessStore();
    // The body is 1000 bytes, so 999 is the largest limit that must fail and the 1000 set further
    // down is the smallest that must pass. Together they fix the limit as inclusive.
    ASSERT_TRUE(store->Write(SyncFs::Manager::kSettingsKeyPath, SyncFs::Manager::kMaxDownloadValue, "999"));
    RunRequest("fs");
    EXPECT_NE(TakeLog().find("done false;"), std::string::npos);
    EXPECT_EQ(CountTarget("/c/" + md5), 1);
    EXPECT_TRUE(List(DataPath("fs")).empty());
    // A partial download may stay in Temp, but it must not have grown past the limit.
    for (const std::string& name : List(SyncPath("Temp")))
        EXPECT_LE(Read(SyncPath("Temp") + "/" + name).size(), 999u) << name;

    ASSERT_TRUE(store->Write(SyncFs::Manager::kSettingsKeyPath, SyncFs::Manager::kMaxDownloadValue, "1000"));
    RunRequest("fs");
    EXPECT_NE(TakeLog().find("done true;"), std::string::npos);
    EXPECT_EQ(Read(DataPath("fs") + "/big.bin"), body);
    // The store is shared by the whole process, so the limit is not left at 1000.
    ASSERT_TRUE(store->Write(SyncFs::Manager::kSettingsKeyPath, SyncFs::Manager::kMaxDownloadValue, ""));
}

// "keep me" changes its name from old.txt to new.txt. Its request count is still 1 after the
// second run, so the file was found by its content rather than by its name, and gone.txt, missing
// from the new manifest, is removed.
TEST_F(SyncFsServerTest, ARenamedLocalFileMovesWithoutADownload)
{
    Publish("fs", {{"old.txt", "keep me"}, {"gone.txt", "drop me"}});
    RunRequest("fs");
    TakeLog();
    Publish("fs", {{"new.txt", "keep me"}}, "v2");
    RunRequest("fs");
    EXPECT_EQ(TakeLog(), "done true;");
    EXPECT_EQ(List(DataPath("fs")), Names{"new.txt"});
    EXPECT_EQ(Read(DataPath("fs") + "/new.txt"), "keep me");
    EXPECT_EQ(CountTarget("/c/" + Md5Of("keep me")), 1);
    EXPECT_TRUE(List(SyncPath("Temp")).empty());
    EXPECT_EQ(List(SyncPath("Meta")), Names{"fs.json"});
}

TEST_F(SyncFsServerTest, ACancelledDownloadReportsTheStateBeforeAndTheNextRequestClearsTheCancel)
{
    const std::string big(48 * 1024, 'b');
    Publish("fs", {{"big.bin", big}});
    SlowContent(1024, 20);
    Manager().QueueRequest("fs", false, "Done", "Progress");
    Manager().Update();
    // Cancelling once the content has been asked for makes sure the cancel falls into the download
    // and not into the manifest request before it.
    ASSERT_TRUE(WaitForTarget("/c/" + Md5Of(big)));
    Manager().Cancel();
    Manager().WaitForWorker();
    Manager().Update();
    const std::string log = TakeLog();
    // The callback gets false because nothing was installed before. The manifest of the stopped
    // job stays behind as fs.updated.json, and the successful run below leaves fs.json in its
    // place.
    EXPECT_NE(log.find("done false;"), std::string::npos) << log;
    EXPECT_TRUE(List(DataPath("fs")).empty());
    EXPECT_EQ(List(SyncPath("Meta")), Names{"fs.updated.json"});

    SlowContent(0, 0);
    RunRequest("fs");
    EXPECT_NE(TakeLog().find("done true;"), std::string::npos);
    EXPECT_EQ(Read(DataPath("fs") + "/big.bin"), big);
    EXPECT_EQ(List(SyncPath("Meta")), Names{"fs.json"});
}

TEST_F(SyncFsServerTest, RefusedEntriesWriteNothingOutsideTheFolders)
{
    const std::string md5 = Md5Of("payload");
    const std::string url = mpServer->Url("/c/" + md5);
    {
        std::lock_guard<std::mutex> lock(mLock);
        mContent["/c/" + md5] = "payload";
    }
    // Each entry breaks one field and keeps the others good, so the refusal must come from that
    // field: a parent path, a subfolder, an absolute path, an MD5 that is a path, and a plain http
    // URL. The length 7 is that of "payload".
    const std::string entries[] = {
        "{\"name\": \"../escape.txt\", \"md5\": \"" + md5 + "\", \"url\": \"" + url + "\", \"content-length\": 7}",
        "{\"name\": \"a/escape.txt\", \"md5\": \"" + md5 + "\", \"url\": \"" + url + "\", \"content-length\": 7}",
        "{\"name\": \"" + mDir.path() + "/escape.txt\", \"md5\": \"" + md5 + "\", \"url\": \"" + url +
            "\", \"content-length\": 7}",
        "{\"name\": \"x.txt\", \"md5\": \"../../escape.txt\", \"url\": \"" + url + "\", \"content-length\": 7}",
        "{\"name\": \"x.txt\", \"md5\": \"" + md5 + "\", \"url\": \"http://127.0.0.1:" +
            std::to_string(mpServer->Port()) + "/c/" + md5 + "\", \"content-length\": 7}",
    };
    for (const std::string& entry : entries) {
        PublishText("fs", "{\"objects\": [" + entry + "]}");
        // Clearing the captured console for each entry lets the check below expect exactly one
        // refusal line.
        mCapture.Clear();
        RunRequest("fs");
        EXPECT_EQ(TakeLog(), "done false;") << entry;
        EXPECT_EQ(LinesStartingWith("SyncFs: manifest entry 1 refused").size(), 1u) << mCapture.Text();
        // A count of zero shows that the entry is refused before any download starts, not after
        // the bytes have arrived.
        EXPECT_EQ(CountTarget("/c/" + md5), 0) << entry;
        EXPECT_TRUE(List(DataPath("fs")).empty()) << entry;
        EXPECT_TRUE(List(SyncPath("Temp")).empty()) << entry;
        EXPECT_EQ(List(SyncPath("")), (Names{"Data", "Meta", "Temp"})) << entry;
        EXPECT_FALSE(Exists(mDir / "escape.txt"));
        // An MD5 of "../../escape.txt" used as a file name in Temp would climb two folders, past
        // the one that holds Data, Meta and Temp.
        EXPECT_FALSE(Exists(mDir / "user/escape.txt"));
        EXPECT_FALSE(Exists(mDir / "user/SyncFs/escape.txt"));
    }
}

// A refused name still gets its done callback, with false, so a script waiting for the answer
// isn't left hanging.
TEST_F(SyncFsServerTest, ANameThatIsNotAFolderNameAnswersFalseAndAsksNothing)
{
    RunRequest("../fs");
    EXPECT_EQ(TakeLog(), "done false;");
    EXPECT_TRUE(mpServer->Requests().empty());
    EXPECT_EQ(LinesStartingWith("SyncFs: file system refused").size(), 1u) << mCapture.Text();
}

TEST_F(SyncFsServerTest, AnAddressThatIsNotHttpsFetchesNothing)
{
    Publish("fs", {{"a.txt", "alpha"}});
    // Host, port and path stay those of the running server; the scheme alone differs, so the
    // refusal can't be blamed on a wrong address.
    SetServiceAddress("http://127.0.0.1:" + std::to_string(mpServer->Port()) + "/1/");
    RunRequest("fs");
    EXPECT_EQ(TakeLog(), "done false;");
    EXPECT_TRUE(mpServer->Requests().empty());
    EXPECT_EQ(LinesStartingWith("SyncFs: the setting \"Online\\SyncFsServiceAddress\" is not an https address").size(),
              1u)
        << mCapture.Text();
}

TEST_F(SyncFsServerTest, ErasingTheRunningJobsFileSystemWaitsForTheJob)
{
    const std::string big(48 * 1024, 'e');
    Publish("fs", {{"big.bin", big}});
    WriteData("fs", "stale.txt", "old");
    // Together with stale.txt this makes the file system look installed before the job starts.
    // That is why the interrupted job reports true here, where the cancelled first download above
    // reports false.
    WriteMeta("fs.json", ManifestJson({{"stale.txt", "old"}}, "https://h/c/"));
    SlowContent(1024, 20);
    Manager().QueueRequest("fs", false, "Done", "Progress");
    Manager().Update();
    ASSERT_TRUE(WaitForTarget("/c/" + Md5Of(big)));
    // Neither WaitForWorker nor Update follows, so the erasure itself has to end the job and run
    // its callback before it returns. Deleting while the worker was still writing could bring
    // files back.
    Manager().EraseFileSystem("fs");
    EXPECT_FALSE(Manager().IsBusy());
    EXPECT_NE(TakeLog().find("done true;"), std::string::npos);
    EXPECT_TRUE(List(DataPath("fs")).empty());
    EXPECT_TRUE(List(SyncPath("Meta")).empty());

    // A request queued afterwards is not cancelled by the erasure.
    SlowContent(0, 0);
    RunRequest("fs");
    EXPECT_NE(TakeLog().find("done true;"), std::string::npos);
    EXPECT_EQ(Read(DataPath("fs") + "/big.bin"), big);
}

// The files are put on disk directly and no request is made for "ghost", so the erasure has to
// work from the name alone. Both the installed and the pending manifest go with the folder.
TEST_F(SyncFsServerTest, ErasingAFileSystemNotYetBuiltRemovesItsFolder)
{
    WriteData("ghost", "a.txt", "alpha");
    WriteMeta("ghost.json", "{}");
    WriteMeta("ghost.updated.json", "{}");
    Manager().EraseFileSystem("ghost");
    EXPECT_FALSE(Exists(DataPath("ghost")));
    EXPECT_TRUE(List(SyncPath("Meta")).empty());
    // Resolved from the Data folder this name would reach Meta, which must survive.
    Manager().EraseFileSystem("../Meta");
    EXPECT_TRUE(Exists(SyncPath("Meta")));
}

TEST_F(SyncFsServerTest, ShutdownDuringAJobCancelsAndWaits)
{
    const std::string big(48 * 1024, 's');
    Publish("fs", {{"big.bin", big}});
    SlowContent(1024, 20);
    // The newest request runs first, so "fs" becomes the running job and "other" stays queued.
    // Clear then has to deal with both, a job in progress and a request not yet started.
    Manager().QueueRequest("other", false, "Done", "Progress");
    Manager().QueueRequest("fs", false, "Done", "Progress");
    Manager().Update();
    Manager().Update();
    ASSERT_TRUE(WaitForTarget("/c/" + Md5Of(big)));
    Manager().Clear();
    EXPECT_FALSE(Manager().IsBusy());
    EXPECT_EQ(Manager().GetQueuedCount(), 0u);
    EXPECT_EQ(Manager().GetDataFolder(), nullptr);
    // Clear drops the callbacks: neither request logs a done line. TearDown calls Clear again, so
    // a second call on an already cleared manager must be harmless.
    EXPECT_EQ(TakeLog().find("done"), std::string::npos);
}

// Two loads and a mounting request all refer to the same directory object. A second link to it in
// the search list would be counted by the walk below, and the directory must also come first.
TEST_F(SyncFsServerTest, LoadingTwiceLeavesTheFileSystemOnceInTheSearchList)
{
    Publish("fs", {{"a.txt", "alpha"}});
    RunRequest("fs");
    TakeLog();
    Manager().LoadFileSystem("fs");
    Manager().LoadFileSystem("fs");
    RunRequest("fs", true);
    FileSys_Directory* directory = Manager().GetOrCreateFileSystem("fs")->GetDirectory();
    int count = 0;
    for (FileSys_Directory* d = mFileSys.GetFirstDirectory(); d; d = FileSysBase::GetNextDirectory(d))
        count += d == directory;
    EXPECT_EQ(count, 1);
    EXPECT_EQ(mFileSys.GetFirstDirectory(), directory);
}

TEST_F(SyncFsServerTest, AMountedFileSystemsFileWinsOverTheArchivesCopy)
{
    const std::string zip = mDir / "pack.zip";
    // The archive is made by a python3 command run through the shell, so the test needs python3 on
    // the machine; a nonzero result ends the test here.
    const std::string command = "python3 -c \"import zipfile,sys; z = zipfile.ZipFile(sys.argv[1], 'w'); "
                                "z.writestr('x.txt', 'archive copy'); z.close()\" \"" +
                                zip + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0);
    mpDirectory->MountArchives();
    // Opens the file by its bare name, so the search order decides which copy is read. A missing
    // file gives "(none)", which shows up clearly in a failed comparison.
    auto readX = [this]() {
        FileInterface* file = mFileSys.OpenFile("x.txt", FileInterface::eModeRead);
        if (!file)
            return std::string("(none)");
        std::string bytes(size_t(file->GetSize()), '\0');
        file->Read(bytes.data(), int(bytes.size()));
        mFileSys.CloseFile(file);
        return bytes;
    };
    // The archive's copy has to be visible first; otherwise the later result would not prove that
    // the mounted file took its place.
    ASSERT_EQ(readX(), "archive copy");
    Publish("fs", {{"x.txt", "synced copy"}});
    RunRequest("fs", true);
    EXPECT_NE(TakeLog().find("done true;"), std::string::npos);
    EXPECT_EQ(readX(), "synced copy");
}

// The platform values that the request header lines come from.
class HeaderPlatform : public Platform {
public:
    void GetSystemInfo(SystemInfo& out) override
    {
        out.mPlatformName = "PC";
        out.mDeviceName = "test-host";
    }
    String GetMachineID() override { return "1234567890"; }
    // A raw line break here would start a header line of its own. The test expects the carriage
    // return and the line feed each to become a space, hence the two spaces before "Injected".
    String GetOsString() override { return "Test OS\r\nInjected: yes"; }
};

TEST_F(SyncFsServerTest, RequestsCarryTheHeaderLinesInOrder)
{
    // The object is not handed to anything: constructing it is enough for its values to reach the
    // headers. It must therefore stay alive until the request is done.
    HeaderPlatform platform;
    SetPreference("Project Name", "My Game");
    // Comes after the platform and the preference are in place, so that the next request builds
    // its header lines from them.
    Manager().ForgetRequestHeaders();
    Publish("fs", {{"a.txt", "alpha"}});
    RunRequest("fs");
    String build;
    // The expected build is read at run time, so the test holds for any version of the program.
    GameEngine::ReadFileVersion(build);
    const auto requests = mpServer->Requests();
    ASSERT_FALSE(requests.empty());
    std::vector<std::string> lines;
    // Headers without the prefix belong to the HTTP client and are skipped. The rest keep their
    // order of arrival, which the comparison checks too.
    for (const auto& [name, value] : requests.front().mHeaders)
        if (name.rfind("X-KRV-", 0) == 0)
            lines.push_back(name + ": " + value);
    EXPECT_EQ(lines, (Names{"X-KRV-client: 1234567890", "X-KRV-platform: pc", "X-KRV-game: my game",
                            "X-KRV-build: " + build.ToStdString(), "X-KRV-user: 0",
                            "X-KRV-raw-platform: PC;Test OS  Injected: yes", "X-KRV-friendly: test-host"}));
    // Content requests carry none.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests.back().HasHeader("X-KRV-client"));
}

TEST(SyncFsProgressTest, PostsAreThrottledAndTheLastValueIsKept)
{
    // Time is passed in, so no waiting is needed. Values 0.05 and 0.09 seconds after the first
    // post are held back and one 0.2 seconds after it passes. After Reset even a gap of 0.01
    // passes.
    SyncFs::ProgressThrottle throttle;
    EXPECT_TRUE(throttle.ShouldPost(10.0));
    EXPECT_FALSE(throttle.ShouldPost(10.05));
    EXPECT_FALSE(throttle.ShouldPost(10.09));
    EXPECT_TRUE(throttle.ShouldPost(10.2));
    throttle.Reset();
    EXPECT_TRUE(throttle.ShouldPost(10.21));

    // A total of zero counts as complete instead of causing a division by zero, and 150 of 100 is
    // capped at 1.0.
    EXPECT_EQ(SyncFs::ProgressFraction(0, 0), 1.0);
    EXPECT_EQ(SyncFs::ProgressFraction(50, 0), 1.0);
    EXPECT_EQ(SyncFs::ProgressFraction(25, 100), 0.25);
    EXPECT_EQ(SyncFs::ProgressFraction(150, 100), 1.0);

    SyncFs::SetCancelRequest(false);
    EXPECT_EQ(SyncFs::CheckCancel(nullptr, 0, 0, 0, 0), 0);
    SyncFs::SetCancelRequest(true);
    EXPECT_EQ(SyncFs::CheckCancel(nullptr, 0, 0, 0, 0), 1);
    // The cancel flag is global state, not part of the throttle, so it is left cleared for
    // whatever runs next.
    SyncFs::SetCancelRequest(false);
}

// Gives these tests the script log of the base fixture without starting the loopback server.
class SyncFsProgressPostTest : public syncfs_test::SyncFsTest {};

TEST_F(SyncFsProgressPostTest, ManyReportsPostFewValuesEndingWithTheLast)
{
    SyncFs::BeginProgress("Progress", 1000);
    // The reports come in a tight loop, so most have to be held back: 1000 reports may give at
    // least 2 but fewer than 500 posts.
    for (int i = 1; i <= 1000; ++i)
        EXPECT_EQ(SyncFs::ReportProgress(nullptr, 1000, double(i), 0, 0), 0);
    SyncFs::AddProgressDone(1000);
    SyncFs::EndProgress(true);
    const std::string log = TakeLog();
    const size_t posts = ProgressValues(log).size();
    EXPECT_GE(posts, 2u) << log;
    EXPECT_LT(posts, 500u) << log;
    // The first report is 1 of 1000, printed as 0.001000. "progress " has 9 characters, the number
    // 8 and the semicolon 1, which makes the 18 compared here and at the end of the log.
    EXPECT_EQ(log.substr(0, 18), "progress 0.001000;") << log;
    EXPECT_EQ(log.substr(log.size() - 18), "progress 1.000000;") << log;

    // A zero total reports the whole.
    SyncFs::BeginProgress("Progress", 0);
    SyncFs::ReportProgress(nullptr, 0, 5, 0, 0);
    SyncFs::EndProgress(true);
    // Exactly one value is expected, so EndProgress must not post 1.0 a second time after the
    // report has already done so.
    EXPECT_EQ(TakeLog(), "progress 1.000000;");
}

} // namespace syncfs_manager_test
