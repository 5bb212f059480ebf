/*
 * Checks which folders under the pack's "Localized" folder are open to the file search, and how
 * the game, system and database language settings decide that. A test writes its files and
 * platform values first, then calls Start, which mounts the folders, loads the preferences and
 * installs the key callbacks. Changing a preference only queues its callback; the folders follow
 * when PropertySet::UpdateAllPendingCallbacks runs. Results are read from the file search, the
 * preferences, the captured console lines and the calls recorded by mSeams.
 */
#include "filesys/KVArchive.h"
#include "filesys/tests/ZipTestData.h"
#include "meta/ContainerDescriptions.h"
#include "shell/testing/RecordingSeams.h"
#include "shell/tests/prefs/PrefsTestSupport.h"

using prefs_test::PrefsTest;

namespace {

// Preference keys. "Open Localizations" holds the set of folder names to open, "Game Language" a
// language name, "Game Language Database" a file name such as "german.langdb", and "System
// Language" the platform's language as SelectLanguageDatabase stores it.
const Symbol kOpenLocalizations("Open Localizations");
const Symbol kGameLanguage("Game Language");
const Symbol kGameLanguageDatabase("Game Language Database");
const Symbol kSystemLanguage("System Language");

} // namespace

// A pack folder with "Localized\{german,french,dlc1}", each holding a file of
// its own, and the engine started on it with its key callbacks.
class LocalizationTest : public PrefsTest {
protected:
    // Only prepares files. Starting is left to the tests, so that they can first add databases or
    // shipped preferences, or remove the folder.
    void SetUp() override
    {
        PrefsTest::SetUp();
        for (const char* name : {"german", "french", "dlc1"})
            mDir.WriteFile("pack/Localized/" + std::string(name) + "/" + name + ".txt", name);
        mDir.WriteFile("pack/Localized/common.txt", "");
        ShipGameWindowPrefs();
    }

    // The order matters: the preferences are loaded from mounted folders, and the callbacks are
    // run once here so that none from the start-up is left pending. The records are cleared last,
    // so a test sees only what it causes itself.
    void Start()
    {
        MountFolders();
        ASSERT_TRUE(GameEngine::LoadPreferences());
        GameEngine::InstallPrefsCallbacks(false);
        PropertySet::UpdateAllPendingCallbacks();
        mSeams.Clear();
        mCapture.Clear();
    }

    // Searches by bare file name. Each localization's text file lies in one folder only, so
    // finding it means that this folder is open.
    static bool Found(const char* name) { return FileSysBase::GetRoot()->ExistFile(name); }

    Set<String> OpenLocalizations()
    {
        Set<String> names;
        EXPECT_TRUE(Prefs().GetKeyValue<Set<String>>(kOpenLocalizations, names, 0));
        return names;
    }

    // Stores the names exactly as given, without lower-casing them, and replaces the whole set.
    void SetOpenLocalizations(std::initializer_list<const char*> names)
    {
        Set<String> set;
        for (const char* name : names)
            set.insert(String(name));
        Prefs().SetKeyValue<Set<String>>(kOpenLocalizations, set, true);
    }

    // Console lines of a level, in order.
    std::vector<std::string> Lines(int level) const
    {
        std::vector<std::string> lines;
        // Lines printed to a named channel are skipped, so they cannot upset the exact comparisons
        // in the tests.
        for (const velmora_test::ConsoleLine& line : mCapture.Lines())
            if (line.level == level && line.channel.empty())
                lines.push_back(line.text);
        return lines;
    }

    // Records the shell's calls into other systems as text and supplies their answers, such as
    // mDlg.mbSystem20Enabled.
    RecordingSeams mSeams;
};

TEST_F(LocalizationTest, StartUpDisablesEveryLocalizationButKeepsTheLocalizedFolder)
{
    Start();
    for (const char* name : {"german.txt", "french.txt", "dlc1.txt"})
        EXPECT_FALSE(Found(name)) << name;
    // common.txt lies directly in "Localized", so it shows that the parent folder stays open while
    // its subfolders are closed.
    EXPECT_TRUE(Found("common.txt"));
    EXPECT_EQ(FileSysBase::GetRoot()->GetLocationPath(FileSysBase::eGameDataLocation),
              String(PosixFileSystem::ToEngineFolder(mPlatform.mPack)));
}

