/*
 * Checks that a replacing write either puts the whole new file in place or leaves the old one as
 * it was. DiskFile writes to a temporary file beside the target, and Close can run a check on it
 * before it takes the target's name. WriteChecked walks that path and compares the bytes read
 * back. The tests arm faults, plant files or hold locks, then look at the target's contents, the
 * names in the folder and the last error. Scratch files, the parsing of fault texts and CopyFile
 * are covered too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/os/DiskFile.h"
#include "Platform/os/PosixError.h"
#include "Platform/os/PosixFaults.h"
#include "Platform/os/PosixFileSystem.h"
#include "support/TempDir.h"
#include "support/WriteFaults.h"

using velmora_test::FolderNames;
using velmora_test::TempDir;

namespace {

using Names = std::vector<std::string>;

// Writes text as a replacing write whose check reads the temporary file back and
// compares it; false when any step fails.
bool WriteChecked(const std::string& path, const std::string& text)
{
    DiskFile f;
    if (!f.Open(path, DiskFile::eModeWrite))
        return false;
    // The result isn't looked at here: a write that fails has to make Close answer false, which
    // the fault test below relies on.
    f.Write(text.data(), int64_t(text.size()));
    return f.Close([&](DiskFile& written) {
        // Has room for one byte more than text, so a temporary file that is too long reads back
        // longer and compares unequal. With the exact size its extra bytes would go unnoticed.
        std::string back(text.size() + 1, '\0');
        back.resize(size_t(written.Read(back.data(), int64_t(back.size()))));
        return back == text;
    });
}

} // namespace

TEST(PosixReplacingWriteTest, EveryFailingStepLeavesTheOldFileAndNoTemporary)
{
    const std::string text(10000, 'n');
    for (const auto& fault : velmora_test::AllWriteFaults(4000)) {
        SCOPED_TRACE(fault.name);
        TempDir dir;
        const std::string path = dir.WriteFile("save.bin", "old contents");
        {
            // The guard lives just in this block, so it is gone before the second write, which has
            // to succeed.
            velmora_test::ScopedWriteFault armed(fault);
            EXPECT_FALSE(WriteChecked(path, text));
        }
        EXPECT_NE(PosixError::GetLast(), 0);
        EXPECT_EQ(TempDir::ReadFile(path), "old contents");
        // A temporary file left behind would show up here as a second name.
        EXPECT_EQ(FolderNames(dir.path()), Names{"save.bin"});
        // The next write goes through.
        EXPECT_TRUE(WriteChecked(path, text));
        EXPECT_EQ(TempDir::ReadFile(path), text);
        EXPECT_EQ(FolderNames(dir.path()), Names{"save.bin"});
    }
}

TEST(PosixReplacingWriteTest, CheckSeesTheTemporaryFileAndCanRefuseIt)
{
    TempDir dir;
    const std::string path = dir.WriteFile("save.bin", "old");
    DiskFile f;
    ASSERT_TRUE(f.Open(path, DiskFile::eModeWrite));
    f.Write("new bytes", 9);
    std::string seen;
    EXPECT_FALSE(f.Close([&](DiskFile& written) {
        seen.resize(64);
        // Cuts seen to the count Read returned; 64 leaves room to notice bytes beyond the 9
        // written.
        seen.resize(size_t(written.Read(seen.data(), 64)));
        return false;
    }));
    EXPECT_EQ(seen, "new bytes");
    EXPECT_EQ(PosixError::GetLast(), 13);
    EXPECT_EQ(TempDir::ReadFile(path), "old");
    EXPECT_EQ(FolderNames(dir.path()), Names{"save.bin"});
}

TEST(PosixReplacingWriteTest, TemporaryNameIsOnePerTargetBesideIt)
{
    // Just the last part of the path changes, so the temporary file shares the target's folder. A
    // rename can replace a file in one step only within one file system.
    EXPECT_EQ(DiskFile::TempPathFor("/data/user/prefs.prop"), "/data/user/.prefs.prop.tmp");
    EXPECT_EQ(DiskFile::TempPathFor("prefs.prop"), ".prefs.prop.tmp");
    TempDir dir;
    const std::string path = dir / "save.bin";
    DiskFile f;
    ASSERT_TRUE(f.Open(path, DiskFile::eModeWrite));
    // Until Close the target's own name does not exist, so nobody can open a half-written
    // save.bin.
    EXPECT_EQ(FolderNames(dir.path()), Names{".save.bin.tmp"});
    // A second writer of the same target is refused while the first is at work.
    DiskFile second;
    EXPECT_FALSE(second.Open(path, DiskFile::eModeWrite));
    EXPECT_EQ(PosixError::GetLast(), 32);
    f.Write("x", 1);
    ASSERT_TRUE(f.Close());
    EXPECT_EQ(FolderNames(dir.path()), Names{"save.bin"});
}

TEST(PosixReplacingWriteTest, StaleTemporaryOfADeadWriterIsReusedAndGone)
{
    TempDir dir;
    const std::string path = dir.WriteFile("save.bin", "old");
    dir.WriteFile(".save.bin.tmp", std::string(5000, 's')); // left by a writer that was killed
    // The naming of earlier builds: the dead process's file goes, a live one's stays.
    const std::string own = ".save.bin.tmp-" + std::to_string(::getpid()) + "-1";
    dir.WriteFile(".save.bin.tmp-999999999-7", "stale");
    dir.WriteFile(own, "live");
    // The stale 5000 bytes are longer than "new". Reusing the file without emptying it would leave
    // a tail, and the comparison in WriteChecked would fail.
    EXPECT_TRUE(WriteChecked(path, "new"));
    EXPECT_EQ(TempDir::ReadFile(path), "new");
    EXPECT_EQ(FolderNames(dir.path()), (Names{own, "save.bin"}));
}

TEST(PosixReplacingWriteTest, TemporaryHeldByALiveWriterIsLeftAlone)
{
    TempDir dir;
    const std::string path = dir.WriteFile("save.bin", "old");
    const std::string temp = dir.WriteFile(".save.bin.tmp", "another writer's bytes");
    const int held = ::open(temp.c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    // A flock lock belongs to the open file, not the process, so this one blocks DiskFile's own
    // descriptor just as another program's would. A read-only descriptor is enough to take it.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    DiskFile f;
    EXPECT_FALSE(f.Open(path, DiskFile::eModeWrite));
    EXPECT_EQ(PosixError::GetLast(), 32);
    ::close(held);
    // Shows that the refused Open did not empty the file before it found the lock taken.
    EXPECT_EQ(TempDir::ReadFile(temp), "another writer's bytes");
    EXPECT_EQ(TempDir::ReadFile(path), "old");
}

TEST(PosixReplacingWriteTest, ALinkPlantedUnderTheTemporaryNameIsNotFollowed)
{
    TempDir outside;
    const std::string victim = outside.WriteFile("victim.txt", "keep me");
    TempDir dir;
    const std::string path = dir.WriteFile("save.bin", "old");
    ASSERT_EQ(::symlink(victim.c_str(), (dir / ".save.bin.tmp").c_str()), 0);
    // Had the write followed the link, "new" would have landed in victim.txt, outside the folder.
    EXPECT_TRUE(WriteChecked(path, "new"));
    EXPECT_EQ(TempDir::ReadFile(victim), "keep me");
    EXPECT_EQ(TempDir::ReadFile(path), "new");
}

TEST(PosixReplacingWriteTest, NewFilesFollowTheCreationMask)
{
    TempDir dir;
    // The mask belongs to the whole process, so it is put back before an ASSERT can leave the
    // test.
    const mode_t old = ::umask(027);
    const bool written = WriteChecked(dir / "new.bin", "x");
    ::umask(old);
    ASSERT_TRUE(written);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "new.bin").c_str(), &st), 0);
    // A creation mode of 0666 without the bits in 027 gives 0640: the group loses writing and
    // others lose everything.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(PosixReplacingWriteTest, ScratchFilesHaveNoNameAndReadBack)
{
    TempDir dir;
    DiskFile scratch;
    ASSERT_TRUE(scratch.OpenScratch(dir.path()));
    EXPECT_EQ(scratch.Write("scratch data", 12), 12);
    // The name is missing even while the file is open, so a process that dies leaves nothing to
    // remove.
    EXPECT_TRUE(FolderNames(dir.path()).empty());
    // The write left the position at 12, the end of the data, where a read would find nothing.
    ASSERT_EQ(scratch.Seek(0, 0), 0);
    char back[12];
    EXPECT_EQ(scratch.Read(back, 12), 12);
    EXPECT_EQ(std::string(back, 12), "scratch data");
    EXPECT_TRUE(scratch.Close());
    EXPECT_TRUE(FolderNames(dir.path()).empty());
    DiskFile missing;
    EXPECT_FALSE(missing.OpenScratch(dir / "no/such/folder"));
}

TEST(PosixReplacingWriteTest, FaultsArmFromText)
{
    // Faults that count bytes need a whole number from 0 up after the colon; the others take no
    // number. So "no-space" fails for lacking one, "rename:2" for having one and "write-error:1x"
    // for the trailing letter.
    struct Case {
        const char* text;
        bool accepted;
    } cases[] = {{"open", true},      {"no-space:10", true}, {"short-write:0", true},
                 {"kill:3", true},    {"rename", true},      {"read-back", true},
                 {"no-space", false}, {"rename:2", false},   {"bogus", false},
                 {"kill:-1", false},  {"", false},           {"write-error:1x", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(PosixFaults::ArmFromText(c.text), c.accepted) << c.text;
        // An accepted text leaves its fault armed, and without this it would carry over into the
        // next case.
        PosixFaults::Reset();
    }
    // An armed step fires once, then writes go through again.
    TempDir dir;
    PosixFaults::ArmFromText("open");
    DiskFile f;
    EXPECT_FALSE(f.Open(dir / "a.bin", DiskFile::eModeWrite));
    EXPECT_TRUE(f.Open(dir / "a.bin", DiskFile::eModeWrite));
    f.Abandon();
    PosixFaults::Reset();
}

TEST(PosixReplacingWriteTest, ACopyTakesItsPlaceOnlyWhenItReadsBackAsTheSource)
{
    TempDir dir;
    const std::string source = dir.WriteFile("source.bin", std::string(200000, 's'));
    const std::string copy = dir.WriteFile("copy.bin", "old copy");
    PosixFaults::Arm(PosixFaults::eReadBack);
    EXPECT_FALSE(PosixFileSystem::CopyFile(source, copy));
    PosixFaults::Reset();
    // The same code as when a check given to Close refuses the temporary file.
    EXPECT_EQ(PosixError::GetLast(), 13);
    EXPECT_EQ(TempDir::ReadFile(copy), "old copy");
    EXPECT_TRUE(PosixFileSystem::CopyFile(source, copy));
    EXPECT_EQ(TempDir::ReadFile(copy), std::string(200000, 's'));
    EXPECT_EQ(FolderNames(dir.path()), (Names{"copy.bin", "source.bin"}));
}
