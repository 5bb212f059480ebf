/*
 * Replaces the engine's subsystems with recorders for the length of a test. A call made through a
 * seam reaches the recorder installed for it, which hands the name and arguments to the shared
 * SeamRecorder and then answers from its own public fields. Virtual methods that a recorder does
 * not override keep the base class's behaviour and leave no entry. RecordingSeams owns the log,
 * the recorders and their installation, and its member order keeps the references between them
 * valid. A test sets the answer fields, runs engine code and compares Calls() with the entries it
 * expects.
 */
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "shell/seams/ActingSeam.h"
#include "shell/seams/AnimationSeam.h"
#include "shell/seams/ContentSyncSeam.h"
#include "shell/seams/DialogSeam.h"
#include "shell/seams/InputSeam.h"
#include "shell/seams/LocalizationSeam.h"
#include "shell/seams/MovieSeam.h"
#include "shell/seams/NavigationSeam.h"
#include "shell/seams/ProceduralSeam.h"
#include "shell/seams/RenderSeam.h"
#include "shell/seams/SceneSeam.h"
#include "shell/seams/ScriptRuntimeSeam.h"
#include "shell/seams/ServicesSeam.h"
#include "shell/seams/SoundSeam.h"

// Implementations of every seam that write each call into one shared log, for
// tests that check the order in which the engine calls its subsystems. A call
// is logged as the later subsystem names it, with its arguments:
// "PlaybackController::UpdateAll(0.2, 0.2)", "ScriptManager::FunctionExists("EnginePostUpdate")".
// Answers are fields a test sets beforehand; flag queries (IsWindowed,
// GetForceAspect, CursorIsMultipleEnabled, DirectInputIsJoystickEnabled) are
// answered from their fields and not logged.
class SeamRecorder {
public:
    std::vector<std::string> mCalls;
    // Runs after a call is logged; a test makes a step do something with it.
    std::function<void(const std::string& call)> mOnCall;

    // Chosen over the template when there are no arguments, so such a call is logged as the bare
    // name, "DialogManager::Reset", without parentheses. Expected strings must be written the same
    // way.
    void Note(const char* operation) { Add(operation); }
    // Each argument is turned into text by the Text overload that its static type selects, so the
    // type of a parameter decides how it is spelled in the log.
    template <class... Args>
    void Note(const char* operation, const Args&... args)
    {
        std::string call = operation;
        call += '(';
        // The comma fold runs left to right and clears first after the first argument, so a
        // separator precedes only the later ones. For "Selectable::HitTest" with a null agent, 3
        // and 4, the part after the name grows from "(" to "(null", "(null, 3" and "(null, 3, 4".
        bool first = true;
        ((call += (first ? "" : ", "), call += Text(args), first = false), ...);
        call += ')';
        Add(std::move(call));
    }

    static std::string Text(float value);
    static std::string Text(int value);
    static std::string Text(uint32_t value); // hexadecimal
    static std::string Text(bool value);
    static std::string Text(const String& value);  // in double quotes
    // A string literal given as an argument would convert to this overload rather than to String
    // and be logged as a pointer, so names must be passed as String. Two different objects give
    // the same text; a test that cares which one was passed has to look elsewhere, as with
    // mEvents.
    static std::string Text(const void* value);    // "null" or "handle"
    static std::string Text(const Vector2& value); // "(x, y)"

private:
    void Add(std::string call);
};

