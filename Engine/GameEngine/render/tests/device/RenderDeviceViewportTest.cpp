/*
 * Checks the device calls behind clears, the viewport bracket, render target switches, back buffer
 * copies and user draws, on a 1024 x 768 window. Take drains the recorded trace, so each check
 * sees only the calls since the previous one, and a bare Take() drops setup calls. RenderDevice
 * remembers in mClearedTargets what the depth buffer was last cleared to, which lets it leave out
 * or delay a clear. Tests that need a depth clear to go out first make it forget that record.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "meta/PerfCounter.h"
#include "Platform/gfx/GfxSurface.h"
#include "Platform/gfx/GfxTexture.h"
#include "render/targets/RenderTargetPool.h"
#include "render/targets/Z6RenderTarget.h"
#include "render/tests/device/RenderDeviceTestSupport.h"

namespace {

using render_test::RenderDeviceTest;
using testing::ElementsAre;
using testing::IsEmpty;

using render_test::SizedWindow;

class ViewportTest : public RenderDeviceTest {
protected:
    void SetUp() override
    {
        // Must come first: it creates the graphics system whose adapter is changed next.
        RenderDeviceTest::SetUp();
        // A desktop the window fits on: a window is never made larger than that.
        Adapter().mDisplayMode = {1920, 1080, 60, eFormatX8R8G8B8};
        mpPrefs->SetKeyValue<Vector2>("Window Size", Vector2(1024.0f, 768.0f), true);
        // Comes last, because the display mode and the window size have to be in place when the
        // device is created.
        CreateWindowed();
    }

    std::vector<std::string> Take() { return Device()->GetTrace().TakeLines(); }
};

TEST_F(ViewportTest, ColoursAreTruncatedToBytes)
{
    struct Case {
        float r, g, b, a;
        uint32_t color;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Channels are scaled by 255 and cut, not rounded: 0.5 gives 127.5 and so 7F, 0.999 gives
    // 254.7 and so FE. Nothing is clamped, only the low byte stays: 2.0 gives 510, or 0x1FE, and
    // so FE, and -0.5 gives -127 and so 81. NaN and 1e30 fit no integer, where a plain cast is
    // undefined in C++; both must come out as 0.
    const Case cases[] = {
        {1.0f, 0.5f, 0.0f, 0.0f, 0x00FF7F00},  {0.999f, 0.0f, 0.0f, 1.0f, 0xFFFE0000},
        {0.0f, 0.0f, 1.0f, 0.5f, 0x7F0000FF},  {2.0f, 0.0f, 0.0f, 0.0f, 0x00FE0000},
        {-0.5f, 0.0f, 0.0f, 0.0f, 0x00810000}, {nan, 1e30f, 0.0f, 0.0f, 0x00000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RenderDevice::ToDeviceColor(c.r, c.g, c.b, c.a), c.color) << c.r << " " << c.g;

    mTestDevice.State().mClearColor = Color(1.0f, 0.5f, 0.0f, 0.0f);
    RenderDevice::ClearFrame();
    // With false the colour passed in is used; with true it is ignored and the state's mClearColor
    // goes out, as the second and third expected lines show.
    RenderDevice::ClearColor(false, 0.0f, 0.0f, 1.0f, 1.0f);
    RenderDevice::ClearColor(true, 0.0f, 0.0f, 1.0f, 1.0f);
    // Takes position and size, while the device gets edges: 10 + 30 = 40 and 20 + 40 = 60.
    RenderDevice::ClearRect(10, 20, 30, 40, false, 1.0f, 1.0f, 1.0f, 1.0f);
    // The depth buffer holds the frame clear's values: clears to them are left out.
    RenderDevice::ClearDepthStencilRect(1, 2, 3, 4);
    RenderDevice::ClearDepthStencil();
    mTestDevice.State().mClearedTargets.ForgetAll();
    // After this partial clear the full one below is still sent, since a cleared rectangle says
    // nothing about the rest of the buffer.
    RenderDevice::ClearDepthStencilRect(1, 2, 3, 4);
    RenderDevice::ClearDepthStencil();
    // Eight clears, six lines: the two depth clears made before ForgetAll are missing.
    EXPECT_THAT(Take(),
                ElementsAre("Clear(0, null, Target|ZBuffer|Stencil, 0x00FF7F00, 1, 0)",
                            "Clear(0, null, Target, 0xFF0000FF, 1, 0)", "Clear(0, null, Target, 0x00FF7F00, 1, 0)",
                            "Clear(1, 10 20 40 60, Target, 0xFFFFFFFF, 1, 0)",
                            "Clear(1, 1 2 4 6, ZBuffer|Stencil, 0x00000000, 1, 0)",
                            "Clear(0, null, ZBuffer|Stencil, 0x00000000, 1, 0)"));
}

TEST_F(ViewportTest, TheViewportBracketDoesNotNest)
{
    EXPECT_TRUE(RenderDevice::BeginViewport());
    // The refused call leaves the first bracket open, and the single EndViewport below closes it.
    // A caller that got false must not end a bracket it didn't begin.
    EXPECT_FALSE(RenderDevice::BeginViewport());
    EXPECT_TRUE(RenderDevice::IsInViewport());
    RenderDevice::EndViewport();
    EXPECT_FALSE(RenderDevice::IsInViewport());
    EXPECT_TRUE(RenderDevice::BeginViewport());
    RenderDevice::EndViewport();
    // Without the forced aspect the bracket leaves the viewport alone.
    EXPECT_THAT(Take(), IsEmpty());

    RenderDevice::Shutdown();
    EXPECT_FALSE(RenderDevice::BeginViewport());
}

TEST_F(ViewportTest, LetterboxedBracketAndFrameClearOfTheBars)
{
    SizedWindow window(1024, 768);
    mTestDevice.State().mForceAspect = true;
    ASSERT_TRUE(RenderDevice::BeginViewport());
    ViewportRect viewport;
    RenderDevice::GetViewport(viewport);
    // The spare 768 - 575 = 193 rows halve to 96.5, cut to 96, which leaves 97 rows for the bottom
    // bar.
    EXPECT_EQ(viewport, (ViewportRect{1024, 575, 0, 96, 0.0f, 1.0f}));
    Rect rect;
    RenderDevice::GetViewportRect(rect);
    // The rectangle holds edges, not a size: its bottom is 96 + 575 = 671.
    EXPECT_EQ(rect, (Rect{0, 96, 1024, 671}));

    Take();
    RenderDevice::ClearFrame();
    // A device clear reaches only as far as the viewport, so the viewport is opened to the whole
    // window for it and then set back. Without that the bars would keep old pixels.
    EXPECT_THAT(Take(), ElementsAre("SetViewport(0, 0, 1024, 768, 0, 1)",
                                    "Clear(0, null, Target|ZBuffer|Stencil, 0x00000000, 1, 0)",
                                    "SetViewport(0, 96, 1024, 575, 0, 1)"));
    // Nothing drew into the depth buffer since: its clear is left out.
    RenderDevice::ClearDepthStencilFrame();
    // The viewport is still opened and set back, although no clear happens in between.
    EXPECT_THAT(Take(), ElementsAre("SetViewport(0, 0, 1024, 768, 0, 1)", "SetViewport(0, 96, 1024, 575, 0, 1)"));
    // Else it waits for a use of the depth buffer, and is then done over the
    // whole window, bars included.
    mTestDevice.State().mClearedTargets.ForgetAll();
    RenderDevice::ClearDepthStencilFrame();
    // The same two lines as before, but this time a clear is pending.
    EXPECT_THAT(Take(), ElementsAre("SetViewport(0, 0, 1024, 768, 0, 1)", "SetViewport(0, 96, 1024, 575, 0, 1)"));
    // Depth testing has to be on for the next draw to count as a use of the depth buffer.
    RenderDevice::GetDevice()->SetRenderState(eRenderZEnable, 1);
    // Stands in for a draw. The pending clear opens the viewport by itself and then restores the
    // letterboxed one, so the draw that follows still lands between the bars.
    mTestDevice.State().mClearedTargets.BeforeDraw(*RenderDevice::GetDevice());
    EXPECT_THAT(Take(), ElementsAre("SetRenderState(ZEnable, 1)", "SetViewport(0, 0, 1024, 768, 0, 1)",
                                    "Clear(0, null, ZBuffer|Stencil, 0x00000000, 1, 0)",
                                    "SetViewport(0, 96, 1024, 575, 0, 1)"));
    RenderDevice::GetViewport(viewport);
    EXPECT_EQ(viewport.y, 96);
    RenderDevice::EndViewport();

    // Without the forced aspect the viewport rectangle is the window's client area.
    mTestDevice.State().mForceAspect = false;
    RenderDevice::GetViewportRect(rect);
    EXPECT_EQ(rect, (Rect{0, 0, 1024, 768}));
}

TEST_F(ViewportTest, LetterboxAndPillarbox)
{
    struct Case {
        int width, height;
        int x, y, contentWidth, contentHeight;
    };
    // A window that is too tall gets bars above and below, one that is too wide gets them at the
    // sides: 1080 rows take 1920 columns, and (2560 - 1920) / 2 = 320. The height is cut down, so
    // even 1280 x 720 loses a row and gets 719, with its offset (720 - 719) / 2 cut to 0.
    const Case cases[] = {
        {1024, 768, 0, 96, 1024, 575},
        {2560, 1080, 320, 0, 1920, 1080},
        {1280, 720, 0, 0, 1280, 719},
    };
    mTestDevice.State().mForceAspect = true;
    for (const Case& c : cases) {
        // Starts from values no case expects, so an output that is never written shows up.
        int x = -1, y = -1, w = -1, h = -1;
        RenderDevice::LetterboxRect(c.width, c.height, x, y, w, h);
        EXPECT_EQ(x, c.x) << c.width;
        EXPECT_EQ(y, c.y) << c.width;
        EXPECT_EQ(w, c.contentWidth) << c.width;
        EXPECT_EQ(h, c.contentHeight) << c.width;
    }
}

TEST_F(ViewportTest, TargetsAndTheirStacks)
{
    Z6RenderTarget* target = RenderTargetPool::Acquire(256, 256, Z6RenderTarget::eKindColorSRGB);
    ASSERT_NE(target, nullptr);
    GfxTexture* texture = target->GetTexture().GetD3DTexture();
    // With gamma correction on, the sRGB flag in the target texture's sampler state decides
    // whether sRGB writes are enabled.
    mTestDevice.State().mGammaCorrect = true;
    // Saves the back buffer and its depth surface, which the pops below bring back.
    RenderDevice::PushRenderTarget();
    RenderDevice::PushDepthStencil();
    Take();

    // With both flags true the depth buffer is unbound and the target is cleared to the given
    // colour. With both false, as in the second call, only the target and its sRGB state are sent.
    RenderDevice::SetRenderTarget(target, true, true, 1.0f, 0.0f, 0.0f, 1.0f, 0);
    const std::string level = RecordingDevice::LabelOf(texture) + ".0";
    EXPECT_THAT(Take(), ElementsAre("SetRenderTarget(0, " + level + ")", "SetRenderState(SRGBWriteEnable, 1)",
                                    "SetDepthStencilSurface(null)", "Clear(0, null, Target, 0xFFFF0000, 0, 0)"));

    target->GetTexture().mSamplerState.SetSamplerState(Z6SamplerStateBlock::eSSSRGB, 0);
    RenderDevice::SetRenderTarget(target, false, false, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    EXPECT_THAT(Take(), ElementsAre("SetRenderTarget(0, " + level + ")", "SetRenderState(SRGBWriteEnable, 0)"));

    // Back onto the back buffer sRGB writes are on again.
    RenderDevice::PopDepthStencil();
    RenderDevice::PopRenderTarget();
    const std::vector<std::string> lines = Take();
    // Guards the indexing below. The depth surface comes first because it is popped first.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_THAT(lines[0], testing::StartsWith("SetDepthStencilSurface("));
    EXPECT_THAT(lines[1], testing::StartsWith("SetRenderTarget(0, "));
    EXPECT_EQ(lines[2], "SetRenderState(SRGBWriteEnable, 1)");
    // Popping an empty stack does nothing.
    RenderDevice::PopRenderTarget();
    RenderDevice::PopDepthStencil();
    EXPECT_THAT(Take(), IsEmpty());

    // Onto any other surface they are off.
    GfxSurface* surface = nullptr;
    // Hands out a reference, which is given back by the Release below.
    ASSERT_EQ(texture->GetSurfaceLevel(0, &surface), eResultOk);
    // Bound directly on the device, so that the push saves a surface that is not the back buffer.
    Device()->SetRenderTarget(0, surface);
    RenderDevice::PushRenderTarget();
    RenderDevice::PopRenderTarget();
    EXPECT_EQ(Take().back(), "SetRenderState(SRGBWriteEnable, 0)");
    surface->Release();
    RenderDevice::PushRenderTarget();
    Device()->SetRenderTarget(0, RenderDevice::State().mBackBufferSurface);
    RenderDevice::PopRenderTarget();

    EXPECT_FALSE(RenderDevice::SetAndClearDepthStencil(nullptr, true));
    // No target binds nothing.
    Take();
    // Both flags are true, yet a null target must not clear whatever is bound at the moment.
    RenderDevice::SetRenderTarget(nullptr, true, true, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    EXPECT_THAT(Take(), IsEmpty());
    RenderTargetPool::ReleaseTarget(target);
}

TEST_F(ViewportTest, BackBufferCopies)
{
    Z6RenderTarget* same = RenderTargetPool::Acquire(1024, 768, Z6RenderTarget::eKindColor);
    Z6RenderTarget* smaller = RenderTargetPool::Acquire(512, 256, Z6RenderTarget::eKindColor);
    ASSERT_TRUE(same && smaller);
    Take();
    EXPECT_EQ(RenderDevice::CopyBackBufferToTarget(same), eResultOk);
    // A target of another size gets a rectangle of its own size, 0 0 512 256, where the equal one
    // gets null.
    EXPECT_EQ(RenderDevice::CopyBackBufferToTarget(smaller), eResultOk);
    EXPECT_EQ(RenderDevice::CopyBackBufferToTarget(nullptr), eResultInvalidCall);
    const std::vector<std::string> lines = Device()->GetTrace().GetLines(eCallTarget);
    // The failed copy to a null target must add no third line.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines[0], testing::HasSubstr("null, " + RecordingDevice::LabelOf(same->GetTexture().GetD3DTexture())));
    EXPECT_THAT(lines[1],
                testing::HasSubstr("0 0 512 256, " + RecordingDevice::LabelOf(smaller->GetTexture().GetD3DTexture())));
}

TEST_F(ViewportTest, DrawsPassTheirArguments)
{
    // For 7 vertices the types give, in order, n, n / 2, n - 1, n / 3, n - 2 and n - 2, with
    // integer division: 7 / 2 = 3 and 7 / 3 = 2.
    EXPECT_EQ(RenderDevice::PrimitiveCount(1, 7), 7);
    EXPECT_EQ(RenderDevice::PrimitiveCount(2, 7), 3);
    EXPECT_EQ(RenderDevice::PrimitiveCount(3, 7), 6);
    EXPECT_EQ(RenderDevice::PrimitiveCount(4, 7), 2);
    EXPECT_EQ(RenderDevice::PrimitiveCount(5, 7), 5);
    EXPECT_EQ(RenderDevice::PrimitiveCount(6, 7), 5);
    // An unknown type counts as 0 primitives.
    EXPECT_EQ(RenderDevice::PrimitiveCount(7, 7), 0);
    // 1 - 2 would be negative; a count too small for one primitive must end at 0.
    EXPECT_EQ(RenderDevice::PrimitiveCount(5, 1), 0);

    struct Vertex {
        float x, y, z;
        uint32_t color;
        float u, v;
    };
    // Ties the struct to the stride of 24 expected in the trace: 12 bytes of position, 4 of
    // colour, 8 of texture coordinates.
    static_assert(sizeof(Vertex) == 24);
    const Vertex vertices[4] = {};
    ASSERT_TRUE(RenderDevice::BeginScene());
    Take();
    // Four vertices in a strip make 4 - 2 = 2 triangles.
    RenderDevice::DrawUserPrimitives(ePrimitiveTriangleStrip, 4, vertices);
    RenderDevice::EndScene();
    EXPECT_THAT(Take(), ElementsAre("SetFVF(7)", "DrawPrimitiveUP(TriangleStrip, 2, 24)", "EndScene()"));
}

// Registered with the process, never started by the device layer.
TEST(RenderDeviceCountersTest, TheDeviceLayersProfilingCountersAreRegistered)
{
    // Needs no fixture: the counters must be found by name without this test creating a device.
    for (const char* name : {"Rendering", "clearZBufferStat", "presentStat"}) {
        const PerfCounter* counter = PerfCounter::Find(name);
        ASSERT_NE(counter, nullptr) << name;
        EXPECT_EQ(counter->mCallCount, 0) << name;
    }
}

} // namespace
