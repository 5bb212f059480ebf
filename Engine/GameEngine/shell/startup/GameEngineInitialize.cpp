#include <SDL.h>

#include "core/codec/EngineKey.h"
#include "core/console/ConsoleBase.h"
#include "core/memory/TempHeap.h"
#include "core/thread/Thread.h"
#include "core/thread/ThreadPool.h"
#include "filesys/FileSysBase.h"
#include "meta/MetaClassDescription.h"
#include "propertyset/PropertySet.h"
#include "resource/seams/ScriptRuntimeSeam.h"
#include "shell/clock/FrameTimer.h"
#include "shell/EnginePrefKeys.h"
#include "shell/GameEngine.h"
#include "shell/platform/Platform.h"
#include "shell/platform/Platform_Linux.h"
#include "shell/prefs/PreferenceNames.h"
#include "shell/seams/AnimationSeam.h"
#include "shell/seams/ContentSyncSeam.h"
#include "shell/seams/DialogSeam.h"
#include "shell/seams/DlgSeam.h"
#include "shell/seams/InputSeam.h"
#include "shell/seams/LocalizationSeam.h"
#include "shell/seams/RenderSeam.h"
#include "shell/seams/SceneSeam.h"
#include "shell/seams/ServicesSeam.h"
#include "shell/seams/SoundSeam.h"
#include "shell/seams/TypeRegistrationSeam.h"
#include "shell/startup/CommandBuilder.h"
#include "shell/startup/StartupNames.h"
#include "shell/window/GameWindow.h"
#include "shell/window/GameWindow_SDL.h"

using namespace StartupNames;

namespace {

constexpr int kKeyUnavailable = 4;

bool IsSpaceBarHeld()
{
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    return keys && SDL_SCANCODE_SPACE < count && keys[SDL_SCANCODE_SPACE];
}

bool WriteInitializationInProgress(Platform* platform, const char* value)
{
    return platform && platform->RegistrySetValue(kSection, kInitializationInProgress, value);
}

void AddUsageKeys(PropertySet& prefs, Platform* platform)
{
    int launches = 0;
    prefs.GetKeyValue<int>(GetEnginePrefKey(ePrefUsageLaunchCount), launches, 1);
    prefs.SetKeyValue<int>(GetEnginePrefKey(ePrefUsageLaunchCount), launches + 1, true);
    if (!platform)
        return;
    prefs.SetKeyValue<String>(GetEnginePrefKey(ePrefUsageOS), platform->GetOsString(), true);
    prefs.SetKeyValue<String>(GetEnginePrefKey(ePrefUsageCPU), platform->GetProcessorString(), true);
    prefs.SetKeyValue<String>(GetEnginePrefKey(ePrefUsageGPU), platform->GetVideoCardString(), true);
}

} // namespace