// Plays the renderer without a device. Setters are logged and change no answer, except
// ToggleWindowed, so a test that wants SetWindowed to show in a later IsWindowed sets the field
// itself.
class RecordingRender : public RenderSeam {
public:
    explicit RecordingRender(SeamRecorder& log) : mLog(log) {}
    void Z6RenderStateBlockInitFieldTable() override { mLog.Note("Z6RenderStateBlock::InitFieldTable"); }
    void Z6SamplerStateBlockInitFieldTable() override { mLog.Note("Z6SamplerStateBlock::InitFieldTable"); }
    bool CreateDevice(void* window) override
    {
        mLog.Note("RenderDevice::CreateDevice", static_cast<const void*>(window));
        return mbCreateDeviceResult;
    }
    void ClearConfigurationTable() override { mLog.Note("RenderDevice::ClearConfigurationTable"); }
    void BuildConfigurationTable() override { mLog.Note("RenderDevice::BuildConfigurationTable"); }
    void ResetResolutionState() override { mLog.Note("RenderDevice::ResetResolutionState"); }
    void SetWindowed(bool windowed) override { mLog.Note("RenderDevice::SetWindowed", windowed); }
    bool IsWindowed() override { return mbWindowed; }
    void ToggleWindowed(bool store) override
    {
        // Logged before the flip, so a callback run for this entry still sees the old mode, while
        // the caller's next IsWindowed sees the new one: the default true becomes false.
        mLog.Note("RenderDevice::ToggleWindowed", store);
        mbWindowed = !mbWindowed;
    }
    void SetWindowSize(const Vector2& size) override { mLog.Note("RenderDevice::SetWindowSize", size); }
    void GetResolution(int& width, int& height) override
    {
        // The entry comes before the fields are read, so a callback can still set the size that
        // this same call returns. The other getters that log keep this order too.
        mLog.Note("RenderDevice::GetResolution");
        width = mResolutionWidth;
        height = mResolutionHeight;
    }
    bool GetForceAspect() override { return mbForceAspect; }
    void GetViewportRect(Rect& out) override
    {
        mLog.Note("RenderDevice::GetViewportRect");
        out = mViewportRect;
    }
    void RenderCursor() override { mLog.Note("RenderDevice::RenderCursor"); }
    void SetScaledFrameBufferEnabled(bool enabled) override
    {
        mLog.Note("RenderDevice::SetScaledFrameBufferEnabled", enabled);
    }
    void SetScaledFrameBufferFactor(float factor) override
    {
        mLog.Note("RenderDevice::SetScaledFrameBufferFactor", factor);
    }
    void Shutdown() override { mLog.Note("RenderDevice::Shutdown"); }
    void ReleaseResolutionTargets() override { mLog.Note("RenderDevice::ReleaseResolutionTargets"); }
    void Z6EffectSkinningInterfaceShutdownCache() override { mLog.Note("Z6EffectSkinningInterface::ShutdownCache"); }

    void ResetFrameStats() override { mLog.Note("RenderDevice::ResetFrameStats"); }
    // Also answered without an entry, so polling for a lost device does not disturb an expected
    // call order.
    bool IsDeviceLost() override { return mbDeviceLost; }
    void Present() override
    {
        mLog.Note("RenderDevice::Present");
        // The hook runs after the entry, so seam calls it makes appear after Present in the log.
        // The check is needed because calling an empty std::function throws.
        if (mOnPresent)
            mOnPresent();
    }
    void ClearFrame() override { mLog.Note("RenderDevice::ClearFrame"); }
    void BeginScene() override { mLog.Note("RenderDevice::BeginScene"); }
    void EndScene() override { mLog.Note("RenderDevice::EndScene"); }
    void EffectManagerFrameUpdate() override { mLog.Note("EffectManagerFrameUpdate"); }
    void RenderScenesForFrame() override
    {
        mLog.Note("RenderScenesForFrame");
        if (mOnRenderScenes)
            mOnRenderScenes();
    }
    bool BeginViewport(int index) override
    {
        mLog.Note("RenderDevice::BeginViewport", index);
        return true;
    }
    void EndViewport() override { mLog.Note("RenderDevice::EndViewport"); }
    void SetOverlayRenderStateBlock() override { mLog.Note("RenderDevice::SetRenderStateBlock"); }
    void Z6EffectSkinningInterfaceResetMatrixCache() override
    {
        mLog.Note("Z6EffectSkinningInterface::ResetMatrixCache");
    }
    // Loads the names in mLoadableTextures.
    bool LoadTexture(const String& name, HandleBase& out) override
    {
        mLog.Note("Handle<Z6Texture>::GetObject", name);
        // The handle stays empty even when the answer is true, since no texture is loaded. Success
        // is told by the returned bool alone, which says whether the exact name is in
        // mLoadableTextures.
        out.Clear();
        // Remembered because the empty handle carries no name for RenderFullscreenTexture to log.
        // A refused name is kept as well.
        mLastTexture = name;
        return mLoadableTextures.count(name.ToStdString()) != 0;
    }
    void RenderFullscreenTexture(const HandleBase&, const Color&, float scale, float depth) override
    {
        // Logs the name of the latest LoadTexture call, not that of the handle passed in: after
        // loading A and then B, a draw with A's handle is logged as B. The handle and the colour
        // are left out of the entry.
        mLog.Note("RenderDevice::RenderFullscreenTexture", mLastTexture, scale, depth);
    }

