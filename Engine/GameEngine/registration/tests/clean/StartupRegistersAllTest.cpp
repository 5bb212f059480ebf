// A program of its own: the engine started twice from an empty registry.
#include <gtest/gtest.h>

#include <set>

#include "Install/EngineInstall.h"
#include "meta/MetaClassDescription.h"
#include "registration/tests/DescribedTypes.h"
#include "shell/GameEngine.h"
#include "shell/testing/ScratchGame.h"

namespace {

TEST(StartupRegistersAll, EveryStartUpRegistersTheSameSet)
{
    ASSERT_EQ(MetaClassDescription::GetFirstDescription(), nullptr) << "something was described before the test";
    shell_test::ScratchGame game("registration-startup");
    {
        EngineInstall<> engine;
        ASSERT_TRUE(GameEngine::Initialize(nullptr));
        const std::set<MetaClassDescription*> first = registration_test::Described();
        EXPECT_GE(first.size(), 243u);
        // The start-up ran the whole registration: running it again adds nothing.
        RegisterEngineTypes<>();
        EXPECT_EQ(registration_test::Described(), first);
        for (const char* name : {"PropertySet", "Scene", "DlgNodeExit", "FilterArea", "StringFilter",
                                 "SingleValue<Polar>", "Rules", "AsyncFileResult"})
            EXPECT_NE(MetaClassDescription::FindByTypeName(String(name)), nullptr) << name;
        GameEngine::Shutdown();

        ASSERT_TRUE(GameEngine::Initialize(nullptr));
        EXPECT_EQ(registration_test::Described(), first);
        GameEngine::Shutdown();
    }
}

} // namespace
