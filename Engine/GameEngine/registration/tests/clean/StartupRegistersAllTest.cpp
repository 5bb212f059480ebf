// A program of its own: the engine started twice from an empty registry.
#include <gtest/gtest.h>

#include <set>

#include "core/codec/EngineKey.h"
#include "Install/EngineInstall.h"
#include "meta/MetaClassDescription.h"
#include "shell/GameEngine.h"
#include "shell/platform/Platform_Linux.h"
#include "shell/platform/PlatformEffects.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace {

// The process is never ended and no box is shown.
class QuietEffects : public PlatformEffects {
public:
    void Exit(int) override {}
    void ShowBox(const char*, const char*, SystemMessageBox::Icon) override {}
};

std::set<MetaClassDescription*> Described()
{
    std::set<MetaClassDescription*> described;
    for (MetaClassDescription* d = MetaClassDescription::GetFirstDescription(); d; d = d->mNext)
        described.insert(d);
    return described;
}

TEST(StartupRegistersAll, EveryStartUpRegistersTheSameSet)
{
    ASSERT_EQ(MetaClassDescription::GetFirstDescription(), nullptr) << "something was described before the test";
    velmora_test::TempDir dir("registration-startup");
    velmora_test::ScopedEnv env;
    env.Set("HOME", (dir / "home").c_str());
    env.Set("XDG_DATA_HOME", (dir / "data").c_str());
    env.Set("XDG_CONFIG_HOME", (dir / "config").c_str());
    env.Set("XDG_RUNTIME_DIR", (dir / "run").c_str());
    env.Set("VELMORA_KEY_FILE", VELMORA_SOURCE_DIR "/tests/data/test.key");
    EngineKey::Reset();
    dir.WriteFile("game/Pack/readme.txt", "");
    Platform_Linux::SetWorkingDirectoryOverride(String((dir / "game").c_str()));
    GameEngine::SetExecutablePath((dir / "game/Velmora").c_str());
    {
        EngineInstall<> engine;
        QuietEffects effects;
        ScopedSwap<PlatformEffects> installEffects(&effects);
        ASSERT_TRUE(GameEngine::Initialize(nullptr));
        const std::set<MetaClassDescription*> first = Described();
        EXPECT_GE(first.size(), 243u);
        // The start-up ran the whole registration: running it again adds nothing.
        RegisterEngineTypes<>();
        EXPECT_EQ(Described(), first);
        for (const char* name : {"PropertySet", "Scene", "DlgNodeExit", "FilterArea", "StringFilter",
                                 "SingleValue<Polar>", "Rules", "AsyncFileResult"})
            EXPECT_NE(MetaClassDescription::FindByTypeName(String(name)), nullptr) << name;
        GameEngine::Shutdown();

        ASSERT_TRUE(GameEngine::Initialize(nullptr));
        EXPECT_EQ(Described(), first);
        GameEngine::Shutdown();
    }
    Platform_Linux::ResetFatalState();
    Platform_Linux::SetWorkingDirectoryOverride(String());
    EngineKey::Reset();
}

} // namespace
