/*
 * Starts the engine on a scratch game with the animated value library installed, then looks up a
 * sample of its types by text and by symbol.
 */
#include <gtest/gtest.h>

#include "Install/EngineInstall.h"
#include "meta/MetaClassDescription.h"
#include "shell/GameEngine.h"
#include "shell/testing/RecordingSeams.h"
#include "shell/testing/ScratchGame.h"

// The executable installs this library before the engine starts: the engine's
// own start-up pass must leave the animated value types findable.
TEST(EngineStartupRegistrationTest, TheStartedEngineFindsTheAnimatedValueTypes)
{
    shell_test::ScratchGame game("animvalues-startup");
    {
        // The inner scope destroys the seams first and then the install object, both while the
        // scratch game still exists.
        EngineInstallWithTypes<EngineLibrary::eAnimValues> engine;
        RecordingSeams seams;
        ASSERT_TRUE(GameEngine::Initialize(nullptr));
        for (const char* name : {"KeyframedValue<float>", "CompressedKeys<Vector3>", "SingleValue<Handle<PropertySet>>",
                                 "Handle<Skeleton>", "SkeletonPoseValue", "CompressedVertexNormalKeys"}) {
            MetaClassDescription* type = MetaClassDescription::FindByTypeName(String(name));
            EXPECT_NE(type, nullptr) << name;
            // Both lookups must lead to the same description object, not merely to equal ones.
            EXPECT_EQ(MetaClassDescription::FindBySymbol(Symbol(name)), type) << name;
        }
        // Start-up must also have installed arithmetic on int, with no direct registration call
        // here.
        EXPECT_NE(MetaClassDescription::FindByTypeName(String("int"))->GetOperation(eMetaOpArithmetic), nullptr);
        GameEngine::Shutdown();
    }
}
