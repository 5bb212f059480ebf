// The engine shell's part of the composition root (Install/EngineInstall.h):
// what the libraries below it ask of the engine and its platform, and the
// engine's way of mounting archives found in its folders.
#include "core/seams/LibraryInstall.h"
#include "core/seams/ShellSeam.h"
#include "filesys/KVArchive.h"
#include "shell/GameEngine.h"
#include "shell/platform/Platform.h"

namespace {

class Shell : public ShellSeam {
public:
    void PlatformDebugPrint(const char* text) override
    {
        if (!Platform::ForwardDebugOutput(text))
            ShellSeam::PlatformDebugPrint(text);
    }
    void GameEngineSetBusy(bool busy) override { GameEngine::SetBusy(busy); }
    int PlatformGetSaveGameSizeLimit() override { return Platform::GetSaveGameSizeLimit(); }
    JobManager* PlatformGetJobManager() override
    {
        Platform* platform = Platform::GetInstance();
        return platform ? platform->GetJobManager() : nullptr;
    }
    float GameEngineGetEngineTime() override { return GameEngine::GetEngineTime(); }
    // The cache's quick save of "prefs.prop" saves the preferences chain the
    // engine's way; serializing the run-time set itself is refused.
    HandleObjectInfo* GameEngineGetPreferencesRecord() override
    {
        return GameEngine::GetPrefsHandle().GetHandleObjectInfo();
    }
    bool GameEngineSavePreferences(String* writtenPath) override { return GameEngine::SavePreferences(writtenPath); }
};

LibraryInstall sInstalled;

} // namespace

// No types of its own.
void RegisterShellTypes() {}

void InstallShell()
{
    static Shell sShell;
    sInstalled.Install(sShell, KVArchive::GetMounts());
}

void UninstallShell()
{
    sInstalled.Uninstall();
}
