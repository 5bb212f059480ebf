/*
 * Checks how choosing a language stores its name in the preferences and enables its folder under
 * Localized, and which language is taken when the wanted one cannot be used. A test writes its
 * files, calls Start to mount them, then calls EnableLocalizedDirectory and reads the outcome from
 * the preferences, the console and GetCurrentLanguageName. Running from the pack is stricter:
 * there a language without a folder or a database is replaced, while otherwise its name is stored
 * anyway.
 */
#include <gtest/gtest.h>

#include "dlg/localization/LanguageDB.h"
#include "filesys/FileSysBase.h"
#include "localization/language/LanguageChoice.h"
#include "localization/tests/LocalizationTestSupport.h"
#include "meta/ContainerDescriptions.h"
#include "shell/EnginePrefKeys.h"

namespace localization_test {
namespace {

class LanguageChoiceTest : public LocalizationPrefsTest {
protected:
    void SetUp() override
    {
        LocalizationPrefsTest::SetUp();
        ShipGameWindowPrefs();
    }

    void Start()
    {
        MountFolders();
        // Cleared after mounting, so the tests see just the lines printed by the language choice.
        mCapture.Clear();
    }

    String GameLanguage()
    {
        String language;
        Prefs().GetKeyValue<String>(GetEnginePrefKey(ePrefGameLanguage), language, 1);
        return language;
    }

    Set<String> OpenLocalizations()
    {
        Set<String> names;
        Prefs().GetKeyValue<Set<String>>(GetEnginePrefKey(ePrefOpenLocalizations), names, 1);
        return names;
    }

    bool HasLine(const std::string& text) const
    {
        for (const std::string& line : Lines())
            if (line == text)
                return true;
        return false;
    }
};

TEST(MakeLocalizedNameTest, TheLastExtensionGoesAndAllIsLowerCased)
{
    EXPECT_EQ(MakeLocalizedName("Intro.dlog", "german"), "intro_german.landb");
    // Only the last extension is cut, so the inner dot of "Foo.Bar" stays. An empty name still
    // gives the underscore and the language.
    EXPECT_EQ(MakeLocalizedName("Foo.Bar.dlog", "Spanish"), "foo.bar_spanish.landb");
    EXPECT_EQ(MakeLocalizedName("NoExtension", "French"), "noextension_french.landb");
    EXPECT_EQ(MakeLocalizedName("", "italian"), "_italian.landb");
}

TEST_F(LanguageChoiceTest, ALanguageFolderIsEnabledAndNamed)
{
    mDir.WriteFile("pack/Localized/german/readme.txt", "de");
    mDir.WriteFile("pack/Localized/dlc1/readme.txt", "dlc");
    Start();
    EnableLocalizedDirectory("German");
    EXPECT_EQ(GameLanguage(), "german");
    // The name was asked for as "German", but the printed path must end in the lower-cased folder.
    const String path = FileSysBase::GetRoot()->GetLocationPath(FileSysBase::eGameDataLocation) + "Localized\\german\\";
    EXPECT_TRUE(HasLine(std::string("Enabled Localized directory ") + path.c_str()))
        << ::testing::PrintToString(Lines());
    EXPECT_EQ(OpenLocalizations().count("german"), 1u);
    EXPECT_EQ(GetCurrentLanguageName(), "german");
}

TEST_F(LanguageChoiceTest, WithoutItsFolderTheLanguageIsStoredAndNothingEnabled)
{
    Start();
    // An empty name stands for English.
    EnableLocalizedDirectory("");
    EXPECT_EQ(GameLanguage(), "english");
    EnableLocalizedDirectory("french");
    EXPECT_EQ(GameLanguage(), "french");
    for (const std::string& line : Lines())
        EXPECT_EQ(line.find("Enabled Localized directory"), std::string::npos) << line;
    // The stored choice and the current language differ here: "french" is in the preferences, but
    // no folder was enabled, so the current name stays English.
    EXPECT_EQ(GetCurrentLanguageName(), "english");
}

TEST_F(LanguageChoiceTest, ANameThatIsNoPlainFolderFallsBackToEnglish)
{
    mDir.WriteFile("pack/Localized/english/readme.txt", "en");
    // Seen from Localized, "../x" leads to this real folder. The refusal must therefore come from
    // the form of the name and not from a missing folder.
    mDir.WriteFile("pack/x/readme.txt", "outside");
    Start();
    for (const char* bad : {"../x", "a/b", "a\\b", ".."}) {
        mCapture.Clear();
        EnableLocalizedDirectory(bad);
        EXPECT_EQ(GameLanguage(), "english") << bad;
        EXPECT_TRUE(HasLine(std::string("Warning, language \"") + bad + "\" is not a folder name; using \"english\""))
            << bad << ": " << ::testing::PrintToString(Lines());
    }
    // A colon is refused as well, while a space inside a name is allowed.
    EXPECT_FALSE(IsPlainLanguageName("c:"));
    EXPECT_TRUE(IsPlainLanguageName("simple chinese"));
}

TEST_F(LanguageChoiceTest, FromThePackALanguageNeedsItsDatabases)
{
    mPlatform.mbRunningFromPack = true;
    mDir.WriteFile("pack/a_french.landb", "");
    mDir.WriteFile("pack/b_german.landb", "");
    mDir.WriteFile("pack/c_notalanguage.landb", "");
    Start();
    EnableLocalizedDirectory("italian");
    // Nothing is there for Italian, so the choice falls on a language that has a database, here
    // the French one. German has its own database and is taken as asked.
    EXPECT_EQ(GameLanguage(), "french");
    EnableLocalizedDirectory("German");
    EXPECT_EQ(GameLanguage(), "german");
}

// A language's databases in its own folder are mounted only once it is
// chosen: the folder itself makes it available, in any case of letters.
TEST_F(LanguageChoiceTest, FromThePackALanguageFolderHoldsItsDatabases)
{
    mPlatform.mbRunningFromPack = true;
    // At first only this database lies in the mounted folder; the French one sits inside the
    // language's own folder.
    mDir.WriteFile("pack/hall_english.landb", "");
    mDir.WriteFile("pack/Localized/french/hall_french.landb", "");
    Start();
    EnableLocalizedDirectory("FRENCH");
    EXPECT_EQ(GameLanguage(), "french");
    EXPECT_EQ(OpenLocalizations().count("french"), 1u);
    EXPECT_EQ(GetCurrentLanguageName(), "french");
    // A language with neither a folder nor a database: the first language a
    // database is named for.
    EnableLocalizedDirectory("german");
    // The French chosen a moment ago is not kept: the fallback starts again from the database
    // names and gives English.
    EXPECT_EQ(GameLanguage(), "english");
    EXPECT_EQ(GetCurrentLanguageName(), "english");
}

TEST_F(LanguageChoiceTest, FromThePackWithoutDatabasesTheLanguageIsEnglish)
{
    mPlatform.mbRunningFromPack = true;
    Start();
    EnableLocalizedDirectory("german");
    // With no database to take a name from, English is the last resort.
    EXPECT_EQ(GameLanguage(), "english");
}

} // namespace
} // namespace localization_test
