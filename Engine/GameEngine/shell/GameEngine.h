#pragma once

#include <atomic>
#include <cstdint>

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "containers/Set.h"
#include "core/console/ConsoleBase.h"
#include "core/memory/TempHeap.h"
#include "core/text/String.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"
#include "resource/HandleLock.h"
#include "resource/ObjCacheMgr.h"
#include "shell/EnginePrefKeys.h"

class FileSysBase;
class FixedFrameClock;
class FrameTimer;
class KVArchive;
class LinearHeap;
class PerfCounter;

// The engine. One object exists while the engine is started (its constructor
// sets the engine pointer, its destructor clears it): the console, the
// resource cache, the file-system root, the preferences and the objects the
// engine deletes at shutdown. Beside it, static operations on the
// process-wide state: the frame, the frame clock, hardware exits, restart,
// the flag word (which survives restarts), busy and suspension, the game's
// names and the audio levels. Everything here runs on the main thread.
class GameEngine {
public:
    class HardwareExit;
    class HardwareExitReset;
    class HardwareExitPower;
    class HardwareExitChannel;
    class HardwareExitDataScreen;
    class HardwareExitManual;

    // Bits of the flag word.
    static constexpr uint32_t kInitialFlags = 0x10;
    static constexpr uint32_t kSubProjectMask = 0x0F;
    static constexpr uint32_t kResetCodeMask = 0x70;
    static constexpr int kUserBitShift = 8;
    static constexpr int kUserBitCount = 8;

    // Name buffers, in bytes with the terminating zero.
    static constexpr int kGameNameSize = 512;
    static constexpr int kFriendlyNameSize = 512;
    static constexpr int kSaveDataGameNameSize = 128;
    static constexpr int kSaveDataCommentSize = 64;
    static constexpr int kProjectNameSize = 56;

    // The ten volume and mix values the sound system reads, 1.0 until their
    // preference callbacks set them.
    enum AudioLevel : int {
        eVolumeMaster,
        eVolumeVoice,
        eVolumeSound,
        eVolumeMusic,
        eVolumeAmbient,
        eAudioMixMaster,
        eAudioMixVoice,
        eAudioMixSound,
        eAudioMixMusic,
        eAudioMixAmbient,
        eAudioLevelCount,
    };

    // A resumed engine draws none of the next frames, at least this many.
    static constexpr int kResumeRenderSkip = 4;
    // The flag a resume sets on every root playback controller.
    static constexpr uint32_t kResumedControllerFlag = 0x100000;

    GameEngine();
    // Releases the game preferences, the preferences (with their lock), the
    // cache, what is left of the owned objects, the console and the outputs.
    ~GameEngine();
    GameEngine(const GameEngine&) = delete;
    GameEngine& operator=(const GameEngine&) = delete;

    // Null before the first start-up and between a shutdown and the next.
    static GameEngine* GetEngine() { return spEngine; }

    // ---- start-up, run and shutdown ----
    // (in startup/)
    // Start-up, run and shutdown, again after each restart request; then
    // ends the process with the last run's result through the platform's
    // exit (Platform_Linux::Exit: the console and streams are flushed
    // first). Returns only when a test's exit hook does.
    static void Main(const char* commandLine);
    // Every start-up step in order; false when the engine may not run (the
    // shutdown must still follow). A second call while an engine exists
    // does nothing and returns true.
    static bool Initialize(const char* commandLine);
    // The window, or on a restart the kept window's device configuration.
    static void CreateGameWindow();
    // Shows the window (or runs the command text), runs the main loop, then
    // removes the scenes and, unless restarting, destroys the window. The
    // process exit code: 0, or 1 when the window framework cannot start.
    static int Run();
    // Stores the text as the command text and runs; `text` must outlive the run.
    static int RunCommand(const char* text);
    static bool StartModule();
    static void StopModule();
    static bool IsModuleStarted() { return sbModuleStarted; }
    // Until the quit flag is set: frame, platform hook, hardware exits,
    // system cursor, wait or yield, pump.
    static void MainLoop();
    // Every shutdown step in order; each copes with what a failed start-up
    // left missing.
    static void Shutdown();
    // Game time steps by exactly 1/30 s a frame, however long the frames
    // take (a screenshot run: an animated picture is then the same on every
    // machine); otherwise the real clock. Set before Main, for the process.
    static void SetFixedFrameTime(bool fixed);
    static bool IsFixedFrameTime() { return spFixedFrameClock != nullptr; }
    // The main loop's wait for an event while the game is in the background,
    // in milliseconds; tests shorten it.
    static void SetInactiveWaitTimeout(int milliseconds) { sInactiveWaitMs = milliseconds; }
    // Whether the system cursor is shown, as the main loop or the platform's
    // ShowCursor last recorded it; one value for the process.
    static bool IsSystemCursorShown() { return sbSystemCursorShown; }
    static void SetSystemCursorShown(bool shown) { sbSystemCursorShown = shown; }

