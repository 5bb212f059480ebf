/*
 * Checks the platform layer from its static name tables up to the preferences read from
 * prefs_platform.prop. A platform object registers itself as the process-wide instance while it
 * lives, and debug text from lower layers goes to that instance or, without one, to stderr. The
 * preference values are static as well, and constructing a platform puts part of them back to
 * defaults, so tests build the object first and call LoadPrefs afterwards. Because this state
 * outlives a test, objects are kept in scopes or destroyed by hand.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/console/PlatformDebugOutput.h"
#include "core/seams/ShellSeam.h"
#include "core/thread/JobManager.h"
#include "filesys/KVArchive.h"
#include "Install/EngineInstall.h"
#include "propertyset/tests/PropertySetTestSupport.h"
#include "resource/seams/ScriptRuntimeSeam.h"
#include "shell/platform/Platform.h"
#include "support/ConsoleCapture.h"

using velmora_test::ConsoleLine;

namespace {

// A platform whose system language and debug output the test controls.
class LanguagePlatform : public Platform {
public:
    int GetSystemLanguage() override { return mLanguage; }
    void DebugPrint(const char* text) override { mPrinted += text; }

    // Held as a plain int so that a test can also set a value outside the language table, such as
    // 42.
    int mLanguage = eLanguage_English;
    // Printed texts are joined with nothing between them, so a test that prints again must clear
    // this first.
    std::string mPrinted;
};

// Adds an installed shell to the property-set fixture, whose NewSet, WriteFile and mCapture the
// tests use to put a preferences file in place and read the console lines that loading it prints.
class PlatformPrefsTest : public prop_test::PropertySetTest {
protected:
    void ExpectLastLine(int level, const char* text)
    {
        // Judges the newest line alone, so whatever other parts printed before it does not matter.
        // The ASSERT leaves just this helper when nothing was captured, which keeps back() off an
        // empty vector; the calling test runs on.
        const std::vector<ConsoleLine> lines = mCapture.Lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().level, level);
        EXPECT_EQ(lines.back().channel, "");
        EXPECT_EQ(lines.back().text, text);
    }

    void TearDown() override
    {
        // Released before the base fixture's teardown, while what that fixture set up is still in
        // place.
        Platform::ReleaseResetTexture();
        prop_test::PropertySetTest::TearDown();
    }

    // The file system asks the shell for the platform's preferences.
    EngineInstallWithTypes<EngineLibrary::eShell> mShell;
};

} // namespace

TEST(PlatformTest, PlatformKindsAndLanguageNames)
{
    const char* const kinds[] = {"None", "All", "PC", "Wii", "Xbox", "PS3", "Mac", "iPhone", "Android"};
    // The array position is the kind's number, so reordering either side breaks the test. Consoles
    // are the closed range 3 to 5, here Wii, Xbox and PS3; "All" at 1 does not count as a console.
    for (int kind = 0; kind < 9; ++kind) {
        EXPECT_STREQ(Platform::GetPlatformTypeName(kind), kinds[kind]);
        EXPECT_EQ(Platform::IsConsolePlatform(kind), kind >= 3 && kind <= 5) << kind;
    }
    // One below the table, the first number past its nine entries, and one far outside.
    for (int kind : {-1, 9, 1000}) {
        EXPECT_STREQ(Platform::GetPlatformTypeName(kind), "Unknown");
        EXPECT_FALSE(Platform::IsConsolePlatform(kind));
    }
    EXPECT_EQ(Platform::GetPlatformType(), Platform::ePlatform_PC);
    EXPECT_STREQ(Platform::GetPlatformTypeName(Platform::GetPlatformType()), "PC");

    const char* const languages[] = {"english",  "french", "italian",        "german", "spanish",
                                     "japanese", "dutch",  "simple chinese", "korean"};
    for (int index = 0; index < 9; ++index)
        EXPECT_EQ(Platform::GetLanguageName(index), languages[index]);
    // An unknown language falls back to entry 0, "english", where an unknown platform kind has a
    // name of its own, "Unknown".
    for (int index : {-1, 9, 15})
        EXPECT_EQ(Platform::GetLanguageName(index), "english");
}

// Pins what callers get from a plain Platform when no derived class overrides anything: each call
// returns, and the out parameters checked here keep the caller's value.
TEST(PlatformTest, BaseOperationsAnswerNeutrally)
{
    Platform platform;
    Platform::SystemInfo info;
    // A marker value: the base GetSystemInfo must leave the struct as it was, so 7 has to come
    // back.
    info.mProcessorCount = 7;
    platform.GetSystemInfo(info);
    EXPECT_EQ(info.mProcessorCount, 7);
    EXPECT_FALSE(platform.IsConnectedToInternet());
    EXPECT_TRUE(platform.IsUserSignedIn());
    EXPECT_EQ(platform.GetMachineID(), "");
    EXPECT_EQ(platform.GetVersionString(), "");
    EXPECT_EQ(platform.GetOsString(), "");
    // 0 is the index of "english" in the language table, which agrees with the setting on the next
    // line.
    EXPECT_EQ(platform.GetSystemLanguage(), 0);
    EXPECT_EQ(platform.GetLanguageSetting(), "english");
    EXPECT_TRUE(platform.VerifyGameAccess());
    EXPECT_TRUE(platform.IsRunningFromPack());
    EXPECT_FALSE(platform.IsKeyPressed(0x41));
    // Filled beforehand so that a failed registry read which cleared or overwrote its output would
    // show.
    String out = "kept";
    EXPECT_FALSE(platform.RegistrySetIntValue("krv", "a", 1));
    EXPECT_FALSE(platform.RegistrySetValue("krv", "a", "1"));
    EXPECT_FALSE(platform.RegistryGetValue("krv", "a", out));
    EXPECT_EQ(out, "kept");
    int stat = 3;
    EXPECT_FALSE(platform.GetStatInt("wins", stat));
    EXPECT_EQ(stat, 3);
    EXPECT_FALSE(platform.GetUserDataFolder());
    EXPECT_FALSE(platform.GetPackFolder());
    EXPECT_FALSE(platform.GetResourceFolder());
    EXPECT_FALSE(platform.GetWorkingFolder());
    EXPECT_TRUE(platform.OnSaveBegin());
    EXPECT_TRUE(platform.OnSaveEnd());
    // The three numbers differ, so a result of 1 cannot be the second or third argument. That the
    // call returns at all shows the base class does not end the process.
    EXPECT_EQ(platform.FatalErrorAndExit(1, 2, 3, "message"), 1);
    // Constructing a platform directly brings no job manager; CreateInstance supplies it, as a
    // later test checks.
    EXPECT_EQ(platform.GetJobManager(), nullptr);
}

TEST(PlatformTest, GetAchievementsLeavesOneNilForTheScript)
{
    // Stands in for the script runtime and counts the nils pushed. The count must be exactly one,
    // because each push is a value left on the script's stack.
    struct Stack : ScriptRuntimeSeam {
        void LuaPushNil() override { ++mNils; }
        int mNils = 0;
    } stack;
    // Puts the counter in the seam's place for this scope, so it has to be installed before
    // GetAchievements runs.
    ScopedSeam<ScriptRuntimeSeam> install(&stack);
    Platform platform;
    platform.GetAchievements(Ptr<ScriptObject>());
    EXPECT_EQ(stack.mNils, 1);
}

TEST(PlatformTest, TheObjectIsTheSingletonAndReceivesTheDebugOutput)
{
    EngineInstallWithTypes<EngineLibrary::eShell> engine;
    // Installing the engine library makes no platform by itself. This also fails if an earlier
    // test left its instance behind.
    EXPECT_EQ(Platform::GetInstance(), nullptr);
    {
        LanguagePlatform platform;
        EXPECT_EQ(Platform::GetInstance(), &platform);
        // Capturing starts before the prints so that the empty result below proves the text went
        // to the object instead of to stderr, not to both.
        testing::internal::CaptureStderr();
        PlatformDebugOutput("from below\n");
        PlatformDebugPrintf("%d\n", 42);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(platform.mPrinted, "from below\n42\n");
    }
    EXPECT_EQ(Platform::GetInstance(), nullptr);
    // Without a platform object the text goes to the process's error output.
    testing::internal::CaptureStderr();
    // The object is gone by now, so its destructor must have unregistered it, or this text would
    // be sent to a dead platform.
    PlatformDebugOutput("after\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "after\n");
}

TEST(PlatformTest, DebugPrintfKeepsExactly1023Characters)
{
    LanguagePlatform platform;
    // Far longer than the limit, so the cut is certain to happen: 1023 characters plus the
    // terminating null make 1024 bytes, and the remaining 977 are dropped.
    const std::string text(2000, 'x');
    platform.DebugPrintf("%s", text.c_str());
    EXPECT_EQ(platform.mPrinted, std::string(1023, 'x'));
    // DebugPrint appends, so without this the short text would follow the 1023 characters.
    platform.mPrinted.clear();
    platform.DebugPrintf("%s|%d", "short", 5);
    EXPECT_EQ(platform.mPrinted, "short|5");
}

TEST(PlatformTest, CreateInstanceMakesOnePlatformWithItsJobManager)
{
    EngineInstallWithTypes<EngineLibrary::eShell> engine;
    ASSERT_EQ(Platform::GetInstance(), nullptr);
    Platform::CreateInstance();
    Platform* first = Platform::GetInstance();
    ASSERT_NE(first, nullptr);
    JobManager* manager = first->GetJobManager();
    ASSERT_NE(manager, nullptr);
    // Code below the shell reaches the job manager through this seam, which must hand out the very
    // same object.
    EXPECT_EQ(ShellSeam::Get().PlatformGetJobManager(), manager);
    // A second call changes nothing: both the platform and its job manager stay, so pointers taken
    // earlier remain valid.
    Platform::CreateInstance();
    EXPECT_EQ(Platform::GetInstance(), first);
    EXPECT_EQ(first->GetJobManager(), manager);
    // The platform's own machine name shows it is this system's platform.
    EXPECT_EQ(first->GetPlatformTypeName(Platform::GetPlatformType()), std::string("PC"));
    EXPECT_NE(first->GetVersionString(), "");
    // This instance is not tied to a scope. Left alive, it would fail the tests that start by
    // expecting no instance.
    Platform::DestroyInstance();
    EXPECT_EQ(Platform::GetInstance(), nullptr);
    // Without a platform the seam answers null instead of passing on the destroyed manager.
    EXPECT_EQ(ShellSeam::Get().PlatformGetJobManager(), nullptr);
}

TEST_F(PlatformPrefsTest, WithoutTheFileTheDefaultsStayAndAWarningIsPrinted)
{
    // Built before LoadPrefs, because the constructor resets values that the load is meant to
    // fill.
    LanguagePlatform platform;
    Platform::LoadPrefs();
    // The cache reports the missing file first; the platform's line ends it.
    ExpectLastLine(0, "WARNING - Failed to load prefs_platform.prop, using default values");
    // The built-in limit is 3 * 1024 * 1024 bytes.
    EXPECT_EQ(Platform::GetSaveGameSizeLimit(), 3145728);
    EXPECT_EQ(Platform::GetSaveGameFileName(), "KRV");
    EXPECT_FALSE(Platform::IsSignInRequired());
    EXPECT_EQ(platform.GetSaveGameTitle(), "Corvane Games");
    EXPECT_EQ(platform.GetGlobalDataTitle(), "Corvane Games");
    EXPECT_EQ(platform.GetSaveGameSubtitle(), "");
    EXPECT_EQ(platform.GetGlobalDataDescription(), "");
}

TEST_F(PlatformPrefsTest, TheSystemLanguagePicksTheLocalizedVariant)
{
    PropertySet& file = NewSet();
    // The plain key fills entry 0, the fallback. A localized key is the same name followed by a
    // space and the language's name, so "Save Game Title german" fills the German entry.
    file.SetKeyValue(Symbol("Save Game Title"), String("Adventure"), true);
    file.SetKeyValue(Symbol("Save Game Title german"), String("Abenteuer"), true);
    file.SetKeyValue(Symbol("Global Data Description french"), String("Données"), true);
    file.SetKeyValue(Symbol("Save Game File"), String("ADV"), true);
    file.SetKeyValue(Symbol("Save Game Size"), 4096, true);
    file.SetKeyValue(Symbol("Require Sign In"), true, true);
    WriteFile("prefs_platform.prop", file);
    // Drops whatever writing the file printed, so the lines checked below come from the load.
    mCapture.Clear();

    LanguagePlatform platform;
    Platform::LoadPrefs();
    ExpectLastLine(3, "Loaded prefs_platform.prop");
    // Changed after the load on purpose: all variants are read at once and the language is looked
    // up at each query, so no reload is needed.
    platform.mLanguage = Platform::eLanguage_German;
    EXPECT_EQ(platform.GetSaveGameTitle(), "Abenteuer");
    // French has a description but no title of its own, so the title falls back to the plain
    // "Adventure".
    platform.mLanguage = Platform::eLanguage_French;
    EXPECT_EQ(platform.GetSaveGameTitle(), "Adventure");
    EXPECT_EQ(platform.GetGlobalDataDescription(), "Données");
    platform.mLanguage = 42; // out of the table: entry 0
    EXPECT_EQ(platform.GetSaveGameTitle(), "Adventure");
    EXPECT_EQ(Platform::GetSaveGameFileName(), "ADV");
    EXPECT_EQ(Platform::GetSaveGameSizeLimit(), 4096);
    EXPECT_EQ(KVArchive::GetSaveGameSizeLimit(), 4096); // the user archive's padding
    EXPECT_TRUE(Platform::IsSignInRequired());

    // A new platform object resets only the unlocalized values and entry 0 of
    // the two titles; the other entries wait for the next load.
    LanguagePlatform next;
    next.mLanguage = Platform::eLanguage_German;
    EXPECT_EQ(next.GetSaveGameTitle(), "Abenteuer");
    // English reads entry 0, which the new object has reset, so the default title is back although
    // "Abenteuer" survived in the German entry.
    next.mLanguage = Platform::eLanguage_English;
    EXPECT_EQ(next.GetSaveGameTitle(), "Corvane Games");
    EXPECT_EQ(Platform::GetSaveGameSizeLimit(), 3145728);
    EXPECT_EQ(Platform::GetSaveGameFileName(), "KRV");
}

TEST_F(PlatformPrefsTest, KeysAreReadThroughTheParents)
{
    PropertySet& parent = NewSet();
    parent.SetKeyValue(Symbol("Save Game Subtitle"), String("From the parent"), true);
    WriteFile("platform_base.prop", parent);
    PropertySet& file = NewSet();
    // The file holds no key of its own, just this parent, so the subtitle can be found only by
    // following the parent's name to the other file.
    file.AddParent(Handle<PropertySet>(String("platform_base.prop")), false);
    WriteFile("prefs_platform.prop", file);

    LanguagePlatform platform;
    Platform::LoadPrefs();
    EXPECT_EQ(platform.GetSaveGameSubtitle(), "From the parent");
}
