#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Install/EngineInstall.h"
#include "render/effects/binaries/Z6EffectManagerImpl.h"
#include "render/resources/Z6RenderResource.h"
#include "render/shadows/ShadowManager.h"
#include "render/tests/device/RenderDeviceTestSupport.h"
#include "resource/seams/ResourceRenderSeam.h"
#include "scene/seams/SceneRenderSeam.h"
#include "shell/seams/RenderSeam.h"

namespace {

using testing::ElementsAre;

class RenderInstallTest : public render_test::RenderDeviceTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up before the install and torn down after the uninstall, so the
        // renderer is only installed while the test device's set-up is in place.
        RenderDeviceTest::SetUp();
        InstallRender();
    }
    void TearDown() override
    {
        UninstallRender();
        RenderDeviceTest::TearDown();
    }
};

// An effect manager that counts the frames it is called in.
class FrameCountingManager : public Z6EffectManagerImpl {
public:
    // The base version is not called, so a frame does nothing here but add to the count.
    void FrameUpdate() override { ++mFrames; }
    int mFrames = 0;
};

TEST_F(RenderInstallTest, EveryDrawnFrameCallsTheEffectManager)
{
    FrameCountingManager manager;
    // The manager is a local object, so the previous one has to be put back before the test
    // returns.
    Z6EffectManagerImpl* previous = Z6EffectManagerImpl::Install(&manager);
    mpPrefs->SetKeyValue<bool>("Windowed", true, true);
    // Creation keeps a manager that is already there.
    ASSERT_TRUE(RenderSeam::Get().CreateDevice(nullptr));
    // Compares addresses: a manager made by CreateDevice in place of this one would fail here.
    EXPECT_EQ(&Z6EffectManagerImpl::Get(), &manager);
    shell_test::StubWindow window;
    EXPECT_TRUE(GameEngine::RenderFrame());
    EXPECT_TRUE(GameEngine::RenderFrame());
    EXPECT_EQ(manager.mFrames, 2);
    // Shutdown runs while the counting manager is still installed and alive; only then is the
    // previous one restored.
    RenderSeam::Get().Shutdown();
    Z6EffectManagerImpl::Install(previous);
}

TEST_F(RenderInstallTest, TheShellCreatesPresentsAndShutsDownThroughTheSeam)
{
    ASSERT_FALSE(RenderSeam::IsStandIn());
    RenderSeam& render = RenderSeam::Get();
    mpPrefs->SetKeyValue<bool>("Windowed", true, true);
    ASSERT_TRUE(render.CreateDevice(nullptr));
    EXPECT_TRUE(ResourceRenderSeam::Get().RenderDeviceExists());
    EXPECT_TRUE(render.IsWindowed());
    // Start at 0 so that the expected 800 by 450 can only come from the call.
    int width = 0, height = 0;
    render.GetResolution(width, height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 450);
    String name;
    uint64_t memory = 0, dedicated = 0;
    EXPECT_TRUE(render.GetAdapterDescription(name, memory, dedicated));
    EXPECT_EQ(name, "Recording Adapter");

    // One frame as the shell draws it.
    shell_test::StubWindow window;
    // Drops the calls recorded during device creation, so the trace read below holds this one
    // frame's calls.
    Device()->GetTrace().Clear();
    EXPECT_TRUE(GameEngine::RenderFrame());
    const std::vector<std::string> frame = Device()->GetTrace().GetLines();
    EXPECT_THAT(frame, testing::Contains("Clear(0, null, Target|ZBuffer|Stencil, 0x00000000, 1, 0)"));
    // Filtered to scene calls and matched exactly: a second scene in the frame, or one left open,
    // would fail.
    EXPECT_THAT(Device()->GetTrace().GetLines(eCallScene), ElementsAre("BeginScene()", "EndScene()"));
    EXPECT_EQ(Device()->GetPresentCount(), 1u);
    EXPECT_FALSE(RenderDevice::IsInScene());
    EXPECT_FALSE(RenderDevice::IsInViewport());

    // While a reset is due the frame only presents, which resets.
    render.SetWindowSize(Vector2(640.0f, 360.0f));
    // The size change is not applied at once: the device reports itself lost until the next
    // RenderFrame, whose reset takes the width from 800 to 640.
    EXPECT_TRUE(render.IsDeviceLost());
    EXPECT_TRUE(GameEngine::RenderFrame());
    EXPECT_FALSE(render.IsDeviceLost());
    EXPECT_EQ(Device()->GetResetCount(), 1u);
    render.GetResolution(width, height);
    EXPECT_EQ(width, 640);

    render.Shutdown();
    EXPECT_EQ(RenderDevice::GetDevice(), nullptr);
    EXPECT_FALSE(ResourceRenderSeam::Get().RenderDeviceExists());
    // The adapter query succeeded before Shutdown, so this failure shows that it depends on the
    // device.
    EXPECT_FALSE(render.GetAdapterDescription(name, memory, dedicated));
}

