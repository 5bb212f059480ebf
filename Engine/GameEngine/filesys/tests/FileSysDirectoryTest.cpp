/*
 * Checks what directories do as a tree: how flags and the disabled state spread to children, how
 * names are looked up through nested archives, and how archives are mounted and unmounted.
 * ListedDirectory supplies directories with fixed names, so most tests need no disk. Mounting goes
 * through TestMounts, which the fixture installs and which calls the function a test has set;
 * those functions record their calls in the two globals. The fixture empties these globals after
 * each test, because the next one compares their full contents.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "FilesTestSupport.h"
#include "filesys/DirectoryPosix.h"
#include "filesys/DirectoryZip.h"
#include "filesys/FileSysBase.h"
#include "filesys/FileSysMounts.h"
#include "filesys/seams/ResourceSeam.h"
#include "support/ConsoleCapture.h"
#include "support/TempDir.h"

using files_test::ListedDirectory;
using velmora_test::TempDir;

namespace {

// Names in the order the mount functions were called. It is a global because those functions are
// plain pointers and cannot carry a log of their own.
std::vector<String> gMounted;
std::set<String> gUnloaded;

// Stands in for a real mounter: whatever the name, the directory holds the same two files. The
// flags are stored so that a test can see what the parent passed on.
FileSys_Directory* MountListed(FileSys_Directory*, const String& name, uint32_t flags)
{
    gMounted.push_back(name);
    auto* d = new ListedDirectory(name + "\\", {"inside.txt", "Shared.txt"});
    d->SetFlags(flags);
    return d;
}

void Unload(const std::set<String>& names)
{
    // Merges into the set, so names reported by several calls add up and duplicates vanish.
    gUnloaded.insert(names.begin(), names.end());
}

// Mounts archives and zip files through the functions a test gives; none
// without one.
class TestMounts : public FileSysMounts {
public:
    using Mount = FileSys_Directory* (*)(FileSys_Directory* parent, const String& name, uint32_t flags);
    FileSys_Directory* MountArchive(FileSys_Directory* parent, const String& name, uint32_t flags) override
    {
        return mpArchives ? mpArchives(parent, name, flags) : nullptr;
    }
    FileSys_Directory* MountZip(FileSys_Directory* parent, const String& name, uint32_t flags) override
    {
        return mpZips ? mpZips(parent, name, flags) : nullptr;
    }

    Mount mpArchives = nullptr;
    Mount mpZips = nullptr;
};

// The cache's side of an unmount: the names it is told to forget.
class UnloadLog : public ResourceSeam {
public:
    void ObjCacheMgrUnloadUnmountedFiles(const std::set<String>& names) override { Unload(names); }
};

class FileSysDirectoryTest : public ::testing::Test {
protected:
    ~FileSysDirectoryTest() override
    {
        gMounted.clear();
        gUnloaded.clear();
    }

    // Zip files are left unmounted unless a test sets a mounter.
    TestMounts mMounts;
    // Declared after mMounts and so destroyed before it; the installed pointer never outlives the
    // object.
    ScopedSwap<FileSysMounts> mInstallMounts{&mMounts};

    velmora_test::ConsoleCapture mCapture;
    FileSysBase mFs;
};

} // namespace

TEST_F(FileSysDirectoryTest, AccessModeFollowsTheFlagBits)
{
    ListedDirectory d("x\\");
    // Some bits outrank others: 0x40 alone gives 64, but 0x44 gives 4, and 0x2 beside 0x4 gives 2.
    // With no bits, or just 0x8, the mode is 1.
    struct Case {
        uint32_t flags;
        int mode;
    } cases[] = {{0x6, 2}, {0x44, 4}, {0x40, 64}, {0, 1}, {0x8, 1}};
    for (const Case& c : cases) {
        d.SetFlags(c.flags);
        EXPECT_EQ(d.GetAccessMode(), c.mode) << c.flags;
    }
}

TEST_F(FileSysDirectoryTest, FlagsKeepTheDisabledBit)
{
    ListedDirectory parent("p\\");
    auto* child = new ListedDirectory("p\\c\\");
    parent.AddChild(child, false);
    // The second argument is false, so the child is left enabled. The checks below rely on the two
    // differing.
    parent.SetDisabled(true, false, String());
    // The new flags reach the child as well, but each directory keeps its own disabled state: the
    // parent stays disabled and the child stays enabled, though both now retry on media errors.
    parent.SetFlags(0x8 | 0x2);
    EXPECT_TRUE(parent.IsDisabled());
    EXPECT_TRUE(parent.RetriesOnMediaErrors());
    EXPECT_FALSE(child->IsDisabled()); // the argument's disabled bit is not taken
    EXPECT_TRUE(child->RetriesOnMediaErrors());
    parent.SetFlags(0);
    EXPECT_TRUE(parent.IsDisabled());
    // Init with new flags must not enable a disabled directory either.
    parent.Init("p\\", false, 0x40);
    EXPECT_TRUE(parent.IsDisabled());
    EXPECT_TRUE(parent.IsFlag40Set());
}

TEST_F(FileSysDirectoryTest, DisablingHonoursThePathFilter)
{
    ListedDirectory parent("Data\\Pack\\");
    auto* child = new ListedDirectory("Data\\Pack\\Voice.kvarch\\");
    parent.AddChild(child, false);
    // With the second argument true the call walks the children, and the filter is tested against
    // each directory's own path. "other" occurs in neither path, so nothing changes.
    parent.SetDisabled(true, true, "other");
    EXPECT_FALSE(parent.IsDisabled());
    EXPECT_FALSE(child->IsDisabled());
    // Matches without regard to case and just in the child's path, "Data\Pack\Voice.kvarch\". The
    // parent stays enabled although the call was made on it.
    parent.SetDisabled(true, true, "VOICE");
    EXPECT_FALSE(parent.IsDisabled());
    EXPECT_TRUE(child->IsDisabled());
    parent.SetDisabled(true, false, "");
    EXPECT_TRUE(parent.IsDisabled());
    parent.SetDisabled(false, true, "");
    EXPECT_FALSE(child->IsDisabled());
}

TEST_F(FileSysDirectoryTest, SortedChildrenGoBeforeEqualPaths)
{
    ListedDirectory parent("p\\");
    auto* b = new ListedDirectory("p\\B\\");
    auto* a = new ListedDirectory("p\\a\\");
    auto* c = new ListedDirectory("p\\c\\");
    auto* b2 = new ListedDirectory("p\\b\\");
    parent.AddChildSorted(b);
    parent.AddChildSorted(c);
    parent.AddChildSorted(a);
    parent.AddChildSorted(b2);
    // B and b compare equal, and the later one goes in front: after B, c and a the order is a, B,
    // c, and b2 then lands before B.
    EXPECT_EQ(parent.GetChildren(), (std::vector<FileSys_Directory*>{a, b2, b, c}));
    auto* front = new ListedDirectory("p\\z\\");
    // AddChild with true puts the directory first whatever its name, so z stands ahead of a and
    // the list is no longer sorted.
    parent.AddChild(front, true);
    EXPECT_EQ(parent.GetChildren().front(), front);
    EXPECT_EQ(parent.GetSubdirectoryNames().size(), 5u);
}

TEST_F(FileSysDirectoryTest, ChildHitBecomesCurrentOwnHitDoesNot)
{
    auto* folder = new ListedDirectory("f\\", {"own.txt"});
    auto* archive = new ListedDirectory("f\\a.kvarch\\", {"packed.txt"});
    folder->AddChild(archive, false);
    mFs.AddDirectory(folder, false);
    // Starts from no current directory, so the null check after the first lookup shows that a hit
    // in the folder's own files leaves it alone.
    mFs.SetThreadDirectory(nullptr);
    EXPECT_EQ(mFs.FindDirectoryContaining("own.txt"), folder);
    EXPECT_EQ(mFs.GetThreadDirectory(), nullptr);
    // The lookup descends into the archive and returns the child, not the folder it started from.
    EXPECT_EQ(mFs.FindDirectoryContaining("PACKED.txt"), archive);
    EXPECT_EQ(mFs.GetThreadDirectory(), archive);
    String name = "packed.txt";
    EXPECT_TRUE(folder->CompleteName(name));
    EXPECT_EQ(name, String("f\\a.kvarch\\packed.txt"));
    std::vector<String> holders;
    EXPECT_EQ(folder->FindAllDirectoriesContaining("packed.txt", holders), 1);
    EXPECT_EQ(holders, std::vector<String>{"f\\a.kvarch\\"});
    folder->SetDisabled(true, false, String());
    // Disabling the folder hides its archive from the search too, although the archive itself is
    // not disabled. FindAllDirectoriesContaining still counts it, as it does not look at the
    // disabled state.
    EXPECT_EQ(mFs.FindDirectoryContaining("packed.txt"), nullptr);
    EXPECT_EQ(folder->FindAllDirectoriesContaining("packed.txt", holders), 1);
    delete folder;
}

TEST_F(FileSysDirectoryTest, FilePathsKeepTheFirstHolder)
{
    ListedDirectory folder("f\\", {"Shared.txt", "Own.txt"});
    auto* archive = new ListedDirectory("f\\a.kvarch\\", {"shared.TXT", "packed.txt"});
    folder.AddChild(archive, false);
    std::map<String, String> paths;
    folder.GetFilePaths(paths, "*.*");
    // Keys and file names come out in lower case. Both directories hold shared.txt; the folder's
    // own file is entered first and the archive's copy does not replace it.
    EXPECT_EQ(paths, (std::map<String, String>{{"shared.txt", "f\\shared.txt"},
                                               {"own.txt", "f\\own.txt"},
                                               {"packed.txt", "f\\a.kvarch\\packed.txt"}}));
    std::map<String, std::set<String>> holders;
    folder.GetFileDirectories(holders, "*.*");
    // Where the paths above keep one holder, this map gathers every directory that has the name.
    EXPECT_EQ(holders["shared.txt"], (std::set<String>{"f\\", "f\\a.kvarch\\"}));
    std::set<String> files;
    folder.GetFiles(files, "*.*");
    EXPECT_EQ(files, (std::set<String>{"own.txt", "packed.txt", "shared.txt"}));
}

TEST_F(FileSysDirectoryTest, ArchivesAreMountedInNameOrderOnce)
{
    TempDir temp;
    temp.WriteFile("b.kvarch", "x");
    temp.WriteFile("A.kvarch", "x");
    temp.WriteFile("z.zip", "x");
    // Only the archive mounter is set, so z.zip stays unmounted in the first two calls.
    mMounts.mpArchives = &MountListed;
    auto* folder = new DirectoryPosix;
    folder->Init(String(temp.path()) + "/", false, 0x4);
    mFs.AddDirectory(folder, false);
    folder->MountArchives();
    // Read back from the directory, because Init was given the disk form of the path and the
    // mounted names use the engine form.
    const String base = folder->GetPath();
    EXPECT_EQ(gMounted, (std::vector<String>{base + "A.kvarch", base + "b.kvarch"}));
    ASSERT_EQ(folder->GetChildren().size(), 2u);
    EXPECT_EQ(folder->GetChildren()[0]->GetAccessMode(), 4);
    // Mounted already: not again.
    folder->MountArchives();
    EXPECT_EQ(gMounted.size(), 2u);
    // And with a zip mounter, the zip file too.
    mMounts.mpZips = &MountListed;
    folder->MountArchives();
    EXPECT_EQ(gMounted.back(), String("z.zip")); // opened by its bare name

    UnloadLog unloads;
    // Installed before the unmount, which reports its names through this seam.
    ScopedSeam<ResourceSeam> installUnloads(&unloads);
    folder->UnmountChildren();
    EXPECT_TRUE(folder->GetChildren().empty());
    // Three mounted directories hold the same two names, so the set has two entries, in lower
    // case.
    EXPECT_EQ(gUnloaded, (std::set<String>{"inside.txt", "shared.txt"}));
    delete folder;
}

TEST_F(FileSysDirectoryTest, ArchivesInsideArchivesStopAtADepthLimit)
{
    // An archive that lists itself as a member would mount without end.
    struct Self {
        static FileSys_Directory* Mount(FileSys_Directory*, const String& name, uint32_t)
        {
            gMounted.push_back(name);
            // The new directory lists self.kvarch again, so each mount offers the next one.
            return new ListedDirectory(name + "\\", {"self.kvarch"});
        }
    };
    mMounts.mpArchives = &Self::Mount;
    ListedDirectory root("r\\", {"self.kvarch"});
    root.MountArchives();
    // Every level has a single archive, so the number of mounts equals the depth reached.
    EXPECT_EQ(gMounted.size(), size_t(FileSys_Directory::kMaxMountDepth));
}

TEST_F(FileSysDirectoryTest, BaseDefaults)
{
    // ListedDirectory overrides none of the calls below, so the answers are those of
    // FileSys_Directory. They refuse or return nothing, apart from the space check, which says
    // yes, and the raw path, which is the plain path.
    ListedDirectory d("d\\");
    EXPECT_EQ(d.OpenFileAtLocation(0, 2), nullptr);
    EXPECT_FALSE(d.CloseFile(nullptr));
    FileSys_Directory::FileInfo info;
    EXPECT_FALSE(d.GetFileInfo("x", &info));
    EXPECT_FALSE(d.PrefetchFile("x", 0));
    EXPECT_FALSE(d.AcceptsLocation(0));
    EXPECT_TRUE(d.HasAvailableSpace(0, 0, false));
    EXPECT_EQ(d.GetRawPath(), String("d\\"));
    EXPECT_FALSE(d.ShouldRetry());
}
