#include "scene/lights/LightGroup.h"
#include "scene/lights/LightInstance.h"
#include "scene/seams/RenderObjectsSeam.h"
#include "scene/tests/SceneTestSupport.h"

using scene_test::SceneTest;

namespace {

class SceneLightsTest : public SceneTest {
protected:
    static int CountGroups(const Scene& scene) { return scene.GetLightGroups().GetCount(); }

    static inline std::vector<std::pair<const LightGroup*, int>> sMarks;
};

// The render objects' side: every mark of a group's instances, logged.
class MarkLog : public RenderObjectsSeam {
public:
    void LightGroupMarkInstancesDirty(LightGroup* group, int code) override { mMarks.emplace_back(group, code); }
    std::vector<std::pair<const LightGroup*, int>>& mMarks;
    explicit MarkLog(std::vector<std::pair<const LightGroup*, int>>& marks) : mMarks(marks) {}
};

TEST_F(SceneLightsTest, LookupsWithCreationMakeOneGroupPerName)
{
    Scene& scene = NewScene("Cave.scene");
    EXPECT_EQ(scene.GetLightGroup(Symbol("torch"), false), nullptr);
    LightGroup* torch = scene.GetLightGroup(Symbol("torch"), true);
    ASSERT_NE(torch, nullptr);
    EXPECT_EQ(scene.GetLightGroup(Symbol("TORCH"), true), torch);
    EXPECT_EQ(scene.GetLightGroup(Symbol("torch"), false), torch);
    LightGroup* moon = scene.GetLightGroup(Symbol("moon"), true);
    EXPECT_EQ(CountGroups(scene), 2);
    EXPECT_EQ(scene.GetLightGroups().GetHead(), torch);
    EXPECT_EQ(scene.GetLightGroups().GetTail(), moon);

    scene.RemoveLightGroup(Symbol("torch"));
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
    sMarks.clear();
    MarkLog marks(sMarks);
    ScopedSeam<RenderObjectsSeam> installMarks(&marks);
    Scene& scene = NewScene("Cave.scene");
    LightInstance first;
    LightInstance second;
    first.mGroups = {Symbol("torch"), Symbol("fill")};
    scene.AddLightInstance(&first);
    scene.AddLightInstance(&second);
    EXPECT_EQ(scene.GetLightInstances().GetHead(), &first);
    EXPECT_EQ(scene.GetLightInstances().GetTail(), &second);
    LightGroup* torch = scene.GetLightGroup(Symbol("torch"), true);
    torch->AddLight(&first);
    torch->AddLight(&second);
    scene.GetLightGroup(Symbol("fill"), true)->AddLight(&first);
    scene.RemoveLightGroup(Symbol("fill"));
    EXPECT_EQ(sMarks.size(), 3u);

    scene.RemoveLightInstance(&first);
    EXPECT_EQ(scene.GetLightInstances().GetCount(), 1);
    EXPECT_EQ(scene.GetLightInstances().GetHead(), &second);
    EXPECT_FALSE(torch->HasLight(&first));
    EXPECT_TRUE(torch->HasLight(&second));
    LightGroup* fill = scene.GetLightGroup(Symbol("fill"), false);
    ASSERT_NE(fill, nullptr);
    EXPECT_TRUE(fill->mLights.IsEmpty());
    // Each group the light left marked its instances once.
    EXPECT_EQ(sMarks.size(), 5u);
    EXPECT_EQ((std::set<const LightGroup*>{sMarks[3].first, sMarks[4].first}),
              (std::set<const LightGroup*>{torch, fill}));
    scene.RemoveLightInstance(&second);
}

} // namespace
