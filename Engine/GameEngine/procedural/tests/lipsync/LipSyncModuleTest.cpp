// The lip-sync module's file and its agent-module row.
#include <gtest/gtest.h>

#include "animation/chores/AnimOrChore.h"
#include "animvalues/PhonemeKey.h"
#include "Install/EngineInstall.h"
#include "procedural/lipsync/LipSync.h"
#include "procedural/lipsync/PhonemeTable.h"
#include "scene/tests/ModuleTestSupport.h"

namespace {

// Checks the property file behind the lip-sync module and the row that attaches the module to
// agents. SetUp brings up the scene fixture, registers the procedural types and only then creates
// the module's properties, which both tests depend on. One test reads the file's defaults key by
// key; the other gives the file to one of two agents, attaches modules to both, and follows a
// property change into the module it finds.
class LipSyncModuleTest : public scene_test::ModuleAgentTest {
protected:
    void SetUp() override
    {
        ModuleAgentTest::SetUp();
        RegisterEngineTypes<EngineLibrary::eProcedural>();
        LipSync::CreateModuleProps();
    }
};

TEST_F(LipSyncModuleTest, TheModuleFileHoldsTheKeysWithTheirDefaults)
{
    Handle<PropertySet> file = ModuleFile(AgentModules::eLipSync);
    ASSERT_NE(file.GetObject(), nullptr);
    // The six are the two phoneme keys, the table, the enable switch and the two animations, so a
    // key added to the file must be added here too.
    EXPECT_EQ(file->GetNumKeys(false), 6);
    for (const char* name : {"Phoneme", "Phoneme Override"}) {
        PhonemeKey key{Symbol("AA"), 1.0f, 1.0f, 1.0f, 0.5f};
        ASSERT_TRUE(file->GetKeyValue<PhonemeKey>(Symbol(name), key, 1)) << name;
        EXPECT_TRUE(PhonemeKey::Equivalent(key, PhonemeKey::kDefault)) << name;
    }
    // Starts out naming a table, so the null record below has to come from the file's value and
    // not from a fresh handle.
    Handle<PhonemeTable> table("stale.ptable");
    ASSERT_TRUE(file->GetKeyValue<Handle<PhonemeTable>>(Symbol("Phoneme Table"), table, 1));
    EXPECT_EQ(table.GetHandleObjectInfo(), nullptr);
    bool enabled = false;
    ASSERT_TRUE(file->GetKeyValue<bool>(Symbol("Phoneme Enable"), enabled, 1));
    EXPECT_TRUE(enabled);
    for (const char* name : {"Mumble Mouth Animation", "Phoneme Base Animation"}) {
        AnimOrChore animation;
        animation.SetName(String("stale.anm"));
        ASSERT_TRUE(file->GetKeyValue<AnimOrChore>(Symbol(name), animation, 1)) << name;
        EXPECT_TRUE(animation.GetName().empty()) << name;
    }
}

TEST_F(LipSyncModuleTest, TheInstalledRowAttachesTheModuleToAgentsOfTheFileOnly)
{
    Scene& scene = NewScene("Dock.scene");
    InstallProcedural();
    Ptr<Agent> talker = MakeModuleAgent(scene, "talker", {AgentModules::eLipSync});
    Ptr<Agent> plain = MakeAgent(scene, "plain");
    AgentModules::AttachModules(talker);
    AgentModules::AttachModules(plain);
    // The row is needed only while modules are being attached; the checks below use the module
    // after the row is gone.
    UninstallProcedural();
    LipSync* module = LipSync::Find(*talker);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(LipSync::Find(*plain), nullptr);
    EXPECT_EQ(module->GetAgent(), talker);
    EXPECT_TRUE(module->IsEnabled());
    EXPECT_EQ(module->GetCurrentTable(), nullptr);
    EXPECT_TRUE(PhonemeKey::Equivalent(module->GetCurrentKey(), PhonemeKey::kDefault));

    talker->GetAgentProps()->SetKeyValue(Symbol("Phoneme Enable"), false, true);
    // Runs the callbacks left pending by the key change, so the module has heard of it before it
    // is asked.
    PropertySet::UpdateAllPendingCallbacks();
    EXPECT_FALSE(module->IsEnabled());
}

} // namespace
