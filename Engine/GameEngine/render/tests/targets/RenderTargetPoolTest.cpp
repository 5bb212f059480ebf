// The target pool on the recording device: formats and sampling of each kind,
// reuse, depth buffers, the back-buffer target and refused sizes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/gfx/GfxSurface.h"
#include "Platform/gfx/GfxTexture.h"
#include "render/targets/RenderTargetPool.h"
#include "render/targets/Z6RenderTarget.h"
#include "render/targets/Z6ZBuffer.h"
#include "render/tests/device/RenderDeviceTestSupport.h"

namespace {

using render_test::RenderDeviceTest;
using S = Z6SamplerStateBlock;

// Gives each test a windowed recording device. The pool is still empty at that point, so the
// counts below start from 0.
class RenderTargetPoolTest : public RenderDeviceTest {
protected:
    void SetUp() override
    {
        RenderDeviceTest::SetUp();
        CreateWindowed();
    }

    // Asks the device's own texture for its format instead of trusting the kind stored in the
    // target.
    static SurfaceFormat FormatOf(const Z6RenderTarget* target)
    {
        GfxSurfaceDesc desc;
        EXPECT_EQ(target->GetTexture().GetD3DTexture()->GetLevelDesc(0, desc), eResultOk);
        return desc.mFormat;
    }
};

// Acquires one target of each listed kind and compares its format, its sampler block and its
// texture type. The unlisted kinds 9 and -3 get the same format and sampling as kind 0, yet the
// target still reports the kind that was asked for.
TEST_F(RenderTargetPoolTest, KindsMakeTheirFormatsAndSampling)
{
    struct Case {
        int32_t kind;
        SurfaceFormat format;
        uint32_t address, filtered, border, srgb;
    };
    const Case cases[] = {
        {0, eFormatA8R8G8B8, S::eSSClamp, 1, 0, 0},      {1, eFormatA8R8G8B8, S::eSSClamp, 1, 0, 1},
        {2, eFormatR32F, S::eSSBorder, 0, 1, 0},         {3, eFormatA16B16G16R16F, S::eSSBorder, 1, 1, 0},
        {4, eFormatA16B16G16R16F, S::eSSClamp, 1, 0, 0}, {5, eFormatR32F, S::eSSClamp, 1, 0, 0},
        {6, eFormatA16B16G16R16F, S::eSSClamp, 1, 0, 0}, {9, eFormatA8R8G8B8, S::eSSClamp, 1, 0, 0},
        {-3, eFormatA8R8G8B8, S::eSSClamp, 1, 0, 0},
    };
    for (const Case& c : cases) {
        // None of these is given back, so each stays in use until the test ends.
        Z6RenderTarget* target = RenderTargetPool::Acquire(64, 32, c.kind);
        ASSERT_NE(target, nullptr) << c.kind;
        EXPECT_EQ(target->GetKind(), c.kind);
        EXPECT_TRUE(target->IsInUse());
        EXPECT_EQ(FormatOf(target), c.format) << c.kind;
        EXPECT_EQ(target->GetWidth(), 64);
        EXPECT_EQ(target->GetHeight(), 32);
        const Z6SamplerStateBlock& block = target->GetTexture().mSamplerState;
        EXPECT_EQ(block.GetSamplerState(S::eSSAddressU), c.address) << c.kind;
        EXPECT_EQ(block.GetSamplerState(S::eSSAddressV), c.address) << c.kind;
        EXPECT_EQ(block.GetSamplerState(S::eSSFiltered), c.filtered) << c.kind;
        EXPECT_EQ(block.GetSamplerState(S::eSSBorderColor), c.border) << c.kind;
        EXPECT_EQ(block.GetSamplerState(S::eSSSRGB), c.srgb) << c.kind;
        EXPECT_EQ(target->GetTexture().mType, Z6Texture::eTypeRenderTarget);
    }
}

// Follows one pool through reuse, the exceptions for kind 0 and the ways to empty it. The counts
// depend on the steps before them, so a new Acquire in the middle shifts those that follow.
TEST_F(RenderTargetPoolTest, GivenBackTargetsAreReusedInListOrder)
{
    Z6RenderTarget* a = RenderTargetPool::Acquire(64, 64, 1);
    Z6RenderTarget* b = RenderTargetPool::Acquire(64, 64, 1);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_FALSE(RenderTargetPool::AllFree());
    // Given back in the other order, still handed out head first.
    EXPECT_TRUE(RenderTargetPool::ReleaseTarget(b));
    EXPECT_TRUE(RenderTargetPool::ReleaseTarget(a));
    // Giving back a target that is already free, or null, returns false and changes nothing: the
    // pool still counts as all free.
    EXPECT_FALSE(RenderTargetPool::ReleaseTarget(a));
    EXPECT_FALSE(RenderTargetPool::ReleaseTarget(nullptr));
    EXPECT_TRUE(RenderTargetPool::AllFree());
    // a was made first and so stands first in the list, although b was given back before it.
    EXPECT_EQ(RenderTargetPool::Acquire(64, 64, 1), a);
    EXPECT_EQ(RenderTargetPool::Acquire(64, 64, 1), b);
    // Another kind or size is another target.
    Z6RenderTarget* other = RenderTargetPool::Acquire(64, 64, 4);
    Z6RenderTarget* wider = RenderTargetPool::Acquire(128, 64, 1);
    EXPECT_TRUE(other != a && other != b && wider != a && wider != b);
    // a, b, other and wider. The two reused targets added nothing.
    EXPECT_EQ(RenderTargetPool::GetTargetCount(), 4);

    // Kind 0 is never handed out again.
    Z6RenderTarget* plain = RenderTargetPool::Acquire(64, 64, 0);
    RenderTargetPool::ReleaseTarget(plain);
    // plain is free with the right size and kind, and still a new target is made. The old one
    // stays in the list, so the count goes from 4 to 6.
    Z6RenderTarget* plain2 = RenderTargetPool::Acquire(64, 64, 0);
    EXPECT_NE(plain2, plain);
    RenderTargetPool::ReleaseTarget(plain2);
    EXPECT_EQ(RenderTargetPool::GetTargetCount(), 6);

    // The oldest stamp, first in list order on a tie.
    EXPECT_EQ(RenderTargetPool::LeastRecentlyUsedTarget(), a);
    // Free targets go, except kind 0 ones.
    RenderTargetPool::ReleaseTarget(other);
    // other is the only free target that is not of kind 0, so just one goes, from 6 to 5. The loop
    // then checks that each one left has a reason to stay.
    RenderTargetPool::ReleaseUnusedTargets();
    EXPECT_EQ(RenderTargetPool::GetTargetCount(), 5);
    for (Z6RenderTarget* t = RenderTargetPool::GetFirstTarget(); t; t = RenderTargetPool::GetNextTarget(t))
        EXPECT_TRUE(t->IsInUse() || t->GetKind() == 0);
    // Unlike the call above, this also drops targets in use and those of kind 0, so the earlier
    // pointers must not be used after it.
    RenderTargetPool::ReleaseAll();
    EXPECT_EQ(RenderTargetPool::GetTargetCount(), 0);
    EXPECT_EQ(RenderTargetPool::LeastRecentlyUsedTarget(), nullptr);
    // An empty pool counts as all free, and has no least recently used target.
    EXPECT_TRUE(RenderTargetPool::AllFree());
}

// A free target is matched by the size stored in its texture, not by the size once asked for. The
// test writes a larger size into the texture to tell the two apart.
TEST_F(RenderTargetPoolTest, TargetsAreFoundByTheSizeTheDeviceMade)
{
    Z6RenderTarget* target = RenderTargetPool::Acquire(100, 60, 1);
    ASSERT_NE(target, nullptr);
    RenderTargetPool::ReleaseTarget(target);
    // As a device that rounds sizes up would have made it.
    target->GetTexture().mWidth = 128;
    target->GetTexture().mHeight = 64;
    // The first target now reads 128 x 64, so a request for 100 x 60 finds no match and makes
    // another.
    Z6RenderTarget* asked = RenderTargetPool::Acquire(100, 60, 1);
    EXPECT_NE(asked, target);
    RenderTargetPool::ReleaseTarget(asked);
    EXPECT_EQ(RenderTargetPool::Acquire(128, 64, 1), target);
}

// Zero, negative and too large sizes give null for colour targets and depth buffers alike, with
// one log line for each refusal. One bad side is enough, as the rows with 16 show.
TEST_F(RenderTargetPoolTest, SizesTheDeviceCannotMakeAreRefused)
{
    struct Case {
        int32_t width, height;
    };
    const Case cases[] = {{0, 16}, {16, 0}, {-5, 16}, {16, -1}, {8193, 16}, {16, 8193}, {INT32_MIN, INT32_MAX}};
    for (const Case& c : cases) {
        // Cleared for each case, so that the two lines checked below belong to this size.
        mCapture.Clear();
        EXPECT_EQ(RenderTargetPool::Acquire(c.width, c.height, 1), nullptr) << c.width << " " << c.height;
        EXPECT_EQ(RenderTargetPool::AcquireDepthBuffer(c.width, c.height, false), nullptr);
        // Stops the test before the lines are indexed when fewer than two were logged.
        ASSERT_EQ(mCapture.Lines().size(), 2u);
        EXPECT_EQ(mCapture.Lines()[0].channel, "Render");
        EXPECT_THAT(mCapture.Lines()[0].text,
                    testing::HasSubstr("cannot make a render target of " + std::to_string(c.width) + " x " +
                                       std::to_string(c.height)));
        EXPECT_THAT(mCapture.Lines()[1].text, testing::HasSubstr("cannot make a depth buffer"));
    }
    EXPECT_EQ(RenderTargetPool::GetTargetCount(), 0);
    EXPECT_EQ(RenderTargetPool::GetDepthBufferCount(), 0);

    // A failed creation leaves nothing behind.
    Device()->FailAllocations(1, eResultOutOfVideoMemory, 100);
    // Here the size is fine and the device fails instead. The result is null again, and neither
    // list may hold a half-made entry.
    EXPECT_EQ(RenderTargetPool::Acquire(64, 64, 1), nullptr);
    EXPECT_EQ(RenderTargetPool::AcquireDepthBuffer(64, 64, false), nullptr);
    EXPECT_EQ(RenderTargetPool::GetTargetCount(), 0);
    EXPECT_EQ(RenderTargetPool::GetDepthBufferCount(), 0);
}

// Depth buffers are kept apart by size and by multisampling, and are reused like colour targets.
// The last part covers EnsureDepthBuffer, which fills a pointer held by the caller.
TEST_F(RenderTargetPoolTest, DepthBuffersMatchSizeAndMultisampling)
{
    // Drops the calls recorded during setup, so the single creation expected below is the one made
    // here.
    Device()->GetTrace().Clear();
    Z6ZBuffer* a = RenderTargetPool::AcquireDepthBuffer(128, 128, false);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->GetSurface(), nullptr);
    const std::vector<std::string> made = Device()->GetTrace().GetLines(eCallCreate);
    ASSERT_EQ(made.size(), 1u);
    // Format 75: D24S8.
    EXPECT_THAT(made[0], testing::HasSubstr("CreateDepthStencilSurface(128, 128, 75, 0, 0)"));
    Z6ZBuffer* ms = RenderTargetPool::AcquireDepthBuffer(128, 128, true);
    // Same size, but multisampled, so the first buffer cannot serve.
    EXPECT_NE(ms, a);
    EXPECT_TRUE(ms->IsMultisampled());
    // This test makes no colour targets, so the depth buffers alone keep the pool from being all
    // free.
    EXPECT_FALSE(RenderTargetPool::AllFree());
    EXPECT_TRUE(RenderTargetPool::ReleaseDepthBuffer(a));
    EXPECT_FALSE(RenderTargetPool::ReleaseDepthBuffer(a));
    EXPECT_TRUE(RenderTargetPool::ReleaseDepthBuffer(ms));
    EXPECT_TRUE(RenderTargetPool::AllFree());
    EXPECT_EQ(RenderTargetPool::AcquireDepthBuffer(128, 128, false), a);
    EXPECT_EQ(RenderTargetPool::LeastRecentlyUsedDepthBuffer(), a);