    bool mbDeviceLost = false;
    std::set<std::string> mLoadableTextures;
    String mLastTexture;
    // Called inside the calls: a test's way to act in the middle of a frame.
    std::function<void()> mOnPresent;
    std::function<void()> mOnRenderScenes;
    bool mbCreateDeviceResult = true;
    bool mbWindowed = true;
    int mResolutionWidth = 0;
    int mResolutionHeight = 0;
    bool mbForceAspect = false;
    Rect mViewportRect;

private:
    SeamRecorder& mLog;
};

class RecordingAnimation : public AnimationSeam {
public:
    explicit RecordingAnimation(SeamRecorder& log) : mLog(log) {}
    void UpdateAll(float delta, float rawDelta) override
    {
        mLog.Note("PlaybackController::UpdateAll", delta, rawDelta);
    }
    void EndAll() override { mLog.Note("PlaybackController::EndAll"); }
    void DeleteUnreferenced() override { mLog.Note("PlaybackController::DeleteUnreferenced"); }
    void SetFlagOnRootControllers(uint32_t flag) override
    {
        mLog.Note("PlaybackController::SetFlagOnRootControllers", flag);
    }
    void ChoreInstUpdateAll() override { mLog.Note("ChoreInst::UpdateAll"); }
    // Signed, so the frame's -2 goes through the int overload, whereas the flag above is logged in
    // hexadecimal.
    void AnimationManagerUpdateAll(int mode) override { mLog.Note("AnimationManager::UpdateAll", mode); }
    void ResetUnitWeights() override { mLog.Note("ResetUnitWeights"); }

private:
    SeamRecorder& mLog;
};

class RecordingSound : public SoundSeam {
public:
    explicit RecordingSound(SeamRecorder& log) : mLog(log) {}
    bool Initialize() override
    {
        mLog.Note("FmodAudio::Initialize");
        return mbInitializeResult;
    }
    void Update() override { mLog.Note("FmodAudio::Update"); }
    void Shutdown() override { mLog.Note("FmodAudio::Shutdown"); }
    void PauseAllSounds(bool pause) override { mLog.Note("FmodAudio::PauseAllSounds", pause); }
    void SetMasterMute(bool mute) override { mLog.Note("FmodAudio::SetMasterMute", mute); }

    bool mbInitializeResult = true;

private:
    SeamRecorder& mLog;
};

class RecordingMovie : public MovieSeam {
public:
    explicit RecordingMovie(SeamRecorder& log) : mLog(log) {}
    void UpdateAll() override { mLog.Note("MoviePlayer::UpdateAll"); }
    void PauseAll(bool pause) override { mLog.Note("MoviePlayer::PauseAll", pause); }

private:
    SeamRecorder& mLog;
};

