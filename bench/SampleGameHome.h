#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "core/thread/Thread.h"
#include "scene/SceneSeams.h"
#include "script/ScriptRuntimeSeams.h"
#include "shell/GameEngine.h"
#include "shell/platform/Platform_Linux.h"

// For the benchmarks that run the sample game's engine headless (they define
// VELMORA_SOURCE_DIR and VELMORA_SAMPLE_GAME_DIR): SDL's dummy drivers, the
// test key, the script runtime and the scenes installed as the executable
// installs them, the sample game's data tree, and a home of its own for the
// user's files under /tmp/NAME-XXXXXX. Answers that home, for the caller to
// remove ("" when none could be made).
inline std::string UseSampleGame(const char* name)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("VELMORA_KEY_FILE", VELMORA_SOURCE_DIR "/tests/data/test.key", 0);
    Thread::RecordMainThread();
    InstallScriptRuntimeSeams();
    InstallSceneSeams();

    std::string pattern = std::string("/tmp/") + name + "-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return {};
    for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
        const std::string folder = pattern + "/" + variable;
        ::mkdir(folder.c_str(), 0700);
        setenv(variable, folder.c_str(), 1);
    }
    Platform_Linux::SetWorkingDirectoryOverride(String(VELMORA_SAMPLE_GAME_DIR));
    GameEngine::SetExecutablePath((std::string(VELMORA_SAMPLE_GAME_DIR) + "/Velmora").c_str());
    return pattern;
}
