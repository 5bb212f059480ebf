/*
 * Checks the module files, their handles and the module objects that agents receive from them. The
 * fixture writes the files and loads the handles before a test body runs; the test then builds
 * agents whose sets inherit module files, and initializing the scene turns those parents into
 * object data on the agents' root nodes. Results are read back as type names in attachment order,
 * or from the module object itself. Order matters: parents and flags are set while an agent is
 * still pending, and the handles must be filled by the time the scene initializes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/math/Vector3.h"
#include "meta/MathTypeDescriptions.h"
#include "ModuleTestSupport.h"
#include "scene/lights/LightInstance.h"
#include "scene/modules/SceneInstData.h"
#include "scene/modules/Selectable.h"
#include "scene/modules/Trigger.h"

namespace scene_test {
namespace {

using Names = std::vector<std::string>;

class AgentModulesTest : public ModuleAgentTest {};

TEST_F(AgentModulesTest, TheSchemaToolWritesReadOnlyFilesWithTheirKeysAndParents)
{
    for (const char* file : {"module_null.prop", "module_light.prop", "module_selectable.prop", "module_rollover.prop",
                             "module_trigger.prop"}) {
        struct stat info {};
        ASSERT_EQ(stat((mDir / (std::string("Properties/Modules/") + file)).c_str(), &info), 0) << file;
        // 0222 masks the write bits of owner, group and others, so a zero result means that nobody
        // has write permission. A mode of 0444 passes, 0644 leaves 0200 and fails.
        EXPECT_EQ(info.st_mode & 0222, 0u) << file << " is left read-only";
    }
    // Writing again over the read-only files works.
    AgentModules::CreateAllModuleProps();

    PropertySet* trigger = ModuleFile(AgentModules::eTrigger).GetObject();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->IsMyParent(ModuleFile(AgentModules::eSelectable), false));
    // Starts as the opposite of the expected value, so a lookup that reports success without
    // writing its output still fails the check. The same holds for enabled below, and for the
    // selectable lookup, which begins with the false read here.
    bool gameSelectable = true;
    EXPECT_TRUE(trigger->GetKeyValue<bool>(Symbol("Game Selectable"), gameSelectable, 1));
    EXPECT_FALSE(gameSelectable);
    Vector3 extents;
    EXPECT_TRUE(trigger->GetKeyValue<Vector3>(Symbol("Extents Min"), extents, 1));
    EXPECT_EQ(extents, Vector3(-0.5f, 0.0f, -0.5f));
    bool enabled = false;
    EXPECT_TRUE(trigger->GetKeyValue<bool>(Symbol("Trigger Enabled"), enabled, 1));
    EXPECT_TRUE(enabled);

    PropertySet* selectable = ModuleFile(AgentModules::eSelectable).GetObject();
    ASSERT_NE(selectable, nullptr);
    EXPECT_TRUE(selectable->GetKeyValue<bool>(Symbol("Game Selectable"), gameSelectable, 1));
    EXPECT_TRUE(gameSelectable);
    // Fetched by name because this file is not among those the module handles cover.
    PropertySet* nullModule = Handle<PropertySet>("module_null.prop").GetObject();
    ASSERT_NE(nullModule, nullptr);
    EXPECT_EQ(nullModule->GetNumKeys(true), 0);
}

TEST_F(AgentModulesTest, TheHandlesNameTheFilesInTheirOrderAndReleaseEmptiesThem)
{
    Names names;
    // Walks the enum by number, so the list below pins both the order and the count of its values:
    // a module added, removed or moved in the enum needs the same change here.
    for (int module = 0; module < AgentModules::eModuleCount; ++module)
        names.push_back(ModuleFile(AgentModules::Module(module)).GetObjectName().ToStdString());
    EXPECT_EQ(names, (Names{"module_scene.prop",      "module_light.prop",         "module_camera.prop",
                            "module_selectable.prop", "module_skeleton.prop",      "module_renderable.prop",
                            "module_path_to.prop",    "module_nav_cam.prop",       "module_text.prop",
                            "module_rollover.prop",   "module_trigger.prop",       "module_dialog.prop",
                            "module_footsteps.prop",  "module_walk_animator.prop", "module_style.prop",
                            "module_cursor.prop",     "module_lipsync.prop",       "module_movieplayer.prop",
                            "module_viewport.prop",   "module_after_effect.prop"}));
    AgentModules::ReleaseAll();
    for (int module = 0; module < AgentModules::eModuleCount; ++module)
        EXPECT_FALSE(ModuleFile(AgentModules::Module(module)).GetHandleObjectInfo());
}

TEST_F(AgentModulesTest, AgentsGetTheModulesTheirSetsInheritInTheFixedOrder)
{
    using M = AgentModules::Module;
    Scene& scene = NewScene("A.scene");
    Ptr<Agent> own = MakeModuleAgent(scene, "A.scene", {M::eScene});
    Ptr<Agent> gate = MakeModuleAgent(scene, "Gate", {M::eTrigger});
    // Listed against the fixed order: the order of the parents does not count.
    Ptr<Agent> lamp = MakeModuleAgent(scene, "Lamp", {M::eRenderable, M::eSelectable, M::eLight});
    Ptr<Agent> rock = MakeModuleAgent(scene, "Rock", {});
    Ptr<Agent> borrowed = MakeModuleAgent(scene, "Borrowed", {M::eScene});
    // Set while the agent is still pending, because Initialize is what attaches the modules; this
    // agent inherits the same scene module as the first one, so the flag alone makes the
    // difference.
    borrowed->mbReferenced = true;
    scene.Initialize();

    EXPECT_EQ(ModuleNames(*own), (Names{"SceneInstData"}));
    EXPECT_EQ(own->GetNode()->GetObjData<SceneInstData>(Symbol(), false)->mpScene, &scene);
    // Only eTrigger was given. Selectable comes along because the trigger file itself has the
    // selectable file as its parent, so inheritance is followed through more than one level.
    EXPECT_EQ(ModuleNames(*gate), (Names{"Selectable", "Trigger"}));
    // FakeMesh comes from a row that the fixture registers at run time, yet it takes its place in
    // the same order as the scenes' own modules.
    EXPECT_EQ(ModuleNames(*lamp), (Names{"LightInstance", "Selectable", "FakeMesh"}));
    EXPECT_EQ(lamp->GetNode()->GetObjData<Selectable>(Symbol(), false)->mpAgent, lamp);
    EXPECT_EQ(ModuleNames(*rock), Names{});
    EXPECT_EQ(ModuleNames(*borrowed), Names{}) << "a borrowed agent's scene keys belong to another scene";

    // Reset: the objects go and the same modules come again.
    lamp->ResetModules();
    EXPECT_EQ(ModuleNames(*lamp), (Names{"LightInstance", "Selectable", "FakeMesh"}));
}

TEST_F(AgentModulesTest, MissingFilesAndEmptyHandlesAttachNothing)
{
    Scene& scene = NewScene("A.scene");
    // A parent named like a module file that does not exist.
    Ptr<Agent> camera = MakeAgent(scene, "Cam", &NewSceneSet("Cam", {Handle<PropertySet>("module_nav_cam.prop")}));
    Ptr<Agent> lamp = MakeModuleAgent(scene, "Lamp", {AgentModules::eLight});
    // Released after the lamp's set took the light file as parent but before Initialize. The lamp
    // therefore still inherits the file, and the empty handles alone keep the module from
    // attaching.
    AgentModules::ReleaseAll();
    scene.Initialize();
    EXPECT_EQ(ModuleNames(*camera), Names{});
    EXPECT_EQ(ModuleNames(*lamp), Names{}) << "no handles before start-up, so no modules";
    EXPECT_FALSE(AgentModules::HasModule(Ptr<Agent>(), ModuleFile(AgentModules::eLight)));
}

} // namespace
} // namespace scene_test

namespace scene_test {
namespace {

// What a script changed lives in the agents' run-time sets, which outlive
// the scene's shutdown: when the scene opens again, the new agents' modules
// and visibility start from those values, not from the files'.
TEST_F(AgentModulesTest, AReopenedSceneGivesItsModulesTheValuesAScriptChanged)
{
    Scene& scene = NewScene("Yard.scene");
    scene.AddAgent("Lamp", ModuleFile(AgentModules::eSelectable));
    scene.AddAgent("Gate", ModuleFile(AgentModules::eTrigger));
    scene.Initialize();
    Ptr<Agent> lamp = Agent::FindAgent(Symbol("Lamp"));
    Ptr<Agent> gate = Agent::FindAgent(Symbol("Gate"));
    ASSERT_TRUE(lamp && gate);
    ASSERT_NE(ModuleOf<Selectable>(*lamp), nullptr);
    ASSERT_NE(ModuleOf<Trigger>(*gate), nullptr);
    // Both values start out true, as the module files give them, so the false values read after
    // reopening can only come from the changes made below.
    EXPECT_TRUE(ModuleOf<Selectable>(*lamp)->mbGameSelectable);
    EXPECT_TRUE(ModuleOf<Trigger>(*gate)->mbEnabled);

    // SetKey also runs the pending property callbacks, which is why the live modules can be
    // checked right after these calls without another update.
    SetKey(*lamp, "Game Selectable", false);
    SetKey(*lamp, "Runtime: Visible", false);
    SetKey(*gate, "Trigger Enabled", false);
    EXPECT_FALSE(ModuleOf<Selectable>(*lamp)->mbGameSelectable);
    EXPECT_FALSE(ModuleOf<Trigger>(*gate)->mbEnabled);

    scene.Shutdown();
    scene.Initialize();
    // Looked up again by name because initializing made new agents; the old pointers would still
    // refer to the ones from before the shutdown.
    lamp = Agent::FindAgent(Symbol("Lamp"));
    gate = Agent::FindAgent(Symbol("Gate"));
    ASSERT_TRUE(lamp && gate);
    bool value = true;
    // The property set is checked before the module, which tells a value lost at shutdown from one
    // that survived but was not read by the new module.
    ASSERT_TRUE(lamp->GetAgentProps()->GetKeyValue<bool>(Symbol("Game Selectable"), value, 1));
    EXPECT_FALSE(value);
    EXPECT_FALSE(ModuleOf<Selectable>(*lamp)->mbGameSelectable);
    EXPECT_TRUE(lamp->mbHidden);
    ASSERT_TRUE(gate->GetAgentProps()->GetKeyValue<bool>(Symbol("Trigger Enabled"), value, 1));
    EXPECT_FALSE(value);
    EXPECT_FALSE(ModuleOf<Trigger>(*gate)->mbEnabled);
}

} // namespace
} // namespace scene_test
