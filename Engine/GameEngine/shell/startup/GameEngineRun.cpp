#include <SDL.h>

#include <cstring>
#include <thread>

#include "core/time/FixedFrameClock.h"
#include "Platform/os/SystemMessageBox.h"
#include "shell/clock/CpuClock.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"
#include "shell/platform/Platform.h"
#include "shell/platform/Platform_Linux.h"
#include "shell/platform/PlatformEffects.h"
#include "shell/seams/InputSeam.h"
#include "shell/seams/SceneSeam.h"
#include "shell/seams/ServicesSeam.h"
#include "shell/startup/CommandBuilder.h"
#include "shell/startup/StartupNames.h"
#include "shell/window/GameWindow.h"

using namespace StartupNames;

namespace {

void ShowBox(const char* caption, const char* text, SystemMessageBox::Icon icon)
{
    PlatformEffects::Get().ShowBox(caption, text, icon);
}

// The texts that show the window instead of running a command.
bool IsPlainRun(const char* text)
{
    return !text || std::strlen(text) <= 1 || std::strcmp(text, "Run ") == 0;
}

// Over the game window's view the window decides; elsewhere the system
// cursor shows.
bool WantsSystemCursor()
{
    bool wanted = true;
    GameWindow* window = GameWindow::GetInstance();
    if (window && window->IsActive()) {
        float x = 0.0f;
        float y = 0.0f;
        InputSeam::Get().CursorGetCursorPosition(0, x, y);
        if (x >= 0.0f && x <= 1.0f && y >= 0.0f && y <= 1.0f)
            wanted = window->IsSystemCursorWanted();
    }
    return wanted;
}

} // namespace

int GameEngine::Run()
{
    if (!StartModule()) {
        ShowBox(kCompanyCaption, kModuleFailedText, SystemMessageBox::Icon::Information);
        return 1;
    }
    int result = 0;
    GameEngine* engine = spEngine;
    const char* text = engine ? engine->mpCommandText : nullptr;
    if (IsPlainRun(text)) {
        if (GameWindow* window = GameWindow::GetInstance())
            window->Show(true);
    } else {
        DCArray<String> outputs;
        if (!CommandBuilder::ParseAndExecute(text, outputs))
            ShowBox(kCommandLineErrorCaption, text, SystemMessageBox::Icon::Warning);
        if (outputs.GetSize() > 0) {
            if (outputs[0] == "true")
                result = 0;
            else if (outputs[0] == "false")
                result = 1;
        }
        if (spEngine)
            spEngine->mCommandOutputs = outputs;
    }
    if (!spEngine)
        return 1;
    MainLoop();
    SceneSeam::Get().RemoveAll();
    // Also a window the player closed: the close took only its singleton.
    if (!IsRestarting()) {
        if (GameWindow* window = GameWindow::GetWindowObject())
            window->Destroy();
    }
    if (spEngine)
        spEngine->mbCommandRunning = false;
    return result;
}

int GameEngine::RunCommand(const char* text)
{
    if (!spEngine)
        return 1;
    spEngine->mpCommandText = text;
    spEngine->mbCommandRunning = true;
    if (CommandBuilder::WantsOwnThread(text)) {
        std::thread runner([] { Run(); });
        runner.join();
        return 0;
    }
    return Run();
}

bool GameEngine::StartModule()
{
    SetQuitFlag(false);
    if (sbModuleStarted)
        return true;
    // The window system's start is SDL's, made by the game window; what is
    // left of the module start is the platform's access check.
    if (Platform* platform = Platform::GetInstance()) {
        if (!platform->VerifyGameAccess())
            return false;
    }
    sbModuleStarted = true;
    sbModuleStopped = false;
    return true;
}

void GameEngine::StopModule()
{
    if (sbModuleStopped)
        return;
    ServicesSeam::Get().SetEngineActiveFlag(false);
    sbModuleStarted = false;
    sbModuleStopped = true;
}

void GameEngine::SetFixedFrameTime(bool fixed)
{
    if (fixed && !spFixedFrameClock) {
        spFixedFrameClock = new FixedFrameClock();
    } else if (!fixed && spFixedFrameClock) {
        delete spFixedFrameClock;
        spFixedFrameClock = nullptr;
    }
}

void GameEngine::MainLoop()
{
    SetQuitFlag(false);
    if (spFixedFrameClock) {
        // Milliseconds cannot hold 1/30 s; the CPU clock, calibrated on the
        // fixed clock, gives one frame a tick.
        GetFrameTimer().SetUseMillisecondTimer(false);
        CpuClock::Initialize();
    }
    do {
        if (spFixedFrameClock)
            spFixedFrameClock->Advance();
        if (!IsSuspended()) {
            if (!Loop() || IsRestarting())
                GameWindow::PostQuit();
        }
        if (Platform* platform = Platform::GetInstance())
            platform->PerFrameUpdate();
        PollHardwareExits(false);
        const bool cursorWanted = WantsSystemCursor();
        if (cursorWanted != sbSystemCursorShown) {
            if (auto* platform = dynamic_cast<Platform_Linux*>(Platform::GetInstance()))
                platform->ShowCursor(cursorWanted);
            else
                sbSystemCursorShown = cursorWanted;
        }
        GameWindow* window = GameWindow::GetInstance();
        const bool windowActive = window && window->IsActive();
        // In the background the loop waits for an event, but never for
        // good: a pending restart or quit must still be seen. In front it
        // only yields: a frame someone sees has waited in the present for
        // the display's refresh.
        if (!windowActive && !IsApplicationActive())
            SDL_WaitEventTimeout(nullptr, sInactiveWaitMs);
        else
            std::this_thread::yield();
        GameWindow::PumpMessages();
    } while (!GetQuitFlag());
}
