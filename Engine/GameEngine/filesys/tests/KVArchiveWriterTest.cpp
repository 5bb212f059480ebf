/*
 * Builds archives from queued source files, changes them by commit, removal or rebuild, and reads
 * them back. The fixture writes the source files into a mounted folder, queues them and builds,
 * after which a test opens the result with a KVArchive of its own. Changes are often checked
 * twice, in the archive that made them and in one opened anew from disk. Further tests cover the
 * padding of the user archive, refused queue entries, progress reports and the chunk sizes that
 * result.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>

#include "ArchiveTestData.h"
#include "core/seams/ShellSeam.h"
#include "filesys/DirectoryPosix.h"
#include "filesys/FileInterface.h"
#include "filesys/FileSysBase.h"
#include "filesys/KVArchive.h"
#include "support/ConsoleCapture.h"
#include "support/TempDir.h"

using archive_test::ReadAll;
using archive_test::ReadMember;
using velmora_test::ConsoleCapture;
using velmora_test::TempDir;

namespace {

// Returns -1 when the file cannot be examined, so the same call can also show that a file does not
// exist.
long FileSize(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? long(st.st_size) : -1;
}

// Provides a scratch folder with a mounted source folder and a short way to build an archive.
// Unless told otherwise, Build uses data mode 1, no enciphering and a size limit of 0.
class KVArchiveWriterTest : public ::testing::Test {
protected:
    // Queued files are opened through the mounted directory of their folder:
    // "src" is mounted.
    KVArchiveWriterTest() : mpSource(archive_test::MountSourceFolder(mFileSys, mDir, "src")) {}

    // Builds an archive of the given members (name -> bytes) in queue order.
    std::string Build(const std::string& archiveName, const std::vector<std::pair<std::string, std::string>>& members,
                      int dataMode = 1, bool enciphered = false, int limit = 0)
    {
        KVArchive writer;
        writer.SetName(String(mDir / archiveName));
        writer.SetDataMode(dataMode);
        writer.SetChunkSizeKB(4);
        writer.SetEnciphered(enciphered);
        writer.SetSaveGameSizeLimit(limit);
        for (const auto& [name, bytes] : members)
            EXPECT_TRUE(writer.QueueFile(String(mDir.WriteFile("src/" + name, bytes)), String(mDir / "src/"), false));
        EXPECT_TRUE(writer.BuildFromQueue(nullptr));
        return mDir / archiveName;
    }

    TempDir mDir{"kvwriter"};
    FileSysBase mFileSys;
    // Must stay declared after mDir and mFileSys. Members are initialised in order of declaration,
    // and the constructor passes both of them to the call that makes this one.
    std::unique_ptr<DirectoryPosix> mpSource;
};

std::vector<float> gProgress;

// Passed to BuildFromQueue as a plain function, which cannot carry state, so the values are
// collected in a namespace variable that the test clears first.
void RecordProgress(float fraction)
{
    gProgress.push_back(fraction);
}

TEST_F(KVArchiveWriterTest, BuiltArchivesReadBackInEveryMode)
{
    struct Mode {
        int dataMode;
        bool enciphered;
    } modes[] = {{1, false}, {1, true}, {2, false}, {2, true}};
    const std::string text(20000, 'q');
    std::string noise(9000, '\0');
    // Fills the member with a fixed pattern. Each byte is 138 further than the last, modulo 251:
    // 0, 138, 25, 163 and so on, repeating after 251 bytes. At 9000 bytes it is longer than two
    // chunks.
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = char(i * 7919 % 251);
    for (const Mode& m : modes) {
        const std::string path =
            Build("m" + std::to_string(m.dataMode) + (m.enciphered ? "e" : "p") + ".kvarch",
                  {{"Text.TXT", text}, {"noise.bin", noise}, {"empty", ""}}, m.dataMode, m.enciphered);
        KVArchive reader;
        reader.Open(String(path));
        EXPECT_EQ(reader.GetVersion(), 9);
        EXPECT_EQ(reader.IsEnciphered(), m.enciphered);
        EXPECT_EQ(ReadMember(reader, "text.txt"), text);
        EXPECT_EQ(ReadMember(reader, "NOISE.BIN"), noise);
        // An empty member must read as empty text, which differs from the "<missing>" given for a
        // name that is not there.
        EXPECT_EQ(ReadMember(reader, "empty"), "");
        // The member was queued as Text.TXT, but the table holds its name in lower case.
        EXPECT_EQ(reader.GetFileTable().count("text.txt"), 1u);
    }
}

TEST_F(KVArchiveWriterTest, CommitReplacesAppendsShiftsAndPads)
{
    const std::string path = Build("user.kvarch", {{"a.txt", "AAAA"}, {"b.txt", "BBBBBBBB"}, {"c.txt", "CC"}}, 1, false,
                                   KVArchive::kDefaultSaveGameSizeLimit);
    // The members take only a few bytes; padding brings the file to 0x300000, which is 3145728
    // bytes.
    EXPECT_EQ(FileSize(path), 0x300000);
    KVArchive archive;
    archive.Open(String(path));
    // Source paths sort opposite to member offsets.
    std::map<String, String> changes;
    changes[String(mDir.WriteFile("new/1.txt", "cccccc"))] = "C.TXT";
    changes[String(mDir.WriteFile("new/2.txt", "a"))] = "A.txt";
    changes[String(mDir.WriteFile("new/3.txt", "fresh"))] = "New.TXT";
    ConsoleCapture cap;
    ASSERT_TRUE(archive.CommitQueuedChanges(changes)) << cap.Text();
    EXPECT_EQ(cap.Text(), "");
    EXPECT_FALSE(archive.IsDisabled());
    // The commit pads again, so the file keeps its size although the members changed.
    EXPECT_EQ(FileSize(path), 0x300000);

    // The null entry stands for an archive opened anew from disk, which gets the same checks as
    // the one that made the commit. The cast gives both entries the same type, as the list
    // requires.
    for (KVArchive* a : {&archive, static_cast<KVArchive*>(nullptr)}) {
        KVArchive fresh;
        if (!a) {
            fresh.Open(String(path));
            a = &fresh;
        }
        EXPECT_EQ(ReadMember(*a, "a.txt"), "a");
        EXPECT_EQ(ReadMember(*a, "b.txt"), "BBBBBBBB");
        EXPECT_EQ(ReadMember(*a, "c.txt"), "cccccc");
        EXPECT_EQ(ReadMember(*a, "new.txt"), "fresh");
        const auto& t = a->GetFileTable();
        // The members lie one after another in their old order, with the new one last. The first
        // shrinks to 1 byte, so the second starts at 1; its 8 bytes put the third at 9, and the
        // third's 6 bytes put the new one at 15.
        EXPECT_EQ(t.find("a.txt")->second.mOffset, 0);
        EXPECT_EQ(t.find("b.txt")->second.mOffset, 1);
        EXPECT_EQ(t.find("c.txt")->second.mOffset, 9);
        EXPECT_EQ(t.find("new.txt")->second.mOffset, 15);
    }
}

TEST_F(KVArchiveWriterTest, OversizedUserArchivePrintsThePadLine)
{
    KVArchive writer;
    writer.SetName(String(mDir / "user.kvarch"));
    // The single member of 500 bytes is already larger than this limit, so there is nothing to
    // pad.
    writer.SetSaveGameSizeLimit(100);
    ASSERT_TRUE(
        writer.QueueFile(String(mDir.WriteFile("src/x.bin", std::string(500, 'x'))), String(mDir / "src/"), false));
    ConsoleCapture cap;
    ASSERT_TRUE(writer.BuildFromQueue(nullptr));
    EXPECT_NE(cap.Text().find("******** Archive is bigger than pad size!\n"), std::string::npos);
    EXPECT_LT(FileSize(mDir / "user.kvarch"), 1000);
    // Another name is never padded.
    const std::string other = Build("other.kvarch", {{"x.txt", "x"}}, 1, false, 0x300000);
    // The limit passed here is 0x300000, so a padded file would be far above 1000 bytes.
    EXPECT_LT(FileSize(other), 1000);
}

TEST_F(KVArchiveWriterTest, FailingCommitLeavesTheOriginalIntactAndEnabled)
{
    const std::string path = Build("save.kvarch", {{"a.txt", "AAAA"}, {"b.txt", "BBBB"}});
    const std::string before = ReadAll(path);
    KVArchive archive;
    archive.Open(String(path));
    std::map<String, String> changes;
    changes[String(mDir.WriteFile("new/ok.txt", "zz"))] = "a.txt";
    // This source is never written. The other change in the same commit is valid, and the checks
    // below show that it is not applied on its own either.
    changes[String(mDir / "new/missing.txt")] = "b.txt";
    ConsoleCapture cap;
    EXPECT_FALSE(archive.CommitQueuedChanges(changes));
    EXPECT_NE(cap.Text().find("could not rewrite the archive"), std::string::npos) << cap.Text();
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_FALSE(archive.IsDisabled());
    EXPECT_EQ(ReadMember(archive, "a.txt"), "AAAA");
    EXPECT_EQ(ReadMember(archive, "b.txt"), "BBBB");
    // The scratch file beside the archive must be gone as well; -1 means that it does not exist.
    EXPECT_EQ(FileSize(path + ".temp.data"), -1);
}

TEST_F(KVArchiveWriterTest, WriteFailureKeepsTheOldArchive)
{
    mDir.WriteFile("ro/placeholder", "");
    const std::string path = Build("ro/keep.kvarch", {{"a.txt", "AAAA"}});
    const std::string before = ReadAll(path);
    KVArchive archive;
    archive.Open(String(path));
    ::chmod((mDir / "ro").c_str(), 0500);
    // Mode 0500 lets the owner list and enter the folder but not create, rename or delete files in
    // it, so the rewrite cannot put a new file there. The mode is set back right after the commit.
    std::map<String, String> changes;
    changes[String(mDir.WriteFile("new/a.txt", "zz"))] = "a.txt";
    ConsoleCapture cap;
    const bool committed = archive.CommitQueuedChanges(changes);
    ::chmod((mDir / "ro").c_str(), 0700);
    // Root is not held back by the folder's mode, so the commit may succeed then. Only the check
    // that the archive is enabled applies in both cases.
    if (::geteuid() != 0) {
        EXPECT_FALSE(committed);
        EXPECT_EQ(ReadAll(path), before);
        EXPECT_EQ(ReadMember(archive, "a.txt"), "AAAA");
    }
    EXPECT_FALSE(archive.IsDisabled());
}

TEST_F(KVArchiveWriterTest, RemoveFileShiftsLaterMembers)
{
    const std::string path = Build("r.kvarch", {{"a.txt", "AAAA"}, {"b.txt", "BBBBBB"}, {"c.txt", "CC"}});
    KVArchive archive;
    archive.Open(String(path));
    EXPECT_FALSE(archive.RemoveFile("A.TXT")); // exact bytes only
    ASSERT_TRUE(archive.DeleteFile("a.txt"));
    // Removing the 4 bytes of the first member moves the second from 4 to 0 and the third from 10
    // to 6.
    EXPECT_EQ(archive.GetFileTable().find("b.txt")->second.mOffset, 0);
    EXPECT_EQ(archive.GetFileTable().find("c.txt")->second.mOffset, 6);
    ASSERT_TRUE(archive.RemoveFile("c.txt"));
    KVArchive fresh;
    fresh.Open(String(path));
    EXPECT_EQ(fresh.GetFileTable().size(), 1u);
    EXPECT_EQ(ReadMember(fresh, "b.txt"), "BBBBBB");
}

TEST_F(KVArchiveWriterTest, ChunkedArchivesRefuseRemovalButRebuild)
{
    // Together the members have 5003 bytes, more than one 4096-byte chunk holds.
    const std::string path = Build("c.kvarch", {{"a.txt", std::string(5000, 'a')}, {"b.txt", "bbb"}}, 2, true);
    KVArchive archive;
    archive.Open(String(path));
    ConsoleCapture cap;
    EXPECT_FALSE(archive.RemoveFile("a.txt"));
    EXPECT_EQ(cap.Text(), "KVArchive '" + path + "': cannot remove \"a.txt\" from a chunked archive.\n");
    // A rebuild writes the archive anew without the named members, so it works where taking one
    // out in place is refused.
    ASSERT_TRUE(archive.RebuildWithout({String("a.txt")}));
    KVArchive fresh;
    fresh.Open(String(path));
    EXPECT_EQ(fresh.GetFileTable().size(), 1u);
    EXPECT_EQ(ReadMember(fresh, "b.txt"), "bbb");
    // Only 3 bytes of data remain, which fit in one chunk; the removed member's chunks are gone.
    EXPECT_EQ(fresh.GetChunkSizes().size(), 1u);
}

TEST_F(KVArchiveWriterTest, QueueRefusesBareNamesAndDuplicates)
{
    KVArchive writer;
    // A name without a folder is refused.
    EXPECT_FALSE(writer.QueueFile("name.txt", String(mDir / "src/"), false));
    const String path(mDir.WriteFile("src/q.txt", "q"));
    EXPECT_TRUE(writer.QueueFile(path, String(mDir / "src/"), false));
    EXPECT_FALSE(writer.QueueFile(path, String(mDir / "src/"), false));
    // With true as the last argument, a path that is already queued is accepted again.
    EXPECT_TRUE(writer.QueueFile(path, String(mDir / "src/"), true));
    // The same path in other letter case is the same file.
    String shouted = path;
    shouted.ToUpper();
    EXPECT_FALSE(writer.QueueFile(shouted, String(mDir / "src/"), false));
}

// A queued file is opened through the mounted directory that owns its folder:
// one from a folder that is not mounted is left out with a console line, and
// the rest are stored.
TEST_F(KVArchiveWriterTest, QueuedFileOutsideTheMountedFoldersIsLeftOut)
{
    KVArchive writer;
    writer.SetName(String(mDir / "q.kvarch"));
    ASSERT_TRUE(writer.QueueFile(String(mDir.WriteFile("src/in.txt", "inside")), String(mDir / "src/"), false));
    ASSERT_TRUE(
        writer.QueueFile(String(mDir.WriteFile("elsewhere/out.txt", "outside")), String(mDir / "elsewhere/"), false));
    ConsoleCapture cap;
    // Queueing accepted both files; the unmounted folder is noticed only during the build, which
    // still succeeds.
    ASSERT_TRUE(writer.BuildFromQueue(nullptr));
    EXPECT_NE(cap.Text().find("KVArchive::AddQueuedFile: Unable to find directory \"" + mDir / "elsewhere/" + "\"\n"),
              std::string::npos)
        << cap.Text();
    KVArchive reader;
    reader.Open(String(mDir / "q.kvarch"));
    EXPECT_EQ(ReadMember(reader, "in.txt"), "inside");
    EXPECT_EQ(ReadMember(reader, "out.txt"), "<missing>");
}

// A chunked build reports its progress per file queued, per chunk, then while
// the data is copied into the archive.
TEST_F(KVArchiveWriterTest, ChunkedBuildReportsEveryChunk)
{
    KVArchive writer;
    writer.SetName(String(mDir / "p.kvarch"));
    writer.SetDataMode(2);
    writer.SetChunkSizeKB(4);
    ASSERT_TRUE(
        writer.QueueFile(String(mDir.WriteFile("src/big.bin", std::string(10000, 'b'))), String(mDir / "src/"), false));
    gProgress.clear();
    ASSERT_TRUE(writer.BuildFromQueue(&RecordProgress));
    // The first 1 is the only queued file, done. The three chunks of the 10000 bytes then report
    // where they start: 0, 4096 and 8192, each divided by 10000. The last 1 comes from the copy
    // into the archive.
    EXPECT_EQ(gProgress, (std::vector<float>{1.0f, 0.0f, 4096.0f / 10000.0f, 8192.0f / 10000.0f, 1.0f}));
}

// The user archive is padded to the "Save Game Size" preference when the
// engine provides it, and to 0x300000 bytes without it.
TEST_F(KVArchiveWriterTest, UserArchivePadsToTheSaveGameSizePreference)
{
    // Sets no limit on the writer, so the size it pads to has to come from the preference.
    auto build = [&] {
        KVArchive writer;
        writer.SetName(String(mDir / "user.kvarch"));
        EXPECT_TRUE(writer.QueueFile(String(mDir.WriteFile("src/s.sav", "save")), String(mDir / "src/"), true));
        EXPECT_TRUE(writer.BuildFromQueue(nullptr));
        return FileSize(mDir / "user.kvarch");
    };
    EXPECT_EQ(KVArchive::GetSaveGameSizeLimit(), 0x300000);
    EXPECT_EQ(build(), 0x300000);
    struct SmallSaves : ShellSeam {
        int PlatformGetSaveGameSizeLimit() override { return 0x100000; }
    } smallSaves;
    // Installed only after the checks without an engine. It stays in place to the end of the test,
    // so the second build sees 0x100000, or 1048576 bytes.
    ScopedSeam<ShellSeam> install(&smallSaves);
    EXPECT_EQ(KVArchive::GetSaveGameSizeLimit(), 0x100000);
    EXPECT_EQ(build(), 0x100000);
}

// Closing the user archives' files leaves every other archive alone; a
// reopen brings the user archive back.
TEST_F(KVArchiveWriterTest, CloseUserArchiveFilesClosesOnlyUserArchives)
{
    const std::string user = Build("user.kvarch", {{"a.txt", "AAAA"}});
    const std::string other = Build("other.kvarch", {{"b.txt", "BB"}});
    KVArchive userArchive, otherArchive;
    userArchive.Open(String(user));
    otherArchive.Open(String(other));
    KVArchive::CloseUserArchiveFiles();
    // Only the expected bytes are ruled out, whatever ReadMember answers for a closed archive.
    EXPECT_NE(ReadMember(userArchive, "a.txt"), "AAAA");
    EXPECT_EQ(ReadMember(otherArchive, "b.txt"), "BB");
    // Reopen needs no path; the archive still knows which file it belongs to.
    userArchive.Reopen();
    EXPECT_EQ(ReadMember(userArchive, "a.txt"), "AAAA");
}

TEST_F(KVArchiveWriterTest, ChunksOfZerosCompressAndNoiseIsStored)
{
    std::string noise(4096, '\0');
    uint32_t x = 5;
    for (char& c : noise) {
        // A linear congruential step; the unsigned product wraps at 32 bits by definition. The top
        // byte is used because the low bits of such a generator repeat after short periods.
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    // Both members are exactly one 4096-byte chunk long, so the first chunk holds only zeros and
    // the second only noise.
    const std::string path = Build("z.kvarch", {{"zeros", std::string(4096, '\0')}, {"noise", noise}}, 2);
    KVArchive reader;
    reader.Open(String(path));
    ASSERT_EQ(reader.GetChunkSizes().size(), 2u);
    EXPECT_LT(reader.GetChunkSizes()[0], 4096u);
    // Noise does not shrink, so the chunk is kept at its full 4096 bytes, and it must still read
    // back unchanged.
    EXPECT_EQ(reader.GetChunkSizes()[1], 4096u);
    EXPECT_EQ(ReadMember(reader, "noise"), noise);
}

} // namespace