// Plays mouse, cursor and joystick state from plain fields. The setters and the global switch only
// log: after RawInputSetCursorPosition(5, 6), RawInputGetCursorPosition still gives mRawX and
// mRawY, and events are kept even after SetInputEnabled(false).
class RecordingInput : public InputSeam {
public:
    explicit RecordingInput(SeamRecorder& log) : mLog(log) {}
    void DispatchEvents() override { mLog.Note("InputMapper::DispatchEvents"); }
    void DeactivateAll() override { mLog.Note("InputMapper::DeactivateAll"); }
    void DirectInputInitialize() override { mLog.Note("DirectInput::Initialize"); }
    void RawInputInitialize() override { mLog.Note("RawInput::Initialize"); }
    void PlatformInputMapperInitialize() override { mLog.Note("PlatformInputMapper::Initialize"); }
    void CursorEnsurePrimaryCursor() override { mLog.Note("Cursor::EnsurePrimaryCursor"); }
    void CursorReleaseAll() override { mLog.Note("Cursor::ReleaseAll"); }
    void CursorDeleteAll() override { mLog.Note("Cursor::DeleteAll"); }
    void CursorGetCursorPosition(int index, float& x, float& y) override
    {
        mLog.Note("Cursor::GetCursorPosition", index);
        x = mCursorX;
        y = mCursorY;
    }
    void QueueRawEvent(int inputCode, int event, float x, float y, Agent* agent, int device, void* data) override
    {
        // The entry tells the agent and the data only as null or not, so the event is also kept in
        // mEvents, where the agent can be compared by pointer.
        mLog.Note("InputMapper::QueueRawEvent", inputCode, event, x, y, static_cast<const void*>(agent), device,
                  static_cast<const void*>(data));
        mEvents.push_back({inputCode, event, x, y, agent, device});
    }
    void SetInputEnabled(bool enabled) override { mLog.Note("InputMapper::SetInputEnabled", enabled); }
    bool CursorGetCursor(int index) override
    {
        mLog.Note("Cursor::GetCursor", index);
        return mbCursorExists;
    }
    void CursorGetDevicePosition(int index, int& x, int& y) override
    {
        mLog.Note("Cursor::GetDevicePosition", index);
        x = mDeviceX;
        y = mDeviceY;
    }
    bool CursorIsMultipleEnabled() override { return mbMultipleCursors; }
    bool DirectInputIsJoystickEnabled() override { return mbJoystickEnabled; }
    void RawInputGetCursorPosition(float& x, float& y) override
    {
        mLog.Note("RawInput::GetCursorPosition");
        x = mRawX;
        y = mRawY;
    }
    void RawInputSetCursorPosition(float x, float y) override { mLog.Note("RawInput::SetCursorPosition", x, y); }
    int RawInputGetMouseCount() override
    {
        mLog.Note("RawInput::GetMouseCount");
        // The id list also sets the count, so two ids mean two mice, with valid indices 0 and 1.
        return int(mRawMouseIds.size());
    }
    int RawInputGetMouseButtons(int index) override
    {
        mLog.Note("RawInput::GetMouseButtons", index);
        return index >= 0 && index < int(mRawMouseIds.size()) ? mRawMouseIds[size_t(index)] : -1;
    }
    void RawInputGetMousePosition(int index, float& x, float& y) override
    {
        mLog.Note("RawInput::GetMousePosition", index);
        x = mRawX;
        y = mRawY;
    }
    void RawInputSetMousePosition(int index, float x, float y) override
    {
        mLog.Note("RawInput::SetMousePosition", index, x, y);
    }
    void RawInputHandleInput(const void* rawInput) override { mLog.Note("RawInput::HandleInput", rawInput); }

    struct RawEvent {
        int mInputCode;
        int mEvent;
        float mX;
        float mY;
        Agent* mpAgent;
        int mDevice;
        // Compares member by member: floats must be exactly equal and agents the same object. It
        // lets a test compare mEvents with a whole list of expected events.
        bool operator==(const RawEvent&) const = default;
    };
    // Every event queued, in order.
    std::vector<RawEvent> mEvents;

    // Separate from mDeviceX and mRawX and their partners: no pair is derived from another, so a
    // test sets each one that the code under test reads.
    float mCursorX = 0.0f;
    float mCursorY = 0.0f;
    bool mbCursorExists = false;
    int mDeviceX = 0;
    int mDeviceY = 0;
    bool mbMultipleCursors = false;
    bool mbJoystickEnabled = false;
    float mRawX = 0.0f;
    float mRawY = 0.0f;
    // One id per raw mouse.
    std::vector<int> mRawMouseIds;

private:
    SeamRecorder& mLog;
};