    // A holder takes one only when it has none.
    Z6ZBuffer* held = nullptr;
    EXPECT_TRUE(EnsureDepthBuffer(held, 256));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->GetWidth(), 256);
    Z6ZBuffer* before = held;
    // The holder already has a buffer, so the call succeeds and the 256 wide one stays, although
    // 64 was asked for.
    EXPECT_TRUE(EnsureDepthBuffer(held, 64));
    EXPECT_EQ(held, before);
    Z6ZBuffer* refused = nullptr;
    // With nothing held and a size of 0 no buffer can be made, so the call returns false. The
    // count below stays at 3: a, ms and held.
    EXPECT_FALSE(EnsureDepthBuffer(refused, 0));
    EXPECT_EQ(RenderTargetPool::GetDepthBufferCount(), 3);
}

// The back-buffer target wraps the device's own surface and sits in the pool's list without being
// in use. It reports kind 0 but samples as sRGB, unlike a target of kind 0 made by Acquire.
TEST_F(RenderTargetPoolTest, BackBufferTargetAndDisplayPlaceholders)
{
    Z6RenderTarget* back = RenderDevice::GetBackBufferTarget();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(RenderDevice::GetBackBufferTarget(), back);
    EXPECT_EQ(back->GetKind(), 0);
    EXPECT_FALSE(back->IsInUse());
    EXPECT_EQ(back->GetTexture().GetBackBufferSurface(), RenderDevice::State().mBackBufferSurface);
    EXPECT_EQ(back->GetTexture().mSamplerState.GetSamplerState(S::eSSSRGB), 1u);
    EXPECT_EQ(back->GetTexture().mSamplerState.GetSamplerState(S::eSSAddressU), S::eSSClamp);
    // Never handed out, even for its kind and size.
    Z6RenderTarget* made =
        RenderTargetPool::Acquire(RenderDevice::State().mBackbufferWidth, RenderDevice::State().mBackbufferHeight, 0);
    EXPECT_NE(made, back);

    EXPECT_EQ(RenderDevice::GetDisplayTarget(0), nullptr);
    EXPECT_EQ(RenderDevice::GetDisplayTarget(1), nullptr);
    EXPECT_EQ(RenderDevice::GetDisplayTarget(0), nullptr);
    EXPECT_EQ(RenderDevice::GetDisplayTarget(2), nullptr);
    // The back-buffer target and made are two of these, so the four display calls added two
    // entries between them, although each call returned null.
    EXPECT_EQ(RenderTargetPool::GetTargetCount(), 4);

    RenderTargetPool::ReleaseAll();
    EXPECT_EQ(RenderTargetPool::GetTargetCount(), 0);
    // ReleaseAll dropped the back-buffer target as well; asking again makes a new one, the only
    // entry in the list.
    Z6RenderTarget* again = RenderDevice::GetBackBufferTarget();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(RenderTargetPool::GetTargetCount(), 1);
}

