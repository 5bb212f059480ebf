/*
 * Exercises a directory object over a real folder on disk: listing, opening, copying, moving and
 * deleting files, mounting subfolders, and finding files by symbol. The fixture points mDir at a
 * fresh temporary folder, and tests put files there directly through mTemp before asking mDir for
 * them, often in another letter case. Subfolders made on disk this way become child directories
 * through Rescan, so tests that look at children call it first. Console output goes into mCapture,
 * which is cleared just before a step whose messages are compared, because the comparison takes in
 * the whole list of lines.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FilesTestSupport.h"
#include "filesys/DirectoryPosix.h"
#include "filesys/FilePosix.h"
#include "filesys/FileSysBase.h"
#include "filesys/SystemPath.h"
#include "support/ConsoleCapture.h"
#include "support/TempDir.h"

using files_test::EnginePath;
using velmora_test::ConsoleCapture;
using velmora_test::ConsoleLine;
using velmora_test::TempDir;

namespace {

class DirectoryPosixTest : public ::testing::Test {
protected:
    // The body runs once the members are built, so the temporary folder already exists when its
    // path is handed to Init.
    DirectoryPosixTest() { mDir.Init(EnginePath(mTemp.path()), false, 0); }

    // Walks an enumeration to its end, with an empty string as the stop sign. Names stay in the
    // order they came, so comparing the result checks the sorting too.
    std::vector<String> Files(const char* pattern)
    {
        std::vector<String> out;
        for (String n = mDir.FindFirstFile(pattern); !n.empty(); n = mDir.FindNextFile(pattern))
            out.push_back(n);
        return out;
    }

    // Members are destroyed in reverse order: mDir goes first, while its folder, the file system
    // and the console capture are still there. Keep mDir last.
    ConsoleCapture mCapture;
    FileSysBase mFs;
    TempDir mTemp;
    DirectoryPosix mDir;
};

} // namespace

TEST_F(DirectoryPosixTest, PathIsKeptInTheEngineForm)
{
    DirectoryPosix d;
    d.Init("/tmp/some/Folder", false, 0);
    // The input has no closing separator; both forms gain one, and the letter case is kept.
    EXPECT_EQ(d.GetPath(), String("\\tmp\\some\\Folder\\"));
    EXPECT_EQ(d.GetPosixPath(), "/tmp/some/Folder/");
}

TEST_F(DirectoryPosixTest, FileEnumerationSkipsFoldersAndEndsWithEmptyText)
{
    mTemp.WriteFile("only.txt", "x");
    ::mkdir((mTemp / "sub").c_str(), 0777);
    EXPECT_EQ(mDir.FindFirstFile("*.*"), String("only.txt"));
    EXPECT_TRUE(mDir.FindNextFile("*.*").empty());
    // Asking again past the end stays empty and does not start the listing over.
    EXPECT_TRUE(mDir.FindNextFile("*.*").empty());
    mTemp.WriteFile(".hidden", "x");
    // A file whose name starts with a dot is listed, unlike a subfolder of that kind, and sorts
    // ahead of the letters.
    EXPECT_EQ(Files("*.*"), (std::vector<String>{".hidden", "only.txt"}));
    EXPECT_EQ(Files("*.TXT"), (std::vector<String>{"only.txt"}));
    // A pattern with a folder part is used as it stands.
    mTemp.WriteFile("sub/Inner.dat", "x");
    // SUB finds the folder sub, and the result is the bare name in the spelling on disk, without
    // the folder part.
    EXPECT_EQ(Files((mDir.GetPath() + "SUB\\*.dat").c_str()), (std::vector<String>{"Inner.dat"}));
}

TEST_F(DirectoryPosixTest, EntryEnumerationGivesVisibleSubfolders)
{
    ::mkdir((mTemp / ".hidden").c_str(), 0777);
    // A dot folder is the sole entry so far, and it is left out.
    EXPECT_TRUE(mDir.FindFirstEntry("*.*").empty());
    ::mkdir((mTemp / "Beta").c_str(), 0777);
    ::mkdir((mTemp / "alpha").c_str(), 0777);
    mTemp.WriteFile("file.txt", "x");
    // By character codes "Beta" would come first, as 'B' is 66 and 'a' is 97, so this order shows
    // that case is ignored. Results are full engine paths with a closing backslash, and file.txt
    // is not among them.
    EXPECT_EQ(mDir.FindFirstEntry("*.*"), mDir.GetPath() + "alpha\\");
    EXPECT_EQ(mDir.FindNextEntry("*.*"), mDir.GetPath() + "Beta\\");
    EXPECT_TRUE(mDir.FindNextEntry("*.*").empty());
}

TEST_F(DirectoryPosixTest, DisabledFolderAnswersNothing)
{
    mTemp.WriteFile("a.txt", "x");
    mDir.SetDisabled(true, false, String());
    EXPECT_TRUE(mDir.FindFirstFile("*.*").empty());
    EXPECT_EQ(mDir.OpenFile("a.txt", 2), nullptr);
    EXPECT_EQ(mDir.FindDirectoryContaining("a.txt"), nullptr);
    // ExistFile does not look at the disabled state, so a true answer here does not mean that
    // OpenFile will succeed.
    EXPECT_TRUE(mDir.ExistFile("a.txt"));
}

TEST_F(DirectoryPosixTest, ExistFileMatchesNamesFoldersAndPatterns)
{
    mTemp.WriteFile("Data.KVARCH", "x");
    ::mkdir((mTemp / "Folder").c_str(), 0777);
    EXPECT_TRUE(mDir.ExistFile("data.kvarch"));
    EXPECT_TRUE(mDir.ExistFile("folder"));
    EXPECT_TRUE(mDir.ExistFile("*.kvarch"));
    EXPECT_FALSE(mDir.ExistFile("*.zip"));
    // Builds a path that goes up and back into the same temporary folder, so it names a file that
    // is really there. The answer is still false: a name that leaves the folder is refused even if
    // it returns to it.
    EXPECT_FALSE(mDir.ExistFile("..\\" + String(mTemp.path().substr(mTemp.path().rfind('/') + 1)) + "\\data.kvarch"));
    EXPECT_FALSE(mDir.ExistFile("/etc/passwd"));
}

TEST_F(DirectoryPosixTest, OpenUsesOnlyTheFileNamePart)
{
    mTemp.WriteFile("top.txt", "top");
    mTemp.WriteFile("sub/top.txt", "sub");
    FileInterface* f = mDir.OpenFile("sub\\TOP.txt", 2);
    ASSERT_NE(f, nullptr);
    char buffer[8] = {};
    // Three bytes arrive in a zeroed buffer of eight, so the text is terminated for the comparison
    // below.
    f->Read(buffer, 8);
    EXPECT_STREQ(buffer, "top");
    EXPECT_EQ(f->GetDirectory(), &mDir);
    // The name keeps the caller's spelling, TOP.txt, not the top.txt on disk.
    EXPECT_EQ(f->GetName(), mDir.GetPath() + "TOP.txt");
    mDir.CloseFile(f);
    EXPECT_EQ(mDir.OpenFile("..", 2), nullptr);
}

TEST_F(DirectoryPosixTest, FindDirectoryByPathIgnoresCaseAndTakesBareNames)
{
    mTemp.WriteFile("Child/x.txt", "x");
    mDir.Rescan();
    ASSERT_EQ(mDir.GetChildren().size(), 1u);
    FileSys_Directory* child = mDir.GetChildren()[0];
    // A child is found by its bare name or by its full engine path; the directory's own path, even
    // with forward slashes, gives the directory itself.
    EXPECT_EQ(mDir.FindDirectoryByPath("CHILD"), child);
    EXPECT_EQ(mDir.FindDirectoryByPath(mDir.GetPath() + "child\\"), child);
    EXPECT_EQ(mDir.FindDirectoryByPath(String(mTemp.path()) + "/"), &mDir);
    // Empty text gives null and not the directory itself.
    EXPECT_EQ(mDir.FindDirectoryByPath(""), nullptr);
    EXPECT_EQ(mDir.FindDirectoryByPath("other"), nullptr);
    // A second rescan does not mount the child twice.
    mDir.Rescan();
    EXPECT_EQ(mDir.GetChildren().size(), 1u);
}

TEST_F(DirectoryPosixTest, RescanDoesNotFollowLinks)
{
    mTemp.WriteFile("real/x.txt", "x");
    // The link points back at the folder that holds it, so following it would mount the folder
    // inside itself, level after level.
    ASSERT_EQ(::symlink(mTemp.path().c_str(), (mTemp / "loop").c_str()), 0);
    mDir.Rescan();
    ASSERT_EQ(mDir.GetChildren().size(), 1u);
    EXPECT_EQ(mDir.GetChildren()[0]->GetPath(), mDir.GetPath() + "real\\");
}

TEST_F(DirectoryPosixTest, MoveRefusesAnExistingFileCopyOverwrites)
{
    mTemp.WriteFile("a.txt", "A");
    mTemp.WriteFile("b.txt", "B");
    mCapture.Clear();
    // B.TXT differs from b.txt in case alone and still counts as existing, so the move is refused
    // and both files stay.
    EXPECT_FALSE(mDir.MoveFile("a.txt", "B.TXT", nullptr));
    EXPECT_EQ(mCapture.Lines(), (std::vector<ConsoleLine>{{0, "FileSystem", "Failed to move file: a.txt"}}));
    // The same target that stopped the move is overwritten by the copy.
    EXPECT_TRUE(mDir.CopyFile("a.txt", "b.txt", nullptr));
    EXPECT_EQ(TempDir::ReadFile(mTemp / "b.txt"), "A");

    TempDir other;
    DirectoryPosix target;
    target.Init(EnginePath(other.path()), false, 0);
    EXPECT_TRUE(mDir.MoveFile("A.txt", &target));
    // The source on disk is a.txt, but the moved file is looked for as A.txt, the spelling passed
    // to MoveFile.
    EXPECT_TRUE(PosixFileSystem::Exists(other / "A.txt"));
    EXPECT_FALSE(mDir.ExistFile("a.txt"));
    EXPECT_TRUE(target.CopyFile("a.txt", &mDir));
    EXPECT_TRUE(mDir.ExistFile("a.txt"));
}

TEST_F(DirectoryPosixTest, CopyToAnotherKindOfDirectoryIsRefused)
{
    files_test::ListedDirectory archive("a.kvarch\\");
    // The source file exists, so the kind of the target is the sole cause of both failures.
    mTemp.WriteFile("a.txt", "A");
    mCapture.Clear();
    EXPECT_FALSE(mDir.CopyFile("a.txt", &archive));
    EXPECT_FALSE(mDir.MoveFile("a.txt", &archive));
    EXPECT_EQ(
        mCapture.Lines(),
        (std::vector<ConsoleLine>{{0, "FileSystem", "Failed to copy file: a.txt (Invalid type of target directory)"},
                                  {0, "FileSystem", "Failed to move file: a.txt (Invalid type of target directory)"}}));
}

TEST_F(DirectoryPosixTest, DeleteReportsFailure)
{
    mTemp.WriteFile("gone.txt", "x");
    EXPECT_TRUE(mDir.DeleteFile("GONE.txt"));
    EXPECT_FALSE(PosixFileSystem::Exists(mTemp / "gone.txt"));
    mCapture.Clear();
    // The file is already gone, so this call takes the failing path. It prints the full system
    // path, not the name passed in, followed by a line with the error number and the system's
    // text.
    EXPECT_FALSE(mDir.DeleteFile("gone.txt"));
    const std::string full = SystemPath(mDir.GetPath() + "gone.txt").ToStdString();
    EXPECT_EQ(mCapture.Lines(), (std::vector<ConsoleLine>{{0, "FileSystem", "Unable to delete file: " + full},
                                                          {0, "", "WINDOWS ERROR: (2)No such file or directory"}}));
}

TEST_F(DirectoryPosixTest, AccessAndPermission)
{
    mTemp.WriteFile("f.txt", "x");
    EXPECT_EQ(mDir.GetFileAccess("F.TXT"), 3);
    EXPECT_TRUE(mDir.SetFileAccess("f.txt", 2));
    EXPECT_EQ(mDir.GetFileAccess("f.txt"), 2);
    // Numbers set and read back differ: setting 1 reads back as 3, while setting 2 reads back as
    // 2. Zero is the answer for a missing file.
    EXPECT_TRUE(mDir.SetFileAccess("f.txt", 1));
    EXPECT_EQ(mDir.GetFileAccess("f.txt"), 3);
    EXPECT_EQ(mDir.GetFileAccess("missing.txt"), 0);
    EXPECT_FALSE(mDir.SetFileAccess("missing.txt", 1));
}

TEST_F(DirectoryPosixTest, FileInfoGivesWriteThenCreationTime)
{
    mTemp.WriteFile("t.txt", "x");
    // UTIME_OMIT leaves the access time alone; just the write time gets a known value.
    struct timespec times[2] = {{0, UTIME_OMIT}, {1600000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (mTemp / "t.txt").c_str(), times, 0), 0);
    FileSys_Directory::FileInfo info;
    ASSERT_TRUE(mDir.GetFileInfo("T.txt", &info));
    // The engine counts 100-nanosecond steps from 1601, and 11644473600 seconds lie between 1601
    // and 1970. So 1600000000 becomes 13244473600 seconds, or 132444736000000000 steps.
    EXPECT_EQ(info.mLastWriteTime, (1600000000ULL + 11644473600ULL) * 10000000ULL);
    EXPECT_FALSE(mDir.GetFileInfo("none", &info));
}

TEST_F(DirectoryPosixTest, CreateSubdirectoryMountsTheNewFolder)
{
    // Must come before the folder is created, as the new child takes its flags from the parent at
    // that moment.
    mDir.SetFlags(0x4);
    FileSys_Directory* sub = mDir.CreateSubdirectory("Saves");
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(PosixFileSystem::IsFolder(mTemp / "Saves"));
    EXPECT_EQ(sub->GetPath(), mDir.GetPath() + "Saves\\");
    EXPECT_EQ(sub->GetAccessMode(), 4); // the parent's access mode becomes its flags
    // Asking again in another case returns the child already mounted, not a second object for the
    // same folder.
    EXPECT_EQ(mDir.CreateSubdirectory("saves"), sub);
    EXPECT_EQ(mDir.CreateSubdirectory("..\\x"), nullptr);
}

TEST_F(DirectoryPosixTest, ClearDirectoryEmptiesTheFolder)
{
    mTemp.WriteFile("a/b/c.txt", "x");
    mTemp.WriteFile("top.txt", "x");
    mDir.Rescan();
    EXPECT_FALSE(mDir.GetChildren().empty());
    // Children are dropped along with their folders on disk; otherwise GetChildren would go on
    // naming folders that no longer exist. The top folder itself stays.
    EXPECT_TRUE(mDir.ClearDirectory());
    EXPECT_TRUE(mDir.GetChildren().empty());
    EXPECT_TRUE(PosixFileSystem::IsFolder(mTemp.path()));
    EXPECT_TRUE(mDir.FindFirstFile("*.*").empty());
    EXPECT_TRUE(mDir.FindFirstEntry("*.*").empty());
}

TEST_F(DirectoryPosixTest, MakeCurrentNeverMovesTheProcessFolder)
{
    char before[4096];
    ASSERT_NE(::getcwd(before, sizeof(before)), nullptr);
    // The current directory is a notion of the engine alone: the working folder of the process,
    // read before and after, must be the same.
    EXPECT_TRUE(mFs.SetCurrentDirectory(&mDir));
    char after[4096];
    ASSERT_NE(::getcwd(after, sizeof(after)), nullptr);
    EXPECT_STREQ(before, after);
    DirectoryPosix gone;
    gone.Init(EnginePath(mTemp / "missing"), false, 0);
    EXPECT_FALSE(mFs.SetCurrentDirectory(&gone));
    // A refused change leaves the previous directory in place.
    EXPECT_EQ(mFs.GetThreadDirectory(), &mDir);
}

TEST_F(DirectoryPosixTest, FilesAreFoundByTheSymbolOfTheirName)
{
    mTemp.WriteFile("Scene.Prop", "x");
    mTemp.WriteFile(".hidden.prop", "x");
    // The lookup carries the question in mName and receives the answer in mpDirectory and
    // mFileName. The name comes back as spelled on disk, although the symbol was made from
    // lower-case text.
    FileSys_Directory::SymbolLookup lookup;
    lookup.mName = Symbol("scene.prop");
    ASSERT_TRUE(mDir.FindFileBySymbol(lookup));
    EXPECT_EQ(lookup.mpDirectory, &mDir);
    EXPECT_EQ(lookup.mFileName, String("Scene.Prop"));

    FileSys_Directory::SymbolLookup hidden;
    hidden.mName = Symbol(".hidden.prop");
    // Files starting with a dot cannot be found by symbol, though FindFirstFile lists them.
    EXPECT_FALSE(mDir.FindFileBySymbol(hidden));
    FileSys_Directory::SymbolLookup empty;
    EXPECT_FALSE(mDir.FindFileBySymbol(empty));

    FileInterface* f = mDir.OpenFileBySymbol(Symbol("SCENE.PROP"), 2);
    ASSERT_NE(f, nullptr);
    mDir.CloseFile(f);
    EXPECT_EQ(mDir.OpenFileBySymbol(Symbol("none.prop"), 2), nullptr);
}

TEST_F(DirectoryPosixTest, SymbolLookupSeesWhatTheEngineWrites)
{
    mTemp.WriteFile("first.prop", "x");
    FileSys_Directory::SymbolLookup lookup;
    lookup.mName = Symbol("prefs.prop");
    // This miss comes first on purpose: names remembered from it must not hide the file written
    // next.
    EXPECT_FALSE(mDir.FindFileBySymbol(lookup));

    FileInterface* f = mDir.OpenFile("prefs.prop", 1);
    ASSERT_NE(f, nullptr);
    f->Write("p", 1);
    EXPECT_TRUE(mDir.CloseFile(f));
    EXPECT_TRUE(mDir.FindFileBySymbol(lookup));

    // A deleted file is no longer found, even straight after a cached hit.
    EXPECT_TRUE(mDir.DeleteFile("prefs.prop"));
    // A fresh lookup, since the earlier one still holds the directory and name of its hit.
    FileSys_Directory::SymbolLookup again;
    again.mName = Symbol("prefs.prop");
    EXPECT_FALSE(mDir.FindFileBySymbol(again));

    // A copy brings in a new name without OpenFile, and symbol lookups have to see it as well.
    ASSERT_TRUE(mDir.CopyFile("first.prop", "copy.prop", nullptr));
    FileSys_Directory::SymbolLookup copy;
    copy.mName = Symbol("copy.prop");
    EXPECT_TRUE(mDir.FindFileBySymbol(copy));
}
