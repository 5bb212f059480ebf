/*
 * Checks that zips in a folder are mounted as read-only child directories and that their entries
 * give back the right bytes. MountFolder puts a generated folder into the file system and mounts
 * its zips, Child picks one zip out of it, and ReadRest drains an opened entry for comparison with
 * Expected, which is asked by zip and lower-case entry name. Files are opened either on the zip
 * itself or through mFs, which searches the mounted directories. The later tests cover interleaved
 * and threaded reads, a zip within a zip, and damaged archives.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "FilesTestSupport.h"
#include "filesys/DirectoryPosix.h"
#include "filesys/DirectoryZip.h"
#include "filesys/FileInterface.h"
#include "filesys/FileSysBase.h"
#include "filesys/FileZip.h"
#include "support/ConsoleCapture.h"
#include "ZipTestData.h"

using files_test::EnginePath;
using velmora_test::ConsoleCapture;
using velmora_test::ConsoleLine;
using zip_test::Expected;
using zip_test::GeneratedDir;

namespace {

class DirectoryZipTest : public ::testing::Test {
protected:
    // Deletes the folders in reverse order of mounting. This runs before the members are
    // destroyed, so mFs and the console capture are still alive while the folders go.
    ~DirectoryZipTest() override
    {
        for (auto it = mFolders.rbegin(); it != mFolders.rend(); ++it)
            delete *it;
    }

    // Mounts a generated folder and the zips in it.
    DirectoryPosix* MountFolder(const std::string& sub = std::string())
    {
        auto* folder = new DirectoryPosix;
        folder->Init(EnginePath(sub.empty() ? GeneratedDir() : GeneratedDir() + "/" + sub), false, 0);
        mFs.AddDirectory(folder, false);
        folder->MountArchives();
        // The fixture owns the folder from here on; callers merely borrow the returned pointer.
        mFolders.push_back(folder);
        return folder;
    }

    // A mounted zip's path is its file name plus a backslash, without the folder it lies in, so
    // "mixed.zip" is compared as "mixed.zip\", case included. Null means that no child has that
    // path or that the child is not a zip directory, so callers test the result before using it.
    static DirectoryZip* Child(FileSys_Directory* folder, const char* zipName)
    {
        for (FileSys_Directory* child : folder->GetChildren())
            if (child->GetPath() == String(zipName) + "\\")
                return dynamic_cast<DirectoryZip*>(child);
        return nullptr;
    }

    // Reads from the current position until a read gives zero or less. A failed read therefore
    // looks like an early end, and it is the comparison with the expected bytes that exposes it.
    // With full reads, 20000 bytes would arrive as 7000, 7000 and 6000.
    static std::string ReadRest(FileInterface* file, int chunk = 7000)
    {
        std::string out;
        std::string buffer(size_t(chunk), '\0');
        for (;;) {
            const int n = file->Read(buffer.data(), chunk);
            if (n <= 0)
                break;
            out.append(buffer.data(), size_t(n));
        }
        return out;
    }

    ConsoleCapture mCapture;
    FileSysBase mFs;
    std::vector<DirectoryPosix*> mFolders;
};

} // namespace

TEST_F(DirectoryZipTest, EveryEntryReadsItsOwnBytes)
{
    DirectoryPosix* folder = MountFolder();
    struct Case {
        const char* zip;
        const char* askedAs;
    } cases[] = {
        {"mixed.zip", "README.txt"},       // stored
        {"mixed.zip", "level.bin"},        // deflated, in a folder
        {"mixed.zip", "withextra.DAT"},    // deflated, folder and extra field
        {"mixed.zip", "stored_extra.bin"}, // stored with an extra field
        {"mixed.zip", "Intro.lua"},        // the root entry, listed after Scripts/Intro.LUA
        {"mixed.zip", "empty.txt"},        {"mixed.zip", "noext"},
        {"order.zip", "intro.lua"},   // the folder entry, listed after the root one
        {"second.zip", "readme.txt"}, // the same name as in mixed.zip
        {"second.zip", "other.txt"},
    };
    // Entries are asked for by bare name even when they lie in a folder inside the zip. Two
    // entries called intro.lua then collide, and the one listed later wins: the root entry in
    // mixed.zip, the one in the folder in order.zip.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zip) + " " + c.askedAs);
        DirectoryZip* zip = Child(folder, c.zip);
        ASSERT_NE(zip, nullptr);
        const std::string expected = Expected(c.zip, String(c.askedAs).ToLower().ToStdString());
        FileInterface* file = zip->OpenFile(c.askedAs, FileInterface::eModeRead);
        ASSERT_NE(file, nullptr);
        // The file carries the name as the caller spelled it, with no zip path in front.
        EXPECT_EQ(file->GetName(), String(c.askedAs));
        EXPECT_EQ(file->GetSize(), int(expected.size()));
        EXPECT_TRUE(file->CanRead());
        EXPECT_EQ(ReadRest(file), expected);
        EXPECT_EQ(file->GetPosition(), int(expected.size()));
        EXPECT_TRUE(zip->CloseFile(file));
    }
    EXPECT_TRUE(mCapture.Lines().empty()) << mCapture.Text();
}

TEST_F(DirectoryZipTest, TheRootFindsEntriesInSearchOrder)
{
    MountFolder();
    struct Case {
        const char* name;
        const char* zip;
    } cases[] = {{"LEVEL.bin", "mixed.zip"}, {"other.txt", "second.zip"}, {"readme.txt", "mixed.zip"}};
    // readme.txt is in both zips, and mixed.zip has to answer for it because it comes first in the
    // search.
    for (const Case& c : cases) {
        FileInterface* file = mFs.OpenFile(c.name, FileInterface::eModeRead);
        ASSERT_NE(file, nullptr) << c.name;
        // Opening through the file system leaves the thread's directory at the one that held the
        // file, which shows which zip answered.
        EXPECT_EQ(mFs.GetThreadDirectory()->GetPath(), String(c.zip) + "\\");
        EXPECT_EQ(ReadRest(file), Expected(c.zip, String(c.name).ToLower().ToStdString())) << c.name;
        EXPECT_TRUE(mFs.CloseFile(file));
    }
}

TEST_F(DirectoryZipTest, ZipsOfOneNameInTwoFoldersReadTheirOwnBytes)
{
    DirectoryPosix* a = MountFolder("a");
    DirectoryPosix* b = MountFolder("b");
    // Both zips have the path "pack.zip\" and are mounted before either is read, so finding the
    // archive again by that path alone could return the other one's bytes.
    for (auto [folder, expect] : {std::pair{a, "a/pack.zip"}, std::pair{b, "b/pack.zip"}}) {
        DirectoryZip* zip = Child(folder, "pack.zip");
        ASSERT_NE(zip, nullptr);
        FileInterface* file = zip->OpenFile("pack.txt", FileInterface::eModeRead);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(ReadRest(file), Expected(expect, "pack.txt"));
        zip->CloseFile(file);
    }
}

TEST_F(DirectoryZipTest, AZipOpenedByNameAloneIsFoundThroughTheFileSystem)
{
    MountFolder("b");
    DirectoryZip zip;
    // The bare name gives no folder; the zip can be found because folder b is mounted in the file
    // system.
    EXPECT_TRUE(zip.Open("pack.zip"));
    EXPECT_EQ(zip.GetPath(), String("pack.zip\\"));
    FileInterface* file = zip.OpenFile("PACK.TXT", FileInterface::eModeRead);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadRest(file), Expected("b/pack.zip", "pack.txt"));
    // The file belongs to the local zip but is closed through the file system, which has to work
    // for files from a directory it did not mount. This must happen before zip goes out of scope.
    mFs.CloseFile(file);
}

TEST_F(DirectoryZipTest, LookupsAndListings)
{
    DirectoryZip* zip = Child(MountFolder(), "mixed.zip");
    ASSERT_NE(zip, nullptr);
    EXPECT_EQ(zip->FindDirectoryContaining("INTRO.LUA"), zip);
    // ExistFile says no to a name that FindDirectoryContaining has just found, so the two are not
    // interchangeable for zips.
    EXPECT_FALSE(zip->ExistFile("intro.lua"));
    EXPECT_EQ(zip->FindDirectoryContaining("nothing.lua"), nullptr);
    // The answer is 2 without regard to whether the entry exists.
    EXPECT_EQ(zip->GetFileAccess("anything"), 2);
    EXPECT_FALSE(zip->SetFileAccess("intro.lua", 1));
    EXPECT_FALSE(zip->DeleteFile("intro.lua"));
    EXPECT_TRUE(zip->MakeCurrent());
    EXPECT_EQ(zip->CreateSubdirectory("x"), nullptr);
    EXPECT_TRUE(zip->GetSubdirectoryNames().empty()); // even with folders inside
    String name("intro.lua");
    EXPECT_FALSE(zip->CompleteName(name));
    EXPECT_EQ(zip->OpenFile("intro.lua", FileInterface::eModeWrite), nullptr);
    EXPECT_EQ(zip->OpenFile("intro.lua", FileInterface::eModeAppend), nullptr);
    // Unlike a folder on disk, a zip does not strip the folder part of a name, so this finds
    // nothing although the bare name would.
    EXPECT_EQ(zip->OpenFile("scripts\\intro.lua", FileInterface::eModeRead), nullptr);

    std::set<String> files;
    zip->GetFiles(files, "*.LUA");
    // Names are listed in lower case without their folder.
    EXPECT_EQ(files, (std::set<String>{"intro.lua"}));
    std::map<String, String> paths;
    zip->GetFilePaths(paths, "*.*");
    EXPECT_TRUE(paths.empty());

    struct Pattern {
        const char* pattern;
        std::vector<String> found;
    } patterns[] = {
        {"a?b", {"axb"}}, // '?' never matches a dot
        {"A*", {"a.b", "axb"}},
        {"*.txt", {"empty.txt", "readme.txt"}},
        {"*.none", {}},
    };
    for (const Pattern& p : patterns) {
        std::vector<String> found;
        for (String n = zip->FindFirstFile(p.pattern); !n.empty(); n = zip->FindNextFile(p.pattern))
            found.push_back(n);
        EXPECT_EQ(found, p.found) << p.pattern;
    }

    struct Folder {
        // A folder path matches in either slash style and in a different case, but it needs its
        // closing separator: "Scripts/" is found, "scripts" is not. The result is the zip itself,
        // as folders inside it have no directory objects of their own.
        const char* path;
        bool found;
    } folders[] = {{"data\\", true},   {"Scripts/", true},   {"SCRIPTS\\", true}, {"extra\\", true},
                   {"scripts", false}, {"nothere\\", false}, {"", false}};
    for (const Folder& f : folders)
        EXPECT_EQ(zip->FindDirectoryByPath(f.path) == zip, f.found) << f.path;

    zip->SetDisabled(true, false, String());
    EXPECT_EQ(zip->FindDirectoryContaining("intro.lua"), nullptr);
    // The set still holds intro.lua from the earlier listing and has to be emptied for the check
    // below to mean anything.
    files.clear();
    zip->GetFiles(files, "*.*");
    EXPECT_TRUE(files.empty());
}

TEST_F(DirectoryZipTest, SeekMovesForwardBackAndFromTheEnd)
{
    DirectoryZip* zip = Child(MountFolder(), "mixed.zip");
    ASSERT_NE(zip, nullptr);
    // One entry is deflated and the other stored, so both ways of repositioning are covered.
    for (const char* entry : {"level.bin", "stored_extra.bin"}) {
        SCOPED_TRACE(entry);
        const std::string expected = Expected("mixed.zip", entry);
        const int size = int(expected.size());
        FileInterface* file = zip->OpenFile(entry, FileInterface::eModeRead);
        ASSERT_NE(file, nullptr);
        char buffer[100];
        ASSERT_EQ(file->Read(buffer, 100), 100);
        // The steps build on one another, because 30 bytes are read after each seek. From size / 3
        // the read ends at size / 3 + 30, and 37 more gives + 67; the next read ends at + 97, and
        // 20 back gives + 77. Origin 2 counts backward from the end, so an offset of 10 lands on
        // size - 10. Reordering the steps breaks the relative ones.
        struct Step {
            int offset, origin, position;
        } steps[] = {
            {0, 0, 0},               // back to the start after reading
            {size / 2, 0, size / 2}, // forward
            {size / 3, 0, size / 3}, // backward
            {37, 1, size / 3 + 67},  // relative, after the 30 bytes read
            {-20, 1, size / 3 + 77}, // relative, backward
            {10, 2, size - 10},      // from the end
            {size + 5, 0, size},     // clamped to the size
            {-5, 0, 0},
        };
        for (const Step& s : steps) {
            EXPECT_EQ(file->Seek(s.offset, s.origin), s.position) << s.offset << " " << s.origin;
            EXPECT_EQ(file->GetPosition(), s.position);
            const int n = file->Read(buffer, 30);
            // Near the end fewer bytes remain: 10 at size - 10 and none at size, where substr
            // still accepts the position and gives empty text.
            const int want = std::min(30, size - s.position);
            ASSERT_EQ(n, want);
            EXPECT_EQ(std::string(buffer, size_t(n)), expected.substr(size_t(s.position), size_t(want)));
        }
        zip->CloseFile(file);
    }
}

TEST_F(DirectoryZipTest, ManyOpenEntriesEachReadTheirOwnBytes)
{
    DirectoryZip* zip = Child(MountFolder(), "mixed.zip");
    ASSERT_NE(zip, nullptr);
    const char* names[] = {"level.bin", "withextra.dat", "stored_extra.bin", "readme.txt"};
    std::vector<FileInterface*> files;
    std::vector<std::string> got(12);
    // Twelve files over four names means three open files per entry at the same time, so neither
    // the zip nor the entry may hold a shared read position.
    for (int i = 0; i < 12; ++i) {
        files.push_back(zip->OpenFile(names[i % 4], FileInterface::eModeRead));
        ASSERT_NE(files.back(), nullptr) << i;
    }
    // Interleaved reads: every file keeps its own place.
    for (bool any = true; any;) {
        // The loop stops after a round in which no file gave data. Shorter entries run out earlier
        // and keep returning zero while the longer ones go on.
        any = false;
        for (int i = 0; i < 12; ++i) {
            char buffer[333];
            const int n = files[size_t(i)]->Read(buffer, sizeof buffer);
            if (n > 0) {
                got[size_t(i)].append(buffer, size_t(n));
                any = true;
            }
        }
    }
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(got[size_t(i)], Expected("mixed.zip", names[i % 4])) << i;
        zip->CloseFile(files[size_t(i)]);
    }
    // The zip must still open entries after the twelve files have been closed.
    FileInterface* again = zip->OpenFile("readme.txt", FileInterface::eModeRead);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(ReadRest(again), Expected("mixed.zip", "readme.txt"));
    zip->CloseFile(again);
}

TEST_F(DirectoryZipTest, ThreadsReadOneZipAtOnce)
{
    DirectoryZip* zip = Child(MountFolder(), "mixed.zip");
    ASSERT_NE(zip, nullptr);
    const char* names[] = {"level.bin", "withextra.dat", "stored_extra.bin", "readme.txt", "intro.lua"};
    std::vector<std::string> expected;
    for (const char* name : names)
        expected.push_back(Expected("mixed.zip", name));
    // One counter per thread, so no two threads write the same element and no lock is needed. The
    // main thread reads them after the joins.
    std::vector<int> mismatches(6, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < mismatches.size(); ++t) {
        // The index t is taken by value because the loop changes it while the threads run; the
        // rest is shared by reference and outlives them thanks to the joins.
        threads.emplace_back([&, t] {
            for (int pass = 0; pass < 3; ++pass) {
                for (size_t i = 0; i < expected.size(); ++i) {
                    // Threads start on different entries to mix the reads: thread 0 begins with
                    // level.bin, thread 1 with withextra.dat, and thread 5 wraps round to
                    // level.bin.
                    FileInterface* file = zip->OpenFile(names[(i + t) % expected.size()], FileInterface::eModeRead);
                    if (!file || ReadRest(file, 4096) != expected[(i + t) % expected.size()])
                        ++mismatches[t];
                    zip->CloseFile(file);
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(mismatches.size(), 0));
}

TEST_F(DirectoryZipTest, AZipInsideAZipIsMountedAndRead)
{
    MountFolder();
    FileInterface* file = mFs.OpenFile("Deep.txt", FileInterface::eModeRead);
    ASSERT_NE(file, nullptr);
    // The nested zip answers under its own bare name, with no trace of the zip around it.
    EXPECT_EQ(mFs.GetThreadDirectory()->GetPath(), String("inner.zip\\"));
    EXPECT_EQ(ReadRest(file), Expected("inner.zip", "deep.txt"));
    mFs.CloseFile(file);
}

TEST_F(DirectoryZipTest, AFileOutlivingItsZipFailsItsReads)
{
    DirectoryPosix* folder = MountFolder("a");
    DirectoryZip* zip = Child(folder, "pack.zip");
    ASSERT_NE(zip, nullptr);
    FileInterface* file = zip->OpenFile("pack.txt", FileInterface::eModeRead);
    ASSERT_NE(file, nullptr);
    // The zip is gone after this call, so the pointer must not be used again. The file is closed
    // through its own Close and deleted by the test, not handed to CloseFile.
    folder->UnmountChildren();
    char buffer[16];
    // The result is negative and not zero, so a lost archive can be told from the end of the file.
    EXPECT_LT(file->Read(buffer, sizeof buffer), 0);
    EXPECT_TRUE(file->Close());
    delete file;
}

TEST_F(DirectoryZipTest, DamagedZipsMountWithoutEntries)
{
    struct Case {
        const char* name;
        const char* line;
    } cases[] = {
        {"garbage", "Cannot read zip file \"garbage.zip\""},
        {"halved", "Cannot read zip file \"halved.zip\""},
        {"cut_end", "Zip file \"cut_end.zip\" is damaged: its entry list cannot be read"},
        {"tiny", "Cannot read zip file \"tiny.zip\""},
        {"counts", "Zip file \"counts.zip\" is damaged: its entry list cannot be read"},
    };
    for (const Case& c : cases) {
        // Folders from earlier rounds stay mounted; clearing leaves just the lines of the zip
        // mounted next.
        mCapture.Clear();
        DirectoryZip* zip = Child(MountFolder(std::string("bad/") + c.name), (std::string(c.name) + ".zip").c_str());
        // A damaged zip still becomes a child directory; it has no entries and prints exactly one
        // line.
        ASSERT_NE(zip, nullptr) << c.name;
        EXPECT_TRUE(zip->GetEntries().empty()) << c.name;
        EXPECT_EQ(zip->FindDirectoryContaining("readme.txt"), nullptr);
        EXPECT_EQ(mCapture.Lines(), (std::vector<ConsoleLine>{{0, "FileSystem", c.line}})) << c.name;
    }
}

TEST_F(DirectoryZipTest, AnEmptyZipHasNoEntries)
{
    // minizip refuses a zip without entries; the directory is simply empty.
    DirectoryZip* zip = Child(MountFolder("empty"), "empty.zip");
    ASSERT_NE(zip, nullptr);
    EXPECT_TRUE(zip->GetEntries().empty());
    EXPECT_TRUE(zip->FindFirstFile("*.*").empty());
}

TEST_F(DirectoryZipTest, DamagedEntryDataFailsTheRead)
{
    DirectoryZip* zip = Child(MountFolder("bad/baddata"), "baddata.zip");
    ASSERT_NE(zip, nullptr);
    // Reading the intact entry first shows that the damage is limited to one entry and does not
    // spoil the archive.
    FileInterface* fine = zip->OpenFile("fine.txt", FileInterface::eModeRead);
    ASSERT_NE(fine, nullptr);
    EXPECT_EQ(ReadRest(fine), "fine\n");
    zip->CloseFile(fine);

    FileInterface* broken = zip->OpenFile("broken.bin", FileInterface::eModeRead);
    ASSERT_NE(broken, nullptr);
    std::string buffer(60000, '\0');
    EXPECT_LT(broken->Read(buffer.data(), int(buffer.size())), 0);
    // A failed read does not move the position, even though a large block was asked for.
    EXPECT_EQ(broken->GetPosition(), 0);
    zip->CloseFile(broken);
}

TEST_F(DirectoryZipTest, DamagedLocalHeaderRefusesTheEntry)
{
    DirectoryZip* zip = Child(MountFolder("bad/badlocal"), "badlocal.zip");
    ASSERT_NE(zip, nullptr);
    // The entry list is intact, so the entry is known. The damage shows up at opening, when the
    // entry's local header is needed, and the open then returns null with a single line.
    ASSERT_EQ(zip->GetEntries().size(), 1u);
    mCapture.Clear();
    EXPECT_EQ(zip->OpenFile("lost.txt", FileInterface::eModeRead), nullptr);
    EXPECT_EQ(mCapture.Lines(),
              (std::vector<ConsoleLine>{{0, "FileSystem", "Cannot open \"lost.txt\" in zip file \"badlocal.zip/\""}}));
}
