#include <SDL.h>

#include <string>

#include "Install/EngineInstall.h"
#include "Platform/InstanceLock.h"
#include "Platform/SystemFiles.h"
#include "Platform/SystemMessageBox.h"
#include "shell/GameEngine.h"
#include "shell/startup/StartupNames.h"

int main(int argc, char** argv)
{
    using namespace StartupNames;
    const std::string path = SystemFiles::ExecutablePath();
    const size_t slash = path.rfind('/');
    // One copy per executable name; the kernel releases the lock if we crash.
    if (slash != std::string::npos &&
        InstanceLock::Acquire(path.substr(slash + 1)) == InstanceLock::Result::eHeldElsewhere)
        return 0;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        SystemMessageBox::Show(kCompanyCaption, kNoGraphicsText, SystemMessageBox::Icon::Error);
        return 0;
    }
    GameEngine::SetExecutablePath(path.c_str());
    EngineInstall<> engine;
    // The command line is not acted on: the main routine clears it before
    // the first run.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    GameEngine::Main(commandLine.c_str());
    return 0;
}
