#include <gtest/gtest.h>

#include "core/codec/EngineKey.h"
#include "Install/EngineInstall.h"
#include "meta/MetaClassDescription.h"
#include "shell/GameEngine.h"
#include "shell/platform/Platform_Linux.h"
#include "shell/platform/PlatformEffects.h"
#include "shell/testing/RecordingSeams.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace {

// The process is never ended and no box is shown.
class QuietEffects : public PlatformEffects {
public:
    void Exit(int) override {}
    void ShowBox(const char*, const char*, SystemMessageBox::Icon) override {}
};

} // namespace

// The executable installs this library before the engine starts: the engine's
// own start-up pass must leave the animated value types findable.
TEST(EngineStartupRegistrationTest, TheStartedEngineFindsTheAnimatedValueTypes)
{
    velmora_test::TempDir dir("animvalues-startup");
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
        EngineInstallWithTypes<EngineLibrary::eAnimValues> engine;
        QuietEffects effects;
        ScopedSwap<PlatformEffects> installEffects(&effects);
        RecordingSeams seams;
        ASSERT_TRUE(GameEngine::Initialize(nullptr));
        for (const char* name : {"KeyframedValue<float>", "CompressedKeys<Vector3>", "SingleValue<Handle<PropertySet>>",
                                 "Handle<Skeleton>", "SkeletonPoseValue", "CompressedVertexNormalKeys"}) {
            MetaClassDescription* type = MetaClassDescription::FindByTypeName(String(name));
            EXPECT_NE(type, nullptr) << name;
            EXPECT_EQ(MetaClassDescription::FindBySymbol(Symbol(name)), type) << name;
        }
        EXPECT_NE(MetaClassDescription::FindByTypeName(String("int"))->GetOperation(eMetaOpArithmetic), nullptr);
        GameEngine::Shutdown();
    }

    Platform_Linux::ResetFatalState();
    Platform_Linux::SetWorkingDirectoryOverride(String());
    EngineKey::Reset();
}