TEST_F(RenderInstallTest, VideoMemoryAndGammaReachTheCacheAndTheLights)
{
    ASSERT_FALSE(ResourceRenderSeam::IsStandIn());
    ASSERT_FALSE(SceneRenderSeam::IsStandIn());
    Z6RenderResource resource;
    resource.SetVramSize(4096);
    EXPECT_EQ(ResourceRenderSeam::Get().GetVideoMemoryInUse(), 4096);
    // Tried both ways, because an answer that ignored the flag would still pass one of the two
    // checks.
    mTestDevice.State().mGammaCorrect = true;
    EXPECT_TRUE(SceneRenderSeam::Get().SupportsSRGBTextureReads());
    mTestDevice.State().mGammaCorrect = false;
    EXPECT_FALSE(SceneRenderSeam::Get().SupportsSRGBTextureReads());

    // The stand-ins answer again.
    UninstallRender();
    EXPECT_TRUE(ResourceRenderSeam::IsStandIn());
    EXPECT_TRUE(SceneRenderSeam::IsStandIn());
    EXPECT_EQ(ResourceRenderSeam::Get().GetVideoMemoryInUse(), 0);
    EXPECT_FALSE(ResourceRenderSeam::Get().RenderDeviceExists());
    EXPECT_FALSE(SceneRenderSeam::Get().SupportsSRGBTextureReads());
    // Installed again so that the uninstall in TearDown has an install to undo.
    InstallRender();
}

// Each scene gets its shadow manager through the seam, which deletes it with
// the scene; the frame driver runs its steps.
TEST_F(RenderInstallTest, ScenesGetAShadowManager)
{
    SceneRenderSeam& render = SceneRenderSeam::Get();
    ShadowManager* manager = render.ShadowManagerCreate(nullptr);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->shadowMapSize, 512);
    EXPECT_EQ(manager->depthBuffer, nullptr);
    // Without a scene there is nothing to cast or light.
    EXPECT_FALSE(manager->Update({}));
    // Must also work on a manager that has drawn nothing and holds no depth buffer.
    manager->ReleaseShadowTargets();
    EXPECT_TRUE(manager->targetPool.empty());
    // The manager goes back through the seam that made it; the pointer must not be used
    // afterwards.
    render.ShadowManagerDelete(manager);
}

// The scaled frame-buffer preferences reach the device, which keeps them.
TEST_F(RenderInstallTest, TheScaledFrameBufferSettersKeepTheirValues)
{
    RenderSeam& render = RenderSeam::Get();
    render.SetScaledFrameBufferEnabled(true);
    render.SetScaledFrameBufferFactor(0.5f);
    EXPECT_TRUE(RenderDevice::State().mScaledFrameBufferEnabled);
    // 0.5 and 1 are exact as floats, so plain equality is enough.
    EXPECT_EQ(RenderDevice::State().mScaledFrameBufferFactor, 0.5f);
    // Setting the opposite values shows that the setters overwrite and do not merely switch on.
    render.SetScaledFrameBufferEnabled(false);
    render.SetScaledFrameBufferFactor(1.0f);
    EXPECT_FALSE(RenderDevice::State().mScaledFrameBufferEnabled);
    EXPECT_EQ(RenderDevice::State().mScaledFrameBufferFactor, 1.0f);
}

} // namespace
