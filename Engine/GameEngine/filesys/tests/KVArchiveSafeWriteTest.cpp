/*
 * Makes every kind of archive rewrite fail at each step and checks that the old archive survives
 * byte for byte. The fixture builds a small archive, a rewrite runs on it with a write fault
 * armed, and then the file, its folder and the open archive are examined. The fault has to be
 * armed only after the archive and its sources are written, and taken away before the results are
 * read back. Further tests cover a new file that fails its read-back check and raw archives with
 * unusual chunk size fields.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ArchiveTestData.h"
#include "filesys/DirectoryPosix.h"
#include "filesys/FileInterface.h"
#include "filesys/FileSysBase.h"
#include "filesys/KVArchive.h"
#include "support/ConsoleCapture.h"
#include "support/TempDir.h"
#include "support/WriteFaults.h"

using archive_test::GeneratedDir;
using archive_test::ReadAll;
using archive_test::ReadMember;
using velmora_test::ConsoleCapture;
using velmora_test::FolderNames;
using velmora_test::TempDir;

namespace {

using Names = std::vector<std::string>;

// Holds the scratch folder and the mounted source folders. Archives get a folder of their own,
// apart from the sources, so a test can list it and notice a file that a rewrite left behind.
class KVArchiveSafeWriteTest : public ::testing::Test {
protected:
    // Queued files are opened through the mounted directory of their folder:
    // "src" and "new" are mounted.
    KVArchiveSafeWriteTest()
    {
        // The mounted directories are kept in mSources, so they last as long as the fixture.
        for (const char* folder : {"src", "new"})
            mSources.push_back(archive_test::MountSourceFolder(mFileSys, mDir, folder));
    }

    // An archive of two members in its own folder "arch/"; sources go to "src/".
    std::string Build(const std::string& name, int dataMode, bool enciphered = false)
    {
        ::mkdir((mDir / "arch").c_str(), 0777);
        KVArchive writer;
        writer.SetName(String(mDir / ("arch/" + name)));
        writer.SetDataMode(dataMode);
        writer.SetChunkSizeKB(4);
        writer.SetEnciphered(enciphered);
        writer.SetSaveGameSizeLimit(0);
        EXPECT_TRUE(writer.QueueFile(String(mDir.WriteFile("src/a.txt", mA)), String(mDir / "src/"), false));
        EXPECT_TRUE(writer.QueueFile(String(mDir.WriteFile("src/b.bin", mB)), String(mDir / "src/"), false));
        EXPECT_TRUE(writer.BuildFromQueue(nullptr));
        return mDir / ("arch/" + name);
    }

    // Declared first and so destroyed last, after the directories mounted on folders inside it.
    TempDir mDir{"kvsafe"};
    FileSysBase mFileSys;
    std::vector<std::unique_ptr<DirectoryPosix>> mSources;
    // The members are 6008 and 9000 bytes long. Both exceed the 4096-byte chunk, so in data mode 2
    // each is spread over more than one chunk.
    const std::string mA = std::string(6000, 'a') + "end of a";
    const std::string mB = std::string(9000, 'b');
};

// Each rewrite of an archive file: through the archive itself when it is open
// (null for a build that replaces the file from a queue), sources from the folder.
struct Rewrite {
    const char* name;
    // The mode in which the archive is built before the rewrite runs on it. Removing a single
    // member needs 1, since a chunked archive refuses it.
    int dataMode;
    // Takes the open archive, its path and the scratch folder, and returns whether the rewrite
    // succeeded.
    std::function<bool(KVArchive*, const std::string&, TempDir&)> run;
};

std::vector<Rewrite> Rewrites()
{
    return {
        {"commit", 1,
         [](KVArchive* a, const std::string&, TempDir& dir) {
             // Maps each source path to a member name: a.txt is replaced by longer data and c.txt
             // is added.
             std::map<String, String> changes;
             changes[String(dir.WriteFile("new/a.txt", std::string(7000, 'A')))] = "a.txt";
             changes[String(dir.WriteFile("new/c.txt", "new member"))] = "c.txt";
             return a->CommitQueuedChanges(changes);
         }},
        {"remove", 1, [](KVArchive* a, const std::string&, TempDir&) { return a->RemoveFile("a.txt"); }},
        {"rebuild chunked", 2,
         [](KVArchive* a, const std::string&, TempDir&) { return a->RebuildWithout({String("a.txt")}); }},
        {"build over it", 2,
         [](KVArchive*, const std::string& path, TempDir& dir) {
             // Uses a separate writer with the existing archive's path as its name, so the
             // finished build takes the place of that file.
             KVArchive writer;
             writer.SetName(String(path));
             writer.SetDataMode(2);
             writer.SetChunkSizeKB(4);
             writer.QueueFile(String(dir.WriteFile("new/z.txt", std::string(20000, 'z'))), String(dir / "new/"), false);
             return writer.BuildFromQueue(nullptr);
         }},
    };
}

TEST_F(KVArchiveSafeWriteTest, EveryFailingStepOfEveryRewriteKeepsTheOldArchive)
{
    for (const Rewrite& rewrite : Rewrites()) {
        const bool throughArchive = std::string(rewrite.name) != "build over it";
        // For a build over the file the archive object is still made but never opened, so IsLoaded
        // is false and the member checks below skip it.
        auto open = [&](const std::string& path) {
            auto archive = std::make_unique<KVArchive>();
            if (throughArchive)
                archive->Open(String(path));
            return archive;
        };
        // How much the rewrite writes: the part-way faults land in its last write
        // (the new archive), the others at its first (the scratch data).
        int64_t written = 0;
        {
            const std::string path = Build("save.kvarch", rewrite.dataMode, true);
            auto archive = open(path);
            // The byte counter is a running total, so the rewrite's own share is the difference
            // around the call. This first run has no fault and must succeed.
            const int64_t before = PosixFaults::GetBytesWritten();
            ASSERT_TRUE(rewrite.run(archive.get(), path, mDir)) << rewrite.name;
            written = PosixFaults::GetBytesWritten() - before;
        }
        for (const auto& fault : velmora_test::AllWriteFaults(written - 16)) {
            SCOPED_TRACE(std::string(rewrite.name) + ", " + fault.name);
            // Built anew for each fault, because the successful rewrite at the end of the previous
            // round changed the file.
            const std::string path = Build("save.kvarch", rewrite.dataMode, true);
            const std::string before = ReadAll(path);
            auto archive = open(path);
            ConsoleCapture cap;
            bool done = false;
            {
                // The fault covers the rewrite alone; the checks and the second attempt below run
                // without it.
                velmora_test::ScopedWriteFault armed(fault);
                done = rewrite.run(archive.get(), path, mDir);
            }
            EXPECT_FALSE(done);
            EXPECT_NE(cap.Text().find("KVArchive '" + path + "'"), std::string::npos) << cap.Text();
            EXPECT_TRUE(ReadAll(path) == before);
            // A temporary file left by the failed rewrite would show up here as a second name.
            EXPECT_EQ(FolderNames(mDir / "arch"), Names{"save.kvarch"});
            // The archive still serves what it held, and is not left disabled.
            {
                KVArchive fresh;
                fresh.Open(String(path));
                EXPECT_TRUE(fresh.IsLoaded());
                // Checks the archive that tried the rewrite as well as one opened anew, so both
                // the state in memory and the file on disk are covered.
                for (KVArchive* a : {archive.get(), &fresh}) {
                    if (!a->IsLoaded())
                        continue;
                    EXPECT_FALSE(a->IsDisabled());
                    EXPECT_TRUE(ReadMember(*a, "a.txt") == mA);
                    EXPECT_TRUE(ReadMember(*a, "b.bin") == mB);
                }
            }
            // Without the fault the same rewrite goes through.
            EXPECT_TRUE(rewrite.run(archive.get(), path, mDir)) << cap.Text();
            EXPECT_EQ(FolderNames(mDir / "arch"), Names{"save.kvarch"});
        }
    }
}

TEST_F(KVArchiveSafeWriteTest, ARewriteThatDoesNotReadBackIsRefused)
{
    const std::string path = Build("user.kvarch", 1);
    const std::string before = ReadAll(path);
    KVArchive archive;
    archive.Open(String(path));
    ConsoleCapture cap;
    std::map<String, String> changes;
    changes[String(mDir.WriteFile("new/save.dat", "a save"))] = "save.dat";
    // Armed after the source was written and the archive opened, so the fault meets only the
    // commit.
    PosixFaults::Arm(PosixFaults::eReadBack);
    EXPECT_FALSE(archive.CommitQueuedChanges(changes));
    PosixFaults::Reset();
    // The failed check reports first, then the commit repeats it as its reason. Comparing the
    // whole text rules out further lines.
    EXPECT_EQ(cap.Text(), "KVArchive '" + path + "': the rewritten archive did not read back as written.\n" +
                              "KVArchive '" + path +
                              "': could not rewrite the archive (the new file did not read back as written).\n");
    EXPECT_TRUE(ReadAll(path) == before);
    // The refused member is absent from the open archive too, so its table still matches the old
    // file.
    EXPECT_EQ(ReadMember(archive, "save.dat"), "<missing>");
}

TEST_F(KVArchiveSafeWriteTest, RawArchivesGetTheirChunkSizeFieldBackUnchanged)
{
    // The user archive with a chunk size of 0: its saves stay readable after a commit.
    for (const char* source : {"raw_kb0.kvarch", "raw_kb_huge.kvarch"}) {
        SCOPED_TRACE(source);
        const std::string path =
            mDir.WriteFile(std::string("user/") + "user.kvarch", ReadAll(GeneratedDir() + "/" + source));
        KVArchive archive;
        archive.Open(String(path));
        ASSERT_TRUE(archive.IsLoaded());
        archive.SetSaveGameSizeLimit(0);
        // Taken before the commit as the value to find again afterwards, 0 or -1 depending on the
        // source archive.
        const int kb = archive.GetChunkSizeKB();
        std::map<String, String> changes;
        changes[String(mDir.WriteFile("new/save.dat", "a save"))] = "save.dat";
        ASSERT_TRUE(archive.CommitQueuedChanges(changes));
        // A second archive object reads the file from disk, so the check does not rest on what the
        // first one holds in memory.
        KVArchive again;
        again.Open(String(path));
        ASSERT_TRUE(again.IsLoaded());
        EXPECT_EQ(again.GetChunkSizeKB(), kb);
        EXPECT_EQ(ReadMember(again, "save.dat"), "a save");
        EXPECT_EQ(ReadMember(again, "kept.txt").size(), 1500u);
    }
}

} // namespace
