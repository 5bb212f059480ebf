// A scene's objects filed into its list by the frame driver: visible
// objects for the camera, then the visible viewports, the dirty bits cleared.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "renderobjects/frame/FrameRenderDriver.h"
#include "scene/render/SceneRenderListStandIn.h"
#include "scene/tests/RenderLoggingObjects.h"
#include "scene/tests/SceneTestSupport.h"

namespace {

using scene_test::LoggingObject;
using scene_test::LoggingViewport;

// Scenes with the list a scene makes while no render objects are installed,
// which records what it is handed.
class SceneListsBuildTest : public scene_test::SceneTest {
protected:
    void TearDown() override
    {
        for (Ptr<Agent>& agent : mAgents)
            Agent::DestroyAgent(agent);
        scene_test::SceneTest::TearDown();
    }

    // An agent of the scene that is hidden; destroyed with the test.
    Agent* HiddenAgent(Scene& scene)
    {
        mAgents.push_back(Agent::Create("Hidden", Ptr<Scene>(&scene)));
        mAgents.back()->mbHidden = true;
        return mAgents.back().get();
    }
    static SceneRenderListStandIn& ListOf(Scene& scene)
    {
        return static_cast<SceneRenderListStandIn&>(scene.GetRenderList());
    }
    // Never looked into by the stand-in list.
    Camera* TheCamera() { return reinterpret_cast<Camera*>(&mCameraStandIn); }

    std::vector<std::string> mLog;
    std::vector<Ptr<Agent>> mAgents;
    int mCameraStandIn = 0;
};

TEST_F(SceneListsBuildTest, ChangeBitsAreSentOnceBetweenTwoBuilds)
{
    Scene& scene = NewScene("Dock.scene");
    Agent* hidden = HiddenAgent(scene);
    LoggingObject a(mLog, "a", 0), b(mLog, "b", 1, hidden);
    a.Join(scene);
    b.Join(scene);
    uint32_t mask = 1;

    scene.MarkRenderObjectsDirty(1);
    scene.MarkRenderObjectsDirty(1 | 4);
    scene.MarkRenderObjectsDirty(4);
    EXPECT_EQ(mLog, (std::vector<std::string>{"dirty a 1", "dirty b 1", "dirty a 4", "dirty b 4"}));

    // A hidden scene keeps its pending bits until its first build.
    mLog.clear();
    scene.SetHidden(true);
    FrameRenderDriver::BuildSceneLists(scene, TheCamera(), 0, mask);
    scene.MarkRenderObjectsDirty(1);
    EXPECT_TRUE(mLog.empty());
    scene.SetHidden(false);
    FrameRenderDriver::BuildSceneLists(scene, nullptr, 0, mask);
    scene.MarkRenderObjectsDirty(1);
    EXPECT_EQ(mLog, (std::vector<std::string>{"dirty a 1", "dirty b 1"}));
}

TEST_F(SceneListsBuildTest, BuildingSubmitsVisibleObjectsForTheCameraThenTheViewports)
{
    Scene& scene = NewScene("Dock.scene");
    Agent* hidden = HiddenAgent(scene);
    LoggingObject a(mLog, "a", 0), b(mLog, "b", 1, hidden), c(mLog, "c", 2);
    LoggingViewport v(mLog, "v"), w(mLog, "w", hidden);
    for (LoggingObject* object : {&a, &b, &c})
        object->Join(scene);
    v.Join(scene);
    w.Join(scene);
    EXPECT_EQ(scene.CountVisibleViewports(), 1);
    uint32_t mask = 6;

    scene.MarkRenderObjectsDirty(2);
    mLog.clear();
    FrameRenderDriver::BuildSceneLists(scene, TheCamera(), 3, mask);
    EXPECT_EQ(mLog, (std::vector<std::string>{"viewport v mask 6"}));
    EXPECT_EQ(scene.mRenderDirtyMask, 0u);
    const std::vector<SceneRenderListStandIn::Submission>& sent = ListOf(scene).mSubmissions;
    ASSERT_EQ(sent.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(sent[i].mpObject, i == 0 ? static_cast<RenderObjectInterface*>(&a) : &c);
        EXPECT_EQ(sent[i].mpCamera, TheCamera());
        EXPECT_EQ(sent[i].mCullingMode, 3);
        EXPECT_EQ(sent[i].mLayerMask, 6u);
        EXPECT_FALSE(sent[i].mbViewport);
    }
    EXPECT_EQ(ListOf(scene).mSortCounts[1], 1);
    EXPECT_EQ(ListOf(scene).mSortCounts[0], 0);

    // Without a camera only the viewports run, and the bits are still cleared.
    scene.MarkRenderObjectsDirty(2);
    mLog.clear();
    FrameRenderDriver::BuildSceneLists(scene, nullptr, 3, mask);
    EXPECT_EQ(mLog, (std::vector<std::string>{"viewport v mask 6"}));
    EXPECT_EQ(scene.mRenderDirtyMask, 0u);

    // A hidden scene builds nothing.
    scene.SetHidden(true);
    mLog.clear();
    FrameRenderDriver::BuildSceneLists(scene, TheCamera(), 3, mask);
    EXPECT_TRUE(mLog.empty());
}

} // namespace
