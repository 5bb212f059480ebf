/*
 * Covers what RenderDevice and its helpers keep between calls: scene state, bound textures,
 * transforms, occlusion queries, debug fonts and display modes. Many tests make a call and then
 * compare the cached value with what reached the test device or its trace. Several also request a
 * reset and call Present, because a reset drops device objects and the caches must follow.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/gfx/GfxTexture.h"
#include "render/device/ReportD3DAllocFailure.h"
#include "render/device/Z6OcclusionQuery.h"
#include "render/resources/Z6RenderResource.h"
#include "render/tests/device/RenderDeviceTestSupport.h"
#include "render/textures/Z6Texture.h"

namespace {

using render_test::RenderDeviceTest;
using testing::ElementsAre;
using testing::IsEmpty;

class SceneTest : public RenderDeviceTest {
protected:
    void SetUp() override
    {
        RenderDeviceTest::SetUp();
        CreateWindowed();
    }
    void TearDown() override
    {
        // A test may stop with a scene open, so it is closed while the device still exists.
        // EndScene without an open scene does nothing, as the first test shows.
        RenderDevice::EndScene();
        RenderDevice::EndViewport();
        RenderDeviceTest::TearDown();
    }
};

TEST_F(SceneTest, ASecondBeginSceneIsRefusedWithoutCallingTheDevice)
{
    EXPECT_TRUE(RenderDevice::BeginScene());
    EXPECT_FALSE(RenderDevice::BeginScene());
    EXPECT_TRUE(Device()->IsInScene());
    RenderDevice::EndScene();
    EXPECT_FALSE(RenderDevice::IsInScene());
    RenderDevice::EndScene();
    // Two calls of each kind leave one line of each: RenderDevice tracks the scene itself and
    // stops the surplus calls before they reach the device.
    EXPECT_THAT(Device()->GetTrace().GetLines(eCallScene), ElementsAre("BeginScene()", "EndScene()"));
}

TEST_F(SceneTest, AllocationFailuresAreReportedAndMemoryReclaimed)
{
    EXPECT_TRUE(ReportD3DAllocFailure(eResultOutOfMemory, 4096));
    const std::vector<velmora_test::ConsoleLine> lines = mCapture.Lines();
    // Guards the indexing below, since the report is checked by position.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], (velmora_test::ConsoleLine{
                            0, "Render", "*** D3D allocation of 4096 bytes failed.  This is NOT a fatal error."}));
    // The device's own static resources (the full-screen quads) are counted.
    const std::string usage =
        "    Vram usage is currently at " + std::to_string(Z6RenderResource::GetVramTotal()) + " / 0 bytes";
    EXPECT_EQ(lines[1], (velmora_test::ConsoleLine{0, "Render", usage}));
    // The cache was asked for twice the size.
    EXPECT_THAT(ConsoleTexts(), testing::Contains(testing::HasSubstr("(8192 bytes requested)")));

    mCapture.Clear();
    // Only eResultOutOfMemory is handled. Even running out of video memory returns false, prints
    // nothing and reclaims nothing.
    for (GfxResult other : {eResultOutOfVideoMemory, eResultInvalidCall, eResultDeviceLost, eResultOk})
        EXPECT_FALSE(ReportD3DAllocFailure(other, 4096));
    EXPECT_THAT(mCapture.Lines(), IsEmpty());
    EXPECT_STREQ(GetD3DErrorText(eResultInvalidCall), "Unknown Error");
}

TEST_F(SceneTest, TheStageCacheIgnoresStagesPastFifteen)
{
    GfxTexture* texture = nullptr;
    // A managed texture, unlike a default-pool one, does not stand in the way of the reset further
    // down, so the test can hold it until the end.
    ASSERT_EQ(Device()->CreateTexture(4, 4, 1, 0, eFormatA8R8G8B8, ePoolManaged, &texture), eResultOk);
    Device()->GetTrace().Clear();
    RenderDevice::SetBaseTexture(16, texture);
    // Valid stages are 0 to 15, so 16 must be dropped before it reaches either the cache or the
    // device.
    EXPECT_THAT(Device()->GetTrace().GetLines(), IsEmpty());
    RenderDevice::SetBaseTexture(15, texture);
    EXPECT_EQ(RenderDevice::GetBoundTexture(15), texture);
    EXPECT_EQ(Device()->GetBoundTexture(15), texture);
    // No texture samples the static black one.
    RenderDevice::SetBaseTexture(15, nullptr);
    // The device is given a real texture for null, so a stage without one reads black instead of
    // whatever was bound before.
    EXPECT_EQ(Device()->GetBoundTexture(15), RenderDevice::State().mBlackTexture->GetD3DTexture());
    // A reset unbinds the stages, and the cache follows.
    RenderDevice::SetBaseTexture(3, texture);
    mTestDevice.State().mResetRequested = true;
    RenderDevice::Present();
    EXPECT_EQ(RenderDevice::GetBoundTexture(3), nullptr);
    texture->Release();
}

TEST_F(SceneTest, TransformsAreCachedAndSent)
{
    // A scale by 2 with the translation 1, 2, 3 in elements 12 to 14, which is where the checks
    // below look.
    const float m[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};
    RenderDevice::SetWorldTransform(m);
    RenderDevice::SetViewTransform(m);
    RenderDevice::SetProjectionTransform(m);
    // The trace is not cleared first, so this also needs device creation to leave no state lines
    // behind.
    EXPECT_EQ(Device()->GetTrace().Count(eCallState), 3);
    // This matrix is merely stored: the count stays at 3.
    RenderDevice::SetCachedMatrix(m);
    EXPECT_EQ(Device()->GetTrace().Count(eCallState), 3);
    for (const float* cached : {RenderDevice::GetWorldTransform(), RenderDevice::GetViewTransform(),
                                RenderDevice::GetProjectionTransform(), RenderDevice::GetCachedMatrix()})
        EXPECT_EQ(cached[12], 1.0f);
    EXPECT_EQ(Device()->GetTransform(eTransformProjection)[14], 3.0f);
    RenderDevice::SetGamma(2.2f);
    EXPECT_EQ(RenderDevice::GetGamma(), 2.2f);
}

TEST_F(SceneTest, OcclusionQueriesComeBackAfterAReset)
{
    std::unique_ptr<Z6OcclusionQuery> query(CreateOcclusionQuery());
    // The cast gives access to the underlying device query, which the general interface does not
    // expose.
    auto* d3d = static_cast<Z6OcclusionQuery_D3D*>(query.get());
    // The device query is made by the first Begin, not by creation. Until then there is nothing to
    // wait for, so the result counts as ready and reads kNoResult.
    EXPECT_EQ(d3d->GetQuery(), nullptr);
    EXPECT_EQ(query->GetResult(), Z6OcclusionQuery::kNoResult);
    EXPECT_TRUE(query->IsResultReady());

    Device()->SetOcclusionResult(1234, 2);
    query->Begin();
    ASSERT_NE(d3d->GetQuery(), nullptr);
    query->End();
    EXPECT_FALSE(query->IsResultReady());
    // The poll just before said not ready, yet GetResult delivers the count and not kNoResult, so
    // a caller need not poll first.
    EXPECT_EQ(query->GetResult(), 1234u);
    EXPECT_TRUE(query->IsResultReady());

    // The reset drops the device query; the next Begin makes one.
    mTestDevice.State().mResetRequested = true;
    RenderDevice::Present();
    ASSERT_EQ(Device()->GetResetCount(), 1u);
    // The query object outlives the reset and can be used again without being recreated by its
    // owner.
    EXPECT_EQ(d3d->GetQuery(), nullptr);
    query->Begin();
    EXPECT_NE(d3d->GetQuery(), nullptr);
}

TEST_F(SceneTest, DebugFontsAreKeptByNameAndSize)
{
    DebugFontRecord* arial = GetDebugFont("Arial", 12);
    EXPECT_EQ(GetDebugFont("Arial", 12), arial);
    DebugFontRecord* larger = GetDebugFont("Arial", 14);
    EXPECT_NE(larger, arial);
    EXPECT_EQ(larger->mSize, 14);
    // Three lookups made two records, since the repeated name and size returned the existing one.
    EXPECT_EQ(GetDebugFontCount(), 2);
    // A reset drops them.
    mTestDevice.State().mResetRequested = true;
    RenderDevice::Present();
    // Records fetched before a reset are gone after it, so a font has to be looked up again rather
    // than kept.
    EXPECT_EQ(GetDebugFontCount(), 0);
}

TEST_F(SceneTest, AntialiasingPreference)
{
    struct Case {
        int stored;
        int read;
    };
    // A stored -1 is a special case that reads as 1. Other values are limited to the range from 0
    // to kMaxAntialiasingQuality, so -2 gives 0.
    for (Case c :
         {Case{-1, 1}, Case{0, 0}, Case{3, 3}, Case{-2, 0}, Case{1 << 30, RenderDevice::kMaxAntialiasingQuality}}) {
        mpPrefs->SetKeyValue<int>("Fullscreen anti-aliasing quality", c.stored, true);
        EXPECT_EQ(RenderDevice::GetAntialiasingQuality(), c.read) << c.stored;
    }
    mpPrefs->RemoveKey("Fullscreen anti-aliasing quality");
    // With no stored key the answer is 0, not the 1 that a stored -1 gives.
    EXPECT_EQ(RenderDevice::GetAntialiasingQuality(), 0);
}

TEST_F(SceneTest, DisplayModes)
{
    Adapter().mModes = {{1024, 768, 60, eFormatX8R8G8B8},
                        {1024, 768, 75, eFormatX8R8G8B8},
                        {1024, 600, 60, eFormatR5G6B5},
                        {1024, 600, 60, eFormatX8R8G8B8},
                        {800, 600, 60, eFormatX8R8G8B8}};
    DCArray<Vector2> modes;
    RenderDevice::GetDisplayResolutions(modes);
    // Five modes give three sizes, because modes that differ just in refresh rate or format count
    // once.
    ASSERT_EQ(modes.GetSize(), 3);
    EXPECT_EQ(modes[1].y, 600.0f);
    EXPECT_TRUE(RenderDevice::IsResolutionSupported(800, 600));
    EXPECT_FALSE(RenderDevice::IsResolutionSupported(800, 601));

    // Both arguments are read and then overwritten. 1024 x 768 is off by 24 and 68, closer than
    // 1024 x 600, which is off by 24 and 100.
    float width = 1000.0f, height = 700.0f;
    RenderDevice::FindNearestDisplayMode(width, height);
    EXPECT_EQ(width, 1024.0f);
    EXPECT_EQ(height, 768.0f);
    // With no modes to choose from, the request is kept but cut to whole pixels: 1000.7 becomes
    // 1000, where rounding would give 1001.
    Adapter().mModes.clear();
    width = 1000.7f;
    height = 700.2f;
    RenderDevice::FindNearestDisplayMode(width, height);
    EXPECT_EQ(width, 1000.0f);
    EXPECT_EQ(height, 700.0f);
}

} // namespace
