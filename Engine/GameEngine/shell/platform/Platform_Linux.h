#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "Platform/SystemMessageBox.h"
#include "shell/platform/Platform.h"

union SDL_Event;

// The platform of this system. System facts come from /proc, /etc and uname;
// the settings store stands in for the registry (SettingsStore); the user's
// data lives under $XDG_DATA_HOME/Corvane Games/<folder>/ and the game's
// resources in the installation directory (the process's working directory
// at the first start) or in a "Pack" folder beside it. Fatal errors show SDL
// message boxes (stderr without a display) and end the process with code 1.
// Steam calls go through the game services' seam.
class Platform_Linux : public Platform {
public:
    // The process's outside effects, replaceable for tests.
    struct Hooks {
        // Ends the process after the console and stdio are flushed. Should it
        // return (tests), the fatal operation returns too.
        void (*mpExit)(int code) = nullptr;
        // Shows one modal box; returns when it is closed.
        void (*mpShowBox)(const char* caption, const char* text, SystemMessageBox::Icon icon) = nullptr;
        // Starts a program with exactly these arguments, no shell.
        bool (*mpSpawn)(const std::vector<std::string>& argv) = nullptr;
    };

    // The first box of each fatal code; others use kUnknownFatalText.
    static constexpr const char* kFatalTexts[] = {
        "Could not initialize Direct3D.\nMake sure you have current video drivers and\nclose any other applications "
        "that might be running.\nYou will need a video card that supports at least pixel shader version 1.2.\n",
        "Could not initialize Audio Hardware.\nMake sure you have current audio drivers and\nclose any other "
        "applications that might be running.\n",
        "Could not load game data!\nMake sure you are running the application from the\ndirectory it was installed "
        "to.\n",
        // Ours: without its key nothing of the game's data reads.
        "Could not read the game's key!\nMake sure VELMORA_KEY_FILE names the key file\nthat came with the game.\n",
    };
    static constexpr const char* kUnknownFatalText = "Unknown error has occured: %d";
    static constexpr const char* kFatalSecondText = "Unfortunately, this error cannot be recovered.";
    static constexpr const char* kFatalReportText = "A fatal error has occurred.";
    static constexpr const char* kCompanyName = "Corvane Games";
    // Keeps the user data in the installation directory (compared exactly).
    static constexpr const char* kAutorunName = "autorun.exe";

    // Takes the working directory unless the engine is restarting.
    Platform_Linux();
    // Shuts Steam down unless the engine is restarting.
    ~Platform_Linux() override;

    void GetSystemInfo(SystemInfo& out) override;
    // Whether the service host resolves ($VELMORA_SERVICE_HOST; none: false).
    bool IsConnectedToInternet() override;
    // Opens http, https and mailto links with xdg-open; refuses anything else
    // with a console line.
    void OpenURL(const String& url) override;
    void RequestRestart() override;
    // The CRC-32 of /etc/machine-id (or D-Bus's copy) with the company name
    // before it, read as every user can: "0" without one.
    String GetMachineID() override;
    String GetVersionString() override;
    // Shows the code's box, then the common second box, and exits with 1.
    void ShowFatalError(int code) override;
    String GetOsString() override;
    String GetProcessorString() override;
    // From the render device once it exists; empty before.
    String GetVideoCardString() override;
    // From LC_ALL, LC_MESSAGES or LANG: German 3, Spanish 4, French 1,
    // Italian 2, any other language 0.
    int GetSystemLanguage() override;
    // The settings value "Language" of the executable's key, else the base.
    String GetLanguageSetting() override;
    bool IsRunningFromPack() override { return mbRunningFromPack; }
    bool IsDebuggerAttached() override;
    // Down now, or pressed since the last query of the key.
    bool IsKeyPressed(int inputCode) override;
    bool RegistrySetIntValue(const String& section, const String& name, int value) override;
    bool RegistrySetValue(const String& section, const String& name, const String& value) override;
    bool RegistryGetValue(const String& section, const String& name, String& out) override;
    void UnlockAchievement(const String& name) override;
    void SetStatInt(const String& name, int value) override;
    void SetStatFloat(const String& name, float value) override;
    bool GetStatInt(const String& name, int& out) override;
    bool GetStatFloat(const String& name, float& out) override;
    void ResetStatsAndAchievements(bool achievementsToo) override;
    // Creates the Steam start-up object unless restarting; pins the main
    // thread to the first processor only when $VELMORA_PIN_MAIN_THREAD is 1.
    void StartExternalPlatforms() override;
    void ShowAchievementsUI() override;
    void SetRichPresence(const String& key, const String& value) override;
    Ptr<FileSys_Directory> GetUserDataFolder() override;
    Ptr<FileSys_Directory> GetPackFolder() override;
    Ptr<FileSys_Directory> GetResourceFolder() override;
    Ptr<FileSys_Directory> GetWorkingFolder() override;
    // stderr, the debugger's channel on this system.
    void DebugPrint(const char* text) override;
    // Suppressed (1) once a report came while a command ran; 4 while the
    // box is up; otherwise the box, then the exit with code 1.
    int FatalErrorAndExit(uint32_t a, uint32_t b, uint32_t c, const char* message) override;

    // Records the wanted state as the process's system-cursor state (the one
    // the main loop's cursor rule keeps, GameEngine::IsSystemCursorShown) and
    // shows or hides the cursor; returns the recorded state.
    bool ShowCursor(bool show);

    // The installation directory (engine form, trailing '\'), or the "Pack\"
    // folder once the pack folder chose a sub-project or "default\".
    const String& GetResourcePath() const { return mResourcePath; }
    // The working directory recorded at the first start of the process.
    static const String& GetWorkingDirectory() { return sWorkingDirectory; }
    // A folder to record in place of the process's working directory (a
    // launcher setting; tests). Empty: the working directory itself.
    static void SetWorkingDirectoryOverride(const String& path) { sWorkingDirectoryOverride = path; }

    // The key of the installer's values ("SaveGameFolderName", "Language"):
    // "Software\Corvane Games\" followed by the executable's file name.
    static String GetInstallerKeyPath();

    // Replaces the hooks (null members take the real ones); returns the old.
    static Hooks SetHooks(const Hooks& hooks);
    // Forgets the fatal-report state of the process (tests).
    static void ResetFatalState();
    static Hooks& GetHooks();
    // Flushes, then exits through the hook.
    static void Exit(int code);

private:
    static int WatchEvents(void* platform, SDL_Event* event);
    // "Software\Corvane Games\" + section.
    static String SectionKeyPath(const String& section);

    String mResourcePath;
    bool mbRunningFromPack = false;
    // Keys and buttons pressed since their last query, fed by SDL's event watch.
    static constexpr int kScancodeCount = 512;
    static constexpr int kMouseButtonCount = 8;
    std::atomic<bool> mPressedScancodes[kScancodeCount] = {};
    std::atomic<bool> mPressedButtons[kMouseButtonCount] = {};

    static inline String sWorkingDirectory;
    static inline String sWorkingDirectoryOverride;
    static inline bool sbFatalReportsSuppressed = false;
    static inline bool sbFatalBoxShown = false;
};
