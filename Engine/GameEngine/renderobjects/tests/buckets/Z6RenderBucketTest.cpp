#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memory/LinearHeap.h"
#include "Platform/gfx/GfxSurface.h"
#include "Platform/gfx/GfxTexture.h"
#include "render/targets/RenderTargetPool.h"
#include "render/targets/Z6RenderTarget.h"
#include "render/targets/Z6ZBuffer.h"
#include "render/tests/device/RenderDeviceTestSupport.h"
#include "renderobjects/buckets/Z6RenderBucket.h"
#include "renderobjects/lists/RenderList.h"

namespace {

using testing::HasSubstr;

// The viewport override of the tests below: 100 x 50 at (10, 20).
ViewportRect OverrideArea()
{
    ViewportRect area;
    area.x = 10;
    area.y = 20;
    area.width = 100;
    area.height = 50;
    return area;
}

class RenderBucketTest : public render_test::RenderDeviceTest {
protected:
    void SetUp() override
    {
        RenderDeviceTest::SetUp();
        mpPrefs->SetKeyValue<Vector2>("Window Size", Vector2(1024.0f, 768.0f), true);
        CreateWindowed();
        mpTarget = RenderTargetPool::Acquire(512, 512, Z6RenderTarget::eKindColor);
        ASSERT_NE(mpTarget, nullptr);
        ASSERT_NE(mpTarget->GetTexture().GetD3DTexture(), nullptr);
        mpTarget->GetTexture().GetD3DTexture()->GetSurfaceLevel(0, &mpSurface);
        Device()->GetTrace().Clear();
    }
    void TearDown() override
    {
        mpSurface->Release();
        RenderTargetPool::ReleaseTarget(mpTarget);
        RenderDeviceTest::TearDown();
    }

    std::vector<std::string> Lines(RecordedCallKind kind) { return Device()->GetTrace().GetLines(kind); }
    static int Count(const std::vector<std::string>& lines, const std::string& part)
    {
        int n = 0;
        for (const std::string& line : lines)
            n += line.find(part) != std::string::npos;
        return n;
    }

