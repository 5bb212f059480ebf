#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <string>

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

// For the benchmarks that run the sample game's engine headless (they define
// VELMORA_SOURCE_DIR and VELMORA_SAMPLE_GAME_DIR): SDL's dummy drivers, the
// test key, the libraries up to kTop installed as the executable installs
// them (every library by default, as the game runs), the sample game's data
// tree, and a home of its own for the user's files under /tmp/NAME-XXXXXX.
// Answers that home, for the caller to remove ("" when none could be made).
template <EngineLibrary kTop = kEngineTopLibrary>
inline std::string UseSampleGame(const char* name)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("VELMORA_KEY_FILE", VELMORA_SOURCE_DIR "/tests/data/test.key", 0);
    Thread::RecordMainThread();
    // Installed until the process ends, as the executable installs them.
    static EngineInstall<kTop> sEngine;

    std::string pattern = std::string("/tmp/") + name + "-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return {};
    for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
        const std::string folder = pattern + "/" + variable;
        ::mkdir(folder.c_str(), 0700);
        setenv(variable, folder.c_str(), 1);
    }
    UseGameFolder(VELMORA_SAMPLE_GAME_DIR);
    return pattern;
}