// Running from the pack, the start-up mounts the pack's global archives; their
// "global" folder stays at the front of the search and is the engine's to
// delete at shutdown.
TEST_F(LocalizationTest, TheGlobalArchivesFolderBelongsToTheEngine)
{
    // Must be set before Start, because the global archives are mounted during the start-up.
    mPlatform.mbRunningFromPack = true;
    mDir.WriteFile("pack/global/global_x.kvarch", "not an archive");
    Start();
    const String globalPath = String(PosixFileSystem::ToEngineFolder(mPlatform.mPack)) + "global\\";
    FileSys_Directory* global = FileSysBase::GetRoot()->FindDirectoryByPath(globalPath);
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global->GetPath(), globalPath);
    // Counts the entries instead of stopping at the first: a second one would have the engine
    // delete the folder twice.
    int owned = 0;
    for (int i = 0; i < mpEngine->mOwnedObjects.GetSize(); ++i)
        owned += mpEngine->mOwnedObjects[i].mpObject == global;
    EXPECT_EQ(owned, 1);
    KVArchive::ReleaseAll();
}

TEST_F(LocalizationTest, OpenLocalizationsEnablesTheNamedFoldersInSortedOrder)
{
    Start();
    SetOpenLocalizations({"german", "dlc1"});
    PropertySet::UpdateAllPendingCallbacks();
    // The names were given as german, dlc1; the sorted set turns them round.
    EXPECT_EQ(Lines(1),
              (std::vector<std::string>{"Enabled localization: \"dlc1\"", "Enabled localization: \"german\""}));
    EXPECT_TRUE(Found("german.txt"));
    EXPECT_TRUE(Found("dlc1.txt"));
    EXPECT_FALSE(Found("french.txt"));

    // Every change applies the whole set again.
    mCapture.Clear();
    SetOpenLocalizations({"french", "missing"});
    PropertySet::UpdateAllPendingCallbacks();
    // A name without a folder is reported and does not stop the others. German is closed because
    // the new set no longer names it.
    EXPECT_EQ(Lines(1), (std::vector<std::string>{"Enabled localization: \"french\"",
                                                  "Failed to enable localization: \"missing\""}));
    EXPECT_FALSE(Found("german.txt"));
    EXPECT_TRUE(Found("french.txt"));
}

TEST_F(LocalizationTest, SetLocalizationEnabledEditsTheLowerCasedSet)
{
    Start();
    GameEngine::SetLocalizationEnabled("German", true);
    GameEngine::SetLocalizationEnabled("DLC1", true);
    EXPECT_EQ(OpenLocalizations(), (Set<String>{String("dlc1"), String("german")}));
    GameEngine::SetLocalizationEnabled("dlc1", false);
    // Disabling a name that is not in the set changes nothing.
    GameEngine::SetLocalizationEnabled("never", false);
    EXPECT_EQ(OpenLocalizations(), (Set<String>{String("german")}));
    // Until now only the preference has changed; its callback opens and closes the folders.
    PropertySet::UpdateAllPendingCallbacks();
    EXPECT_TRUE(Found("german.txt"));
    EXPECT_FALSE(Found("dlc1.txt"));
}

TEST_F(LocalizationTest, EnabledMeansTheGameLanguageForLanguagesAndTheFolderOtherwise)
{
    Start();
    Prefs().SetKeyValue<String>(kGameLanguage, String("german"), true);
    // True although Start closed the german folder: for a language the answer comes from the
    // preference, not from the folder. Case is ignored, and so is a leading "Localized\".
    EXPECT_TRUE(GameEngine::IsLocalizationEnabled("German"));
    EXPECT_TRUE(GameEngine::IsLocalizationEnabled("Localized\\GERMAN"));
    EXPECT_FALSE(GameEngine::IsLocalizationEnabled("french"));
    EXPECT_FALSE(GameEngine::IsLocalizationEnabled("dlc1"));
    // Opens the folder directly, without touching the preference, and that is enough for a name
    // that is not a language.
    GameEngine::ApplyLocalization(Set<String>{String("dlc1")});
    EXPECT_TRUE(GameEngine::IsLocalizationEnabled("DLC1"));
    EXPECT_FALSE(GameEngine::IsLocalizationEnabled("unknown"));

    Map<String, bool> languages, others;
    GameEngine::GetLocalizations(languages, others);
    // Each folder is listed once, under languages or under others, with the answer
    // IsLocalizationEnabled gives for it.
    EXPECT_EQ(languages, (Map<String, bool>{{String("french"), false}, {String("german"), true}}));
    EXPECT_EQ(others, (Map<String, bool>{{String("dlc1"), true}}));
}

