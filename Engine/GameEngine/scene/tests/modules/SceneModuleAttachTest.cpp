#include <gtest/gtest.h>

#include "scene/modules/SceneInstData.h"
#include "scene/tests/CameraTestSupport.h"
#include "scene/tests/ModuleTestSupport.h"
#include "shell/seams/AnimationSeam.h"

namespace scene_test {
namespace {

// Counts how often the scene's controllers are flagged: once per time-scale
// change when each key has one callback.
class CountingControllers : public AnimationSeam {
public:
    void PlaybackControllerSetFlagsOfScene(Scene&, uint32_t) override { ++mCalls; }
    int mCalls = 0;

private:
    ScopedSeam<AnimationSeam> mInstall{this};
};

using SceneModuleAttachTest = ModuleAgentTest;

TEST_F(SceneModuleAttachTest, TheSceneAgentBindsItsKeysAtSetUpAndOnceAgainAfterAReset)
{
    CountingControllers controllers;
    Scene& scene = NewScene("A.scene");
    Ptr<Agent> own = MakeModuleAgent(scene, "A.scene", {AgentModules::eScene});
    scene.Initialize();

    // The module file's default reached the scene when the agent was set up.
    ASSERT_NE(ModuleOf<SceneInstData>(*own), nullptr);
    EXPECT_EQ(scene.mAmbientColor, Color(0.5f, 0.5f, 0.5f, 1.0f));

    SetKey(*own, "Scene Time Scale", 0.5f);
    EXPECT_EQ(scene.GetTimeScale(), 0.5f);
    EXPECT_EQ(controllers.mCalls, 1);

    // A reset makes a new module object; the old one took its callbacks along.
    own->ResetModules();
    SetKey(*own, "Scene Time Scale", 2.0f);
    EXPECT_EQ(scene.GetTimeScale(), 2.0f);
    EXPECT_EQ(controllers.mCalls, 2);

    SetKey(*own, "Fog Enabled", true);
    EXPECT_TRUE(scene.mLook.mbFogEnabled);
}

TEST_F(SceneModuleAttachTest, ABorrowedSceneAgentDrivesNothing)
{
    Scene& scene = NewScene("A.scene");
    Ptr<Agent> borrowed = MakeModuleAgent(scene, "A.scene", {AgentModules::eScene});
    borrowed->mbReferenced = true;
    scene.Initialize();
    EXPECT_EQ(ModuleOf<SceneInstData>(*borrowed), nullptr);
    SetKey(*borrowed, "Fog Enabled", true);
    EXPECT_FALSE(scene.mLook.mbFogEnabled);
    EXPECT_EQ(scene.mAmbientColor, Color(0.0f, 0.0f, 0.0f, 1.0f));
}

} // namespace
} // namespace scene_test
