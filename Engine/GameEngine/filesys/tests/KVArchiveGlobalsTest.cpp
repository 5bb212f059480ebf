#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ArchiveTestData.h"
#include "filesys/FileSysBase.h"
#include "filesys/KVArchive.h"
#include "Platform/os/PosixFileSystem.h"
#include "support/ConsoleCapture.h"
#include "support/TempDir.h"

using archive_test::GeneratedDir;
using archive_test::ReadAll;
using velmora_test::ConsoleCapture;
using velmora_test::TempDir;

namespace {

std::vector<FileSys_Directory*> gOwned;

void TakeOwnership(FileSys_Directory* directory)
{
    gOwned.push_back(directory);
}

class KVArchiveGlobalsTest : public ::testing::Test {
protected:
    // A data folder whose "global" folder holds one global archive.
    String MakeDataFolder()
    {
        mDir.WriteFile("global/global_x.kvarch", ReadAll(GeneratedDir() + "/v9_raw_plain.kvarch"));
        return String(PosixFileSystem::ToEngineFolder(mDir.path()));
    }

    void TearDown() override { KVArchive::ReleaseAll(); }

    TempDir mDir{"globals"};
    FileSysBase mFileSys;
    ConsoleCapture mCapture;
};

// The "global" directory goes to the front of the search list and to the
// owner the engine names, once; the global archive becomes the parent of an
// archive that carries its suffix.
TEST_F(KVArchiveGlobalsTest, GlobalDirectoryGoesToItsOwner)
{
    gOwned.clear();
    ASSERT_EQ(InitGlobalArchives(MakeDataFolder(), &TakeOwnership), 1);
    ASSERT_EQ(gOwned.size(), 1u);
    EXPECT_EQ(mFileSys.GetFirstDirectory(), gOwned[0]);
    KVArchive child;
    child.Open(String(GeneratedDir() + "/dupes.kvarch"));
    EXPECT_EQ(child.GetParent(), nullptr);
    const std::string childPath = mDir.WriteFile("data_x.kvarch", ReadAll(GeneratedDir() + "/dupes.kvarch"));
    child.Open(String(childPath));
    ASSERT_NE(child.GetParent(), nullptr);
    EXPECT_TRUE(child.GetParent()->IsGlobal());
    KVArchive::ReleaseAll();
    EXPECT_EQ(child.GetParent(), nullptr);
    EXPECT_TRUE(mFileSys.IsInSearchList(gOwned[0])); // the owner's to delete
    delete gOwned[0];
    EXPECT_EQ(mFileSys.GetFirstDirectory(), nullptr);
}

// Without an owner the directory is deleted with the global archives.
TEST_F(KVArchiveGlobalsTest, UnownedGlobalDirectoryGoesWithTheGlobalArchives)
{
    ASSERT_EQ(InitGlobalArchives(MakeDataFolder()), 1);
    EXPECT_NE(mFileSys.GetFirstDirectory(), nullptr);
    KVArchive::ReleaseAll();
    EXPECT_EQ(mFileSys.GetFirstDirectory(), nullptr);
    EXPECT_EQ(KVArchive::GetArchiveCount(), 0);
}

TEST_F(KVArchiveGlobalsTest, NoGlobalArchivesLeavesNoDirectory)
{
    gOwned.clear();
    mDir.WriteFile("global/other.kvarch", ReadAll(GeneratedDir() + "/v9_raw_plain.kvarch"));
    EXPECT_EQ(InitGlobalArchives(String(PosixFileSystem::ToEngineFolder(mDir.path())), &TakeOwnership), 0);
    EXPECT_TRUE(gOwned.empty());
    EXPECT_EQ(mFileSys.GetFirstDirectory(), nullptr);
    EXPECT_NE(mCapture.Text().find("No global archives found\n"), std::string::npos);
}

} // namespace