bool GameEngine::Initialize(const char* commandLine)
{
    Thread::RecordMainThread();
    GetFrameTimer().Start();
    SetWindowedStart(IsSpaceBarHeld());
    ServicesSeam::Get().HttpFetchGlobalInit();
    SetGameName(nullptr);
    SetFriendlyName(nullptr);
    // Creates the scratch heap's large block now rather than in a frame.
    TempHeap::LockRemaining();
    TempHeap::Unlock();
    if (spEngine)
        return true;

    const bool restarting = IsRestarting();
    GameEngine* engine = new GameEngine;
    engine->mpFileSys = new FileSysBase;
    engine->mbChoreFilterIncludesNonskeleton = true;
    engine->mpCommandText = commandLine;
    if (!restarting)
        ThreadPool::CreateDefault();
    DlgSeam::Get().DlgForgetSystem20Enabled();
    sPreviousConsole = SetEngineConsole(&engine->mConsole);

    auto* prefs = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
    engine->mhPrefs = engine->mObjCache.AddObject<PropertySet>(PreferenceNames::kPrefs, prefs);
    if (HandleObjectInfo* record = engine->mhPrefs.GetHandleObjectInfo())
        record->SetNonPurgeable(true);
    prefs->mPropertyFlags.Set(PropertySet::eNoSerialize);

    // Once the preferences set exists: every later lookup by type name,
    // Symbol or extension finds the engine's types. A restart finds them
    // registered and builds nothing.
    TypeRegistrationSeam::Get().RegisterAllTypes();
    Platform::CreateInstance();
    Platform* platform = Platform::GetInstance();
    ServicesSeam::Get().SetEngineActiveFlag(true);
    RenderSeam::Get().Z6RenderStateBlockInitFieldTable();
    RenderSeam::Get().Z6SamplerStateBlockInitFieldTable();
    AnimationSeam::Get().ResetUnitWeights();

    String inProgress;
    const bool unfinished =
        platform && platform->RegistryGetValue(kSection, kInitializationInProgress, inProgress) && inProgress == "true";
    // A mark the settings cannot take cannot be cleared either: trusting it
    // would make every start reset the preferences.
    if (WriteInitializationInProgress(platform, "true") && unfinished)
        SetWindowedStart(true);

    // The platform recorded the working folder when the first start-up made
    // it; a restart's platform keeps that one.
    MountWorkingFolder(String());
    InputSeam& input = InputSeam::Get();
    input.DirectInputInitialize();
    input.RawInputInitialize();
    input.PlatformInputMapperInitialize();
    if (!MountUserDataFolder(String()))
        return false;
    if (GetExecutableFileName() != Platform_Linux::kAutorunName)
        ContentSyncSeam::Get().Initialize();
    // Nothing of the game's data reads without its key: the start ends here,
    // as it does without a data folder (the key's console line says why).
    if (!EngineKey::Get() && platform)
        platform->ShowFatalError(kKeyUnavailable);
    if (!InitLocalization(String()))
        return false;
    SetBusy(true);
    SetBusy(false);
    if (!LoadPreferences())
        return false;
    if (!MountResourceFolder(String()))
        return false;
    if (PropertySet* loaded = GetLoadedPrefs())
        AddUsageKeys(*loaded, platform);
    InstallPrefsCallbacks(false);
    SceneSeam::Get().AgentModulesInitializeModuleKeys();
    input.CursorEnsurePrimaryCursor();
    GetFrameTimer().SetUseMillisecondTimer(true);
    CommandBuilder::RegisterAll();
    ServicesSeam::Get().GameLogicInitialize();
    CreateGameWindow();
    if (!SoundSeam::Get().Initialize() && platform)
        platform->ShowFatalError(2);
    if (restarting) {
        if (PropertySet* loaded = GetLoadedPrefs())
            loaded->CallAllCallbacks(nullptr);
    }
    DialogSeam& dialogs = DialogSeam::Get();
    DlgSeam& dlgs = DlgSeam::Get();
    if (dlgs.DlgIsSystem20Enabled())
        dlgs.DlgManagerInitialize();
    // A runtime that cannot start (a script function published twice) would
    // run the game with missing functions: stop here instead.
    if (!ScriptRuntimeSeam::Get().Startup())
        return false;
    if (dlgs.DlgIsSystem20Enabled()) {
        dlgs.DlgManagerInitialize();
    } else {
        dialogs.InitDialogLogicProps();
        dialogs.InitializeDialogSystem();
    }
    {
        // Taking the object loads the database now, not in the first frame.
        HandleBase database;
        LocalizationSeam::Get().GetGameLanguageDatabase(database);
        (void)database.GetObject();
    }
    sFlags &= ~kResetCodeMask;
    ClearRestart();
    {
        OwnPreferencesSave own;
        engine->mhPrefs.QuickSave();
    }
    WriteInitializationInProgress(platform, "false");
    return true;
}

void GameEngine::CreateGameWindow()
{
    GameWindow* window = GameWindow::GetWindowObject();
    RenderSeam& render = RenderSeam::Get();
    if (window && window->GetHWND()) {
        render.ClearConfigurationTable();
        render.BuildConfigurationTable();
        render.ResetResolutionState();
        return;
    }
    if (window)
        window->Destroy();
    window = new GameWindow_SDL;
    if (!render.CreateDevice(window->GetHWND())) {
        if (Platform* platform = Platform::GetInstance())
            platform->ShowFatalError(1);
    }
}
