#pragma once

#include <atomic>
#include <cstdint>

#include "core/text/String.h"
#include "resource/Handle.h"
#include "resource/Ptr.h"

class FileSys_Directory;
class JobManager;
class PropertySet;
class ScriptObject;
class Z6Texture;

// The engine's doorway to the operating system and to outside platform
// services. One process-wide object: CreateInstance makes the platform of this
// system (Platform_Linux); the base class gives every operation a neutral
// default, so a platform overrides only what it supports. The constructor
// makes the object the singleton, to whose DebugPrint the lower libraries'
// debug output goes while it lives (ForwardDebugOutput); the destructor undoes
// it. Tests install a fake by constructing one. Main thread only, except where an operation says otherwise.
class Platform {
public:
    // What GetSystemInfo fills.
    struct SystemInfo {
        int mProcessorCount = 0;
        String mDeviceType;
        String mPlatformName;
        String mDeviceName;
    };

    enum PlatformType : int {
        ePlatform_None = 0,
        ePlatform_All = 1,
        ePlatform_PC = 2,
        ePlatform_Wii = 3,
        ePlatform_Xbox = 4,
        ePlatform_PS3 = 5,
        ePlatform_Mac = 6,
        ePlatform_iPhone = 7,
        ePlatform_Android = 8,
    };

    // The languages of the platform's localized texts.
    enum LanguageIndex : int {
        eLanguage_English = 0,
        eLanguage_French = 1,
        eLanguage_Italian = 2,
        eLanguage_German = 3,
        eLanguage_Spanish = 4,
        eLanguage_Japanese = 5,
        eLanguage_Dutch = 6,
        eLanguage_SimpleChinese = 7,
        eLanguage_Korean = 8,
        eLanguageCount = 9,
    };

    static constexpr const char* kPrefsFileName = "prefs_platform.prop";
    static constexpr int kDefaultSaveGameSize = 3145728;
    // DebugPrintf keeps at most this many characters.
    static constexpr int kDebugPrintfChars = 1023;

    Platform();
    // Deletes the job manager.
    virtual ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // ---- the operations, in slot order ----
    virtual void GetSystemInfo(SystemInfo& /*out*/) {}
    virtual bool IsConnectedToInternet() { return false; }
    // The callback is the caller's; nothing keeps it.
    virtual void RequestSignIn(bool /*force*/, const Ptr<ScriptObject>& /*callback*/) {}
    virtual bool IsUserSignedIn() { return true; }
    // The engine entered its first busy period (true) or left its last (false).
    virtual void SetBusy(bool /*busy*/) {}
    virtual void OpenURL(const String& /*url*/) {}
    virtual void OpenStore(const String& /*product*/) {}
    // Asks the engine for a restart after the current run.
    virtual void RequestRestart() {}
    virtual void ReservedA() {}
    // Once per pass of the main loop.
    virtual void PerFrameUpdate() {}
    virtual String GetMachineID() { return String(); }
    virtual String GetVersionString() { return String(); }
    // A platform shows its boxes for the code and ends the process.
    virtual void ShowFatalError(int /*code*/) {}
    // While true the frame clock gives every frame a delta of 0.
    virtual bool IsPaused() { return false; }
    virtual String GetOsString() { return String(); }
    virtual String GetProcessorString() { return String(); }
    virtual String GetVideoCardString() { return String(); }
    virtual void ReservedB() {}
    // A LanguageIndex, 0 to 8.
    virtual int GetSystemLanguage() { return eLanguage_English; }
    // The name of the language the player chose, else of the system language.
    virtual String GetLanguageSetting() { return GetLanguageName(GetSystemLanguage()); }
    // False: this user may not run the game (the caller ends the program).
    virtual bool VerifyGameAccess() { return true; }
    virtual bool IsRunningFromPack() { return true; }
    virtual bool IsDebuggerAttached() { return false; }
    // The engine input code of a key or mouse button (the Windows virtual-key
    // codes, 0x300 to 0x302 for the mouse buttons).
    virtual bool IsKeyPressed(int /*inputCode*/) { return false; }
    // The settings store, by section and value name.
    virtual bool RegistrySetIntValue(const String& /*section*/, const String& /*name*/, int /*value*/) { return false; }
    virtual bool RegistrySetValue(const String& /*section*/, const String& /*name*/, const String& /*value*/)
    {
        return false;
    }
    // Leaves `out` unchanged when it fails.
    virtual bool RegistryGetValue(const String& /*section*/, const String& /*name*/, String& /*out*/) { return false; }
    virtual void UnlockAchievement(const String& /*name*/) {}
    virtual void SetStatInt(const String& /*name*/, int /*value*/) {}
    virtual void SetStatFloat(const String& /*name*/, float /*value*/) {}
    virtual bool GetStatInt(const String& /*name*/, int& /*out*/) { return false; }
    virtual bool GetStatFloat(const String& /*name*/, float& /*out*/) { return false; }
    virtual void ResetStatsAndAchievements(bool /*achievementsToo*/) {}
    // Leaves one nil on the engine's script stack: the scripts' result.
    virtual void GetAchievements(const Ptr<ScriptObject>& callback);
    virtual void StartExternalPlatforms() {}
    virtual void ShowAchievementsUI() {}
    virtual void SetRichPresence(const String& /*key*/, const String& /*value*/) {}
    // The folders of the file system's locations; a new directory the caller
    // takes over (the engine adds it to its owned objects), or null.
    virtual Ptr<FileSys_Directory> GetUserDataFolder() { return Ptr<FileSys_Directory>(); }
    virtual Ptr<FileSys_Directory> GetPackFolder() { return Ptr<FileSys_Directory>(); }
    virtual Ptr<FileSys_Directory> GetResourceFolder() { return Ptr<FileSys_Directory>(); }
    virtual Ptr<FileSys_Directory> GetWorkingFolder() { return Ptr<FileSys_Directory>(); }
    // Around a save; the results are not used.
    virtual bool OnSaveBegin() { return true; }
    virtual bool OnSaveEnd() { return true; }
    // Just before "prefs.prop" is written; the set may be null.
    virtual void OnSavePreferences(PropertySet* /*preferences*/) {}
    virtual void ReservedC() {}
    virtual void DebugPrintAt(float /*x*/, float /*y*/, float /*z*/, int /*colour*/, const char* /*text*/) {}
    // The debugger channel. Any thread (the console reports misuse from workers here).
    virtual void DebugPrint(const char* /*text*/) {}
    // The fatal report of the game services; the arguments are not read.
    virtual int FatalErrorAndExit(uint32_t /*a*/, uint32_t /*b*/, uint32_t /*c*/, const char* /*message*/) { return 1; }
    virtual void ReservedD(int /*value*/) {}

