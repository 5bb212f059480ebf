/*
 * Runs the Linux platform object against temporary folders and recorded side effects, covering
 * user folders, pack choice, settings, fatal reports, links, language, machine details, services
 * and key queries. The fixture points the home variables into a temporary folder, resets
 * process-wide state around each test, and replaces exit, message box and process spawn with
 * functions that keep a record. A test usually calls MakePlatform, which sets the installation
 * directory and then builds the platform on it. Much of the state is static, so a test that
 * changes something the fixture does not restore, such as the sub-project index, puts it back
 * itself.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <SDL.h>

#include "core/checksum/CRC32.h"
#include "filesys/DirectoryPosix.h"
#include "filesys/FileSys_Directory.h"
#include "filesys/FileSysBase.h"
#include "Platform/os/PosixFileSystem.h"
#include "Platform/os/SystemFiles.h"
#include "shell/GameEngine.h"
#include "shell/platform/Platform_Linux.h"
#include "shell/platform/SettingsStore.h"
#include "shell/platform/VirtualKeys.h"
#include "shell/seams/RenderSeam.h"
#include "shell/seams/ServicesSeam.h"
#include "shell/tests/ShellTestSupport.h"
#include "support/ConsoleCapture.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

using velmora_test::ScopedEnv;
using velmora_test::TempDir;

namespace {

// What the fatal paths and OpenURL did instead of acting.
struct Effects {
    // Static because the hooks are plain function addresses with no object to carry state. An exit
    // code of -1 means that Exit was not called.
    static inline std::vector<std::string> sLog;
    static inline int sExitCode = -1;
    static inline Platform_Linux* spReentrant = nullptr;
    static inline int sReentrantResult = 0;

    // Returns instead of ending the process, so the code after a fatal exit runs on and its return
    // value can be checked.
    static void Exit(int code) { sExitCode = code; }
    static void Box(const char* caption, const char* text, SystemMessageBox::Icon icon)
    {
        // The entry reads icon, caption, text, as in "error Error: Unknown error has occured: 7".
        // Any icon other than Warning is logged as an error.
        sLog.push_back(std::string(icon == SystemMessageBox::Icon::Warning ? "warning " : "error ") + caption + ": " +
                       text);
        // A fatal report made while the box is up.
        if (spReentrant)
            sReentrantResult = spReentrant->FatalErrorAndExit(0, 0, 0, "again");
    }
    static bool Spawn(const std::vector<std::string>& argv)
    {
        // Brackets around each argument show where one ends, so a link with spaces can be seen to
        // arrive as a single argument.
        std::string line = "spawn";
        for (const std::string& arg : argv)
            line += " [" + arg + "]";
        sLog.push_back(line);
        return true;
    }
};

// A Linux platform with user folders, settings and system files of its own,
// and every outside effect recorded.
class PlatformLinuxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The three variables are set before any platform or settings store is made, since the
        // data and settings paths are derived from them.
        mEnv.Set("HOME", (mDir / "home").c_str());
        mEnv.Set("XDG_DATA_HOME", (mDir / "data").c_str());
        mEnv.Set("XDG_CONFIG_HOME", (mDir / "config").c_str());
        // Comes after the variables are changed, so a store opened from here on uses this test's
        // config folder.
        SettingsStore::ResetProcessStore();
        Effects::sLog.clear();
        Effects::sExitCode = -1;
        Effects::spReentrant = nullptr;
        // A silenced fatal report stays silent for the whole process, so without this reset one
        // test would mute the boxes of the next.
        Platform_Linux::ResetFatalState();
        // The executable path is process-wide; it is kept here for TearDown to put back.
        mSavedExecutable = GameEngine::GetExecutablePath();
        GameEngine::SetExecutablePath("/opt/games/Velmora");
    }

    void TearDown() override
    {
        // This runs while mDir and the hooks still exist, because gtest destroys the fixture's
        // members after TearDown.
        Platform_Linux::ResetFatalState();
        Platform_Linux::SetWorkingDirectoryOverride(String());
        SettingsStore::ResetProcessStore();
        SystemFiles::SetRoot(std::string());
        GameEngine::SetExecutablePath(mSavedExecutable.c_str());
    }

    // A platform whose installation directory is `install` (a folder of mDir).
    std::unique_ptr<Platform_Linux> MakePlatform(const std::string& install)
    {
        // The folder is created and made the override before the constructor runs, so the platform
        // starts out in it.
        PosixFileSystem::CreateFolders(mDir / install);
        Platform_Linux::SetWorkingDirectoryOverride(PosixFileSystem::ToEngineFolder(mDir / install));
        return std::make_unique<Platform_Linux>();
    }

    static std::string Posix(const String& enginePath)
    {
        // Engine paths and test paths are spelled differently, so the tests compare both in POSIX
        // form.
        return PosixFileSystem::ToPosix(std::string_view(enginePath.data(), enginePath.size()));
    }

    shell_test::ShellInstall mEngine;
    TempDir mDir;
    ScopedEnv mEnv;
    velmora_test::ConsoleCapture mCapture;
    // The order is exit, box, spawn. A test may clear a single hook to let the real code run, as
    // the test without a display does with mpShowBox.
    shell_test::TestEffects mEffects{&Effects::Exit, &Effects::Box, &Effects::Spawn};
    String mSavedExecutable;
};

} // namespace

TEST_F(PlatformLinuxTest, TheInstallationDirectoryGivesTheUserFolderName)
{
    // A last folder named Pack is skipped when the user folder is named: "Title/Pack" gives
    // "Title", while "Other Game" further down gives its own name.
    auto platform = MakePlatform("Title/Pack");
    EXPECT_EQ(Posix(platform->GetResourcePath()), mDir / "Title/Pack/");
    Ptr<FileSys_Directory> user = platform->GetUserDataFolder();
    ASSERT_TRUE(user);
    EXPECT_EQ(Posix(user->GetPath()), mDir / "data/Corvane Games/Title/");
    // Asking for the user folder also creates it on disk.
    EXPECT_TRUE(PosixFileSystem::IsFolder(mDir / "data/Corvane Games/Title"));
    EXPECT_TRUE(user->IsFlag04Set());
    // Ptr does not free the folder object it points to, so the caller has to delete what the
    // getter returns. The other tests do the same.
    delete user.get();

    auto plain = MakePlatform("Other Game");
    user = plain->GetUserDataFolder();
    EXPECT_EQ(Posix(user->GetPath()), mDir / "data/Corvane Games/Other Game/");
    delete user.get();
}

TEST_F(PlatformLinuxTest, SaveGameFolderNameOverridesTheFolderName)
{
    auto platform = MakePlatform("Title");
    // The value is written after the platform was built and still takes effect, so it is read when
    // the folder is asked for and not in the constructor.
    ASSERT_TRUE(RegistryWriteString(Platform_Linux::GetInstallerKeyPath(), "SaveGameFolderName", "Saves of Title"));
    Ptr<FileSys_Directory> user = platform->GetUserDataFolder();
    EXPECT_EQ(Posix(user->GetPath()), mDir / "data/Corvane Games/Saves of Title/");
    delete user.get();

    // A name that would leave the folder is not used.
    ASSERT_TRUE(RegistryWriteString(Platform_Linux::GetInstallerKeyPath(), "SaveGameFolderName", "../../outside"));
    user = platform->GetUserDataFolder();
    EXPECT_EQ(Posix(user->GetPath()), mDir / "data/Corvane Games/Title/");
    delete user.get();
    // The refusal is reported on the console, and the folder name "Title" is used instead.
    ASSERT_FALSE(mCapture.Lines().empty());
    EXPECT_EQ(mCapture.Lines().back().text,
              "SaveGameFolderName \"../../outside\" is not a plain folder name; using \"Title\".");
    // Two steps up from the folder inside "data" is mDir itself, so this is where the refused name
    // would have led.
    EXPECT_FALSE(PosixFileSystem::Exists(mDir / "outside"));
}

TEST_F(PlatformLinuxTest, AutorunKeepsTheUserDataInTheInstallationDirectory)
{
    auto platform = MakePlatform("Title");
    // The file name alone switches the user data over to the installation directory; the
    // executable's own folder, /media/disc, plays no part in the result.
    GameEngine::SetExecutablePath("/media/disc/autorun.exe");
    Ptr<FileSys_Directory> user = platform->GetUserDataFolder();
    EXPECT_EQ(Posix(user->GetPath()), mDir / "Title/");
    delete user.get();
    // Only the exact name.
    GameEngine::SetExecutablePath("/media/disc/Autorun.exe");
    user = platform->GetUserDataFolder();
    EXPECT_EQ(Posix(user->GetPath()), mDir / "data/Corvane Games/Title/");
    delete user.get();
}

TEST_F(PlatformLinuxTest, WithoutAnyHomeFolderTheInstallationDirectoryHoldsTheUserData)
{
    auto platform = MakePlatform("Title");
    // Has to be unset as well, since it would otherwise give the data folder without HOME being
    // consulted.
    mEnv.Set("XDG_DATA_HOME", nullptr);
    mEnv.Set("HOME", "relative"); // not a usable home; the account's entry may still give one
    Ptr<FileSys_Directory> user = platform->GetUserDataFolder();
    ASSERT_TRUE(user);
    const std::string path = Posix(user->GetPath());
    // Both outcomes are accepted because the account running the test decides: a home in its entry
    // leads to .local/share, and no home leads to the installation folder.
    EXPECT_TRUE(path == mDir / "Title/" || path.find("/.local/share/Corvane Games/Title/") != std::string::npos)
        << path;
    delete user.get();
}

TEST_F(PlatformLinuxTest, NoPackFolderMeansNoPackAndNotRunningFromPack)
{
    auto platform = MakePlatform("Title");
    // Without a Pack folder the getter returns null, and the resource path stays the installation
    // directory itself.
    EXPECT_FALSE(platform->GetPackFolder());
    EXPECT_FALSE(platform->IsRunningFromPack());
    EXPECT_EQ(Posix(platform->GetResourcePath()), mDir / "Title/");
}

TEST_F(PlatformLinuxTest, PackFolderChoices)
{
    // The sub-project index is held inside the reset flags, which are process-wide. The mask picks
    // it out again at the end of the test.
    const uint32_t savedFlags = GameEngine::GetResetFlags();
    // Index 0 asks for the folder "default"; higher values count the pack folders from 1, so 2
    // picks B out of A and B. When nothing matches, as with 3, Pack itself is chosen. In each row
    // the resource path is the parent of the chosen folder.
    struct Case {
        const char* mName;
        std::vector<std::string> mFolders;
        int mSubProject;
        std::string mChosen;
        std::string mResource;
    } cases[] = {
        {"default folder", {"Pack/default"}, 0, "Title/Pack/default/", "Title/Pack/"},
        {"no default", {"Pack/A"}, 0, "Title/Pack/", "Title/"},
        {"index 2 of A and B", {"Pack/A", "Pack/B"}, 2, "Title/Pack/B/", "Title/Pack/"},
        {"index past the folders", {"Pack/A", "Pack/B"}, 3, "Title/Pack/", "Title/"},
        {"pack in other case", {"pack/default"}, 0, "Title/Pack/default/", "Title/Pack/"},
    };
    for (const Case& c : cases) {
        // Each case gets a root of its own, because folders left by an earlier case would be
        // counted too.
        TempDir root;
        for (const std::string& folder : c.mFolders)
            PosixFileSystem::CreateFolders(root / ("Title/" + folder));
        Platform_Linux::SetWorkingDirectoryOverride(PosixFileSystem::ToEngineFolder(root / "Title"));
        Platform_Linux platform;
        // The index must be in place before GetPackFolder makes its choice; setting it after the
        // platform is built is early enough.
        ASSERT_TRUE(GameEngine::SetSubProjectIndex(c.mSubProject));
        Ptr<FileSys_Directory> pack = platform.GetPackFolder();
        ASSERT_TRUE(pack) << c.mName;
        EXPECT_TRUE(platform.IsRunningFromPack()) << c.mName;
        // Case-insensitive on disk, the engine path keeps the engine's spelling.
        EXPECT_TRUE(String(Posix(pack->GetPath())).IsEqualNoCase(root / c.mChosen))
            << c.mName << ": " << Posix(pack->GetPath());
        EXPECT_EQ(Posix(platform.GetResourcePath()), root / c.mResource) << c.mName;
        delete pack.get();
    }
    GameEngine::SetSubProjectIndex(int(savedFlags & GameEngine::kSubProjectMask));
}

TEST_F(PlatformLinuxTest, TheContentSyncFolderIsCountedFirst)
{
    const uint32_t savedFlags = GameEngine::GetResetFlags();
    PosixFileSystem::CreateFolders(mDir / "Title/Pack/A");
    PosixFileSystem::CreateFolders(mDir / "Title/Pack/B");
    PosixFileSystem::CreateFolders(mDir / "sync/Episode");
    FileSysBase fileSys;
    auto* sync = new DirectoryPosix;
    sync->Init(PosixFileSystem::ToEngineFolder(mDir / "sync"), false, 0);
    fileSys.AddDirectory(sync, false);
    // Makes this directory the sync location, whose sub-folders are counted ahead of those in
    // Pack.
    fileSys.SetLocation(FileSysBase::eSyncFsLocation, sync);

    auto platform = MakePlatform("Title");
    // The count runs Episode 1, A 2, B 3, so index 2 gives A. Without the sync folder it would
    // give B.
    ASSERT_TRUE(GameEngine::SetSubProjectIndex(2));
    Ptr<FileSys_Directory> pack = platform->GetPackFolder();
    ASSERT_TRUE(pack);
    EXPECT_EQ(Posix(pack->GetPath()), mDir / "Title/Pack/A/");
    delete pack.get();

    auto other = MakePlatform("Title");
    ASSERT_TRUE(GameEngine::SetSubProjectIndex(1));
    pack = other->GetPackFolder();
    EXPECT_EQ(Posix(pack->GetPath()), mDir / "sync/Episode/");
    // Although the pack comes from the sync folder, the resource path is the installation's Pack
    // folder and not the parent of the chosen one.
    EXPECT_EQ(Posix(other->GetResourcePath()), mDir / "Title/Pack/");
    delete pack.get();

    // fileSys lives until the end of the test, so the directory is taken out of it before being
    // deleted.
    fileSys.RemoveDirectory(sync);
    delete sync;
    GameEngine::SetSubProjectIndex(int(savedFlags & GameEngine::kSubProjectMask));
}

TEST_F(PlatformLinuxTest, ResourceAndWorkingFolders)
{
    auto platform = MakePlatform("Title");
    Ptr<FileSys_Directory> resource = platform->GetResourceFolder();
    Ptr<FileSys_Directory> working = platform->GetWorkingFolder();
    EXPECT_EQ(Posix(resource->GetPath()), mDir / "Title/");
    EXPECT_EQ(Posix(working->GetPath()), mDir / "Title/");
    EXPECT_EQ(Posix(Platform_Linux::GetWorkingDirectory()), mDir / "Title/");
    delete resource.get();
    delete working.get();

    // A restart keeps the working directory of the first start.
    Platform_Linux::SetWorkingDirectoryOverride(PosixFileSystem::ToEngineFolder(mDir / "Elsewhere"));
    // The restart mark has to stand while the constructor runs, which is what makes it ignore the
    // new override. It is cleared straight afterwards so that later platforms start normally.
    GameEngine::RequestRestart();
    Platform_Linux restarted;
    GameEngine::ClearRestart();
    EXPECT_EQ(Posix(restarted.GetResourcePath()), mDir / "Title/");
}

TEST_F(PlatformLinuxTest, FatalErrorsShowTheirBoxesAndExitWithOne)
{
    auto platform = MakePlatform("Title");
    // Every code is followed by this second box, whatever the first one said.
    const std::string second = "error Error: Unfortunately, this error cannot be recovered.";
    // Codes 1 to 3 have texts of their own. 7 and -2 stand for codes without one, whose number is
    // printed with its sign.
    struct Case {
        int mCode;
        std::string mFirst;
    } cases[] = {
        {1,
         "Could not initialize Direct3D.\nMake sure you have current video drivers and\nclose any other applications "
         "that might be running.\nYou will need a video card that supports at least pixel shader version 1.2.\n"},
        {2, "Could not initialize Audio Hardware.\nMake sure you have current audio drivers and\nclose any other "
            "applications that might be running.\n"},
        {3, "Could not load game data!\nMake sure you are running the application from the\ndirectory it was "
            "installed to.\n"},
        {7, "Unknown error has occured: 7"},
        {-2, "Unknown error has occured: -2"},
    };
    for (const Case& c : cases) {
        // Log and exit code are shared by all cases, so they are reset to make each comparison
        // cover one call.
        Effects::sLog.clear();
        Effects::sExitCode = -1;
        platform->ShowFatalError(c.mCode);
        EXPECT_EQ(Effects::sLog, (std::vector<std::string>{"error Error: " + c.mFirst, second})) << c.mCode;
        EXPECT_EQ(Effects::sExitCode, 1) << c.mCode;
    }
}

TEST_F(PlatformLinuxTest, WithoutADisplayTheFatalBoxesGoToStandardError)
{
    auto platform = MakePlatform("Title");
    // Both variables must go, since either one can announce a display.
    mEnv.Set("DISPLAY", nullptr);
    mEnv.Set("WAYLAND_DISPLAY", nullptr);
    // Without the hook the real box code runs and falls back to standard error. The exit hook
    // stays in place, or the test process would end here.
    mEffects.mpShowBox = nullptr;
    ::testing::internal::CaptureStderr();
    platform->ShowFatalError(3);
    const std::string text = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(text, "Error: Could not load game data!\nMake sure you are running the application from the\ndirectory "
                    "it was installed to.\nError: Unfortunately, this error cannot be recovered.\n");
    EXPECT_EQ(Effects::sExitCode, 1);
}

TEST_F(PlatformLinuxTest, TheFatalReportShowsOneBoxAtATime)
{
    auto platform = MakePlatform("Title");
    // Makes the box hook report a second fatal error while the first box is still up. That inner
    // call returns 4 and shows nothing, so the log holds one line, while the outer call returns 1
    // and exits with 1.
    Effects::spReentrant = platform.get();
    EXPECT_EQ(platform->FatalErrorAndExit(1, 2, 3, "ignored"), 1);
    // The box shows a fixed text; the message passed in, "ignored", does not appear.
    EXPECT_EQ(Effects::sLog, (std::vector<std::string>{"warning Corvane Games: A fatal error has occurred."}));
    EXPECT_EQ(Effects::sReentrantResult, 4);
    EXPECT_EQ(Effects::sExitCode, 1);
}

TEST_F(PlatformLinuxTest, AReportDuringACommandRunIsSilentForTheRestOfTheProcess)
{
    auto platform = MakePlatform("Title");
    GameEngine engine;
    // A command text on the engine marks a command run; a report made meanwhile returns 1 with no
    // box and no exit.
    engine.mpCommandText = "Run";
    EXPECT_EQ(platform->FatalErrorAndExit(0, 0, 0, "m"), 1);
    // Ending the command run does not bring the box back: the silence is remembered until
    // ResetFatalState.
    engine.mpCommandText = nullptr;
    EXPECT_EQ(platform->FatalErrorAndExit(0, 0, 0, "m"), 1);
    EXPECT_TRUE(Effects::sLog.empty());
    EXPECT_EQ(Effects::sExitCode, -1);
}

TEST_F(PlatformLinuxTest, OnlyWebAndMailLinksAreOpenedAndNeverThroughAShell)
{
    auto platform = MakePlatform("Title");
    platform->OpenURL("https://example.com/a?b=c;rm -rf ~");
    platform->OpenURL("HTTP://example.com/");
    platform->OpenURL("mailto:help@example.com");
    // The semicolon and spaces stay inside one argument, so no shell gets to split or run them.
    // The scheme is matched without regard to case, and the link is passed on as written.
    EXPECT_EQ(Effects::sLog, (std::vector<std::string>{"spawn [xdg-open] [https://example.com/a?b=c;rm -rf ~]",
                                                       "spawn [xdg-open] [HTTP://example.com/]",
                                                       "spawn [xdg-open] [mailto:help@example.com]"}));
    Effects::sLog.clear();
    // Clearing here lets the indexes below match the positions in the list of links.
    mCapture.Clear();
    // Refused here are other schemes, a text that xdg-open could take for an option, a bare path,
    // http with nothing after the slashes, a line break inside an otherwise good link, and an
    // empty text.
    for (const char* url : {"file:///etc/passwd", "--help", "javascript:alert(1)", "/usr/bin/xterm", "http://",
                            "https://example.com/\nsecond line", ""})
        platform->OpenURL(url);
    EXPECT_TRUE(Effects::sLog.empty());
    const std::vector<velmora_test::ConsoleLine> lines = mCapture.Lines();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].level, 0);
    EXPECT_EQ(lines[0].text, "OpenURL: \"file:///etc/passwd\" was not opened: only http, https and mailto links are.");
    // The line break is printed as a question mark, which keeps the report on a single line.
    EXPECT_EQ(lines[5].text,
              "OpenURL: \"https://example.com/?second line\" was not opened: only http, https and mailto links are.");
}

TEST_F(PlatformLinuxTest, RegistryValuesGoToTheSettingsStore)
{
    auto platform = MakePlatform("Title");
    // Integers are stored as decimal text, so -5 reads back as "-5".
    ASSERT_TRUE(platform->RegistrySetIntValue("krv", "count", -5));
    String value;
    ASSERT_TRUE(platform->RegistryGetValue("krv", "count", value));
    EXPECT_EQ(value, "-5");
    ASSERT_TRUE(platform->RegistrySetValue("krv", "initializationInProgress", "true"));
    // A second store reads the file from disk, which proves that the value was already written and
    // not just held in memory. It needs the full key, where the platform took the short "krv".
    SettingsStore fresh(mDir / "config/Corvane Games/settings.prop");
    EXPECT_TRUE(fresh.Read("Software\\Corvane Games\\krv", "initializationInProgress", value));
    EXPECT_EQ(value, "true");
    value = "kept";
    // A missing value returns false and leaves the caller's variable as it was, so a default can
    // be set beforehand.
    EXPECT_FALSE(platform->RegistryGetValue("krv", "absent", value));
    EXPECT_EQ(value, "kept");
}

TEST_F(PlatformLinuxTest, LanguageFromTheLocaleAndTheInstallersChoice)
{
    auto platform = MakePlatform("Title");
    // These two outrank LANG and would hide the cases below if the machine running the test had
    // them set.
    mEnv.Set("LC_ALL", nullptr);
    mEnv.Set("LC_MESSAGES", nullptr);
    // The language part decides, in either case and with or without a region: "fr" gives 1 and
    // "DE_at" gives 3. Languages without an index of their own, "C" and an empty value all give 0.
    struct Case {
        const char* mLang;
        int mIndex;
    } cases[] = {
        {"de_DE.UTF-8", 3}, {"es_ES", 4}, {"fr", 1}, {"it_IT@euro", 2}, {"pt_BR.UTF-8", 0},
        {"ja_JP.UTF-8", 0}, {"C", 0},     {"", 0},   {"DE_at", 3},
    };
    for (const Case& c : cases) {
        mEnv.Set("LANG", c.mLang);
        EXPECT_EQ(platform->GetSystemLanguage(), c.mIndex) << c.mLang;
    }
    mEnv.Set("LANG", "fr_FR.UTF-8");
    // Precedence is checked step by step: LC_MESSAGES beats the French LANG and gives 2, then
    // LC_ALL beats both and gives 3.
    mEnv.Set("LC_MESSAGES", "it_IT.UTF-8");
    EXPECT_EQ(platform->GetSystemLanguage(), 2);
    mEnv.Set("LC_ALL", "de_DE.UTF-8");
    EXPECT_EQ(platform->GetSystemLanguage(), 3);
    EXPECT_EQ(platform->GetLanguageSetting(), "german");

    mEnv.Set("LC_ALL", "pt_PT.UTF-8");
    EXPECT_EQ(platform->GetLanguageSetting(), "english");
    // The stored choice wins over the locale, which on its own would still give "english".
    ASSERT_TRUE(RegistryWriteString("Software\\Corvane Games\\Velmora", "Language", "french"));
    EXPECT_EQ(platform->GetLanguageSetting(), "french");
}

TEST_F(PlatformLinuxTest, TheMachineIdComesFromWhatEveryUserCanRead)
{
    auto platform = MakePlatform("Title");
    TempDir root;
    // From here on system files are looked up below the temporary root. It is still empty, so
    // there is no id to hash and the answer is "0".
    SystemFiles::SetRoot(root.path());
    EXPECT_EQ(platform->GetMachineID(), "0");

    // Puts a zero byte after each character, which for plain ASCII is UTF-16 in little-endian
    // order. The checksum covers these doubled bytes, so two characters count as four bytes.
    auto wide = [](const std::string& text) {
        std::string out;
        for (char c : text) {
            out.push_back(c);
            out.push_back('\0');
        }
        return out;
    };
    root.WriteFile("etc/machine-id", "4c1f0a6e2b3d4e5f8a9b0c1d2e3f4a5b\n");
    // The prefix and the id are joined with nothing between them, and the line break at the end of
    // the file is left out.
    const std::string salted = wide("Corvane Games4c1f0a6e2b3d4e5f8a9b0c1d2e3f4a5b");
    const uint32_t fromId = CRC32(0, salted.data(), salted.size());
    EXPECT_EQ(platform->GetMachineID(), String(fromId));
    EXPECT_EQ(platform->GetMachineID(), String(fromId));

    // The hardware serials, which only root can read, play no part: one
    // machine has one id whoever asks.
    root.WriteFile("sys/class/dmi/id/board_serial", "BOARD-1\n");
    root.WriteFile("sys/class/dmi/id/product_serial", "SYS-2\n");
    EXPECT_EQ(platform->GetMachineID(), String(fromId));
    // The raw id never appears in what is sent out.
    EXPECT_EQ(platform->GetMachineID().find("4c1f"), String::npos);
}

TEST_F(PlatformLinuxTest, SystemTexts)
{
    auto platform = MakePlatform("Title");
    TempDir root;
    SystemFiles::SetRoot(root.path());
    root.WriteFile("etc/os-release", "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
    // Two processors carry the same model name, but the result holds it once.
    root.WriteFile("proc/cpuinfo", "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Example CPU @ 3.00GHz\n\n"
                                   "processor\t: 1\nmodel name\t: Example CPU @ 3.00GHz\n");
    const std::string os = platform->GetOsString().ToStdString();
    // rfind with position 0 tests for a prefix, so whatever follows the kernel release is left
    // open.
    EXPECT_EQ(os.rfind("Debian GNU/Linux 12 (bookworm) (kernel " + SystemFiles::KernelRelease() + ")", 0), 0u) << os;
    EXPECT_EQ(platform->GetProcessorString(), "Example CPU @ 3.00GHz");

    // With no PRETTY_NAME, NAME is used, here without quotes around it.
    root.WriteFile("etc/os-release", "NAME=Minimal\n");
    EXPECT_EQ(platform->GetOsString().rfind("Minimal (kernel ", 0), 0u);
    // Some ARM kernels write "Processor" where others write "model name"; the lookup accepts both
    // labels.
    root.WriteFile("proc/cpuinfo", "Processor\t: ARMv7 Processor rev 4 (v7l)\n");
    EXPECT_EQ(platform->GetProcessorString(), "ARMv7 Processor rev 4 (v7l)");
    // With no files to read, the processor text is empty, while the system text falls back to
    // "Linux" and keeps the kernel part.
    SystemFiles::SetRoot(root / "empty");
    EXPECT_EQ(platform->GetProcessorString(), "");
    EXPECT_EQ(platform->GetOsString().rfind("Linux (kernel ", 0), 0u);

    Platform::SystemInfo info;
    platform->GetSystemInfo(info);
    // The count comes from the machine running the test, so only a lower bound can be checked.
    EXPECT_GE(info.mProcessorCount, 1);
    EXPECT_EQ(info.mDeviceType, "PC");
    EXPECT_EQ(info.mPlatformName, "PC");
    EXPECT_EQ(info.mDeviceName.ToStdString(), SystemFiles::HostName());
}

// One state for the process: what the platform hides, the main loop's cursor
// rule sees, and a restart's new platform object does not reset it.
TEST_F(PlatformLinuxTest, TheSystemCursorStateBelongsToTheProcess)
{
    {
        // The first platform is destroyed at the end of this block, yet the cursor must still be
        // hidden for the second one.
        auto platform = MakePlatform("Title");
        EXPECT_FALSE(platform->ShowCursor(false));
        EXPECT_FALSE(GameEngine::IsSystemCursorShown());
    }
    auto platform = MakePlatform("Title");
    EXPECT_FALSE(GameEngine::IsSystemCursorShown());
    // ShowCursor returns the new state. This call also shows the cursor again for later tests,
    // which share that state.
    EXPECT_TRUE(platform->ShowCursor(true));
    EXPECT_TRUE(GameEngine::IsSystemCursorShown());
}

TEST_F(PlatformLinuxTest, TheVideoCardTextComesFromTheRenderDevice)
{
    auto platform = MakePlatform("Title");
    // With no render device installed the text is empty.
    EXPECT_EQ(platform->GetVideoCardString(), "");
    struct Adapter : RenderSeam {
        bool GetAdapterDescription(String& name, uint64_t& memory, uint64_t& dedicated) override
        {
            name = "Mesa Intel(R) UHD Graphics 620";
            // The five extra bytes are lost when the size is turned into whole megabytes: 3145733
            // / 1048576 gives 3.
            memory = 3ull * 1048576 + 5;
            dedicated = 256ull * 1048576;
            return true;
        }
    } adapter;
    // The adapter is declared before this guard and so outlives its installation.
    ScopedSeam<RenderSeam> install(&adapter);
    EXPECT_EQ(platform->GetVideoCardString(), "Mesa Intel(R) UHD Graphics 620 3MB (256MB dedidcated)");
}

TEST_F(PlatformLinuxTest, SteamCallsGoToTheGameServices)
{
    // Stands in for the game services and joins the calls into one string, so a single comparison
    // checks their order, arguments and number. Reading a statistic adds no entry.
    struct Steam : ServicesSeam {
        void SteamAchieveSetAchievement(const String& name) override { mLog += "achievement " + name + ";"; }
        void SteamAchieveSetStatInt(const String& name, int v) override { mLog += "int " + name + String(v) + ";"; }
        bool SteamAchieveGetStatInt(const String&, int& out) override
        {
            out = 9;
            return true;
        }
        void SteamActivateOverlay(const String& page) override { mLog += "overlay " + page + ";"; }
        void SteamCreateStartup() override { mLog += "startup;"; }
        void SteamAchieveShutdown() override { mLog += "shutdown;"; }
        String mLog;
    } steam;
    {
        // Without the services, Steam answers "not running".
        auto platform = MakePlatform("Title");
        int value = 3;
        // A failed read must leave the variable untouched, so the 3 set above survives.
        EXPECT_FALSE(platform->GetStatInt("wins", value));
        EXPECT_EQ(value, 3);
        float f = 1.5f;
        EXPECT_FALSE(platform->GetStatFloat("time", f));
        // Has no services to go to, so it must do nothing; the log compared at the end holds just
        // the later unlock.
        platform->UnlockAchievement("FIRST");
    }
    ScopedSeam<ServicesSeam> install(&steam);
    {
        auto platform = MakePlatform("Title");
        platform->UnlockAchievement("FIRST");
        platform->SetStatInt("wins", 4);
        int value = 0;
        EXPECT_TRUE(platform->GetStatInt("wins", value));
        EXPECT_EQ(value, 9);
        platform->ShowAchievementsUI();
        platform->StartExternalPlatforms();
    }
    // No line above asks for the shutdown: it is logged when the platform is destroyed at the end
    // of the block, so the comparison has to wait until after it.
    EXPECT_EQ(steam.mLog, "achievement FIRST;int wins4;overlay achievements;startup;shutdown;");
}

TEST_F(PlatformLinuxTest, KeysPressedSinceTheLastQuery)
{
    // The key queries read SDL's event queue, which has to be running before events can be pushed.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    {
        auto platform = MakePlatform("Title");
        // Queues a key-down with no matching key-up, so the queries are seen to work on presses
        // that happened, not on keys being held.
        auto press = [](SDL_Scancode scancode) {
            SDL_Event event{};
            event.type = SDL_KEYDOWN;
            event.key.keysym.scancode = scancode;
            SDL_PushEvent(&event);
        };
        EXPECT_FALSE(platform->IsKeyPressed('A'));
        press(SDL_SCANCODE_A);
        EXPECT_TRUE(platform->IsKeyPressed('A'));
        // The first query used up the press, so asking again gives false.
        EXPECT_FALSE(platform->IsKeyPressed('A'));

        // The right shift answers to its own code 0xA1 as well as to the general shift code 0x10.
        // Each query consumes the press, so it is pushed again for the second.
        press(SDL_SCANCODE_RSHIFT);
        EXPECT_TRUE(platform->IsKeyPressed(0xA1));
        press(SDL_SCANCODE_RSHIFT);
        EXPECT_TRUE(platform->IsKeyPressed(0x10));
        // The numeric-pad Enter counts as the ordinary Enter key.
        press(SDL_SCANCODE_KP_ENTER);
        EXPECT_TRUE(platform->IsKeyPressed(0x0D));
        // The numeric-pad plus has no engine code.
        press(SDL_SCANCODE_KP_PLUS);
        EXPECT_FALSE(platform->IsKeyPressed(0x6B));

        // Mouse buttons go through the same query and are used up in the same way.
        SDL_Event click{};
        click.type = SDL_MOUSEBUTTONDOWN;
        click.button.button = SDL_BUTTON_MIDDLE;
        SDL_PushEvent(&click);
        EXPECT_TRUE(platform->IsKeyPressed(kInputCodeMiddleButton));
        EXPECT_FALSE(platform->IsKeyPressed(kInputCodeMiddleButton));
        EXPECT_FALSE(platform->IsKeyPressed(0));
        EXPECT_FALSE(platform->IsKeyPressed(0x303));
    }
    // Drops whatever the queries left in the queue. The platform is already destroyed by now,
    // before the subsystem it reads from is shut down.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST_F(PlatformLinuxTest, VersionAndModulePath)
{
    auto platform = MakePlatform("Title");
    const std::string self = SystemFiles::ExecutablePath();
    EXPECT_EQ(GameEngine::GetEngineModulePath(), self);
    GameEngine::SetExecutablePath(self.c_str());
    EXPECT_EQ(platform->GetVersionString(), "1.0.0.0");
    EXPECT_EQ(GameEngine::GetExecutableFileName().ToStdString(), self.substr(self.rfind('/') + 1));
    GameEngine::SetExecutablePath(nullptr);
    // Starts with a different text to show that the call really writes the version.
    String version = "x";
    GameEngine::ReadFileVersion(version);
    EXPECT_EQ(version, "1.0.0.0");
    EXPECT_EQ(GameEngine::GetExecutableFileName(), "");
    EXPECT_EQ(Platform_Linux::GetInstallerKeyPath(), "Software\\Corvane Games\\");
    // Backslashes separate folders too, so a Windows path also yields just its file name.
    GameEngine::SetExecutablePath("C:\\Games\\Title\\Game.exe");
    EXPECT_EQ(GameEngine::GetExecutableFileName(), "Game.exe");
}

TEST_F(PlatformLinuxTest, DebugOutputGoesToStandardError)
{
    auto platform = MakePlatform("Title");
    ::testing::internal::CaptureStderr();
    // The line break comes from the format string; the call adds none of its own.
    platform->DebugPrintf("%s %d\n", "line", 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "line 1\n");
}