class RecordingDialog : public DialogSeam {
public:
    explicit RecordingDialog(SeamRecorder& log) : mLog(log) {}
    bool DlgIsSystem20Enabled() override
    {
        mLog.Note("DlgIsSystem20Enabled");
        // Answered afresh on each query, without the cache of the real system, so a change of the
        // field takes effect at once.
        return mbSystem20Enabled;
    }
    void DlgForgetSystem20Enabled() override { mLog.Note("DlgForgetSystem20Enabled"); }
    void DlgManagerInitialize() override { mLog.Note("DlgManager::Initialize"); }
    void DlgManagerShutdown() override { mLog.Note("DlgManager::Shutdown"); }
    void DlgEnable20System(bool enable) override { mLog.Note("DlgEnable20System", enable); }
    void DlgRefreshAllSharedLanguageDBs(const String& language) override
    {
        mLog.Note("Dlg::RefreshAllSharedLanguageDBs", language);
    }
    void OnChoicePresentationPropsChanged(const HandleBase& props) override
    {
        mLog.Note("OnChoicePresentationPropsChanged", String(props.GetObjectName()));
    }
    void DlgManagerStopAllAndClearRemap() override { mLog.Note("DlgManager::StopAllAndClearRemap"); }
    void InitDialogLogicProps() override { mLog.Note("InitDialogLogicProps"); }
    void InitializeDialogSystem() override { mLog.Note("InitializeDialogSystem"); }
    void DialogManagerUpdate() override { mLog.Note("DialogManager::Update"); }
    void DialogManagerReset() override { mLog.Note("DialogManager::Reset"); }
    void DialogUIClearPending() override { mLog.Note("DialogUI::ClearPending"); }
    void ReleaseDialogLogicProps() override { mLog.Note("ReleaseDialogLogicProps"); }
    void DeleteGlobalDialogProps() override { mLog.Note("DeleteGlobalDialogProps"); }

    bool mbSystem20Enabled = false;

private:
    SeamRecorder& mLog;
};

class RecordingActing : public ActingSeam {
public:
    explicit RecordingActing(SeamRecorder& log) : mLog(log) {}
    void ClearActingRuntimeState() override { mLog.Note("ClearActingRuntimeState"); }

private:
    SeamRecorder& mLog;
};

// Keeps the database handle as real state: what LanguageDatabaseSetGameDatabase stores,
// GetGameLanguageDatabase gives back. Choosing a database by name through SetGameLanguageDatabase
// only logs and leaves the handle as it was.
class RecordingLocalization : public LocalizationSeam {
public:
    explicit RecordingLocalization(SeamRecorder& log) : mLog(log) {}
    void GetGameLanguageDatabase(HandleBase& out) override
    {
        mLog.Note("GetGameLanguageDatabase");
        out = mhGameLanguageDatabase;
    }
    void LanguageDatabaseSetGameDatabase(const HandleBase& handle) override
    {
        mLog.Note("LanguageDatabase::SetGameDatabase", String(handle.GetObjectName()));
        mhGameLanguageDatabase = handle;
    }
    void SetGameLanguageDatabase(const String& name) override { mLog.Note("SetGameLanguageDatabase", name); }
    void EnableLocalizedDirectory(const String& language) override { mLog.Note("EnableLocalizedDirectory", language); }
    // The language table's questions answer from the stand-in and are not logged.
    void SubtitleResetAll() override { mLog.Note("Subtitle::ResetAll"); }

    HandleBase mhGameLanguageDatabase;

private:
    SeamRecorder& mLog;
};

class RecordingNavigation : public NavigationSeam {
public:
    explicit RecordingNavigation(SeamRecorder& log) : mLog(log) {}
    void NavCamPeriodicCall() override { mLog.Note("NavCam::PeriodicCall"); }
    void MoverUpdateAll(float delta) override { mLog.Note("Mover::UpdateAll", delta); }
    void CameraClearProjectionCache() override { mLog.Note("Camera::ClearProjectionCache"); }
    void CameraUpdateAllProjections() override { mLog.Note("Camera::UpdateAllProjections"); }
    void PhysicsStopAllMovingAgents(bool resetTargets) override
    {
        mLog.Note("Physics::StopAllMovingAgents", resetTargets);
    }

private:
    SeamRecorder& mLog;
};

class RecordingProcedural : public ProceduralSeam {
public:
    explicit RecordingProcedural(SeamRecorder& log) : mLog(log) {}
    void WalkAnimatorUpdateAllAgents(float delta) override { mLog.Note("WalkAnimator::UpdateAllAgents", delta); }

private:
    SeamRecorder& mLog;
};