    // ---- the singleton ----
    // Null before CreateInstance and after DestroyInstance.
    static Platform* GetInstance() { return spInstance.load(std::memory_order_acquire); }
    // DebugPrint of the platform object; false when there is none. Any thread.
    static bool ForwardDebugOutput(const char* text);
    // Creates this system's platform and its job manager, unless a platform exists.
    static void CreateInstance();
    static void DestroyInstance();
    // The asynchronous job manager (one worker per processor); null for a
    // platform not made by CreateInstance.
    JobManager* GetJobManager() const { return mpJobManager; }

    // ---- tables ----
    static int GetPlatformType() { return ePlatform_PC; }
    // "None", "All", "PC", ...; "Unknown" outside the table.
    static const char* GetPlatformTypeName(int type);
    static bool IsConsolePlatform(int type);
    // Lower-case names; "english" outside the table.
    static const String& GetLanguageName(int index);

    // ---- platform preferences ("prefs_platform.prop") ----
    // Reads them through the resource cache; without the file every value
    // keeps its default and a warning is printed.
    static void LoadPrefs();
    // The entry of the system language, else entry 0.
    String GetSaveGameTitle();
    String GetSaveGameSubtitle();
    String GetSaveGameDescription();
    String GetGlobalDataTitle();
    String GetGlobalDataSubtitle();
    String GetGlobalDataDescription();
    static const String& GetSaveGameFileName() { return sSaveGameFile; }
    // Bytes the user archive is padded to.
    static int GetSaveGameSizeLimit() { return sSaveGameSize; }
    static bool IsSignInRequired() { return sbRequireSignIn; }
    static const Handle<Z6Texture>& GetResetTexture() { return shResetTexture; }
    static void ReleaseResetTexture() { shResetTexture.Clear(); }

    // ---- debug output ----
    // Formats at most 1023 characters and passes them to DebugPrint.
    void DebugPrintf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void DebugPrintfAt(float x, float y, float z, int colour, const char* format, ...)
        __attribute__((format(printf, 6, 7)));

private:
    // The six localized tables, in the order of their keys.
    enum LocalizedPref : int {
        eSaveGameTitle,
        eSaveGameSubtitle,
        eSaveGameDescription,
        eGlobalDataTitle,
        eGlobalDataSubtitle,
        eGlobalDataDescription,
        eLocalizedPrefCount,
    };

    static void SetPrefDefaults();
    String GetLocalizedPref(LocalizedPref pref);

    JobManager* mpJobManager = nullptr;

    // Atomic: the debug output reaches it from any thread.
    static inline std::atomic<Platform*> spInstance{nullptr};
    static String sLocalizedPrefs[eLocalizedPrefCount][eLanguageCount];
    static String sSaveGameFile;
    static int sSaveGameSize;
    static bool sbRequireSignIn;
    static Handle<Z6Texture> shResetTexture;
};