    LinearHeap mHeap{16 * 1024};
    RenderList mList;
    Z6RenderTarget* mpTarget = nullptr;
    GfxSurface* mpSurface = nullptr;
};

// Under multisampling a pass into a target that does not render direct goes
// to the back buffer and reaches the target only on resolve.
TEST_F(RenderBucketTest, AMultisampledPassDrawsInTheBackBufferAndCopiesOnResolveOnly)
{
    RenderDevice::SetMultisampleQuality(1);
    const std::string backBuffer = RecordingDevice::LabelOf(RenderDevice::State().mBackBufferSurface);
    for (bool resolve : {false, true}) {
        SCOPED_TRACE(resolve);
        Device()->GetTrace().Clear();
        Z6RenderBucket bucket(mHeap, mpTarget, false, nullptr);
        bucket.AddRenderList(mList).EnableLayer(3);
        EXPECT_TRUE(bucket.Render(resolve));
        const std::vector<std::string> targets = Lines(eCallTarget);
        EXPECT_EQ(Count(targets, "SetRenderTarget(0, " + backBuffer), 1);
        EXPECT_EQ(Count(targets, "StretchRect"), resolve ? 1 : 0);
        if (resolve) {
            EXPECT_EQ(Count(targets, "0 0 512 512, " + RecordingDevice::LabelOf(mpSurface)), 1);
        }
        EXPECT_EQ(bucket.GetManagerPassCount(), 0);
    }

    // Rendering direct, or without multisampling, binds the target itself.
    for (int quality : {1, 0}) {
        RenderDevice::SetMultisampleQuality(quality);
        Device()->GetTrace().Clear();
        Z6RenderBucket bucket(mHeap, mpTarget, quality == 1, nullptr);
        bucket.AddRenderList(mList);
        EXPECT_TRUE(bucket.Render(true));
        EXPECT_FALSE(bucket.IsResolvePending());
        EXPECT_EQ(Count(Lines(eCallTarget), "SetRenderTarget(0, " + RecordingDevice::LabelOf(mpSurface)), 1);
        EXPECT_EQ(Count(Lines(eCallTarget), "StretchRect"), 0);
    }
}

TEST_F(RenderBucketTest, ClearsWhatItIsAskedToInTheOverrideWhenSet)
{
    struct Case {
        bool target, depth, override;
        std::vector<std::string> clears;
    };
    const Case cases[] = {
        {true, false, false, {"Clear(0, null, Target, 0x00000000, 1, 0)"}},
        {false, true, false, {"Clear(0, null, ZBuffer|Stencil, 0x00000000, 1, 0)"}},
        {true,
         true,
         true,
         {"Clear(1, 10 20 110 70, Target, 0xFF0000FF, 1, 0)",
          "Clear(1, 10 20 110 70, ZBuffer|Stencil, 0x00000000, 1, 0)"}},
    };
    ViewportRect area = OverrideArea();
    for (const Case& c : cases) {
        Device()->GetTrace().Clear();
        Z6RenderBucket bucket(mHeap, mpTarget, true, c.override ? &area : nullptr);
        bucket.mbClearTarget = c.target;
        bucket.mbClearDepth = c.depth;
        if (c.override)
            bucket.SetClearColor(Color(0.0f, 0.0f, 1.0f, 1.0f));
        bucket.AddRenderList(mList);
        EXPECT_TRUE(bucket.Render(false));
        std::vector<std::string> clears;
        for (const std::string& line : Device()->GetTrace().GetLines())
            if (line.rfind("Clear(", 0) == 0)
                clears.push_back(line);
        EXPECT_EQ(clears, c.clears) << c.target << c.depth;
    }
}

// A target with a depth buffer of its own (a shadow map's) is cleared with
// it in one clear when the depth buffer covers the target: a colour clear
// alone would take the depth buffer out of the framebuffer first. A smaller
// depth buffer, or an area of the target, gets a clear each.
TEST_F(RenderBucketTest, ATargetAndItsOwnDepthBufferAreClearedTogetherWhereItCoversTheTarget)
{
    struct Case {
        int32_t depthSize;
        bool override;
        std::vector<std::string> clears;
    };
    const Case cases[] = {
        {512, false, {"Clear(0, null, Target|ZBuffer|Stencil, 0xFFFFFFFF, 1, 0)"}},
        {1024, false, {"Clear(0, null, Target|ZBuffer|Stencil, 0xFFFFFFFF, 1, 0)"}},
        {256, false, {"Clear(0, null, Target, 0xFFFFFFFF, 1, 0)", "Clear(0, null, ZBuffer|Stencil, 0x00000000, 1, 0)"}},
        {512,
         true,
         {"Clear(1, 10 20 110 70, Target, 0xFFFFFFFF, 1, 0)",
          "Clear(1, 10 20 110 70, ZBuffer|Stencil, 0x00000000, 1, 0)"}},
    };
    ViewportRect area = OverrideArea();
    for (const Case& c : cases) {
        Z6ZBuffer depth;
        ASSERT_TRUE(depth.Create(c.depthSize, c.depthSize, false));
        Device()->GetTrace().Clear();
        Z6RenderBucket bucket(mpTarget, &depth, c.override ? &area : nullptr);
        bucket.SetClearColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
        bucket.mbClearTarget = true;
        bucket.mbClearDepth = true;
        bucket.AddRenderList(mList);
        EXPECT_TRUE(bucket.Render(false));
        std::vector<std::string> clears;
        for (const std::string& line : Device()->GetTrace().GetLines())
            if (line.rfind("Clear(", 0) == 0)
                clears.push_back(line);
        EXPECT_EQ(clears, c.clears) << c.depthSize << " " << c.override;
        EXPECT_EQ(Count(Lines(eCallTarget), "SetDepthStencilSurface(" + RecordingDevice::LabelOf(depth.GetSurface())),
                  1)
            << c.depthSize << " " << c.override;
    }
}

// Each pass runs in its own viewport, pushed and popped, even with no layer
// enabled; a layer before any list is lost; an empty bucket draws nothing.
TEST_F(RenderBucketTest, EveryPassPushesAndPopsItsViewport)
{
    Z6RenderBucket empty(mHeap, mpTarget, true, nullptr);
    empty.EnableLayer(3);
    EXPECT_FALSE(empty.Render(true));
    EXPECT_TRUE(Device()->GetTrace().GetLines().empty());

    ViewportRect area = OverrideArea();
    Z6RenderBucket bucket(mHeap, mpTarget, true, &area);
    bucket.AddRenderList(mList);
    bucket.AddRenderList(mList);
    EXPECT_EQ(bucket.GetManagerPassCount(), 2);
    EXPECT_TRUE(bucket.Render(false));
    // Set-up's full target and back (the bound target's own viewport, the
    // old one being too large for it); then each pass's viewport and back.
    const std::vector<std::string> viewports = Lines(eCallViewport);
    ASSERT_EQ(viewports.size(), 6u);
    EXPECT_THAT(viewports[0], HasSubstr("(0, 0, 512, 512"));
    for (size_t pass : {2u, 4u}) {
        EXPECT_THAT(viewports[pass], HasSubstr("(10, 20, 100, 50")) << pass;
        EXPECT_THAT(viewports[pass + 1], HasSubstr("(0, 0, 512, 512")) << pass;
    }
}

} // namespace