class RecordingServices : public ServicesSeam {
public:
    explicit RecordingServices(SeamRecorder& log) : mLog(log) {}
    void HttpFetchGlobalInit() override { mLog.Note("HttpFetch::GlobalInit"); }
    void HttpFetchGlobalShutdown() override { mLog.Note("HttpFetch::GlobalShutdown"); }
    void SetEngineActiveFlag(bool active) override { mLog.Note("SetEngineActiveFlag", active); }
    void GameLogicInitialize() override { mLog.Note("GameLogic::Initialize"); }
    void GameLogicShutdown() override { mLog.Note("GameLogic::Shutdown"); }
    void SaveGameRestoreFromSave() override { mLog.Note("SaveGame::RestoreFromSave"); }
    void SaveGameClearAllRuntimeProperties() override { mLog.Note("SaveGame::ClearAllRuntimeProperties"); }
    void SaveGameApplyPendingAgentInfo() override { mLog.Note("SaveGame::ApplyPendingAgentInfo"); }
    void SteamUpdate() override { mLog.Note("SteamUpdate"); }

private:
    SeamRecorder& mLog;
};

class RecordingContentSync : public ContentSyncSeam {
public:
    explicit RecordingContentSync(SeamRecorder& log) : mLog(log) {}
    void Initialize() override { mLog.Note("SyncFs::Initialize"); }
    void Update() override { mLog.Note("SyncFs::Manager::Update"); }
    void Clear() override { mLog.Note("SyncFs::Manager::Clear"); }
    bool Exists(const String& name) override
    {
        mLog.Note("SyncFs::Manager::Exists", name);
        // True only for an exact name that a test put in the set; Initialize and Clear leave the
        // set alone.
        return mKnownFileSystems.count(name.ToStdString()) != 0;
    }

    // The names Exists answers true for.
    std::set<std::string> mKnownFileSystems;

private:
    SeamRecorder& mLog;
};

// Runs no script. Function calls are logged whether or not the name is in mFunctions, so the log
// shows what the engine asked for; only FunctionExists consults the set.
class RecordingScriptRuntime : public ScriptRuntimeSeam {
public:
    explicit RecordingScriptRuntime(SeamRecorder& log) : mLog(log) {}
    bool Startup() override
    {
        mLog.Note("ScriptManager::Startup");
        return mbStartupResult;
    }
    void Shutdown() override { mLog.Note("ScriptManager::Shutdown"); }
    void Update() override { mLog.Note("ScriptManager::Update"); }
    void RequestLoad(const String& name, bool loaded) override
    {
        mLog.Note("ScriptManager::RequestLoad", name, loaded);
    }
    bool FunctionExists(const String& name) override
    {
        mLog.Note("ScriptManager::FunctionExists", name);
        return mFunctions.count(name.ToStdString()) != 0;
    }
    void CallFunctionNoThread(const String& name) override { mLog.Note("ScriptManager::CallFunctionNoThread", name); }
    void CallFunctionWithString(const String& name, const String& argument) override
    {
        mLog.Note("ScriptManager::CallFunctionWithString", name, argument);
    }
    void SetShutdownCallback(const String& functionName) override
    {
        // The name is logged but not kept, so the entry made by CallShutdownCallback carries no
        // name, and a test matches the two by their order.
        mLog.Note("LUAFunction::SetFunctionName", functionName);
    }
    void CallShutdownCallback() override { mLog.Note("LUAFunction::Call"); }
    void LUAFunctionReleaseAll() override { mLog.Note("LUAFunction::ReleaseAll"); }

    // The global functions the script state defines.
    std::set<std::string> mFunctions;
    bool mbStartupResult = true;

private:
    SeamRecorder& mLog;
};