    // ---- the frame ----
    // (in GameEngineLoop.cpp, GameEngineRenderFrame.cpp)
    // One frame: the clock, every subsystem's per-frame step in a fixed order
    // and the render. True while the game window exists and is visible.
    static bool Loop();
    // Prepares the scenes, then draws and presents the frame unless the device
    // is lost (present only: true), rendering is off, frames are to be skipped
    // (ObjCacheMgr::ConsumeFrameRenderHold) or the call is nested (false). True when
    // the frame was presented.
    static bool RenderFrame();
    // Switched by scripts; off, no frame is drawn.
    static void SetRenderingEnabled(bool enabled) { sbRenderingEnabled = enabled; }
    static bool IsRenderingEnabled() { return sbRenderingEnabled; }
    // Frame-lifetime render data; emptied after each drawn frame.
    static LinearHeap& GetFrameHeap();
    // Every "krv_splash*.*" of the mounted folders, in name order, 2.5 s each,
    // once per process; a name whose texture does not load takes no time.
    static void ShowStartupSplash();
    // Lets the next frame show the splash again (tests).
    static void ResetStartupSplash();
    // Whether the frame calls the script function "EnginePostUpdate".
    static void SetDoPostUpdateScriptCall(bool on) { sbDoPostUpdateScriptCall = on; }
    static bool GetDoPostUpdateScriptCall() { return sbDoPostUpdateScriptCall; }
    // The process's frame clock; it survives restarts.
    static FrameTimer& GetFrameTimer();
    // The frame clock's total time as of the last frame (seconds); any thread.
    static float GetEngineTime() { return sEngineTime.load(std::memory_order_relaxed); }

    // ---- hardware exits and restart ----
    // (in HardwareExit.cpp)
    // Updates the reset exit and, when that did not act, the power exit.
    static void PollHardwareExits(bool force);
    static void RequestRestart() { sbRestart = true; }
    static bool IsRestarting() { return sbRestart; }
    // The end of a successful start-up.
    static void ClearRestart() { sbRestart = false; }

    // ---- the flag word: bits 0-3 sub-project index, 4-6 reset code, 8-15 user bits ----
    // (in GameEngineState.cpp)
    // replace: the reset code becomes `bits`' code; otherwise `bits` are ORed in.
    static void SetResetCode(uint32_t bits, bool replace);
    // n from 0 to 7; other n change nothing (and read false).
    static void SetResetUserBit(int n, bool on);
    static bool GetResetUserBit(int n);
    static uint32_t GetResetFlags() { return sFlags; }
    // Bits 0-3: the sub-project the next start-up's pack folder takes (0 none).
    // False, and the word unchanged, outside 0 to 15.
    static bool SetSubProjectIndex(int index);

    // ---- the main loop ----
    // (in window/WindowMessagePump.cpp)
    // Set by a quit event and by closing the game window; ends the main loop.
    static void SetQuitFlag(bool quit) { sbQuit = quit; }
    static bool GetQuitFlag() { return sbQuit; }
    // Whether the application is in front, as the game window last heard.
    static void SetApplicationActive(bool active) { sbApplicationActive = active; }
    static bool IsApplicationActive() { return sbApplicationActive; }

