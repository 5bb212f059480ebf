#include "core/memory/BlockPool.h"
#include "filesys/FileSysBase.h"
#include "meta/PerfCounter.h"
#include "propertyset/PropertySet.h"
#include "resource/ObjCacheMgr.h"
#include "resource/seams/MovieSeam.h"
#include "resource/seams/ScriptRuntimeSeam.h"
#include "shell/clock/CpuClock.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"
#include "shell/messages/PendingSystemMessages.h"
#include "shell/Periodic.h"
#include "shell/seams/AnimationSeam.h"
#include "shell/seams/ContentSyncSeam.h"
#include "shell/seams/DialogSeam.h"
#include "shell/seams/InputSeam.h"
#include "shell/seams/NavigationSeam.h"
#include "shell/seams/ProceduralSeam.h"
#include "shell/seams/RenderSeam.h"
#include "shell/seams/SceneSeam.h"
#include "shell/seams/ServicesSeam.h"
#include "shell/seams/SoundSeam.h"
#include "shell/window/GameWindow.h"

namespace {

constexpr int kWindowedFrame = 3;

const String& PostUpdateFunction()
{
    static const String sName("EnginePostUpdate");
    return sName;
}

// The game logic of a frame with time in it: input, scenes, scripts,
// dialogs, animation, movement, periodic objects, services and the render,
// in this order. Key callbacks queued by one step are flushed before the
// steps that may depend on them.
void RunFrameLogic(float delta)
{
    SoundSeam::Get().Update();
    PropertySet::UpdateAllPendingCallbacks();
    InputSeam::Get().DispatchEvents();
    PropertySet::UpdateAllPendingCallbacks();
    SceneSeam& scenes = SceneSeam::Get();
    scenes.ProcessPendingOpens();
    scenes.AgentSetupPendingAgents();
    ServicesSeam::Get().SaveGameRestoreFromSave();
    ScriptRuntimeSeam& script = ScriptRuntimeSeam::Get();
    script.Update();
    PropertySet::UpdateAllPendingCallbacks();
    DialogSeam::Get().DialogManagerUpdate();
    PropertySet::UpdateAllPendingCallbacks();
    AnimationSeam& animation = AnimationSeam::Get();
    animation.ChoreInstUpdateAll();
    animation.AnimationManagerUpdateAll(-2);
    PropertySet::UpdateAllPendingCallbacks();
    NavigationSeam& navigation = NavigationSeam::Get();
    navigation.NavCamPeriodicCall();
    navigation.MoverUpdateAll(delta);
    scenes.TriggerUpdateAll();
    Periodic::UpdateAll();
    MovieSeam::Get().UpdateAll();
    ProceduralSeam::Get().WalkAnimatorUpdateAllAgents(delta);
    if (GameEngine::GetDoPostUpdateScriptCall() && script.FunctionExists(PostUpdateFunction()))
        script.CallFunctionNoThread(PostUpdateFunction());
    PropertySet::UpdateAllPendingCallbacks();
    if (FileSysBase::GetRoot())
        FileSysBase::GetRoot()->ProcessCompletedRequests();
    ContentSyncSeam::Get().Update();
    ServicesSeam::Get().SteamUpdate();
    GameEngine::RenderFrame();
}

} // namespace

bool GameEngine::Loop()
{
    // Lives as long as the process, linked into the counter list; the frame
    // takes no timings with it.
    static PerfCounter* const sLoopCounter = new PerfCounter("GameEngine::Loop");
    (void)sLoopCounter;

    // Recalibrates every 64th query; the value is not needed here.
    CpuClock::GetInstance().GetSecondsPerTick();
    FrameTimer& timer = GetFrameTimer();
    timer.Update();
    const float delta = timer.GetFrameTime();
    sEngineTime.store(timer.GetTotalTime(), std::memory_order_relaxed);
    ObjCacheMgr::AdvanceFrame();

    if (timer.GetFrameNumber() == kWindowedFrame) {
        if (PropertySet* prefs = GetLoadedPrefs()) {
            bool windowed = true;
            prefs->GetKeyValue<bool>("Windowed", windowed, 1);
            RenderSeam::Get().SetWindowed(windowed);
        }
    }
    if (timer.GetFrameNumber() <= 1)
        ShowStartupSplash();

    // Controllers advance also when no time passed.
    AnimationSeam::Get().UpdateAll(delta, timer.GetRawFrameTime());
    if (delta > 0.0f)
        RunFrameLogic(delta);

    PendingSystemMessages::GetInstance().Process();
    if (ObjCacheMgr* cache = ObjCacheMgr::GetGlobal())
        cache->Update();
    BlockPool::TrimAll();
    PerfCounter::EndFrame();

    GameWindow* window = GameWindow::GetInstance();
    return window && window->GetHWND() && window->IsWindowVisible();
}
