#include <cstdio>
#include <cstdlib>

#include "core/console/ConsoleBase.h"
#include "core/thread/Thread.h"
#include "Platform/ProcessSpawn.h"
#include "shell/GameEngine.h"
#include "shell/platform/Platform_Linux.h"

namespace {

void ExitNow(int code)
{
    std::_Exit(code);
}

void ShowBox(const char* caption, const char* text, SystemMessageBox::Icon icon)
{
    SystemMessageBox::Show(caption, text, icon, stderr);
}

} // namespace

Platform_Linux::Hooks& Platform_Linux::GetHooks()
{
    static Hooks sHooks{&ExitNow, &ShowBox, &ProcessSpawn::SpawnDetached};
    return sHooks;
}

Platform_Linux::Hooks Platform_Linux::SetHooks(const Hooks& hooks)
{
    Hooks& current = GetHooks();
    const Hooks previous = current;
    current.mpExit = hooks.mpExit ? hooks.mpExit : &ExitNow;
    current.mpShowBox = hooks.mpShowBox ? hooks.mpShowBox : &ShowBox;
    current.mpSpawn = hooks.mpSpawn ? hooks.mpSpawn : &ProcessSpawn::SpawnDetached;
    return previous;
}

void Platform_Linux::ResetFatalState()
{
    sbFatalReportsSuppressed = false;
    sbFatalBoxShown = false;
}

void Platform_Linux::Exit(int code)
{
    // The exit runs no handler and no destructor: what the console and the
    // streams hold must be out first. Settings are written when they are set.
    if (gpConsole && Thread::IsMainThread())
        gpConsole->flush();
    std::fflush(nullptr);
    GetHooks().mpExit(code);
}

void Platform_Linux::ShowFatalError(int code)
{
    const int count = int(sizeof(kFatalTexts) / sizeof(kFatalTexts[0]));
    const String text =
        code >= 1 && code <= count ? String(kFatalTexts[code - 1]) : String::Format(kUnknownFatalText, code);
    GetHooks().mpShowBox("Error", text.c_str(), SystemMessageBox::Icon::Error);
    GetHooks().mpShowBox("Error", kFatalSecondText, SystemMessageBox::Icon::Error);
    Exit(1);
}

int Platform_Linux::FatalErrorAndExit(uint32_t, uint32_t, uint32_t, const char*)
{
    // A report during the start-up of a run given a command text stays
    // silent, and so does every later one.
    if (GameEngine::HasCommandLine()) {
        sbFatalReportsSuppressed = true;
        return 1;
    }
    if (sbFatalReportsSuppressed)
        return 1;
    if (sbFatalBoxShown)
        return 4;
    sbFatalBoxShown = true;
    GetHooks().mpShowBox(kCompanyName, kFatalReportText, SystemMessageBox::Icon::Warning);
    Exit(1);
    return 1;
}
