/*
 * Exercises how a scene owns its light groups and keeps them in step with its lights. Groups are
 * looked up by Symbol and created on request, and they stay in creation order. They disappear one
 * at a time, all together or at Shutdown. The last test follows a light through the scene's list,
 * its groups and the group instances bound to them, checking what each link looks like after a
 * group or the light is removed.
 */
#include "scene/lights/LightGroup.h"
#include "scene/lights/LightGroupInstance.h"
#include "scene/lights/LightInstance.h"
#include "scene/tests/SceneTestSupport.h"

using scene_test::SceneTest;

namespace {

class SceneLightsTest : public SceneTest {
protected:
    static int CountGroups(const Scene& scene) { return scene.GetLightGroups().GetCount(); }
};

TEST_F(SceneLightsTest, LookupsWithCreationMakeOneGroupPerName)
{
    Scene& scene = NewScene("Cave.scene");
    EXPECT_EQ(scene.GetLightGroup(Symbol("torch"), false), nullptr);
    LightGroup* torch = scene.GetLightGroup(Symbol("torch"), true);
    ASSERT_NE(torch, nullptr);
    // Symbols match regardless of case, so this finds the torch group even though creation is
    // allowed, and the count below stays at 2.
    EXPECT_EQ(scene.GetLightGroup(Symbol("TORCH"), true), torch);
    EXPECT_EQ(scene.GetLightGroup(Symbol("torch"), false), torch);
    LightGroup* moon = scene.GetLightGroup(Symbol("moon"), true);
    EXPECT_EQ(CountGroups(scene), 2);
    EXPECT_EQ(scene.GetLightGroups().GetHead(), torch);
    EXPECT_EQ(scene.GetLightGroups().GetTail(), moon);

    scene.RemoveLightGroup(Symbol("torch"));
    // Removing a name that has no group changes nothing, so the count of 1 that follows is moon
    // alone.
    scene.RemoveLightGroup(Symbol("none"));
    EXPECT_EQ(scene.GetLightGroup(Symbol("torch"), false), nullptr);
    EXPECT_EQ(CountGroups(scene), 1);
    scene.DeleteLightGroups();
    EXPECT_EQ(CountGroups(scene), 0);
}

TEST_F(SceneLightsTest, AfterShutdownAndANewInitializationOnlyTheDefaultGroupExists)
{
    Scene& scene = NewScene("Cave.scene");
    scene.Initialize();
    scene.GetLightGroup(Symbol("torch"), true);
    // Initialize has already made the default group, so torch is the second.
    EXPECT_EQ(CountGroups(scene), 2);
    scene.Shutdown();
    EXPECT_EQ(CountGroups(scene), 0);
    scene.Initialize();
    EXPECT_EQ(scene.GetLightGroup(Symbol("torch"), false), nullptr);
    EXPECT_NE(scene.GetLightGroup(Symbol("default"), false), nullptr);
    EXPECT_EQ(CountGroups(scene), 1);
}

TEST_F(SceneLightsTest, ALeavingLightLeavesItsGroupsAndRemakesAMissingOneEmpty)
{
    Scene& scene = NewScene("Cave.scene");
    LightInstance first;
    LightInstance second;
    first.mGroups = {Symbol("torch"), Symbol("fill")};
    scene.AddLightInstance(&first);
    scene.AddLightInstance(&second);
    EXPECT_EQ(scene.GetLightInstances().GetHead(), &first);
    EXPECT_EQ(scene.GetLightInstances().GetTail(), &second);
    LightGroup* torch = scene.GetLightGroup(Symbol("torch"), true);
    LightGroupInstance torchBinding;
    LightGroupInstance fillBinding;
    torchBinding.SetGroup(torch);
    torch->AddLight(&first);
    torch->AddLight(&second);
    fillBinding.SetGroup(scene.GetLightGroup(Symbol("fill"), true));
    scene.GetLightGroup(Symbol("fill"), true)->AddLight(&first);
    // Filled by hand so that the null light checked after the removal proves the slot was cleared,
    // not that it was never set.
    fillBinding.slots[0] = {&first, 1.0f};
    scene.RemoveLightGroup(Symbol("fill"));
    EXPECT_EQ(fillBinding.group, nullptr) << "a deleted group unbinds its instances";
    EXPECT_EQ(fillBinding.slots[0].mpLight, nullptr);

    // Zeroed so that the 1 expected below counts the removal alone, not the changes made while
    // setting up.
    torchBinding.lightsChanged = 0;
    scene.RemoveLightInstance(&first);
    EXPECT_EQ(scene.GetLightInstances().GetCount(), 1);
    EXPECT_EQ(scene.GetLightInstances().GetHead(), &second);
    EXPECT_FALSE(torch->HasLight(&first));
    EXPECT_TRUE(torch->HasLight(&second));
    EXPECT_EQ(torchBinding.lightsChanged, 1);
    // Looked up without creation: the group was removed above, so it can exist again just because
    // removing the light went through the names in first.mGroups, fill among them.
    LightGroup* fill = scene.GetLightGroup(Symbol("fill"), false);
    ASSERT_NE(fill, nullptr);
    EXPECT_TRUE(fill->mLights.IsEmpty());
    EXPECT_EQ(fillBinding.group, nullptr) << "a remade group does not bind old instances by itself";
    // The scene's list holds the address of this stack object, so it is taken out before the test
    // returns.
    scene.RemoveLightInstance(&second);
}

} // namespace