    // ---- busy and suspension ----
    // (in GameEngineState.cpp)
    // Nests; the platform hears of the first enter and of the last leave.
    static void SetBusy(bool busy);
    static int GetBusyCount() { return sBusyCount; }
    // A flag, not a count: one resume ends any number of suspends.
    static void SetSuspended(bool suspend);
    static bool IsSuspended() { return sbSuspended; }
    static void SetResettingHardware(bool resetting) { sbResettingHardware = resetting; }
    static bool IsResettingHardware() { return sbResettingHardware; }

    // ---- names: null stores the empty text; longer text is cut to fit ----
    // (in GameEngineState.cpp)
    static void SetGameName(const char* text);
    static void SetFriendlyName(const char* text);
    static void SetSaveDataGameName(const char* text);
    static void SetSaveDataComment(const char* text);
    static const char* GetGameName() { return sGameName; }
    // The friendly name, or the game name while the friendly name is empty.
    static const char* GetFriendlyName();
    static const char* GetSaveDataGameName() { return sSaveDataGameName; }
    static const char* GetSaveDataComment() { return sSaveDataComment; }

    // ---- values the preference callbacks set ----
    // (in GameEngineState.cpp, prefs/GameEnginePrefsCallbacks.cpp)
    static float GetAudioLevel(AudioLevel level) { return sAudioLevels[level]; }
    static void SetAudioLevel(AudioLevel level, float value) { sAudioLevels[level] = value; }
    // The preference key behind each level.
    static EnginePref GetAudioLevelPref(AudioLevel level);
    static bool GetLangRespectVolumeContribution() { return sbLangRespectVolumeContribution; }
    static void SetLangRespectVolumeContribution(bool on) { sbLangRespectVolumeContribution = on; }
    // True without an engine (the key's default).
    static bool GetChoreFilterIncludesNonskeleton();
    static void SetChoreFilterIncludesNonskeleton(bool on);
    // 1.0 and 0.075 s unless the preferences hold finite values of 0 or more.
    static float GetTimedTextMinSeconds();
    static float GetTimedTextSecondsPerLetter();

    // ---- preferences: "prefs.prop" (the engine's run-time set) -> "game_prefs.prop"
    // (the user's file "prefs.prop") -> the shipped "prefs_*" files ----
    // (in prefs/GameEnginePrefs.cpp)
    // Creates the user's file when no folder holds one or on a windowed start
    // (an existing file is kept as "prefs.prop.bak" first, unless a reset
    // made that file and a backup exists), reads it into "game_prefs.prop"
    // and links the chain. The user data folder's file is the one read once
    // it exists; a file left elsewhere by a write that could not reach that
    // folder is copied there first. A file that does not read (or only in
    // part) is kept as the backup, and what replaces it is marked as the
    // engine's as a reset's file is; when it cannot be kept, nothing is
    // saved over it this run. False only without an engine or a file system; an
    // executable named "autorun.exe" loads nothing.
    static bool LoadPreferences();
    // Copies the engine set's values of keys the user's chain knows into
    // "game_prefs.prop" and writes it over the user's file "prefs.prop" (a
    // replacing write: a failure leaves the old file), telling where.
    // Never creates the file. True when the file was written. A save made
    // outside the engine's own (a game's options, a saved game) is the
    // player's: once written, the file is no longer one a reset made, and
    // the next reset keeps it as the backup.
    static bool SavePreferences(String* writtenPath = nullptr);
    // The engine's own saves of the preferences (the end of a start-up,
    // shutdown) run inside one of these: the file they write stays marked as
    // the engine's while a reset's backup holds the player's.
    class OwnPreferencesSave {
    public:
        OwnPreferencesSave() { ++sOwnPrefsSaves; }
        ~OwnPreferencesSave() { --sOwnPrefsSaves; }
        OwnPreferencesSave(const OwnPreferencesSave&) = delete;
        OwnPreferencesSave& operator=(const OwnPreferencesSave&) = delete;
    };
    // The engine's key callbacks, the language choice and two area-file
    // defaults; then every callback runs once. Call after LoadPreferences with
    // the resource locations mounted. `reset` is not used.
    static void InstallPrefsCallbacks(bool reset);
    // Set by the start-up when the space bar is held or the previous start did
    // not finish: the preferences are then created afresh, with "Windowed" on.
    static void SetWindowedStart(bool windowed) { sbWindowedStart = windowed; }
    static bool IsWindowedStart() { return sbWindowedStart; }
    // The handle of "game_prefs.prop"; empty without an engine or before a load.
    static const Handle<PropertySet>& GetGamePrefsHandle();