TEST_F(LocalizationTest, WithoutALocalizedFolderNothingIsEnabledOrListed)
{
    // Has to happen before Start mounts the folders.
    ASSERT_TRUE(PosixFileSystem::RemoveTree(mDir / "pack/Localized"));
    Start();
    GameEngine::ApplyLocalization(Set<String>{String("german")});
    // Not even the "Failed to enable" line appears: without the parent folder the names are not
    // tried at all.
    EXPECT_TRUE(Lines(1).empty());
    EXPECT_FALSE(GameEngine::IsLocalizationEnabled("dlc1"));
    Map<String, bool> languages, others;
    GameEngine::GetLocalizations(languages, others);
    EXPECT_TRUE(languages.empty());
    EXPECT_TRUE(others.empty());
}

TEST_F(LocalizationTest, NoPackFolderIsTheMissingGameDataError)
{
    // Start is not called, as it would mount the folders; the empty argument makes
    // InitLocalization ask the platform for the pack, which has none. The fake platform keeps the
    // fatal code, so the call returns and can be checked.
    mPlatform.mPack.clear();
    EXPECT_FALSE(GameEngine::InitLocalization(String()));
    EXPECT_EQ(mPlatform.mFatalCodes, std::vector<int>{3});
}

TEST_F(LocalizationTest, TheClassicDatabaseChoiceLeavesOnlyItsLanguageOpen)
{
    mDir.WriteFile("pack/english.langdb", "");
    mDir.WriteFile("pack/german.langdb", "");
    Start();
    Prefs().SetKeyValue<String>(kGameLanguageDatabase, String("german.langdb"), true);
    SetOpenLocalizations({"english", "dlc1"});
    mCapture.Clear();
    GameEngine::UpdateOpenLocalizations();
    // english gives way to german, the language of the chosen database, although german was not in
    // the set. dlc1 is no language and stays.
    EXPECT_EQ(OpenLocalizations(), (Set<String>{String("dlc1"), String("german")}));
    // The resulting set is printed one name to a line, in sorted order.
    EXPECT_EQ(Lines(0), (std::vector<std::string>{"dlc1", "german"}));
    PropertySet::UpdateAllPendingCallbacks();
    EXPECT_TRUE(Found("german.txt"));
    EXPECT_TRUE(Found("dlc1.txt"));
}

TEST_F(LocalizationTest, TheNodeGraphSystemKeepsOnlyTheGameLanguageAmongLanguages)
{
    Start();
    // Switched on only after Start, so the start-up itself ran without the node graph system.
    mSeams.mDlg.mbSystem20Enabled = true;
    Prefs().SetKeyValue<String>(kGameLanguage, String("german"), true);
    SetOpenLocalizations({"english", "french", "german", "dlc1", "German"});
    // english and french are dropped as languages other than the game's; german is kept and dlc1
    // is not a language.
    GameEngine::UpdateOpenLocalizations();
    // "German" is no language name as written, so it stays.
    EXPECT_EQ(OpenLocalizations(), (Set<String>{String("German"), String("dlc1"), String("german")}));
}

TEST_F(LocalizationTest, TheSystemLanguageChoosesItsDatabase)
{
    // The database name is the language plus ".langdb", and the file must exist for it to be
    // chosen.
    mDir.WriteFile("pack/german.langdb", "");
    mPlatform.mLanguage = "german";
    Start();
    mSeams.Clear();
    mCapture.Clear();
    GameEngine::SelectLanguageDatabase();
    EXPECT_EQ(Lines(0), (std::vector<std::string>{
                            "Enabling language database \"german.langdb\" to match system language setting \"german\".",
                            "german"}));
    // The first query decides between database and folder. The second follows the choice of
    // database, when the open set is brought into line with it.
    EXPECT_EQ(mSeams.Calls(),
              (std::vector<std::string>{"DlgIsSystem20Enabled", "SetGameLanguageDatabase(\"german.langdb\")",
                                        "DlgIsSystem20Enabled"}));
    String text;
    EXPECT_TRUE(Prefs().GetKeyValue<String>(kSystemLanguage, text, 0));
    EXPECT_EQ(text, "german");
    EXPECT_TRUE(Prefs().GetKeyValue<String>(kGameLanguageDatabase, text, 0));
    EXPECT_EQ(text, "german.langdb");
    EXPECT_EQ(OpenLocalizations(), (Set<String>{String("german")}));
}

