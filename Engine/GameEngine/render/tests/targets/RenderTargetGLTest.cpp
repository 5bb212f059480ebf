// The scene target on the OpenGL device: drawn into, then sampled back.
#include <gtest/gtest.h>

#include "Platform/gfx/gl/tests/GLTestDevice.h"
#include "render/device/RenderDevice.h"
#include "render/device/ScopedTestDevice.h"
#include "render/targets/RenderTargetPool.h"
#include "render/targets/Z6RenderTarget.h"

namespace {

// Lends the OpenGL device of the base fixture to the render code for one test. The back-buffer
// size is set before ResetResolutionState, because the slot records take their sizes from it.
class RenderTargetGLTest : public gl_test::GLDeviceTest {
protected:
    ScopedTestDevice mTestDevice;
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        mTestDevice.Lend(mDevice.Get());
        mTestDevice.State().mBackbufferWidth = kWidth;
        mTestDevice.State().mBackbufferHeight = kHeight;
        RenderDevice::ResetResolutionState();
    }
    void TearDown() override
    {
        // The targets are released while the device is still lent, and the device is taken back
        // before the base class tears it down.
        RenderDevice::ReleaseResolutionTargets();
        mTestDevice.State().mBackbufferWidth = mTestDevice.State().mBackbufferHeight = 0;
        mTestDevice.Lend(nullptr);
        GLDeviceTest::TearDown();
    }
};

TEST_F(RenderTargetGLTest, TheSceneTargetDrawnIntoIsSampledBack)
{
    ASSERT_TRUE(RenderDevice::BeginSceneTarget());
    Z6RenderTarget* target = RenderDevice::GetSlotRenderTarget(0);
    ASSERT_NE(target, nullptr);
    // Kept so that drawing can return to it after the target has been bound.
    GfxRef<GfxSurface> back = BackBuffer();

    // Into the target: cleared blue, a red square drawn over its left half.
    RenderDevice::SetRenderTarget(target, true, true, 0.0f, 0.0f, 1.0f, 1.0f, 0);
    GfxRef<GfxShader> vs = Shader(eShaderVertex, gl_test::kPositionColorVS);
    GfxRef<GfxShader> colour = Shader(eShaderPixel, gl_test::kColorPS);
    mDevice->SetVertexShader(vs.Get());
    mDevice->SetPixelShader(colour.Get());
    std::vector<gl_test::Vertex> half = gl_test::FullScreenQuad(kWidth, kHeight, 0.5f, 0xFFFF0000);
    // Moves the right edge to the middle, less half a pixel: clip x spans 2 over kWidth pixels, so
    // half a pixel is 1 / kWidth.
    half[1].mX = half[3].mX = 0.0f - 1.0f / float(kWidth);
    Draw(ePrimitiveTriangleStrip, half);
    GfxRef<GfxSurface> level;
    ASSERT_EQ(target->GetTexture().GetD3DTexture()->GetSurfaceLevel(0, level.ReleaseAndGetAddressOf()), eResultOk);
    // Reads the target itself first, so a failure here lies in the drawing and not in the sampling
    // further down.
    EXPECT_TRUE(Filled(Read(level.Get()), 0, 0, kWidth / 2, kHeight, 0xFFFF0000, 0xFF0000FF));

    // Back on the back buffer, the target sampled over the whole of it.
    mDevice->SetRenderTarget(0, back.Get());
    // Black is neither of the expected colours, so a sampling draw that did nothing would fail the
    // check below.
    mDevice->Clear(0, nullptr, eClearTarget, 0xFF000000, 1.0f, 0);
    GfxRef<GfxShader> sample = Shader(eShaderPixel, gl_test::kSamplePS);
    mDevice->SetPixelShader(sample.Get());
    mDevice->SetTexture(0, target->GetTexture().GetD3DTexture());
    // Point filtering keeps red and blue from mixing at the edge between the halves.
    mDevice->SetSamplerState(0, eSamplerMinFilter, eFilterPoint);
    mDevice->SetSamplerState(0, eSamplerMagFilter, eFilterPoint);
    DrawQuad();
    mDevice->SetTexture(0, nullptr);
    EXPECT_TRUE(Filled(Read(), 0, 0, kWidth / 2, kHeight, 0xFFFF0000, 0xFF0000FF));

    // The end of the frame gives every target back; the next frame reuses them.
    RenderDevice::EndSceneTarget();
    EXPECT_TRUE(RenderTargetPool::AllFree());
    ASSERT_TRUE(RenderDevice::BeginSceneTarget());
    EXPECT_EQ(RenderDevice::GetSlotRenderTarget(0), target);
    // The scene uses a pair of targets. Still 2 in the second frame means that none was made anew.
    EXPECT_EQ(RenderTargetPool::GetTargetCount(), 2);
    RenderDevice::EndSceneTarget();
}

} // namespace
