/*
 * Checks what building a synchronised file system does to its data folder when the installed
 * manifest and the files on disk agree, differ or cannot be compared. A test first writes the
 * manifest into Meta and the contents into Data, then has the manager build "fs", and last looks
 * at the state, the folder listing and the captured log. The writes must come before the build,
 * since the build itself does the check and its deletions.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "services/syncfs/SyncFsManager.h"
#include "services/tests/syncfs/SyncFsTestSupport.h"

namespace syncfs_validate_test {

using syncfs_test::Entry;
using syncfs_test::Md5Of;
using Names = std::vector<std::string>;

class SyncFsValidateTest : public syncfs_test::SyncFsTest {
protected:
    // The installed manifest of file system "fs".
    void Install(const std::vector<Entry>& entries) { WriteMeta("fs.json", ManifestJson(entries, "https://h/c/")); }

    SyncFs::FileSystem* Build() { return Manager().GetOrCreateFileSystem("fs"); }
};

TEST_F(SyncFsValidateTest, MatchingFilesCountAndUnmatchedOnesAreDeleted)
{
    Install({{"a.txt", "alpha"}, {"b.txt", "beta"}});
    WriteData("fs", "a.txt", "alpha");
    WriteData("fs", "b.txt", "beta");
    WriteData("fs", "stray.txt", "nobody lists this");
    SyncFs::FileSystem* fileSystem = Build();
    ASSERT_NE(fileSystem, nullptr);
    EXPECT_TRUE(fileSystem->IsValid());
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(List(DataPath("fs")), (Names{"a.txt", "b.txt"}));
    EXPECT_EQ(LinesStartingWith("SyncFS:"), Names{"SyncFS: 'fs' is Ok"});
    EXPECT_EQ(fileSystem->GetLocalFiles().size(), 2u);
    EXPECT_TRUE(Manager().Exists("fs"));
}

TEST_F(SyncFsValidateTest, ContentUnderAnotherEntrysNameMovesIntoPlaceThroughTemp)
{
    // The manifest wants "alpha" under new-name.txt, while the disk has those bytes as
    // old-name.txt; the equal MD5 is what ties them together.
    Install({{"new-name.txt", "alpha"}, {"b.txt", "beta"}});
    WriteData("fs", "old-name.txt", "alpha");
    WriteData("fs", "b.txt", "beta");
    SyncFs::FileSystem* fileSystem = Build();
    ASSERT_NE(fileSystem, nullptr);
    EXPECT_TRUE(fileSystem->IsValid());
    EXPECT_EQ(List(DataPath("fs")), (Names{"b.txt", "new-name.txt"}));
    EXPECT_EQ(Read(DataPath("fs") + "/new-name.txt"), "alpha");
    EXPECT_TRUE(List(SyncPath("Temp")).empty());
    // The local file map follows the move.
    const auto& local = fileSystem->GetLocalFiles();
    EXPECT_EQ(local.count("old-name.txt"), 0u);
    // An assertion, not an expectation, so that at() below does not look up a missing key.
    ASSERT_EQ(local.count("new-name.txt"), 1u);
    EXPECT_EQ(local.at("new-name.txt"), Md5Of("alpha").c_str());
}

TEST_F(SyncFsValidateTest, AMissingFileMakesItInvalidAndItsFolderDisabled)
{
    Install({{"a.txt", "alpha"}, {"b.txt", "beta"}});
    WriteData("fs", "a.txt", "alpha");
    SyncFs::FileSystem* fileSystem = Build();
    ASSERT_NE(fileSystem, nullptr);
    EXPECT_FALSE(fileSystem->IsValid());
    EXPECT_EQ(fileSystem->GetState(), SyncFs::FileSystem::eInvalid);
    EXPECT_TRUE(fileSystem->GetDirectory()->IsDisabled());
    EXPECT_EQ(LinesStartingWith("SyncFS:"), Names{"SyncFS: 'fs' is INVALID"});
    // The file that matches stays, though the file system as a whole is invalid.
    EXPECT_EQ(List(DataPath("fs")), Names{"a.txt"});
    mCapture.Clear();
    Manager().LoadFileSystem("fs");
    EXPECT_FALSE(mFileSys.IsInSearchList(fileSystem->GetDirectory()));
    EXPECT_EQ(LinesStartingWith("Attempted"), Names{"Attempted to load invalid filesystem 'fs'"});
}

TEST_F(SyncFsValidateTest, AManifestWithoutObjectsEmptiesTheFolderAndIsOk)
{
    // Valid JSON without a list counts as listing nothing, so both files are strays.
    WriteMeta("fs.json", "{\"fsk\": \"k\"}");
    WriteData("fs", "a.txt", "alpha");
    WriteData("fs", "b.txt", "beta");
    SyncFs::FileSystem* fileSystem = Build();
    ASSERT_NE(fileSystem, nullptr);
    EXPECT_TRUE(fileSystem->IsValid());
    EXPECT_TRUE(List(DataPath("fs")).empty());
}

TEST_F(SyncFsValidateTest, ABadOrMissingInstalledManifestDeletesNothing)
{
    const char* const texts[] = {"{\"objects\": [", "not json", nullptr};
    for (const char* text : texts) {
        // Forgets the file system of the round before, so that this round's manifest is read
        // afresh.
        Manager().Clear();
        SyncFs::Initialize();
        // The "not json" text of the round before is still in Meta, so the last round has to
        // remove it.
        if (text)
            WriteMeta("fs.json", text);
        else
            ::unlink(SyncPath("Meta/fs.json").c_str());
        WriteData("fs", "a.txt", "alpha");
        WriteData("fs", "fs.json", "a content file that shares the manifest's name");
        mCapture.Clear();
        SyncFs::FileSystem* fileSystem = Build();
        ASSERT_NE(fileSystem, nullptr);
        EXPECT_FALSE(fileSystem->IsValid());
        EXPECT_EQ(List(DataPath("fs")), (Names{"a.txt", "fs.json"})) << (text ? text : "(no manifest)");
        EXPECT_EQ(LinesStartingWith("SyncFS:"), Names{"SyncFS: 'fs' is INVALID"});
    }
}

TEST_F(SyncFsValidateTest, ANameThatIsNotAFolderNameMakesNoFileSystem)
{
    for (const char* name : {"..", "a/b", "a\\b", "", "/abs"}) {
        // Each name has to cause a refusal message of its own.
        mCapture.Clear();
        EXPECT_EQ(Manager().GetOrCreateFileSystem(name), nullptr) << name;
        EXPECT_FALSE(Manager().Exists(name));
        EXPECT_FALSE(LinesStartingWith("SyncFs: file system refused").empty()) << mCapture.Text();
    }
    // A folder made for "a/b" would show here as "a".
    EXPECT_TRUE(List(SyncPath("Data")).empty());
}

} // namespace syncfs_validate_test
