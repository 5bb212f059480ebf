/*
 * Drives a FileSysBase over temporary disk folders and checks which mounted directory answers a
 * name, where writes land, how listings are ordered and which lines reach the console. Tests
 * usually mount folders through the fixture, which puts them in the search list and deletes them
 * when the test ends. Two pieces of state run through the tests: the search list with its location
 * slots, and a current directory kept per thread, which opening a file moves to the directory that
 * served it. Failing writes and renames are set up through PosixFaults, which the fixture resets
 * after each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "FilesTestSupport.h"
#include "filesys/DirectoryPosix.h"
#include "filesys/FileInterface.h"
#include "filesys/FileMemory.h"
#include "filesys/FilePosix.h"
#include "filesys/FileSysBase.h"
#include "filesys/SystemPath.h"
#include "Platform/PosixFaults.h"
#include "support/ConsoleCapture.h"
#include "support/TempDir.h"

using files_test::EnginePath;
using velmora_test::ConsoleCapture;
using velmora_test::ConsoleLine;
using velmora_test::TempDir;

namespace {

class FileSysBaseTest : public ::testing::Test {
protected:
    // This body runs before the members are destroyed, so mFs still exists while the directories
    // unlink themselves from it.
    ~FileSysBaseTest() override
    {
        // Deleted newest first, the reverse of the order in which they were mounted.
        for (auto it = mDirs.rbegin(); it != mDirs.rend(); ++it)
            delete *it;
        // A fault set by one test would otherwise still be armed when the next one writes its
        // files.
        PosixFaults::Reset();
    }

    // The fixture keeps ownership of the returned directory, so a test must not delete it. Without
    // atFront it goes behind the folders mounted earlier and is searched after them.
    DirectoryPosix* Mount(const TempDir& dir, bool atFront = false)
    {
        auto* d = new DirectoryPosix;
        d->Init(EnginePath(dir.path()), false, 0);
        mFs.AddDirectory(d, atFront);
        mDirs.push_back(d);
        return d;
    }

    // The seek makes the result independent of how far f was read before. The count from Read is
    // not looked at: after a short read the tail stays filled with zero bytes and the caller's
    // comparison fails.
    std::string ReadAll(FileInterface* f)
    {
        std::string s(size_t(f->GetSize()), '\0');
        f->Seek(0, 0);
        f->Read(s.data(), int(s.size()));
        return s;
    }

    // Declared before mFs and so destroyed after it, which keeps the capture in place while the
    // file system shuts down.
    ConsoleCapture mCapture;
    FileSysBase mFs;
    // Owning raw pointers, deleted by the destructor. A directory that a test deletes itself must
    // not be in here.
    std::vector<DirectoryPosix*> mDirs;
};

} // namespace

TEST_F(FileSysBaseTest, NearerTheHeadWinsAndBecomesCurrent)
{
    TempDir first, second;
    first.WriteFile("Shared.TXT", "first");
    second.WriteFile("shared.txt", "second");
    // Both folders hold the same name once case is ignored, so the order of these two calls alone
    // decides that "first" is read.
    DirectoryPosix* a = Mount(first);
    DirectoryPosix* b = Mount(second);

    FileInterface* f = mFs.OpenFile("SHARED.txt", 2);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAll(f), "first");
    EXPECT_EQ(f->GetDirectory(), a);
    EXPECT_EQ(mFs.GetThreadDirectory(), a);
    EXPECT_TRUE(mFs.CloseFile(f));

    // Moving the other folder to the head changes the answer.
    mFs.AddDirectory(b, true);
    f = mFs.OpenFile("shared.TXT", 2);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAll(f), "second");
    EXPECT_EQ(mFs.GetThreadDirectory(), b);
    mFs.CloseFile(f);
}

// The name is asked for in lower case while the disk holds capitals, so on a case-sensitive disk
// the match has to come from the directory's own lookup. Mode 2 gives a file that can be read but
// not written.
TEST_F(FileSysBaseTest, MixedCaseNameOnDiskOpensByLowerCase)
{
    TempDir dir;
    dir.WriteFile("ReadMe.TXT", "hello");
    Mount(dir);
    EXPECT_TRUE(mFs.ExistFile("readme.txt"));
    FileInterface* f = mFs.OpenFile("readme.txt", 2);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAll(f), "hello");
    EXPECT_TRUE(f->CanRead());
    EXPECT_FALSE(f->CanWrite());
    mFs.CloseFile(f);
}

TEST_F(FileSysBaseTest, MissingNamePrintsTheFailureLine)
{
    TempDir dir;
    Mount(dir);
    // Drops what mounting may have printed, as the comparison below is against the complete list
    // of lines.
    mCapture.Clear();
    EXPECT_EQ(mFs.OpenFile("nothing.prop", 2), nullptr);
    EXPECT_EQ(mCapture.Lines(), (std::vector<ConsoleLine>{{0, "", "Failed to open \"nothing.prop\""}}));
    // Access 0 stands for a name that was not found.
    EXPECT_EQ(mFs.GetFileAccess("nothing.prop"), 0);
    EXPECT_FALSE(mFs.ExistFile(""));
    EXPECT_EQ(mFs.OpenFile("", 2), nullptr);
}

TEST_F(FileSysBaseTest, BareNameIsWrittenToTheGameDataFolder)
{
    TempDir user, data;
    DirectoryPosix* u = Mount(user);
    DirectoryPosix* d = Mount(data);
    // The user folder is mounted first, yet the bare name below goes to the data folder: for a new
    // file the game data slot decides, not the search order.
    mFs.SetLocation(FileSysBase::eUserLocation, u);
    mFs.SetLocation(FileSysBase::eGameDataLocation, d);
    // Mode 1 opens for writing and creates the file.
    FileInterface* f = mFs.OpenFile("new.bin", 1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Write("abc", 3), 3);
    EXPECT_TRUE(mFs.CloseFile(f));
    EXPECT_EQ(TempDir::ReadFile(data / "new.bin"), "abc");
    EXPECT_EQ(mFs.GetThreadDirectory(), d);

    // A name with a folder part is written where that folder is mounted.
    f = mFs.OpenFile(u->GetPath() + "prefs.prop", 1);
    ASSERT_NE(f, nullptr);
    f->Write("p", 1);
    mFs.CloseFile(f);
    EXPECT_EQ(TempDir::ReadFile(user / "prefs.prop"), "p");
    EXPECT_EQ(mFs.GetThreadDirectory(), u);
}

// A replacing write must not touch the old file until the new one is complete. The new content
// takes the name by a rename at close, so both a short write and a failed rename leave "the old
// save" readable, and CloseFile is where the caller learns of the failure.
TEST_F(FileSysBaseTest, FailedReplacingWriteLeavesTheOldFile)
{
    TempDir dir;
    dir.WriteFile("save.dat", "the old save");
    DirectoryPosix* d = Mount(dir);
    mFs.SetLocation(FileSysBase::eGameDataLocation, d);
    FileInterface* f = mFs.OpenFile("save.dat", 1);
    ASSERT_NE(f, nullptr);
    // The limit counts bytes: of the 10 written below, 5 get through and Write returns 5.
    PosixFaults::FailWritesAfter(5);
    EXPECT_EQ(f->Write("0123456789", 10), 5);
    EXPECT_FALSE(mFs.CloseFile(f));
    EXPECT_EQ(TempDir::ReadFile(dir / "save.dat"), "the old save");

    // The same with the failure at the final rename.
    PosixFaults::Reset();
    f = mFs.OpenFile("save.dat", 1);
    ASSERT_NE(f, nullptr);
    f->Write("new", 3);
    PosixFaults::FailNextRename();
    EXPECT_FALSE(mFs.CloseFile(f));
    EXPECT_EQ(TempDir::ReadFile(dir / "save.dat"), "the old save");
    std::set<String> files;
    // The listing must show save.dat alone, so neither failed attempt may leave its unfinished
    // file in the folder.
    mFs.GetFiles(files, "*.*");
    EXPECT_EQ(files, (std::set<String>{"save.dat"}));
}

TEST_F(FileSysBaseTest, ListingsComeInCaseFoldedOrder)
{
    TempDir dir;
    // The names are created out of order and with mixed capitals. Plain byte order would put Bravo
    // and Charlie ahead of alpha; folded order gives alpha, Bravo, Charlie, delta, echo.
    for (const char* name : {"delta.txt", "Bravo.txt", "alpha.TXT", "Charlie.txt", "echo"})
        dir.WriteFile(name, "x");
    DirectoryPosix* d = Mount(dir);
    // FindFirstFile and FindNextFile take no directory, so they list the current one, which has to
    // be set first.
    ASSERT_TRUE(mFs.SetCurrentDirectory(d));
    std::vector<String> names;
    // An empty string ends the listing. The pattern "*.*" also matches "echo", which has no dot.
    for (String n = mFs.FindFirstFile("*.*"); !n.empty(); n = mFs.FindNextFile("*.*"))
        names.push_back(n);
    EXPECT_EQ(names, (std::vector<String>{"alpha.TXT", "Bravo.txt", "Charlie.txt", "delta.txt", "echo"}));
    names.clear();
    for (String n = mFs.FindFirstFile("*.txt"); !n.empty(); n = mFs.FindNextFile("*.txt"))
        names.push_back(n);
    // Four, because "*.txt" takes alpha.TXT too and leaves out echo.
    EXPECT_EQ(names.size(), 4u);
    std::set<String> extension;
    mFs.GetFilesWithExtension(extension, "txt");
    // Unlike the Find calls above, which keep the spelling on disk, this one returns the names in
    // lower case.
    EXPECT_EQ(extension, (std::set<String>{"alpha.txt", "bravo.txt", "charlie.txt", "delta.txt"}));
}

TEST_F(FileSysBaseTest, CreateDirectoryMakesMissingLevels)
{
    TempDir dir;
    DirectoryPosix* root = Mount(dir);
    // Just the temporary folder exists and is mounted at this point; three levels are made below
    // it, and the directory returned is the deepest one.
    FileSys_Directory* made = mFs.CreateDirectory(root->GetPath() + "One\\Two\\Three\\");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(PosixFileSystem::IsFolder(dir / "One/Two/Three"));
    EXPECT_EQ(made->GetPath(), root->GetPath() + "One\\Two\\Three\\");
    // Each level is mounted as a child of the one above, so the first child of the first child is
    // "Two", found here by a lower-case path.
    EXPECT_EQ(mFs.FindDirectoryByPath(root->GetPath() + "one\\two\\"), root->GetChildren()[0]->GetChildren()[0]);
    // Asking again finds what is mounted.
    EXPECT_EQ(mFs.CreateDirectory(root->GetPath() + "ONE\\two\\three\\"), made);
    // No mounted ancestor: nothing is made.
    TempDir elsewhere;
    EXPECT_EQ(mFs.CreateDirectory(EnginePath(elsewhere.path()) + "x\\"), nullptr);
    EXPECT_FALSE(PosixFileSystem::Exists(elsewhere / "x"));
}

TEST_F(FileSysBaseTest, NewThreadStartsWithoutACurrentDirectory)
{
    TempDir dir;
    DirectoryPosix* d = Mount(dir);
    ASSERT_TRUE(mFs.SetCurrentDirectory(d));
    EXPECT_EQ(mFs.GetThreadDirectory(), d);
    // Both variables start with values the worker must replace, so the checks after join cannot
    // pass if it never stored anything.
    FileSys_Directory* seen = d;
    String path = "unset";
    std::thread worker([&] {
        seen = mFs.GetThreadDirectory();
        path = mFs.GetCurrentDirectoryPath();
        mFs.SetThreadDirectory(d);
    });
    worker.join();
    EXPECT_EQ(seen, nullptr);
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(mFs.GetThreadDirectory(), d);
}

TEST_F(FileSysBaseTest, LocationsPrintTheirLabels)
{
    TempDir dir;
    DirectoryPosix* d = Mount(dir);
    mCapture.Clear();
    mFs.SetLocation(FileSysBase::eUserLocation, d);
    mFs.SetLocation(FileSysBase::eToolLocation, d);
    mFs.SetLocation(5, d);
    mFs.SetLocation(FileSysBase::eProjectLocation, nullptr);
    const std::string p = SystemPath(d->GetPath()).ToStdString();
    // Four slots are set but two lines come out: slot 5 has no label to print, and emptying the
    // project slot prints nothing.
    EXPECT_EQ(mCapture.Lines(),
              (std::vector<ConsoleLine>{{1, "", "User directory is: " + p}, {1, "", "Tool directory is: " + p}}));
    EXPECT_EQ(mFs.GetLocation(5), d);
    EXPECT_EQ(mFs.GetLocationPath(FileSysBase::eToolLocation), d->GetPath());
    EXPECT_TRUE(mFs.GetLocationPath(FileSysBase::eProjectLocation).empty());
    EXPECT_TRUE(mFs.SetCurrentLocation(FileSysBase::eUserLocation));
    // An empty slot cannot become current, and the call says so by returning false.
    EXPECT_FALSE(mFs.SetCurrentLocation(FileSysBase::eProjectLocation));
}

TEST_F(FileSysBaseTest, CompleteNameRules)
{
    TempDir dir;
    dir.WriteFile("Module.lua", "x");
    DirectoryPosix* d = Mount(dir);
    // A name with a backslash, or with a colon and something after it, counts as complete and
    // comes back unchanged with true. A semicolon ahead of the backslash turns that into false,
    // and a lone "c:" or a forward slash does not qualify. Other names are looked up:
    // "missing.lua" fails and stays as it was, while "module.lua" gains the folder path and keeps
    // the lower-case spelling asked for, not the disk's "Module.lua".
    struct Case {
        const char* in;
        bool result;
        const char* out; // null: the completed name
    } cases[] = {
        {"", false, ""},
        {"c:x", true, "c:x"},
        {"already\\a path", true, "already\\a path"},
        {"x;with\\after", false, "x;with\\after"},
        {"c:", false, "c:"},
        {"no/backslash", false, "no/backslash"},
        {"missing.lua", false, "missing.lua"},
        {"module.lua", true, nullptr},
    };
    for (const Case& c : cases) {
        String name = c.in;
        EXPECT_EQ(mFs.CompleteName(name), c.result) << c.in;
        EXPECT_EQ(name, c.out ? String(c.out) : d->GetPath() + "module.lua") << c.in;
    }
}

TEST_F(FileSysBaseTest, RemovingAListedDirectoryPrintsAndUnlinks)
{
    TempDir dir;
    // Not made through Mount, since the test deletes it and the fixture would then delete it a
    // second time.
    auto* d = new DirectoryPosix;
    d->Init(EnginePath(dir.path()), false, 0);
    mFs.AddDirectory(d, false);
    mFs.AddDirectory(d, true); // listed twice: moved, not linked twice
    mFs.SetLocation(FileSysBase::eGameDataLocation, d);
    mFs.SetCurrentDirectory(d);
    mCapture.Clear();
    delete d;
    // One line for a directory that was added twice, which confirms it was linked once. Its
    // deletion also clears the location slot and the thread's current directory, so no dangling
    // pointer stays behind.
    EXPECT_EQ(mCapture.Lines(), (std::vector<ConsoleLine>{{1, "FileSystem",
                                                           "FileSysBase::RemoveDirectoryA: Removing -: " +
                                                               SystemPath(EnginePath(dir.path())).ToStdString()}}));
    EXPECT_EQ(mFs.GetFirstDirectory(), nullptr);
    EXPECT_EQ(mFs.GetLocation(FileSysBase::eGameDataLocation), nullptr);
    EXPECT_EQ(mFs.GetThreadDirectory(), nullptr);
}

TEST_F(FileSysBaseTest, RetryableErrorsFollowTheThreadsLastError)
{
    EXPECT_FALSE(mFs.IsRetryableError());
    for (int code : {3, 6, 20, 21, 30, 34, 110})
        EXPECT_TRUE(FileSysBase::IsRemovableMediaError(code)) << code;
    for (int code : {0, 2, 5, 32})
        EXPECT_FALSE(FileSysBase::IsRemovableMediaError(code)) << code;
    TempDir dir;
    FilePosix f;
    // The folder "no" is missing, not just the file in it. FilePosix is used without mFs, yet mFs
    // sees the error, because both go through the last error of the calling thread.
    EXPECT_FALSE(f.Open(EnginePath(dir.path()) + "no\\such.txt", 2, 0));
    EXPECT_TRUE(mFs.IsRetryableError()); // path not found
    EXPECT_EQ(mFs.GetThreadData()->mErrorDetail, 0);
}

TEST_F(FileSysBaseTest, ShutdownEmptiesLocationsAndTheCurrentDirectory)
{
    TempDir dir;
    DirectoryPosix* d = Mount(dir);
    mFs.SetLocation(FileSysBase::eGameDataLocation, d);
    mFs.SetCurrentDirectory(d);
    // Shutdown forgets the directory without deleting it; the fixture still deletes d afterwards.
    mFs.Shutdown();
    EXPECT_EQ(mFs.GetLocation(FileSysBase::eGameDataLocation), nullptr);
    EXPECT_EQ(mFs.GetThreadDirectory(), nullptr);
}

TEST_F(FileSysBaseTest, CloseFileOfAFileWithoutOwnerDeletesIt)
{
    EXPECT_FALSE(mFs.CloseFile(nullptr));
    auto* memory = new FileMemory;
    memory->Write("x", 1);
    // The file belongs to no directory that could close it, so CloseFile frees it itself. The test
    // must not use or delete memory after this call.
    EXPECT_TRUE(mFs.CloseFile(memory));
}
