#pragma once

#include <string>

#include "core/codec/EngineKey.h"
#include "core/seams/Swappable.h"
#include "shell/GameEngine.h"
#include "shell/platform/Platform_Linux.h"
#include "shell/platform/PlatformEffects.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace shell_test {

// An empty game in a folder of its own, with the user's folders below it and
// the test key, for tests that start the engine: the process is never ended
// and no box is shown. Everything is put back when it goes.
class ScratchGame {
public:
    explicit ScratchGame(const char* name) : mDir(name)
    {
        mEnv.Set("HOME", (mDir / "home").c_str());
        mEnv.Set("XDG_DATA_HOME", (mDir / "data").c_str());
        mEnv.Set("XDG_CONFIG_HOME", (mDir / "config").c_str());
        mEnv.Set("XDG_RUNTIME_DIR", (mDir / "run").c_str());
        mEnv.Set("VELMORA_KEY_FILE", VELMORA_SOURCE_DIR "/tests/data/test.key");
        EngineKey::Reset();
        mDir.WriteFile("game/Pack/readme.txt", "");
        Platform_Linux::SetWorkingDirectoryOverride(String((mDir / "game").c_str()));
        GameEngine::SetExecutablePath((mDir / "game/Velmora").c_str());
    }
    ~ScratchGame()
    {
        Platform_Linux::ResetFatalState();
        Platform_Linux::SetWorkingDirectoryOverride(String());
        EngineKey::Reset();
    }
    ScratchGame(const ScratchGame&) = delete;
    ScratchGame& operator=(const ScratchGame&) = delete;

private:
    class QuietEffects : public PlatformEffects {
    public:
        void Exit(int) override {}
        void ShowBox(const char*, const char*, SystemMessageBox::Icon) override {}
    };

    velmora_test::TempDir mDir;
    velmora_test::ScopedEnv mEnv;
    QuietEffects mEffects;
    ScopedSwap<PlatformEffects> mInstallEffects{&mEffects};
};

} // namespace shell_test
