/*
 * Checks the after-effect module from its property file to the object attached to an agent: the
 * file's default for Selectable, attachment through the installed module row, and later changes to
 * the agent's property. A separate test fixes how Clamp settles a reversed range.
 */
#include <gtest/gtest.h>

#include "Install/EngineInstall.h"
#include "render/aftereffects/AfterEffect.h"
#include "render/aftereffects/Clamp.h"
#include "scene/tests/ModuleTestSupport.h"

namespace {

class AfterEffectModuleTest : public scene_test::ModuleAgentTest {
protected:
    void SetUp() override
    {
        ModuleAgentTest::SetUp();
        AfterEffect::CreateModuleProps();
    }
};

TEST_F(AfterEffectModuleTest, TheModuleFileHoldsSelectableFalse)
{
    Handle<PropertySet> file = ModuleFile(AgentModules::eAfterEffect);
    ASSERT_NE(file.GetObject(), nullptr);
    // Starts as true, so the false below must have been read from the file.
    bool selectable = true;
    ASSERT_TRUE(file->GetKeyValue<bool>(Symbol("Selectable"), selectable, 1));
    EXPECT_FALSE(selectable);
}

TEST_F(AfterEffectModuleTest, TheInstalledRowAttachesOneModuleThatFollowsSelectable)
{
    Scene& scene = NewScene("Dock.scene");
    // The renderer is installed just around the attaching; the module stays on its agent after the
    // uninstall.
    InstallRender();
    Ptr<Agent> agent = MakeModuleAgent(scene, "door", {AgentModules::eAfterEffect});
    Ptr<Agent> plain = MakeAgent(scene, "plain");
    AgentModules::AttachModules(agent);
    AgentModules::AttachModules(plain);
    UninstallRender();
    AfterEffect* module = AfterEffect::GetFor(*agent);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(AfterEffect::GetFor(*plain), nullptr);
    EXPECT_EQ(module->GetAgent(), agent);
    EXPECT_FALSE(module->IsSelectable());
    EXPECT_EQ(AfterEffect::GetList().GetHead(), module);

    agent->GetAgentProps()->SetKeyValue(Symbol("Selectable"), true, true);
    // Runs the waiting property callbacks, so the module has seen the change before it is checked.
    PropertySet::UpdateAllPendingCallbacks();
    EXPECT_TRUE(module->IsSelectable());
    // Attaching again keeps the one object.
    AfterEffect::AttachToAgent(agent, ModuleFile(AgentModules::eAfterEffect));
    EXPECT_EQ(AfterEffect::GetList().GetCount(), 1);
}

TEST(AfterEffectClampTest, HighWinsOverLow)
{
    EXPECT_EQ(Clamp(5.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(Clamp(-5.0f, 0.0f, 1.0f), 0.0f);
    // Low 2 lies above high 1 here, and the result is 1.
    EXPECT_EQ(Clamp(0.5f, 2.0f, 1.0f), 1.0f);
}

} // namespace