    // ---- folders: locations 0 user data, 1 resources, 2 pack, 3 content sync, 4 working ----
    // (in folders/GameEngineFolders.cpp)
    // `workingDir` is not used. Each folder the platform gives is owned by the
    // engine from then on. The working and user data folders go to the front
    // of the search list (always true); the resource folder to the end (false
    // when the platform has none).
    static bool MountWorkingFolder(const String& workingDir);
    // Also mounts the folder's "*.kvarch" and "*.zip" files as its children.
    static bool MountUserDataFolder(const String& workingDir);
    static bool MountResourceFolder(const String& workingDir);
    // The user data folder's first child when it is an archive; else null.
    static KVArchive* GetUserDirectory();

    // ---- localization: one folder per name below the pack folder's "Localized\" ----
    // (in folders/GameEngineLocalization.cpp)
    // The pack folder (none: the platform's fatal error 3, and false), its
    // global archives and archives, the "Localized\" folder with every
    // localization disabled, then the platform preferences.
    static bool InitLocalization(const String& workingDir);
    // Disables every localization, then enables the named ones (lower-case
    // names; the key callback of "Open Localizations").
    static void ApplyLocalization(const Set<String>& names);
    // Adds the lower-cased name to "Open Localizations" or takes it out.
    static void SetLocalizationEnabled(const String& name, bool enable);
    // A language: whether it is the "Game Language"; another name: whether its
    // folder exists and is enabled.
    static bool IsLocalizationEnabled(const String& name);
    // Every folder below "Localized\", lower-cased, with whether it is
    // enabled; languages and the others apart. Nothing without the folder.
    static void GetLocalizations(Map<String, bool>& languages, Map<String, bool>& others);
    // Makes "Open Localizations" follow the chosen language (database).
    static void UpdateOpenLocalizations();
    // Chooses the language database from "Game Language" or the platform's
    // language setting.
    static void SelectLanguageDatabase();

    // ---- project and sub-projects ----
    // (in folders/GameEngineSubProjects.cpp)
    // "Project Name", at most 55 characters; valid until the next call.
    static const char* GetProjectName();
    // A folder of that name (ending in a separator) in the content-sync folder
    // that content sync knows, or in the resource folder.
    static bool SubProjectExists(const String& name);
    // Records the folder's position in the content-sync folder's and then the
    // resource folder's listing for the next start-up's pack folder. A name
    // found nowhere, or past the 15th position, changes nothing.
    static void SetSubProject(const String& name);

    // ---- script callbacks ----
    // (in GameEngine.cpp)
    // Names the script function the shutdown calls once, without arguments.
    static void SetShutdownCallback(const String& functionName);

    // ---- the engine object's parts ----
    // (in GameEngine.cpp)
    // The handle of "prefs.prop"; empty without an engine.
    static const Handle<PropertySet>& GetPrefsHandle();
    // The preference set when the engine exists and it is loaded; else null.
    static PropertySet* GetLoadedPrefs();
    // True while the engine holds a non-empty command text.
    static bool HasCommandLine();
    static void SetExecutablePath(const char* path) { sExecutablePath = path ? path : ""; }
    static const String& GetExecutablePath() { return sExecutablePath; }
    // The text after the last separator ('\\' or '/') of the executable path.
    static String GetExecutableFileName();
    // The engine module's full file name: the engine is linked into the
    // executable, so the executable's own (/proc/self/exe). Valid until the
    // next call.
    static const char* GetEngineModulePath();
    // The product version "major.minor.build.revision" built into the
    // executable; "1.0.0.0" when the executable path names no file or the
    // built version is not four numbers.
    static void ReadFileVersion(String& out);
    // The engine deletes the object at shutdown, in the order added. Without
    // an engine the object is deleted at once.
    template <class T>
    static void AddOwnedObject(T* object)
    {
        AddOwnedObject(object, [](void* p) { delete static_cast<T*>(p); });
    }
    // Deletes the owned objects in the order added and empties the list.
    void DeleteOwnedObjects();
    static bool IsUserDirectoryRedirected() { return false; }
    static int GetProcessorCount();
    // The root of the profiling counters, named "top", made when the program
    // loads; nothing records calls into it.
    static PerfCounter& GetRootPerfCounter();
    // Set by the network services, read and emptied by scripts.
    static const String& GetNetworkErrorText() { return sNetworkErrorText; }
    static void SetNetworkErrorText(const String& text) { sNetworkErrorText = text; }

