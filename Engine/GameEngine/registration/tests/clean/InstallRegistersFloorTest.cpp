// A program of its own: what installing the libraries registers, counted
// from an empty registry.
#include <gtest/gtest.h>

#include <vector>

#include "Install/EngineInstall.h"
#include "meta/MetaClassDescription.h"
#include "registration/tests/DescribedTypes.h"

namespace {

TEST(InstallRegistersFloor, OnlyTheStartUpRegistersTheEngineTypes)
{
    ASSERT_EQ(MetaClassDescription::GetFirstDescription(), nullptr) << "something was described before the test";
    {
        // The whole engine: its start-up registers the types, installing none.
        EngineInstall<> engine;
        EXPECT_EQ(MetaClassDescription::GetFirstDescription(), nullptr);
    }
    RegisterEngineTypes<EngineLibrary::eMeta>();
    const std::vector<MetaClassDescription*> floor = registration_test::DescribedInOrder();
    ASSERT_FALSE(floor.empty());
    {
        // Every library but the registration: the reflection's floor only.
        EngineInstall<EngineLibrary::eServices> engine;
        EXPECT_EQ(registration_test::DescribedInOrder(), floor);
    }
    EXPECT_EQ(registration_test::DescribedInOrder(), floor);
}

} // namespace
