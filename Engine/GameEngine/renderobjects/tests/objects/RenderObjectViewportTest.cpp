/*
 * Tests the viewport module from its property file to its rectangle on the screen. The fixture
 * creates the module's properties, and attaching to an agent that has the module yields a viewport
 * that follows the agent's keys, is listed by the scene and fills a render list of its own from
 * the camera it names. The rectangle test stands apart: it needs no agent or scene, only the back
 * buffer size and forced aspect, which are device-wide and have to be put back at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/memory/LinearHeap.h"
#include "Install/EngineInstall.h"
#include "render/device/RenderDevice.h"
#include "renderobjects/objects/RenderObject_Viewport.h"
#include "renderobjects/tests/objects/RenderObjectTestSupport.h"
#include "scene/tests/ModuleTestSupport.h"
#include "shell/GameEngine.h"

namespace {

using renderobjects_test::BaseObject;
using renderobjects_test::RealRenderLists;

class ViewportModuleTest : public scene_test::ModuleAgentTest {
protected:
    void SetUp() override
    {
        ModuleAgentTest::SetUp();
        // Makes the property file that ModuleFile looks up, so it has to run before a test
        // attaches a viewport or reads the defaults.
        RenderObject_Viewport::CreateModuleProps();
    }
    void TearDown() override
    {
        // The frame heap belongs to the engine, not to the fixture, so whatever a test took from
        // it is dropped here before the next test starts.
        GameEngine::GetFrameHeap().Reset();
        ModuleAgentTest::TearDown();
    }

    // Attaches, then looks the module up, so callers get the existing viewport on a repeated
    // attach and null for an agent without the module.
    RenderObject_Viewport* AttachViewport(const Ptr<Agent>& agent)
    {
        RenderObject_Viewport::AttachToAgent(agent, ModuleFile(AgentModules::eViewport));
        return ModuleOf<RenderObject_Viewport>(*agent);
    }

    // As a member it is installed when the fixture is constructed, before a test body can make a
    // scene, so the scenes of these tests get real render lists.
    RealRenderLists mLists;
};

TEST_F(ViewportModuleTest, TheModuleFileHoldsTheFourKeysWithTheirDefaults)
{
    Handle<PropertySet> file = ModuleFile(AgentModules::eViewport);
    ASSERT_NE(file.GetObject(), nullptr);
    // The origin starts at (-1, -1) and the flag at false, different from the expected defaults,
    // so a read that left them untouched would show.
    Vector2 origin(-1.0f, -1.0f), size;
    String camera;
    bool relative = false;
    ASSERT_TRUE(file->GetKeyValue<Vector2>(Symbol("Viewport Origin"), origin, 1));
    ASSERT_TRUE(file->GetKeyValue<Vector2>(Symbol("Viewport Size"), size, 1));
    ASSERT_TRUE(file->GetKeyValue<String>(Symbol("Viewport Camera"), camera, 1));
    ASSERT_TRUE(file->GetKeyValue<bool>(Symbol("Viewport Relative"), relative, 1));
    EXPECT_EQ(origin, Vector2(0.0f, 0.0f));
    EXPECT_EQ(size, Vector2(0.2f, 0.2f));
    EXPECT_EQ(camera, String("cam_default"));
    EXPECT_TRUE(relative);
}

// The library's install registers the module's row, so the attach order
// reaches it; its uninstall takes the row out again.
TEST_F(ViewportModuleTest, TheInstalledRowAttachesTheModule)
{
    Scene& scene = NewScene("Dock.scene");
    InstallRenderObjects();
    Ptr<Agent> agent = MakeModuleAgent(scene, "inset", {AgentModules::eViewport});
    AgentModules::AttachModules(agent);
    // Only the row is taken out. The viewport already attached to the first agent stays, as the
    // next check shows.
    UninstallRenderObjects();
    EXPECT_NE(ModuleOf<RenderObject_Viewport>(*agent), nullptr);

    // An agent set up just like the first now gets no viewport, so it was the installed row that
    // attached it before.
    Ptr<Agent> after = MakeModuleAgent(scene, "after", {AgentModules::eViewport});
    AgentModules::AttachModules(after);
    EXPECT_EQ(ModuleOf<RenderObject_Viewport>(*after), nullptr);
}

TEST_F(ViewportModuleTest, AnAgentGetsOneViewportThatFollowsItsKeysAndLeavesWithIt)
{
    Scene& scene = NewScene("Dock.scene");
    Ptr<Agent> agent = MakeModuleAgent(scene, "inset", {AgentModules::eViewport});
    Ptr<Agent> plain = MakeAgent(scene, "plain");
    RenderObject_Viewport* viewport = AttachViewport(agent);
    ASSERT_NE(viewport, nullptr);
    // A second attach hands back the same object, and the scene still counts one viewport.
    EXPECT_EQ(AttachViewport(agent), viewport);
    EXPECT_EQ(AttachViewport(plain), nullptr);
    EXPECT_EQ(scene.GetViewports().GetCount(), 1);
    EXPECT_EQ(viewport->mViewportSize, Vector2(0.2f, 0.2f));
    EXPECT_EQ(viewport->mCamera, String("cam_default"));
    EXPECT_TRUE(viewport->mbViewportRelative);

    // The viewport is not told of the changes: setting a key on the agent is enough to update the
    // matching field.
    SetKey(*agent, "Viewport Origin", Vector2(0.25f, 0.5f));
    SetKey(*agent, "Viewport Camera", String("cam_inset"));
    SetKey(*agent, "Viewport Relative", false);
    EXPECT_EQ(viewport->mViewportOrigin, Vector2(0.25f, 0.5f));
    EXPECT_EQ(viewport->mCamera, String("cam_inset"));
    EXPECT_FALSE(viewport->mbViewportRelative);

    // The viewport goes with its agent, so the pointer must not be used from here on; only the
    // scene is asked.
    Agent::DestroyAgent(agent);
    EXPECT_EQ(scene.GetViewports().GetCount(), 0);
}

// The viewport's own list holds the scene's visible objects as the named
// camera sees them; a name without a camera leaves it empty.
TEST_F(ViewportModuleTest, BuildsItsOwnListFromTheNamedCamerasView)
{
    Scene& scene = NewScene("Dock.scene");
    Ptr<Agent> agent = MakeModuleAgent(scene, "inset", {AgentModules::eViewport});
    // Named after the default of "Viewport Camera", so the viewport finds this camera without a
    // key being set.
    Ptr<Agent> cameraAgent = MakeModuleAgent(scene, "cam_default", {AgentModules::eCamera});
    AgentModules::AttachModules(cameraAgent);
    Camera* camera = Camera::GetAgentCamera(*cameraAgent);
    ASSERT_NE(camera, nullptr);
    RenderObject_Viewport* viewport = AttachViewport(agent);
    ASSERT_NE(viewport, nullptr);
    // The first object never gets an agent and still counts as visible; the second is hidden
    // through the agent it is given below.
    BaseObject shown(&scene), hidden(&scene);
    Ptr<Agent> hiddenAgent = MakeAgent(scene, "ghost");
    hiddenAgent->mbHidden = true;
    hidden.SetAgent(hiddenAgent);

    // Two bits, 3 and 14. With one visible object the count below comes to 2.
    const uint32_t mask = 1u << 3 | 1u << 14;
    viewport->BuildRenderList(mask);
    ASSERT_EQ(shown.mContexts.size(), 1u);
    EXPECT_TRUE(hidden.mContexts.empty());
    EXPECT_TRUE(shown.mContexts[0].mbViewport);
    EXPECT_EQ(shown.mContexts[0].mpCamera, camera);
    // The context names the viewport's own list, so the object is filed there and not in the
    // scene's list.
    EXPECT_EQ(shown.mContexts[0].mpRenderList, &viewport->GetRenderList());
    EXPECT_EQ(shown.mContexts[0].mpCullingMode, Z6CullingModeInterface::GetCullingMode(0));
    EXPECT_EQ(viewport->GetRenderList().CountInstances(mask), 2);
    EXPECT_NE(viewport->GetRenderList().GetSortedLayer(3), nullptr);
    // The scene's end of frame clears the viewport's list too.
    scene.EndFrame();
    EXPECT_EQ(viewport->GetRenderList().CountInstances(mask), 0);

    // An agent called "ghost" exists but has no camera, so a matching name alone is not enough.
    // The visible object is not even asked to submit: it still holds one context.
    SetKey(*agent, "Viewport Camera", String("ghost"));
    viewport->BuildRenderList(mask);
    EXPECT_EQ(viewport->GetRenderList().CountInstances(mask), 0);
    EXPECT_EQ(shown.mContexts.size(), 1u);
}

TEST(RenderObjectViewportTest, RectanglesAreFractionsOfThePictureOrPixels)
{
    struct Case {
        int width, height;
        bool forceAspect;
        bool relative;
        Vector2 origin, size;
        ViewportRect expected; // width, height, x, y
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Relative sizes scale the picture inside the bars: in the third case the height is 575 x 0.25
    // = 143.75, cut to 143, and y is the bar plus half of 575, cut to 383. Pixel values are cut
    // toward zero, so -3.5 becomes -3; NaN becomes 0, and 1e30 is held at the largest int.
    const Case cases[] = {
        {1280, 720, false, true, {0.5f, 0.0f}, {0.5f, 0.5f}, {640, 360, 640, 0}},
        // 16:9 forced on 4:3: 1024 / (16 / 9) in float is 575.99, so 575 rows
        // between bars of 96.
        {1024, 768, true, true, {0.0f, 0.0f}, {1.0f, 1.0f}, {1024, 575, 0, 96}},
        {1024, 768, true, true, {0.5f, 0.5f}, {0.25f, 0.25f}, {256, 143, 512, 383}},
        {1280, 720, false, false, {10.7f, 20.2f}, {100.9f, 50.5f}, {100, 50, 10, 20}},
        {1280, 720, false, false, {-3.5f, nan}, {1e30f, 8.0f}, {2147483647, 8, -3, 0}},
    };
    for (const Case& c : cases) {
        RenderDevice::SetBackBufferSize(c.width, c.height);
        RenderDevice::SetForcedAspect(c.forceAspect, 16.0f / 9.0f);
        // Made without an agent, so the fields are set directly instead of through keys.
        RenderObject_Viewport viewport;
        viewport.mbViewportRelative = c.relative;
        viewport.mViewportOrigin = c.origin;
        viewport.mViewportSize = c.size;
        ViewportRect rect;
        viewport.ComputeViewport(rect);
        EXPECT_EQ(rect.x, c.expected.x) << c.origin.x;
        EXPECT_EQ(rect.y, c.expected.y) << c.origin.x;
        EXPECT_EQ(rect.width, c.expected.width) << c.origin.x;
        EXPECT_EQ(rect.height, c.expected.height) << c.origin.x;
        EXPECT_EQ(rect.minZ, 0.0f);
        EXPECT_EQ(rect.maxZ, 1.0f);
    }
    // The settings are static and would otherwise carry over into later tests in the same process.
    RenderDevice::SetBackBufferSize(0, 0);
    RenderDevice::SetForcedAspect(false, 16.0f / 9.0f);
}

} // namespace