TEST_F(LocalizationTest, AMissingDatabaseIsAWarningAndChangesNothing)
{
    mPlatform.mLanguage = "german";
    Start();
    mSeams.Clear();
    mCapture.Clear();
    GameEngine::SelectLanguageDatabase();
    // The names are built as usual, but the file is not there. The key stays absent, after the
    // start-up as well as after this call.
    EXPECT_EQ(Lines(0), std::vector<std::string>{"Warning, unable to find language database \"german.langdb\" to "
                                                 "match system language setting \"german\"."});
    EXPECT_EQ(mSeams.Calls(), std::vector<std::string>{"DlgIsSystem20Enabled"});
    EXPECT_FALSE(Prefs().ExistKey(kGameLanguageDatabase, true));
}

TEST_F(LocalizationTest, OnlyTheShippedLanguageDefaultGivesWayToTheSystemLanguage)
{
    mDir.WriteFile("pack/german.langdb", "");
    mDir.WriteFile("pack/french.langdb", "");
    // Shipped with the pack, so it counts as a default and not as a choice. It must be on disk
    // before Start loads the preferences.
    WriteKeys<String>(mPlatform.mPack + "/prefs_language.prop", {{"Game Language", String("french")}});
    mPlatform.mLanguage = "german";
    Start();
    String database;
    // Start has already made the choice: german from the platform beats the shipped french.
    EXPECT_TRUE(Prefs().GetKeyValue<String>(kGameLanguageDatabase, database, 1));
    EXPECT_EQ(database, "german.langdb");

    // The user's choice wins over the system's.
    GamePrefs()->SetKeyValue<String>(kGameLanguage, String("french"), true);
    mCapture.Clear();
    GameEngine::SelectLanguageDatabase();
    EXPECT_EQ(Lines(0).at(0),
              "Enabling language database \"french.langdb\" to match system language setting \"french\".");
    // The message calls french the system language, but the stored system language is still the
    // platform's german.
    EXPECT_TRUE(Prefs().GetKeyValue<String>(kSystemLanguage, database, 0));
    EXPECT_EQ(database, "german");
}

TEST_F(LocalizationTest, NoLanguageAtAllChoosesNothingSilently)
{
    mPlatform.mLanguage = "";
    Start();
    mSeams.Clear();
    GameEngine::SelectLanguageDatabase();
    EXPECT_TRUE(Lines(0).empty());
    // Without a language the selection ends before it even asks which dialog system is in use.
    EXPECT_TRUE(mSeams.Calls().empty());
}

TEST_F(LocalizationTest, WithTheNodeGraphSystemTheLanguageOpensItsFolder)
{
    mPlatform.mLanguage = "french";
    Start();
    mSeams.mDlg.mbSystem20Enabled = true;
    mSeams.Clear();
    GameEngine::SelectLanguageDatabase();
    // The folder is opened by its language name. No database is looked for, so the absence of
    // french.langdb brings no warning.
    EXPECT_EQ(mSeams.Calls(),
              (std::vector<std::string>{"DlgIsSystem20Enabled", "EnableLocalizedDirectory(\"french\")"}));
    EXPECT_TRUE(Lines(0).empty());
}

TEST_F(LocalizationTest, ReapplyingMountsALocalizationsArchivesOnce)
{
    const std::string zip = zip_test::GeneratedDir() + "/mixed.zip";
    PosixFileSystem::CreateFolders(mDir / "pack/Localized/dlc1");
    // Copied before Start, so the archive is on disk when the folder is first opened.
    ASSERT_TRUE(PosixFileSystem::CopyFile(zip, mDir / "pack/Localized/dlc1/extra.zip"));
    Start();
    const Set<String> names{String("dlc1")};
    GameEngine::ApplyLocalization(names);
    GameEngine::ApplyLocalization(names);
    FileSys_Directory* dlc1 = FileSysBase::GetRoot()->FindDirectoryByPath(
        FileSysBase::GetRoot()->GetLocationPath(FileSysBase::eGameDataLocation) + "Localized\\dlc1\\");
    ASSERT_NE(dlc1, nullptr);
    // The zip is mounted as a child of the folder; mounting it again on the second call would make
    // this 2.
    EXPECT_EQ(dlc1->GetChildren().size(), 1u);
    // README.txt comes from inside the zip, so the archive is open to the search too.
    EXPECT_TRUE(Found("README.txt"));
}
