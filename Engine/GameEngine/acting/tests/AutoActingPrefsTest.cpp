/*
 * Tests the writer of the auto-acting preferences file against a real temporary folder mounted for
 * the engine. Each test calls AutoActingPrefs::Write and then looks at the result from outside,
 * either by reading the file back as a property set or by checking its bytes and permission bits.
 * The failure tests require that whatever was at the path before is left as it was.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "acting/prefs/AutoActingPrefs.h"
#include "acting/tests/ActingTestSupport.h"
#include "filesys/tests/MountedFolderTest.h"
#include "meta/MetaStream.h"
#include "meta/TRange.h"
#include "propertyset/PropertySet.h"
#include "support/LockedFolder.h"
#include "support/TempDir.h"

namespace acting_test {
namespace {

// The auto-acting preferences file: its keys and defaults, and a failed
// write that keeps the file there was.
class AutoActingPrefsTest : public MountedFolderTest {
protected:
    void SetUp() override
    {
        RegisterEngineTypes<EngineLibrary::eActing>();
        MountFolder();
    }
    void TearDown() override
    {
        UnmountFolder();
        HandleObjectInfo::DeleteUnreferenced();
    }

    // The file's path on the host, for stat and raw reads; ReadFile below opens the same file by
    // its engine path with backslashes.
    std::string FilePath() const { return mDir / "Properties/Preferences/prefs_auto_acting.prop"; }

    bool ReadFile(PropertySet& set)
    {
        MetaStream stream;
        // A file that does not open gives false at once. After a successful open the stream is
        // closed whether or not the set could be read.
        if (!stream.Open(FolderFile("Properties\\Preferences\\prefs_auto_acting.prop"), MetaStream::eMetaStream_Read))
            return false;
        const bool read = PerformMetaOperation(&set, GetMetaClassDescription<PropertySet>(), nullptr, eMetaOpSerialize,
                                               &MetaOperation_Serialize, &stream) != eMetaOp_Fail;
        stream.Close();
        return read;
    }

    velmora_test::ConsoleCapture mCapture;
};

template <class T>
T Value(PropertySet& set, const char* key)
{
    T value{};
    // Uses EXPECT and not ASSERT because the function returns a value. A missing key is reported
    // by name, and the caller goes on with a zero or empty T.
    EXPECT_TRUE(set.GetKeyValue<T>(Symbol(key), value, 0)) << key;
    return value;
}

TEST_F(AutoActingPrefsTest, TheFileHoldsTheKeysWithTheirDefaults)
{
    ASSERT_TRUE(AutoActingPrefs::Write());
    PropertySet set;
    ASSERT_TRUE(ReadFile(set));
    // The checks below sample the keys; this count catches one that was added or lost among the
    // rest.
    EXPECT_EQ(set.GetNumKeys(false), 26);
    EXPECT_EQ(Value<int>(set, "Procedural Look At Base Priority"), 50);
    EXPECT_EQ(Value<int>(set, "Procedural Look Priority Increment"), 10);
    EXPECT_EQ(Value<float>(set, "Procedural Look At Fade Time"), 0.3f);
    EXPECT_EQ(Value<float>(set, "Auto-acted Animation Fade Time Default"), 0.25f);
    EXPECT_EQ(Value<int>(set, "Auto-acted Animation Priority Default"), 30);
    EXPECT_EQ(Value<TRange<float>>(set, "Auto-acted Contribution Scale Range Default").max, 1.0f);
    EXPECT_EQ(Value<float>(set, "Acting-Command Pause Default Length"), 2.0f);
    EXPECT_EQ(Value<float>(set, "Default max delay for first always gesture"), 1.0f);
    EXPECT_TRUE(Value<bool>(set, "Validate embedded commands on entry"));
    EXPECT_EQ(Value<float>(set, "Style Idle Transition Out Time Override"), -1.0f);
    EXPECT_EQ(Value<float>(set, "Talking Idle Transition Time"), 0.1f);
    EXPECT_TRUE(Value<bool>(set, "Validate Voice before Auto-acting"));
    EXPECT_EQ(Value<String>(set, "Style Guide Preview Lip Sync"), "");
    // The blending default must not be written, although the other animation defaults are. It is
    // not part of the 26.
    EXPECT_FALSE(set.ExistKey(Symbol("Auto-acted Animation Blending Default"), false));
}

TEST_F(AutoActingPrefsTest, AWrittenFileEndsReadOnlyAndIsReplacedNextTime)
{
    ASSERT_TRUE(AutoActingPrefs::Write());
    struct stat info {};
    ASSERT_EQ(::stat(FilePath().c_str(), &info), 0);
    // 0222 covers the write bits of owner, group and others, so none of them may be set.
    EXPECT_EQ(info.st_mode & 0222, 0u);
    mDir.WriteFile("Properties/Preferences/placeholder", "");
    // The file is read-only by now, so a plain open for writing could be refused. The writer has
    // to replace it all the same, and the result must still read as a property set.
    ASSERT_TRUE(AutoActingPrefs::Write());
    PropertySet set;
    EXPECT_TRUE(ReadFile(set));
}

TEST_F(AutoActingPrefsTest, AFolderThatCannotBeWrittenKeepsTheOldFile)
{
    mDir.WriteFile("Properties/Preferences/prefs_auto_acting.prop", "old contents");
    const std::string folder = mDir / "Properties/Preferences";
    // A locked folder may not stop the superuser, and the write would then succeed for reasons
    // unrelated to the writer. The test is skipped where the lock cannot be made to hold.
    if (!velmora_test::LockFolder(folder, true))
        GTEST_SKIP() << "this file system cannot refuse the superuser a folder";
    // The result is kept and checked after the folder is unlocked, so a failed check cannot leave
    // a locked folder behind for the cleanup.
    const bool written = AutoActingPrefs::Write();
    velmora_test::LockFolder(folder, false);
    EXPECT_FALSE(written);
    EXPECT_EQ(velmora_test::TempDir::ReadFile(FilePath()), "old contents");
    struct stat info {};
    ASSERT_EQ(::stat(FilePath().c_str(), &info), 0);
    // The owner's write bit is still there: a failed write must not apply the final read-only step
    // to the old file.
    EXPECT_NE(info.st_mode & 0200, 0u);
}

TEST_F(AutoActingPrefsTest, WithoutTheFolderNothingIsWritten)
{
    // An ordinary file takes the folder's name, so no file can be created beneath it. The write
    // must report false and must not remove or overwrite what stands in the way.
    mDir.WriteFile("Properties/Preferences", "a file where the folder goes");
    EXPECT_FALSE(AutoActingPrefs::Write());
    EXPECT_EQ(velmora_test::TempDir::ReadFile(mDir / "Properties/Preferences"), "a file where the folder goes");
}

} // namespace
} // namespace acting_test
