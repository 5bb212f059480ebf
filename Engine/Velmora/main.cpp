#include <SDL.h>

#include <cstdio>
#include <string>

#include "Platform/InstanceLock.h"
#include "Platform/SystemFiles.h"
#include "Platform/SystemMessageBox.h"
#include "render/RenderInstall.h"
#include "renderobjects/RenderObjectsInstall.h"
#include "scene/SceneSeams.h"
#include "script/ScriptRuntimeSeams.h"
#include "shell/GameEngine.h"
#include "shell/startup/StartupNames.h"

int main(int argc, char** argv)
{
    using namespace StartupNames;
    const std::string path = SystemFiles::ExecutablePath();
    const size_t slash = path.rfind('/');
    // One copy per executable name; the kernel releases the lock if we crash.
    if (slash != std::string::npos) {
        const std::string name = path.substr(slash + 1);
        const InstanceLock::Result lock = InstanceLock::Acquire(name);
        if (lock == InstanceLock::Result::eHeldElsewhere) {
            std::fprintf(stderr, "%s is running already (its lock \"%s\" is held); this copy ends.\n", name.c_str(),
                         InstanceLock::PathFor(name).c_str());
            return 0;
        }
        if (lock == InstanceLock::Result::eUnavailable) {
            const std::string folder = InstanceLock::LockFolder();
            if (folder.empty())
                std::fprintf(stderr,
                             "%s: the folder for its lock is another user's or open to others; starting "
                             "without the lock.\n",
                             name.c_str());
            else
                std::fprintf(stderr, "%s: its lock cannot be made in \"%s\"; starting without it.\n", name.c_str(),
                             folder.c_str());
        }
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        SystemMessageBox::Show(kCompanyCaption, kNoGraphicsText, SystemMessageBox::Icon::Error);
        return 0;
    }
    GameEngine::SetExecutablePath(path.c_str());
    InstallScriptRuntimeSeams();
    InstallSceneSeams();
    InstallRender();
    InstallRenderObjects();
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
