/*
 * Ends one engine run: it saves the usage numbers and preferences, winds down script, scenes,
 * input, dialogs, animation, rendering and sound through their seams, then frees the engine
 * object. Main calls Shutdown after Initialize even when that failed, so the engine and its
 * preferences may be absent. A restart takes the same path but keeps the window and the default
 * thread pool and does not shut rendering down, because the next Initialize goes on using them.
 */
#include "core/thread/ThreadPool.h"
#include "filesys/FileSysBase.h"
#include "filesys/KVArchive.h"
#include "propertyset/PropertySet.h"
#include "resource/seams/ScriptRuntimeSeam.h"
#include "shell/clock/FrameTimer.h"
#include "shell/EnginePrefKeys.h"
#include "shell/GameEngine.h"
#include "shell/mail/KRVMail.h"
#include "shell/platform/Platform.h"
#include "shell/seams/ActingSeam.h"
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
#include "shell/startup/CommandBuilder.h"
#include "shell/window/GameWindow.h"

namespace {

// The session time is stored as it is and also added to the running total: a total of 3600 and a
// session of 120 give 3720. A second call in one run would count the session twice.
void AddUsageOnExit(PropertySet& prefs)
{
    int shutdowns = 0;
    prefs.GetKeyValue<int>(GetEnginePrefKey(ePrefUsageShutdownCount), shutdowns, 1);
    prefs.SetKeyValue<int>(GetEnginePrefKey(ePrefUsageShutdownCount), shutdowns + 1, true);
    const float session = GameEngine::GetFrameTimer().GetTotalTime();
    prefs.SetKeyValue<float>(GetEnginePrefKey(ePrefUsageSessionExecutionTime), session, true);
    float total = 0.0f;
    prefs.GetKeyValue<float>(GetEnginePrefKey(ePrefUsageTotalExecutionTime), total, 1);
    prefs.SetKeyValue<float>(GetEnginePrefKey(ePrefUsageTotalExecutionTime), total + session, true);
}

// Start-up marks the preferences set non-purgeable; the marks go first so that the flush can take
// such objects as well.
void FlushCache(ObjCacheMgr& cache)
{
    cache.ClearNonPurgeable();
    cache.FlushCache();
}

} // namespace

void GameEngine::Shutdown()
{
    GameEngine* engine = spEngine;
    const bool restarting = IsRestarting();
    PropertySet* prefs = GetLoadedPrefs();
    if (!restarting && prefs) {
        AddUsageOnExit(*prefs);
        OwnPreferencesSave own;
        engine->mhPrefs.QuickSave();
    }

    ServicesSeam& services = ServicesSeam::Get();
    services.HttpCancelRequests(restarting);
    ScriptRuntimeSeam& script = ScriptRuntimeSeam::Get();
    script.CallShutdownCallback();
    script.LUAFunctionReleaseAll();
    SceneSeam& scenes = SceneSeam::Get();
    scenes.RemoveAll();
    LocalizationSeam& localization = LocalizationSeam::Get();
    {
        HandleBase database;
        localization.GetGameLanguageDatabase(database);
        if (database.GetObject())
            database.GetHandleObjectInfo()->SetNonPurgeable(false);
    }
    InputSeam& input = InputSeam::Get();
    AnimationSeam& animation = AnimationSeam::Get();
    input.DeactivateAll();
    animation.EndAll();
    input.CursorReleaseAll();
    CommandBuilder::DeleteAll();
    PropertySet::UpdateAllPendingCallbacks();

    DialogSeam& dialogs = DialogSeam::Get();
    DlgSeam& dlgs = DlgSeam::Get();
    const bool dialogs20 = dlgs.DlgIsSystem20Enabled();
    if (engine && prefs && !dialogs20)
        dialogs.DialogManagerReset();
    // The dialog reset may have queued more property callbacks; they are delivered while the
    // script runtime they may call into is still up.
    PropertySet::UpdateAllPendingCallbacks();
    script.Shutdown();
    ActingSeam::Get().ClearActingRuntimeState();
    if (engine && !dialogs20) {
        dialogs.DialogUIClearPending();
        dialogs.ReleaseDialogLogicProps();
    }

    RenderSeam& render = RenderSeam::Get();
    dialogs.DeleteGlobalDialogProps();
    dlgs.DlgManagerShutdown();
    services.GameLogicShutdown();
    animation.DeleteUnreferenced();
    localization.LanguageDatabaseSetGameDatabase(HandleBase());
    render.ClearProjectionCameras();
    scenes.AgentModulesReleaseAll();
    services.SaveGameClearAllRuntimeProperties();
    input.CursorDeleteAll();
    Platform::ReleaseResetTexture();
    animation.DeleteUnreferenced();
    render.Z6EffectSkinningInterfaceShutdownCache();

    if (engine)
        FlushCache(engine->mObjCache);
    ContentSyncSeam::Get().Clear();
    // On a restart CreateGameWindow finds the window still open and rebuilds the configuration
    // table instead of creating a device, so the table is emptied here without a full render
    // shutdown.
    if (restarting) {
        render.ReleaseResolutionTargets();
        render.ClearConfigurationTable();
    } else {
        render.Shutdown();
    }
    if (engine) {
        // Looked up again, since the flush above may have dropped the set that prefs points to.
        if (PropertySet* saved = GetLoadedPrefs()) {
            // Always written back with these values when the engine ends.
            saved->SetKeyValue<float>(GetEnginePrefKey(ePrefTimedTextSecondsPerLetter), 0.075f, true);
            saved->SetKeyValue<float>(GetEnginePrefKey(ePrefTimedTextMinSeconds), 1.0f, true);
            OwnPreferencesSave own;
            SavePreferences();
            engine->mhPrefs.Clear();
        }
        FlushCache(engine->mObjCache);
    }
    SoundSeam::Get().Shutdown();
    dlgs.ClearNoteCategories();
    if (Ptr<KRVMail> mail = KRVMail::GetInstance()) {
        mail->Clear();
        mail->Shutdown();
    }
    StopModule();
    KVArchive::ReleaseAll();
    // Initialize creates no thread pool when restarting, so the one in use has to survive until
    // the engine ends for good.
    if (!restarting) {
        if (GameWindow* window = GameWindow::GetWindowObject())
            window->Destroy();
        ThreadPool::DestroyDefault();
    }
    if (engine) {
        if (engine->mpFileSys)
            engine->mpFileSys->Shutdown();
        engine->DeleteOwnedObjects();
        delete engine->mpFileSys;
        engine->mpFileSys = nullptr;
        engine->mhPrefs.Clear();
        // The console is a member of the engine, so it must be uninstalled before the delete; one
        // that somebody else installed meanwhile stays.
        if (GetEngineConsole() == &engine->mConsole)
            SetEngineConsole(sPreviousConsole);
        delete engine;
    }
    services.HttpFetchGlobalShutdown();
    // StopModule returns early when already stopped, as after a restart whose Initialize fails;
    // the flag which that Initialize raised is cleared here.
    services.SetEngineActiveFlag(false);
    Platform::DestroyInstance();
    // The type registry stays: objects that outlive the engine (the settings
    // store, a restart's next engine) hold type descriptions, and emptying
    // the registry would leave them pointing at freed ones. Registering again
    // at the next start-up changes nothing; the process's end frees it all.
}
