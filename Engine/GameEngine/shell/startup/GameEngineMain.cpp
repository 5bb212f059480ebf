#include "shell/GameEngine.h"
#include "shell/platform/Platform_Linux.h"
#include "shell/seams/ScriptRuntimeSeam.h"
#include "shell/startup/StartupNames.h"

void GameEngine::Main(const char* commandLine)
{
    int result = 0;
    do {
        result = 0;
        if (Initialize(commandLine)) {
            // Runs in the first frame's script update, not here.
            ScriptRuntimeSeam::Get().RequestLoad(StartupNames::kBootScript, false);
            spEngine->mpCommandText = nullptr;
            spEngine->mbCommandRunning = true;
            result = Run();
        } else {
            // Ends the process as any failed start-up does: trying again would
            // fail again, and reset the preferences each time.
            ClearRestart();
        }
        Shutdown();
    } while (IsRestarting());
    // Nothing after this runs: no exit handler and no static destructor.
    Platform_Linux::Exit(result);
}
