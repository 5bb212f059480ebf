// LipSync 2.0's agent-module row (beside the first lip sync, on the same
// file) and its preference file.
#include <gtest/gtest.h>

#include "Install/EngineInstall.h"
#include "procedural/lipsync/LipSync.h"
#include "procedural/lipsync2/LipSync2.h"
#include "scene/tests/ModuleTestSupport.h"

namespace {

// Checks that LipSync 2.0 is attached through the same property file as the first lip sync, and
// that its preference file starts with the switch off. SetUp therefore creates the first module's
// properties, and LipSync2 needs no file of its own to be attached.
class LipSync2ModuleTest : public scene_test::ModuleAgentTest {
protected:
    void SetUp() override
    {
        ModuleAgentTest::SetUp();
        RegisterEngineTypes<EngineLibrary::eProcedural>();
        LipSync::CreateModuleProps();
    }
    void TearDown() override
    {
        // The switch is static and would outlast the fixture, so it is put back to off for the
        // next test.
        LipSync2::SetEnabled(false);
        ModuleAgentTest::TearDown();
    }
};

TEST_F(LipSync2ModuleTest, ThePreferenceFileHoldsTheSwitchOff)
{
    ASSERT_TRUE(LipSync2::CreatePrefs());
    const Handle<PropertySet> file(String("prefs_lipsync2.prop"));
    ASSERT_NE(file.GetObject(), nullptr);
    EXPECT_EQ(file->GetNumKeys(false), 1);
    // Starts as true, so the false below has to come from the file.
    bool enabled = true;
    ASSERT_TRUE(file->GetKeyValue<bool>(Symbol("Enable LipSync 2.0"), enabled, 0));
    EXPECT_FALSE(enabled);
}

TEST_F(LipSync2ModuleTest, TheInstalledRowAttachesBothLipSyncsToAgentsOfTheLipSyncFileOnly)
{
    Scene& scene = NewScene("Dock.scene");
    InstallProcedural();
    Ptr<Agent> talker = MakeModuleAgent(scene, "talker", {AgentModules::eLipSync});
    Ptr<Agent> plain = MakeAgent(scene, "plain");
    AgentModules::AttachModules(talker);
    AgentModules::AttachModules(plain);
    UninstallProcedural();
    LipSync2* module = LipSync2::Find(*talker);
    ASSERT_NE(module, nullptr);
    // One file on the agent brings both modules; neither takes the place of the other.
    EXPECT_NE(LipSync::Find(*talker), nullptr);
    EXPECT_EQ(LipSync2::Find(*plain), nullptr);
    EXPECT_EQ(module->GetAgent(), talker);
    // A module just attached has no table and no animation data yet.
    EXPECT_EQ(module->GetPhonemeTable().GetHandleObjectInfo(), nullptr);
    EXPECT_TRUE(module->GetAnimationData().empty());
}

} // namespace
