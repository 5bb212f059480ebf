#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "Install/EngineInstall.h"
#include "Platform/os/InstanceLock.h"
#include "Platform/os/SystemFiles.h"
#include "Platform/os/SystemMessageBox.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderScreenshot.h"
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
    EngineInstall<> engine;
    // The command line is not acted on, but for the choice of the recording
    // device and a screenshot: the main routine clears it before the first run.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--recording-device") == 0) {
            RenderDevice::SetForceRecordingDevice(true);
            continue;
        }
        if (std::strcmp(argv[i], "--screenshot") == 0) {
            char* end = nullptr;
            const long frame = i + 2 < argc ? std::strtol(argv[i + 1], &end, 10) : -1;
            if (i + 2 >= argc || end == argv[i + 1] || *end != '\0' || frame < 0 || frame > 1000000000 ||
                argv[i + 2][0] == '\0') {
                std::fprintf(stderr, "--screenshot takes a frame number (0 or more) and a PNG file name.\n");
                return 2;
            }
            // The engine changes its working folder: the file is named from ours.
            std::error_code error;
            const std::filesystem::path file = std::filesystem::absolute(argv[i + 2], error);
            RenderScreenshot::Request(int(frame), error ? std::string(argv[i + 2]) : file.string());
            // The named frame shows the same moment on every machine.
            GameEngine::SetFixedFrameTime(true);
            i += 2;
            continue;
        }
        if (!commandLine.empty())
            commandLine += ' ';
        commandLine += argv[i];
    }
    GameEngine::Main(commandLine.c_str());
    return 0;
}