class RecordingScenes : public SceneSeam {
public:
    explicit RecordingScenes(SeamRecorder& log) : mLog(log) {}
    void ProcessPendingOpens() override { mLog.Note("Scene::ProcessPendingOpens"); }
    void RemoveAll() override { mLog.Note("Scene::RemoveAll"); }
    void PrepareToRenderVisibleScenes() override { mLog.Note("Scene::PrepareToRender"); }
    void EndFrameAllScenes() override { mLog.Note("Scene::EndFrame"); }
    void AgentSetupPendingAgents() override { mLog.Note("Agent::SetupPendingAgents"); }
    void TriggerUpdateAll() override { mLog.Note("Trigger::UpdateAll"); }
    void AgentModulesInitializeModuleKeys() override { mLog.Note("AgentModules::InitializeModuleKeys"); }
    void AgentModulesReleaseAll() override { mLog.Note("AgentModules::ReleaseAll"); }
    Agent* SelectablePick(int x, int y, bool onlyGameSelectable, Scene* filter) override
    {
        mLog.Note("Selectable::Pick", x, y, onlyGameSelectable, static_cast<const void*>(filter));
        // The point, the flag and the filter are logged but do not affect the result: a pick finds
        // mpPicked, which is null until a test sets it.
        return mpPicked;
    }
    bool SelectableHitTest(Agent* agent, int x, int y) override
    {
        mLog.Note("Selectable::HitTest", static_cast<const void*>(agent), x, y);
        // Compares pointers and ignores the point, so one agent at a time can be hit. When both
        // pointers are null the answer is true.
        return agent == mpUnderPoint;
    }

    // What a pick finds, and the agent whose selectable every hit test meets.
    Agent* mpPicked = nullptr;
    Agent* mpUnderPoint = nullptr;

private:
    SeamRecorder& mLog;
};

// One recorder for every seam, installed for the object's lifetime; the
// implementations installed before come back when it is destroyed.
class RecordingSeams {
public:
    RecordingSeams();
    ~RecordingSeams();
    // A copy's recorders and installed seams would have to refer to its own members, while these
    // are bound to this object's. Declaring the copy deleted also rules out a move.
    RecordingSeams(const RecordingSeams&) = delete;
    RecordingSeams& operator=(const RecordingSeams&) = delete;

    // The live log, not a snapshot: Clear empties it and later calls extend it. Copy it to compare
    // two stages of a run.
    const std::vector<std::string>& Calls() const { return mLog.mCalls; }
    // Forgets the entries only. Answer fields, hooks, mEvents and mLastTexture keep their values,
    // so a test can drop the start-up calls and then check a single frame with the same settings.
    void Clear() { mLog.mCalls.clear(); }

    // Declared first because members are built in declaration order and destroyed in reverse: the
    // log exists before a recorder binds to it and outlives them all.
    SeamRecorder mLog;
    RecordingRender mRender{mLog};
    RecordingAnimation mAnimation{mLog};
    RecordingSound mSound{mLog};
    RecordingMovie mMovie{mLog};
    RecordingInput mInput{mLog};
    RecordingDialog mDialog{mLog};
    RecordingActing mActing{mLog};
    RecordingLocalization mLocalization{mLog};
    RecordingNavigation mNavigation{mLog};
    RecordingProcedural mProcedural{mLog};
    RecordingServices mServices{mLog};
    RecordingContentSync mContentSync{mLog};
    RecordingScriptRuntime mScript{mLog};
    RecordingScenes mScenes{mLog};

private:
    // Declared after the recorders, so a seam is switched only once its recorder is built, and the
    // former implementations are back before a recorder is destroyed. Moved above them, these
    // members would leave the seams pointing at dead objects during destruction.
    ScopedSeam<RenderSeam> mInstallRender{&mRender};
    ScopedSeam<AnimationSeam> mInstallAnimation{&mAnimation};
    ScopedSeam<SoundSeam> mInstallSound{&mSound};
    ScopedSeam<MovieSeam> mInstallMovie{&mMovie};
    ScopedSeam<InputSeam> mInstallInput{&mInput};
    ScopedSeam<DialogSeam> mInstallDialog{&mDialog};
    ScopedSeam<ActingSeam> mInstallActing{&mActing};
    ScopedSeam<LocalizationSeam> mInstallLocalization{&mLocalization};
    ScopedSeam<NavigationSeam> mInstallNavigation{&mNavigation};
    ScopedSeam<ProceduralSeam> mInstallProcedural{&mProcedural};
    ScopedSeam<ServicesSeam> mInstallServices{&mServices};
    ScopedSeam<ContentSyncSeam> mInstallContentSync{&mContentSync};
    ScopedSeam<ScriptRuntimeSeam> mInstallScript{&mScript};
    // A further recorder needs both a member above and a ScopedSeam here; without the second,
    // calls still go to the implementation installed before.
    ScopedSeam<SceneSeam> mInstallScenes{&mScenes};
};
