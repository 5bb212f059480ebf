#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/thread/Thread.h"
#include "Install/EngineInstall.h"
#include "shell/GameEngine.h"
#include "shell/platform/Platform_Linux.h"

// The game the engine starts next: its installation folder, where it runs.
inline void UseGameFolder(const std::string& folder)
{
    Platform_Linux::SetWorkingDirectoryOverride(String(folder.c_str()));
    GameEngine::SetExecutablePath((folder + "/Velmora").c_str());
}

namespace sample_game_home {

// What the process sets before any library installs: SDL's dummy drivers,
// the test key, the main thread.
struct Process {
    Process()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("VELMORA_KEY_FILE", VELMORA_SOURCE_DIR "/tests/data/test.key", 0);
        Thread::RecordMainThread();
    }
};

// A folder /tmp/NAME-XXXXXX with the user's folders in it, set as the
// user's; "" when none could be made.
inline std::string MakeHome(const char* name)
{
    std::string pattern = std::string("/tmp/") + name + "-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return {};
    for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
        const std::string folder = pattern + "/" + variable;
        ::mkdir(folder.c_str(), 0700);
        setenv(variable, folder.c_str(), 1);
    }
    return pattern;
}

} // namespace sample_game_home

// For the benchmarks that run the sample game's engine headless (they define
// VELMORA_SOURCE_DIR and VELMORA_SAMPLE_GAME_DIR). While it lives: the
// process set up as above, the libraries up to kTop installed as the
// executable installs them (every library by default, as the game runs), the
// sample game's data tree, and a home of its own for the user's files,
// removed with it. Made in main, as the executable makes its install: a
// static one would be uninstalled after the libraries' own function-local
// statics are gone. The engine must be shut down before it ends.
template <EngineLibrary kTop = kEngineTopLibrary>
class SampleGameHome {
public:
    explicit SampleGameHome(const char* name) : mFolder(sample_game_home::MakeHome(name))
    {
        UseGameFolder(VELMORA_SAMPLE_GAME_DIR);
    }
    ~SampleGameHome()
    {
        std::error_code ignored;
        if (!mFolder.empty())
            std::filesystem::remove_all(mFolder, ignored);
    }
    SampleGameHome(const SampleGameHome&) = delete;
    SampleGameHome& operator=(const SampleGameHome&) = delete;

    // "" when no home could be made.
    const std::string& GetFolder() const { return mFolder; }

private:
    sample_game_home::Process mProcess;
    EngineInstall<kTop> mEngine;
    std::string mFolder;
};