    // The main thread's scratch heap, as engine operations.
    static uint32_t TempHeapGetFreeSize() { return TempHeap::GetFreeSize(); }
    static bool TempHeapHasBlock() { return TempHeap::HasBlock(); }
    static void* TempHeapLockRemaining() { return TempHeap::LockRemaining(); }
    static void* TempHeapGetTop() { return TempHeap::GetTop(); }
    static bool TempHeapIsLocked() { return TempHeap::IsLocked(); }
    static void TempHeapUnlock() { TempHeap::Unlock(); }
    static void* TempHeapAlloc(size_t size) { return TempHeap::Alloc(size); }
    static uint32_t TempHeapGetMark() { return TempHeap::GetMark(); }
    static void TempHeapSetMark(uint32_t mark) { TempHeap::SetMark(mark); }
    static void* TempHeapAllocSmall(size_t size) { return TempHeap::AllocSmall(size); }
    static uint32_t TempHeapGetSmallMark() { return TempHeap::GetSmallMark(); }
    static void TempHeapSetSmallMark(uint32_t mark) { TempHeap::SetSmallMark(mark); }

    // Fields, in the order they are built; they are released in reverse.
    const char* mpCommandText = nullptr; // not owned
    bool mbCommandRunning = false;
    bool mbChoreFilterIncludesNonskeleton = true;
    DCArray<String> mCommandOutputs;
    ConsoleBase mConsole;
    struct OwnedObject {
        void* mpObject;
        void (*mpDelete)(void*);
    };
    DCArray<OwnedObject> mOwnedObjects;
    FileSysBase* mpFileSys = nullptr; // owned; deleted by the shutdown
    ObjCacheMgr mObjCache;
    HandleLock<PropertySet> mhPrefs;
    Handle<PropertySet> mhGamePrefs;
    // The user's file could not be read whole nor copied: it is not saved over.
    bool mbPrefsSaveRefused = false;

private:
    static void AddOwnedObject(void* object, void (*deleter)(void*));
    static void CopyName(char* buffer, int size, const char* text);

    static inline GameEngine* spEngine = nullptr;
    static inline std::atomic<float> sEngineTime{0.0f};
    static inline bool sbRestart = false;
    // The console the engine's replaced while it lives (a test's).
    static inline ConsoleBase* sPreviousConsole = nullptr;
    static inline bool sbRenderingEnabled = true;
    static inline bool sbModuleStarted = false;
    static inline bool sbModuleStopped = true;
    static inline bool sbSystemCursorShown = true;
    static inline int sInactiveWaitMs = 100;
    static inline FixedFrameClock* spFixedFrameClock = nullptr;
    static inline bool sbDoPostUpdateScriptCall = false;
    static inline uint32_t sFlags = kInitialFlags;
    static inline int sBusyCount = 0;
    static inline bool sbSuspended = false;
    static inline bool sbQuit = false;
    static inline bool sbApplicationActive = false;
    static inline bool sbResettingHardware = false;
    static inline char sGameName[kGameNameSize] = "";
    static inline char sFriendlyName[kFriendlyNameSize] = "";
    static inline char sSaveDataGameName[kSaveDataGameNameSize] = "";
    static inline char sSaveDataComment[kSaveDataCommentSize] = "by Corvane";
    static inline float sAudioLevels[eAudioLevelCount] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    static inline bool sbLangRespectVolumeContribution = false;
    static inline bool sbWindowedStart = false;
    static inline int sOwnPrefsSaves = 0;
    static inline char sProjectName[kProjectNameSize] = "";
    static inline String sExecutablePath;
    static inline String sNetworkErrorText;
};
