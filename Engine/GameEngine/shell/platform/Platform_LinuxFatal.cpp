#include <cstdio>
#include <cstdlib>

#include "core/console/ConsoleBase.h"
#include "core/thread/Thread.h"
#include "Platform/os/ProcessSpawn.h"
#include "shell/GameEngine.h"
#include "shell/platform/Platform_Linux.h"
#include "shell/platform/PlatformEffects.h"

void PlatformEffects::Exit(int code)
{
    std::_Exit(code);
}

void PlatformEffects::ShowBox(const char* caption, const char* text, SystemMessageBox::Icon icon)
{
    SystemMessageBox::Show(caption, text, icon, stderr);
}

bool PlatformEffects::Spawn(const std::vector<std::string>& argv)
{
    return ProcessSpawn::SpawnDetached(argv);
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
    if (GetEngineConsole() && Thread::IsMainThread())
        GetEngineConsole()->flush();
    std::fflush(nullptr);
    PlatformEffects::Get().Exit(code);
}

void Platform_Linux::ShowFatalError(int code)
{
    const int count = int(sizeof(kFatalTexts) / sizeof(kFatalTexts[0]));
    const String text =
        code >= 1 && code <= count ? String(kFatalTexts[code - 1]) : String::Format(kUnknownFatalText, code);
    PlatformEffects::Get().ShowBox("Error", text.c_str(), SystemMessageBox::Icon::Error);
    PlatformEffects::Get().ShowBox("Error", kFatalSecondText, SystemMessageBox::Icon::Error);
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
    PlatformEffects::Get().ShowBox(kCompanyName, kFatalReportText, SystemMessageBox::Icon::Warning);
    Exit(1);
    return 1;
}
