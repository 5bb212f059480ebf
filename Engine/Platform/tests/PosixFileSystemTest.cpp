/*
 * Checks the POSIX file layer, mostly against real files in temporary folders: name matching and
 * path conversion, case-blind lookup, PosixFile's replacing writes, sharing and error codes, then
 * moves, tree removal and file times. A test that needs files builds its own TempDir, so the tests
 * share nothing on disk. What they do share is PosixFaults and the last error, which is read
 * before the next open, move or close can change it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/PosixError.h"
#include "Platform/PosixFaults.h"
#include "Platform/PosixFile.h"
#include "Platform/PosixFileSystem.h"
#include "support/TempDir.h"

namespace fs = PosixFileSystem;
using velmora_test::TempDir;

namespace {

// A folder that cannot be listed gives an empty vector, the same as an empty folder.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> out;
    if (auto listing = fs::List(folder))
        for (const auto& e : *listing)
            out.push_back(e.name);
    return out;
}

// Clears injected faults when the test ends, also when an ASSERT returns early, so they cannot
// reach the next test.
struct FaultReset {
    ~FaultReset() { PosixFaults::Reset(); }
};

} // namespace

TEST(PosixFileSystemTest, PatternsMatchLikeTheWindowsFinder)
{
    // The odd rows: *.* also takes a name with no dot, readme.* takes a bare README, *. takes only
    // names without a dot, and ? does not take a dot, so a?c refuses a.c.
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "readme.txt", true},
        {"*.*", "Makefile", true},
        {"*.kvarch", "Data.KVARCH", true},
        {"*.kvarch", "data.kvarch.bak", false},
        {"global*.kvarch", "GLOBAL_x.kvarch", true},
        {"a?c", "abc", true},
        {"a?c", "a.c", false},
        {"*.", "noext", true},
        {"*.", "has.ext", false},
        {"prefs_*.prop", "prefs_a.prop", true},
        {"readme.*", "README", true},
        {"x*y*z", "xaaybbz", true},
        {"x*y*z", "xaaybb", false},
        {"*", "", true},
        {"", "a", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fs::MatchesPattern(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

TEST(PosixFileSystemTest, ContainedNamesStayInsideTheFolder)
{
    EXPECT_TRUE(fs::IsContainedName("a.txt"));
    EXPECT_TRUE(fs::IsContainedName("sub\\a.txt"));
    // Only a component that is exactly two dots climbs, so a name merely starting with them
    // passes.
    EXPECT_TRUE(fs::IsContainedName("..a"));
    EXPECT_FALSE(fs::IsContainedName(""));
    EXPECT_FALSE(fs::IsContainedName("/etc/passwd"));
    EXPECT_FALSE(fs::IsContainedName("\\root"));
    EXPECT_FALSE(fs::IsContainedName("c:\\x"));
    EXPECT_FALSE(fs::IsContainedName("a/../../b"));
    EXPECT_FALSE(fs::IsContainedName("..\\b"));
    EXPECT_FALSE(fs::IsContainedName("a\nb"));
}

TEST(PosixFileSystemTest, ParentComponentsAreFoundBehindEitherSlash)
{
    EXPECT_TRUE(fs::HasParentComponent(".."));
    EXPECT_TRUE(fs::HasParentComponent("/abs/../x"));
    EXPECT_TRUE(fs::HasParentComponent("a\\.."));
    EXPECT_FALSE(fs::HasParentComponent("/abs/x"));
    EXPECT_FALSE(fs::HasParentComponent("..a/b.."));
    EXPECT_FALSE(fs::HasParentComponent(""));
}

TEST(PosixFileSystemTest, ListingIsInCaseFoldedOrderWhateverTheCreationOrder)
{
    TempDir dir;
    for (const char* n : {"b.txt", "C.txt", "a.txt", "B2.txt", "_x", "Zed"})
        dir.WriteFile(n, "x");
    ::mkdir((dir / "Dir").c_str(), 0777);
    // Folding is to lower case: _ (0x5F) sorts before a (0x61), where upper case would put it
    // after Z (0x5A). b.txt comes before B2.txt because the dot (0x2E) is below 2 (0x32).
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"_x", "a.txt", "b.txt", "B2.txt", "C.txt", "Dir", "Zed"}));
}

TEST(PosixFileSystemTest, ResolvesEveryComponentIgnoringCase)
{
    TempDir dir;
    dir.WriteFile("Sub/Deeper/ReadMe.TXT", "hello");
    const std::string base = dir.path() + "/";
    EXPECT_EQ(fs::Resolve(base, "sub\\DEEPER\\readme.txt"), base + "Sub/Deeper/ReadMe.TXT");
    EXPECT_EQ(fs::Resolve(base, "Sub/Deeper/ReadMe.TXT"), base + "Sub/Deeper/ReadMe.TXT");
    // A missing tail keeps its spelling; the existing head is still resolved.
    EXPECT_EQ(fs::Resolve(base, "SUB/new/File.txt"), base + "Sub/new/File.txt");
}

// A host path keeps its own bytes through the engine's form: its backslashes
// are never taken for separators.
TEST(PosixFileSystemTest, HostBackslashesSurviveTheEnginesForm)
{
    // The second literal is split because a hex escape takes every hex digit that follows: \x1C0
    // in one piece would be a single escape.
    const std::string hosts[] = {"/games/My\\Games/Title/",
                                 std::string("/a/\x1C"
                                             "0\x1C/b\\\\/"),
                                 "/plain/"};
    for (const std::string& host : hosts) {
        SCOPED_TRACE(host);
        const std::string engine = fs::ToEngineFolder(host);
        // Each slash becomes one backslash, and a host backslash must be carried in some other
        // form: the first path has four slashes and one backslash, and its engine form has exactly
        // four backslashes.
        EXPECT_EQ(std::count(engine.begin(), engine.end(), '\\'), std::count(host.begin(), host.end(), '/'));
        EXPECT_EQ(fs::ToPosix(engine), host);
        // Names inside the game's data are appended with the engine's separators.
        EXPECT_EQ(fs::ToPosix(engine + "Pack\\prefs.prop"), host + "Pack/prefs.prop");
        EXPECT_EQ(fs::NormalizeEngine(engine + "Pack/x"), engine + "Pack\\x");
    }
    TempDir dir;
    dir.WriteFile("My\\Games/ReadMe.TXT", "hello");
    const std::string base = dir.path() + "/";
    // The backslash is part of the folder's name here, so my\games is looked up as one component.
    EXPECT_EQ(fs::ResolvePosix(base, "my\\games/readme.txt"), base + "My\\Games/ReadMe.TXT");
}

TEST(PosixFileSystemTest, ExactSpellingWinsOverAnotherCase)
{
    TempDir dir;
    dir.WriteFile("readme.txt", "lower");
    dir.WriteFile("ReadMe.TXT", "mixed");
    const std::string base = dir.path() + "/";
    EXPECT_EQ(fs::Resolve(base, "readme.txt"), base + "readme.txt");
    EXPECT_EQ(fs::Resolve(base, "ReadMe.TXT"), base + "ReadMe.TXT");
    // Neither spelled exactly: the first in listing order (byte order among equals).
    EXPECT_EQ(fs::Resolve(base, "README.txt"), base + "ReadMe.TXT");
}

TEST(PosixFileSystemTest, EngineChangesAreSeenAtOnce)
{
    TempDir dir;
    const std::string base = dir.path() + "/";
    // With the empty folder already listed, a lookup answered from that old listing would give
    // back new.BIN as spelled and fail below.
    ASSERT_TRUE(fs::List(base));
    PosixFile f;
    ASSERT_TRUE(f.Open(base + "New.bin", PosixFile::eModeWrite));
    f.Write("abc", 3);
    ASSERT_TRUE(f.Close());
    EXPECT_EQ(fs::Resolve(base, "new.BIN"), base + "New.bin");
    ASSERT_TRUE(fs::MoveFile(base + "New.bin", base + "Moved.bin"));
    EXPECT_EQ(fs::Resolve(base, "moved.bin"), base + "Moved.bin");
    ASSERT_TRUE(fs::DeleteFile(base + "Moved.bin"));
    EXPECT_TRUE(Names(base).empty());
}

TEST(PosixFileSystemTest, ReplacingWriteCommitsOnClose)
{
    TempDir dir;
    const std::string path = dir.WriteFile("save.bin", "old contents");
    PosixFile f;
    ASSERT_TRUE(f.Open(path, PosixFile::eModeWrite));
    EXPECT_EQ(f.Write("new", 3), 3);
    EXPECT_EQ(TempDir::ReadFile(path), "old contents");
    ASSERT_TRUE(f.Close());
    EXPECT_EQ(TempDir::ReadFile(path), "new");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"save.bin"});
}

TEST(PosixFileSystemTest, FailedWriteKeepsTheOldFile)
{
    FaultReset reset;
    TempDir dir;
    const std::string path = dir.WriteFile("save.bin", "old contents");
    PosixFile f;
    ASSERT_TRUE(f.Open(path, PosixFile::eModeWrite));
    // Four bytes are let through, so the ten-byte Write returns 4. The failure then sticks: Close
    // refuses to commit the partial data.
    PosixFaults::FailWritesAfter(4);
    EXPECT_EQ(f.Write("0123456789", 10), 4);
    EXPECT_TRUE(f.HasFailed());
    EXPECT_EQ(PosixError::GetLast(), 112);
    EXPECT_FALSE(f.Close());
    EXPECT_EQ(TempDir::ReadFile(path), "old contents");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"save.bin"});
}

TEST(PosixFileSystemTest, FailedRenameKeepsTheOldFile)
{
    FaultReset reset;
    TempDir dir;
    const std::string path = dir.WriteFile("save.bin", "old contents");
    PosixFile f;
    ASSERT_TRUE(f.Open(path, PosixFile::eModeWrite));
    f.Write("new", 3);
    // The data is written in full here; only the step that puts it in place fails, and Close has
    // to report that and clean up.
    PosixFaults::FailNextRename();
    EXPECT_FALSE(f.Close());
    EXPECT_EQ(TempDir::ReadFile(path), "old contents");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"save.bin"});
}

TEST(PosixFileSystemTest, FilesShareReadAccessOnly)
{
    TempDir dir;
    const std::string path = dir.WriteFile("f.bin", "data");
    PosixFile writer, reader, reader2;
    // An open for append shuts out readers until writer closes; below, two readers share the file
    // and shut out both kinds of writer.
    ASSERT_TRUE(writer.Open(path, PosixFile::eModeAppend));
    EXPECT_FALSE(reader.Open(path, PosixFile::eModeRead));
    EXPECT_EQ(PosixError::GetLast(), 32);
    writer.Close();
    ASSERT_TRUE(reader.Open(path, PosixFile::eModeRead));
    EXPECT_TRUE(reader2.Open(path, PosixFile::eModeRead));
    EXPECT_FALSE(writer.Open(path, PosixFile::eModeWrite));
    EXPECT_FALSE(writer.Open(path, PosixFile::eModeAppend));
}

TEST(PosixFileSystemTest, ReadOnlyFileIsNotReplaced)
{
    TempDir dir;
    const std::string path = dir.WriteFile("ro.bin", "keep");
    ASSERT_TRUE(fs::SetWritable(path, false));
    EXPECT_EQ(fs::GetAccess(path), 2);
    PosixFile f;
    // A POSIX rename asks for write permission on the folder, not on the file it replaces, so Open
    // itself has to refuse a read-only target.
    EXPECT_FALSE(f.Open(path, PosixFile::eModeWrite));
    EXPECT_EQ(PosixError::GetLast(), 5);
    ASSERT_TRUE(fs::SetWritable(path, true));
    EXPECT_EQ(fs::GetAccess(path), 3);
    EXPECT_EQ(fs::GetAccess(dir / "missing"), 0);
}

TEST(PosixFileSystemTest, MissingFolderIsPathNotFound)
{
    TempDir dir;
    PosixFile f;
    // A missing folder and a missing file in an existing folder give different codes, 3 and 2.
    EXPECT_FALSE(f.Open(dir / "nope/file.bin", PosixFile::eModeRead));
    EXPECT_EQ(PosixError::GetLast(), 3);
    EXPECT_FALSE(f.Open(dir / "file.bin", PosixFile::eModeRead));
    EXPECT_EQ(PosixError::GetLast(), 2);
}

TEST(PosixFileSystemTest, MoveRefusesAnExistingDestinationCopyOverwrites)
{
    TempDir dir;
    const std::string a = dir.WriteFile("a.txt", "A");
    const std::string b = dir.WriteFile("b.txt", "B");
    // POSIX rename would silently replace b.txt, so MoveFile has to refuse by itself.
    EXPECT_FALSE(fs::MoveFile(a, b));
    EXPECT_EQ(PosixError::GetLast(), 183);
    EXPECT_EQ(TempDir::ReadFile(b), "B");
    EXPECT_TRUE(fs::CopyFile(a, b));
    EXPECT_EQ(TempDir::ReadFile(b), "A");
    EXPECT_TRUE(fs::MoveFile(a, dir / "c.txt"));
    EXPECT_FALSE(fs::Exists(a));
}

TEST(PosixFileSystemTest, RemoveTreeDoesNotFollowLinks)
{
    TempDir outside;
    const std::string kept = outside.WriteFile("kept.txt", "k");
    TempDir dir;
    dir.WriteFile("tree/a/b.txt", "x");
    // The link points at a folder outside the tree: removal must delete the link itself, as
    // descending through it would take kept.txt too.
    ASSERT_EQ(::symlink(outside.path().c_str(), (dir / "tree/link").c_str()), 0);
    EXPECT_TRUE(fs::RemoveTree(dir / "tree"));
    EXPECT_FALSE(fs::Exists(dir / "tree"));
    EXPECT_TRUE(fs::Exists(kept));
    EXPECT_FALSE(fs::RemoveTree("/"));
    EXPECT_FALSE(fs::RemoveTree(""));
}

TEST(PosixFileSystemTest, FileTimesAreWindowsFileTimes)
{
    TempDir dir;
    const std::string path = dir.WriteFile("t.txt", "x");
    struct timespec times[2] = {{0, 0}, {1700000000, 500}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    uint64_t lastWrite = 0, creation = 0;
    ASSERT_TRUE(fs::GetFileTimes(path, &lastWrite, &creation));
    // Windows counts 100 ns units from 1601, which is 11644473600 s before 1970; the 500 ns become
    // 5 units, giving 133444736000000005.
    EXPECT_EQ(lastWrite, (1700000000ULL + 11644473600ULL) * 10000000ULL + 5);
    // utimensat cannot set a creation time, so only its presence is checked.
    EXPECT_NE(creation, 0u);
    EXPECT_FALSE(fs::GetFileTimes(dir / "missing", &lastWrite, &creation));
}
