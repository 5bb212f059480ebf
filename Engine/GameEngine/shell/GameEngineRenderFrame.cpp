/*
 * Draws and presents one frame, and shows the splash images at startup. RenderFrame updates the
 * scenes first, then leaves early on a lost device, disabled rendering, a render hold or a nested
 * call; otherwise it draws and presents. The splash runs its own present loop, which blocks the
 * caller until each image has had its time.
 */
#include <set>

#include "core/math/Color.h"
#include "core/memory/LinearHeap.h"
#include "core/time/ClockSources.h"
#include "filesys/FileSysBase.h"
#include "resource/HandleBase.h"
#include "resource/ObjCacheMgr.h"
#include "shell/clock/CpuClock.h"
#include "shell/GameEngine.h"
#include "shell/seams/FrameRenderSeam.h"
#include "shell/seams/RenderSeam.h"
#include "shell/seams/SceneSeam.h"
#include "shell/window/GameWindow.h"

namespace {

constexpr const char* kSplashPattern = "krv_splash*.*";
constexpr double kSplashSeconds = 2.5;
constexpr size_t kFrameHeapPageBytes = 256 * 1024;

int gRenderDepth = 0;
bool gbSplashShown = false;

} // namespace

LinearHeap& GameEngine::GetFrameHeap()
{
    // Allocated once and never deleted, so references to it stay good even while static objects
    // are destroyed.
    static LinearHeap* const sHeap = new LinearHeap(kFrameHeapPageBytes);
    return *sHeap;
}

bool GameEngine::RenderFrame()
{
    RenderSeam& render = RenderSeam::Get();
    SceneSeam& scenes = SceneSeam::Get();
    render.ResetFrameStats();
    scenes.PrepareToRenderVisibleScenes();
    // This branch comes before the hold check, so a frame on a lost device does not use up a hold.
    if (render.IsDeviceLost()) {
        ObjCacheMgr::AdvanceRenderEpoch();
        render.Present();
        return true;
    }
    if (!sbRenderingEnabled)
        return false;
    if (ObjCacheMgr::ConsumeFrameRenderHold())
        return false;
    // A call made from inside a frame raises the depth to 2, puts it back to 1 and returns,
    // leaving the outer frame to finish.
    if (++gRenderDepth != 1) {
        --gRenderDepth;
        return false;
    }
    bool presented = false;
    if (GameWindow* window = GameWindow::GetInstance()) {
        render.ClearFrame();
        if (ObjCacheMgr* cache = ObjCacheMgr::GetGlobal())
            cache->ApplyPendingLoadingCall();
        render.BeginScene();
        render.EffectManagerFrameUpdate();
        FrameRenderSeam::Get().RenderScenesForFrame();
        if (render.BeginViewport(0)) {
            render.SetOverlayRenderStateBlock();
            window->OnRender();
            render.EndViewport();
        }
        ObjCacheMgr::AdvanceRenderEpoch();
        render.EndScene();
        // Something that raised the skip counter during this frame wants
        // this frame left off the screen too.
        if (ObjCacheMgr::GetFrameRenderHold() == 0) {
            render.Present();
            // Looked up again instead of reusing window, which may be out of date after the calls
            // above.
            if (GameWindow* current = GameWindow::GetInstance())
                current->OnPostRender();
            presented = true;
        }
        render.Z6EffectSkinningInterfaceResetMatrixCache();
        scenes.EndFrameAllScenes();
        // Comes after the last scene work of the frame; early returns skip it.
        GetFrameHeap().Reset();
    }
    --gRenderDepth;
    // A hold raised while drawing has already cost this frame its Present; clearing it keeps it
    // from costing the next one too.
    ObjCacheMgr::ClearFrameRenderHold();
    return presented;
}

void GameEngine::ShowStartupSplash()
{
    // The first frame of the process only; a restart does not show it again.
    if (gbSplashShown || !FileSysBase::GetRoot())
        return;
    // Set before the search, so a run that finds or loads no image is not repeated on the next
    // frame.
    gbSplashShown = true;
    std::set<String> names;
    FileSysBase::GetRoot()->GetFiles(names, kSplashPattern);
    RenderSeam& render = RenderSeam::Get();
    for (const String& name : names) {
        HandleBase texture;
        if (!render.LoadTexture(name, texture))
            continue;
        CpuClock& clock = CpuClock::GetInstance();
        const uint64_t start = ClockSources::Get().ReadTimeStamp();
        do {
            if (render.BeginViewport(0)) {
                render.RenderFullscreenTexture(texture, Color(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0.0f);
                render.EndViewport();
            }
            render.Present();
            PollHardwareExits(false);
            // An uncalibrated clock (no tick rate), or fixed frame time,
            // which stands still within a frame, would never end the wait.
            const double secondsPerTick = clock.GetSecondsPerTick();
            if (secondsPerTick <= 0.0 || IsFixedFrameTime())
                break;
            // At 0.0000001 seconds per tick, 25,000,000 elapsed ticks make 2.5 seconds and end the
            // wait.
            if (double(ClockSources::Get().ReadTimeStamp() - start) * secondsPerTick >= kSplashSeconds)
                break;
        } while (true);
    }
}

void GameEngine::ResetStartupSplash()
{
    gbSplashShown = false;
}