// Fills the pool with slot targets, a depth buffer and the back-buffer target, then changes the
// window size and presents. Afterwards the pool must be empty and the slots must fit the new size.
TEST_F(RenderTargetPoolTest, ADeviceResetReleasesTargetsAndRemakesTheSlots)
{
    ASSERT_TRUE(RenderDevice::BeginSceneTarget());
    ASSERT_NE(RenderDevice::GetSlotRenderTarget(6), nullptr);
    ASSERT_NE(RenderTargetPool::AcquireDepthBuffer(64, 64, false), nullptr);
    ASSERT_NE(RenderDevice::GetBackBufferTarget(), nullptr);
    // Without live default-pool resources the reset below would prove nothing about releasing
    // them.
    EXPECT_GT(Device()->GetLiveDefaultPoolCount(), 0u);

    const uint32_t resets = Device()->GetResetCount();
    RenderDevice::SetWindowSize(Vector2(1280.0f, 720.0f));
    RenderDevice::Present();
    // The device takes a reset only with every default-pool resource gone.
    EXPECT_EQ(Device()->GetResetCount(), resets + 1);
    EXPECT_TRUE(RenderDevice::State().mDeviceOk);
    EXPECT_EQ(RenderTargetPool::GetTargetCount(), 0);
    EXPECT_EQ(RenderTargetPool::GetDepthBufferCount(), 0);

    // Fresh records for the new size, and targets made again on demand.
    ASSERT_EQ(RenderDevice::State().mRenderTargetSlots.size(), size_t(RenderTargetSlot::kSlotCount));
    EXPECT_EQ(RenderDevice::GetSlot(0).mTarget, nullptr);
    // 512 follows from the new width of 1280; the slot-size tests give 256 for a width of 800.
    EXPECT_EQ(RenderDevice::GetSlot(1).mWidth, 512);
    // The record is there but holds no target yet, so this call makes one at the new back-buffer
    // size.
    Z6RenderTarget* scene = RenderDevice::GetSlotRenderTarget(0);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetWidth(), 1280);
    EXPECT_EQ(scene->GetHeight(), 720);
    EXPECT_NE(RenderDevice::GetBackBufferTarget(), nullptr);
}

} // namespace
