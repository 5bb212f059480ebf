/*
 * Checks a store of named string values kept under registry-like key paths in one property-set
 * file. A value goes in through Write, which replaces the file by way of a temporary one and a
 * rename, and comes back through Read, either from the same store or from a new one that has just
 * the file to go by. Faults injected into the file calls show that a failed write leaves both the
 * file and the values in memory as they were. The remaining tests cover key encoding, size limits,
 * damaged files, several stores on one file and the console messages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>

#include "filesys/DirectoryPosix.h"
#include "filesys/FileSysBase.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "Platform/PosixFaults.h"
#include "Platform/PosixFileSystem.h"
#include "propertyset/PropertySet.h"
#include "shell/platform/SettingsStore.h"
#include "ShellTestSupport.h"
#include "support/ConsoleCapture.h"
#include "support/TempDir.h"
#include "support/WriteFaults.h"

using velmora_test::TempDir;

namespace {

// A key path below the company key that the store accepts; the tests use it wherever the exact
// section does not matter.
const String kKrv = "Software\\Corvane Games\\krv";

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override { shell_test::RegisterTypes(); }
    // Injected faults are process-wide, so one left armed by a failed test would reach the next.
    void TearDown() override { PosixFaults::Reset(); }

    // The temporary folder starts without the company folder, so the first write has to create it.
    std::string Path() const { return mDir / "Corvane Games/settings.prop"; }

    // What a fresh process reads from the file.
    bool ReadFresh(const String& keyPath, const String& name, String& out) const
    {
        SettingsStore store(Path());
        return store.Read(keyPath, name, out);
    }

    // Lists what lies beside the settings file, to show that no temporary file stays behind. A
    // folder that cannot be listed gives no names.
    std::vector<std::string> FolderNames() const
    {
        std::vector<std::string> names;
        if (auto listing = PosixFileSystem::List(mDir / "Corvane Games/"))
            for (const auto& e : *listing)
                names.push_back(e.name);
        return names;
    }

    TempDir mDir;
    velmora_test::ConsoleCapture mCapture;
};

} // namespace

TEST_F(SettingsStoreTest, ValuesSurviveTheProcessAndNamesIgnoreCase)
{
    SettingsStore store(Path());
    String value = "untouched";
    EXPECT_FALSE(store.Read(kKrv, "initializationInProgress", value));
    // A read that finds nothing leaves the caller's string as it was, so a default can be put
    // there beforehand. It does not create the file either.
    EXPECT_EQ(value, "untouched");
    EXPECT_FALSE(PosixFileSystem::Exists(Path()));

    ASSERT_TRUE(store.Write(kKrv, "initializationInProgress", "true"));
    // Forward slashes separate sections just as backslashes do; the same key is read back with
    // backslashes below.
    ASSERT_TRUE(store.Write("Software/Corvane Games/Velmora", "Language", "german"));
    EXPECT_TRUE(store.Read(kKrv, "initializationInProgress", value));
    EXPECT_EQ(value, "true");
    // Differs from the written key in letter case and in a trailing separator, and still names the
    // same value.
    EXPECT_TRUE(ReadFresh("software\\corvane games\\KRV\\", "INITIALIZATIONINPROGRESS", value));
    EXPECT_EQ(value, "true");
    EXPECT_TRUE(ReadFresh("Software\\Corvane Games\\Velmora", "Language", value));
    EXPECT_EQ(value, "german");

    ASSERT_TRUE(store.Write(kKrv, "initializationInProgress", "false"));
    EXPECT_TRUE(ReadFresh(kKrv, "initializationInProgress", value));
    EXPECT_EQ(value, "false");
    EXPECT_EQ(mCapture.Text(), "");
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"settings.prop"});
}

TEST_F(SettingsStoreTest, KeyPathsOutsideTheCompanyKeyAreRefused)
{
    SettingsStore store(Path());
    String value;
    // The second path begins with the same letters as the company key, so the match has to end at
    // a separator and not merely at the prefix.
    for (const char* path : {"Software\\Other", "Software\\Corvane GamesX\\krv", "HKLM\\Software\\Corvane Games", ""}) {
        EXPECT_FALSE(store.Write(path, "a", "1")) << path;
        EXPECT_FALSE(store.Read(path, "a", value)) << path;
    }
    EXPECT_FALSE(PosixFileSystem::Exists(Path()));
}

TEST_F(SettingsStoreTest, NamesAreKeysNeverPaths)
{
    SettingsStore store(Path());
    // Names that would leave the folder or split the key if used as they are. Encoding turns a
    // backslash into %5C and a percent sign into %25, so "%5C" is stored as "%255C" and cannot
    // collide with a real separator.
    const char* const names[] = {"../../escape", "/etc/passwd", "a/b", "..", "a\\b", "%5C"};
    for (const char* name : names) {
        ASSERT_TRUE(store.Write(kKrv, name, name)) << name;
        // Here the name is part of the key path, so its separators do divide it into sections.
        ASSERT_TRUE(store.Write(String("Software\\Corvane Games\\") + name, "v", name)) << name;
    }
    // Reading starts after all names are written, so two names sharing one key would show up as a
    // wrong value.
    for (const char* name : names) {
        String value;
        EXPECT_TRUE(ReadFresh(kKrv, name, value)) << name;
        EXPECT_EQ(value, name);
    }
    // Only the settings file was made, nothing beside or above it.
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"settings.prop"});
    EXPECT_FALSE(PosixFileSystem::Exists(mDir / "escape"));

    // Each pair is its own key: a name holding the separator is not a deeper section.
    String text;
    // The company prefix is dropped, and the remaining sections and the name are joined by
    // backslashes.
    ASSERT_TRUE(SettingsStore::MakeKeyText("Software\\Corvane Games\\a\\b", "c", text));
    EXPECT_EQ(text, "a\\b\\c");
    // The separator belongs to the name here, so it is escaped. Left plain, this key would equal
    // the "a\b\c" above.
    ASSERT_TRUE(SettingsStore::MakeKeyText("Software\\Corvane Games\\a", "b\\c", text));
    EXPECT_EQ(text, "a\\b%5Cc");
    // Doubled and trailing separators leave no empty sections, and the percent sign in the name is
    // escaped.
    ASSERT_TRUE(SettingsStore::MakeKeyText("Software\\Corvane Games\\\\x\\\\", "%", text));
    EXPECT_EQ(text, "x\\%25");
    // The company key itself is a valid path, which leaves the bare name as the key.
    ASSERT_TRUE(SettingsStore::MakeKeyText("Software\\Corvane Games", "Velmora", text));
    EXPECT_EQ(text, "Velmora");
}

TEST_F(SettingsStoreTest, LongValuesAndZeroBytes)
{
    SettingsStore store(Path());
    // The longest value accepted: 1023 bytes, one below the limit.
    ASSERT_TRUE(store.Write(kKrv, "below", String(std::string(1023, 'v'))));
    String value;
    EXPECT_TRUE(ReadFresh(kKrv, "below", value));
    EXPECT_EQ(value.size(), 1023u);

    // 1024 bytes or more are refused, and the old value stays.
    EXPECT_FALSE(store.Write(kKrv, "below", String(std::string(1024, 'w'))));
    EXPECT_TRUE(ReadFresh(kKrv, "below", value));
    EXPECT_EQ(value, String(std::string(1023, 'v')));

    // Text ends at its first zero byte.
    ASSERT_TRUE(store.Write(kKrv, "zero", String(std::string("ab\0cd", 5))));
    EXPECT_TRUE(ReadFresh(kKrv, "zero", value));
    EXPECT_EQ(value, "ab");
}

TEST_F(SettingsStoreTest, AFileWrittenByOtherToolsIsReadAndLongValuesReadAsAbsent)
{
    // The tools write enciphered property-set files; the store reads those too.
    const std::string folder = mDir / "Corvane Games";
    ASSERT_TRUE(PosixFileSystem::CreateFolders(folder));
    FileSysBase fileSys;
    // The stream below opens its file by name through the file system, so the folder must be
    // registered as the game data location first.
    auto* directory = new DirectoryPosix;
    directory->Init(PosixFileSystem::ToEngineFolder(folder), false, 0);
    fileSys.AddDirectory(directory, false);
    fileSys.SetLocation(FileSysBase::eGameDataLocation, directory);
    {
        PropertySet set;
        Symbol key;
        ASSERT_TRUE(SettingsStore::MakeKey(kKrv, "long", key));
        // Setting the key directly on the property set goes round the length check in Write, which
        // is how the file gets a value of 1024 bytes.
        set.SetKeyValue(key, String(std::string(1024, 'v')), true);
        ASSERT_TRUE(SettingsStore::MakeKey("Software\\Corvane Games\\Velmora", "Language", key));
        set.SetKeyValue(key, String("french"), true);
        MetaStream stream;
        ASSERT_TRUE(
            stream.Open(PosixFileSystem::ToEngineFolder(folder) + "settings.prop", MetaStream::eMetaStream_Write, 0));
        PerformMetaOperation(&set, GetMetaClassDescription<PropertySet>(), nullptr, eMetaOpSerialize,
                             &MetaOperation_Serialize, &stream);
        // The file must be closed before a store reads it.
        ASSERT_TRUE(stream.Close());
    }
    // Taken out of the file system before deletion, so that fileSys keeps no pointer to a deleted
    // directory.
    fileSys.RemoveDirectory(directory);
    delete directory;

    String value = "kept";
    // The overlong value reads as absent and leaves the output alone, while the other value in the
    // same file is still found.
    EXPECT_FALSE(ReadFresh(kKrv, "long", value));
    EXPECT_EQ(value, "kept");
    EXPECT_TRUE(ReadFresh("Software\\Corvane Games\\Velmora", "Language", value));
    EXPECT_EQ(value, "french");
}

TEST_F(SettingsStoreTest, AWriteThatFailsBeforeTheRenameLeavesTheOldFile)
{
    SettingsStore store(Path());
    ASSERT_TRUE(store.Write(kKrv, "initializationInProgress", "false"));
    const std::string before = TempDir::ReadFile(Path());

    // The new contents are ready at this point, but the old file is still in place because the
    // rename is what replaces it.
    PosixFaults::FailNextRename();
    EXPECT_FALSE(store.Write(kKrv, "initializationInProgress", "true"));
    EXPECT_EQ(TempDir::ReadFile(Path()), before);
    String value;
    // The same store must answer with the old value too; keeping "true" in memory would disagree
    // with the file.
    EXPECT_TRUE(store.Read(kKrv, "initializationInProgress", value));
    EXPECT_EQ(value, "false");
    EXPECT_TRUE(ReadFresh(kKrv, "initializationInProgress", value));
    EXPECT_EQ(value, "false");
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"settings.prop"});

    // This time the failure comes while the data is being written, after 8 bytes, so a
    // half-written temporary file has to be cleaned up.
    PosixFaults::FailWritesAfter(8);
    EXPECT_FALSE(store.Write(kKrv, "initializationInProgress", "true"));
    PosixFaults::Reset();
    EXPECT_EQ(TempDir::ReadFile(Path()), before);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"settings.prop"});

    // The next write goes through.
    EXPECT_TRUE(store.Write(kKrv, "initializationInProgress", "true"));
    EXPECT_TRUE(ReadFresh(kKrv, "initializationInProgress", value));
    EXPECT_EQ(value, "true");
}

TEST_F(SettingsStoreTest, EveryFailingStepOfTheWriteKeepsTheOldFileAndTheOldValues)
{
    SettingsStore store(Path());
    ASSERT_TRUE(store.Write(kKrv, "Language", "french"));
    const std::string before = TempDir::ReadFile(Path());
    // Runs the same checks for each fault in the list, and the trace names the fault when one of
    // them fails.
    for (const auto& fault : velmora_test::AllWriteFaults(int64_t(before.size()) / 2)) {
        SCOPED_TRACE(fault.name);
        {
            // The fault is armed just for this scope, so the file checks that follow run with
            // working file calls.
            velmora_test::ScopedWriteFault armed(fault);
            EXPECT_FALSE(store.Write(kKrv, "Language", "german"));
        }
        EXPECT_EQ(TempDir::ReadFile(Path()), before);
        EXPECT_EQ(FolderNames(), std::vector<std::string>{"settings.prop"});
        String value;
        EXPECT_TRUE(store.Read(kKrv, "Language", value));
        EXPECT_EQ(value, "french");
    }
    EXPECT_TRUE(store.Write(kKrv, "Language", "german"));
    String value;
    EXPECT_TRUE(ReadFresh(kKrv, "Language", value));
    EXPECT_EQ(value, "german");
}

TEST_F(SettingsStoreTest, ADamagedFileIsKeptAsABackupBeforeItIsReplaced)
{
    const std::string damaged = "ERTM this is not a property set";
    mDir.WriteFile("Corvane Games/settings.prop", damaged);
    SettingsStore store(Path());
    String value;
    EXPECT_FALSE(store.Read(kKrv, "a", value));
    // The message about the damage has to be the last line; whatever the reading itself prints may
    // come before it.
    const std::vector<velmora_test::ConsoleLine> lines = mCapture.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().channel, "FileSystem");
    EXPECT_EQ(lines.back().text, "Settings file \"" + Path() + "\" is damaged; it is kept as \"" + Path() +
                                     ".bak\" when settings are next saved.");

    // The backup is made here, on saving. The read before it just announced it and left the
    // damaged file in place.
    ASSERT_TRUE(store.Write(kKrv, "a", "1"));
    EXPECT_EQ(TempDir::ReadFile(Path() + ".bak"), damaged);
    EXPECT_TRUE(ReadFresh(kKrv, "a", value));
    EXPECT_EQ(value, "1");
    // The backup is made once; later writes leave it.
    ASSERT_TRUE(store.Write(kKrv, "b", "2"));
    // A second backup would replace the damaged contents with the good file from the first write,
    // and the original would be gone.
    EXPECT_EQ(TempDir::ReadFile(Path() + ".bak"), damaged);
}

TEST_F(SettingsStoreTest, AWriteKeepsWhatAnotherProcessWroteMeanwhile)
{
    SettingsStore first(Path());
    SettingsStore second(Path());
    String value;
    // Makes the second store load its view before the first one writes, so its later write starts
    // from outdated contents.
    EXPECT_FALSE(second.Read(kKrv, "x", value)); // read once, before the other write
    ASSERT_TRUE(first.Write("Software\\Corvane Games\\GameA", "slot", "3"));
    // The write has to take in the file's current contents before saving; writing out its old view
    // would drop GameA.
    ASSERT_TRUE(second.Write("Software\\Corvane Games\\GameB", "slot", "7"));
    EXPECT_TRUE(ReadFresh("Software\\Corvane Games\\GameA", "slot", value));
    EXPECT_EQ(value, "3");
    EXPECT_TRUE(ReadFresh("Software\\Corvane Games\\GameB", "slot", value));
    EXPECT_EQ(value, "7");
    // The merge also updates the second store's own view, not just the file.
    EXPECT_TRUE(second.Read("Software\\Corvane Games\\GameA", "slot", value));
    EXPECT_EQ(value, "3");
}

TEST_F(SettingsStoreTest, TheProcessStoreLivesUnderTheConfigFolder)
{
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied at once, because the pointer from getenv may stop being valid when the variable is
    // set.
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", mDir.path().c_str(), 1);
    // Drops any store made earlier, so that the next call builds one from the changed variable.
    SettingsStore::ResetProcessStore();
    SettingsStore* store = SettingsStore::GetProcessStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetPath(), mDir.path() + "/Corvane Games/settings.prop");
    // The registry functions take no store, and the fresh read below shows that their value ends
    // up in the process store's file.
    EXPECT_TRUE(RegistryWriteString(kKrv, "a", "b"));
    String value;
    EXPECT_TRUE(RegistryReadString(kKrv, "a", value));
    EXPECT_EQ(value, "b");
    EXPECT_TRUE(ReadFresh(kKrv, "a", value));
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    // Without this, later code in the process would go on using a store inside this test's
    // temporary folder.
    SettingsStore::ResetProcessStore();
}

// A folder that cannot be written (here: not made, or no file made in it)
// says so once, naming the folder; a write that succeeds again re-arms it.
TEST_F(SettingsStoreTest, AnUnwritableFolderIsReportedOnce)
{
    const std::string folder = mDir / "Corvane Games";
    const std::string line = "Settings folder \"" + folder + "/\" cannot be opened for writing";
    // Clears the console, makes two failing writes and expects a single line from both. The rfind
    // at position 0 compares just the beginning, so the text may go on after the fixed part.
    const auto expectOneLine = [&](SettingsStore& store) {
        mCapture.Clear();
        EXPECT_FALSE(store.Write(kKrv, "initializationInProgress", "true"));
        EXPECT_FALSE(store.Write(kKrv, "initializationInProgress", "false"));
        const std::vector<velmora_test::ConsoleLine> lines = mCapture.Lines();
        ASSERT_EQ(lines.size(), 1u) << mCapture.Text();
        EXPECT_EQ(lines[0].channel, "FileSystem");
        EXPECT_EQ(lines[0].text.rfind(line, 0), 0u) << lines[0].text;
    };
    {
        // The folder is a file.
        mDir.WriteFile("Corvane Games", "x");
        SettingsStore store(Path());
        expectOneLine(store);
        ::unlink(folder.c_str());
    }
    // A new store, since the one above has already given its report and would stay silent.
    SettingsStore store(Path());
    // A folder bearing the temporary file's name keeps that file from being created, although the
    // settings folder itself exists.
    PosixFileSystem::CreateFolders(folder + "/.settings.prop.tmp");
    expectOneLine(store);
    ::rmdir((folder + "/.settings.prop.tmp").c_str());
    // With the obstacle gone the write succeeds, which lets the same store report the next failure
    // again.
    EXPECT_TRUE(store.Write(kKrv, "initializationInProgress", "false"));
    PosixFileSystem::CreateFolders(folder + "/.settings.prop.tmp");
    expectOneLine(store);
}
