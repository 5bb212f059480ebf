// The render-target slots on the recording device: sizes, kinds, lifetimes,
// the scene target's ping-pong, slot 0's redirections and texel sizes.
#include <gtest/gtest.h>

#include "render/targets/RenderTargetPool.h"
#include "render/targets/RenderTargetSlotTable.h"
#include "render/targets/Z6RenderTarget.h"
#include "render/tests/device/RenderDeviceTestSupport.h"

namespace {

using render_test::RenderDeviceTest;

// Starts each test at 800 x 450 with an empty pool; the sizes in the tests below follow from these
// numbers unless Resize is called.
class RenderTargetSlotsTest : public RenderDeviceTest {
protected:
    void SetUp() override
    {
        RenderDeviceTest::SetUp();
        CreateWindowed(); // 800 x 450
    }
    // The records for a back buffer of this size, as a reset makes them.
    static void Resize(int width, int height)
    {
        // The size has to be stored first, since the reset builds the slot records from it.
        RenderDevice::SetBackBufferSize(width, height);
        RenderDevice::ResetResolutionState();
    }
};

// Covers each slot's size for several back buffers. The expected shadow sizes fit the longer side
// divided by 4, cut to a whole number and rounded up to a power of two: 1027 / 4 = 256 stays 256,
// while 1028 / 4 = 257 becomes 512. The row 300 x 516 shows that the height counts too, as 516 / 4
// = 129 gives 256.
TEST_F(RenderTargetSlotsTest, SlotSizesFollowTheBackBuffer)
{
    struct Case {
        int width, height;
        int shadow;  // slots 1 (and GetShadowMapSize)
        int half[2]; // slots 24 and 31
    };
    const Case cases[] = {
        {1024, 768, 256, {512, 384}}, {1280, 720, 512, {640, 360}}, {800, 450, 256, {400, 225}},
        {1365, 768, 512, {682, 384}}, {1027, 600, 256, {513, 300}}, {1028, 600, 512, {514, 300}},
        {515, 300, 128, {257, 150}},  {300, 516, 256, {150, 258}},
    };
    for (const Case& c : cases) {
        Resize(c.width, c.height);
        int w = 0, h = 0;
        RenderDevice::GetShadowMapSize(w, h);
        EXPECT_EQ(w, c.shadow) << c.width;
        EXPECT_EQ(h, c.shadow);
        for (int id = 0; id < RenderTargetSlot::kSlotCount; ++id) {
            const RenderTargetSlot& slot = RenderDevice::GetSlot(id);
            EXPECT_EQ(slot.mId, id);
            // Slots that match none of the cases below have the full size of the back buffer.
            int ew = c.width, eh = c.height;
            // Slots 1 to 4 halve from one to the next: a shadow size of 256 gives 256, 128, 64 and
            // 32.
            if (id >= 1 && id <= 4)
                ew = eh = c.shadow >> (id - 1);
            else if (id >= 11 && id <= 18)
                ew = eh = 1024;
            else if (id == 24 || id == 31) {
                // Halves are cut down to whole pixels, so a width of 1365 gives 682.
                ew = c.half[0];
                eh = c.half[1];
            }
            EXPECT_EQ(slot.mWidth, ew) << c.width << " slot " << id;
            EXPECT_EQ(slot.mHeight, eh) << c.width << " slot " << id;
        }
    }
    EXPECT_EQ(RenderDevice::State().mRenderTargetSlots.size(), size_t(RenderTargetSlot::kSlotCount));
}

// Acquires each slot's target, then ends an after-effect step and finally the scene. Transient
// slots give their target back at the first of these, the others only at the second. Both tables
// are indexed by slot id, so a new slot needs an entry in each.
TEST_F(RenderTargetSlotsTest, KindsAndLifetimes)
{
    const int kinds[RenderTargetSlot::kSlotCount] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2,
                                                     2, 2, 1, 1, 1, 1, 5, 5, 5, 1, 1, 4, 4, 1, 1, 6, 6};
    const bool transient[RenderTargetSlot::kSlotCount] = {false, true,  true,  true,  true,  true,  false, false, true,
                                                          true,  true,  false, false, false, false, false, false, false,
                                                          false, false, false, false, false, false, true,  true,  true,
                                                          true,  false, false, true,  true,  false, false};
    mTestDevice.State().mPixelShaderLevel = 2; // slot 20 at its own size
    Z6RenderTarget* targets[RenderTargetSlot::kSlotCount] = {};
    for (int id = 0; id < RenderTargetSlot::kSlotCount; ++id) {
        targets[id] = RenderDevice::GetSlotRenderTarget(id);
        ASSERT_NE(targets[id], nullptr) << id;
        EXPECT_EQ(targets[id]->GetKind(), kinds[id]) << id;
        EXPECT_EQ(targets[id]->GetWidth(), RenderDevice::GetSlot(id).mWidth) << id;
        EXPECT_EQ(IsTransientSlot(id), transient[id]) << id;
        // Asked again within the frame: the same target.
        EXPECT_EQ(RenderDevice::GetSlotRenderTarget(id), targets[id]);
        // Marked by hand, so the check after the step can see which marks were cleared.
        RenderDevice::GetSlot(id).mbRendered = true;
    }
    RenderDevice::EndAfterEffectStep(false);
    for (int id = 0; id < RenderTargetSlot::kSlotCount; ++id) {
        // One rule checked in three places: a transient slot has its target freed, its mark
        // cleared and its pointer set to null, while any other slot keeps all three.
        EXPECT_EQ(targets[id]->IsInUse(), !transient[id]) << id;
        EXPECT_EQ(RenderDevice::GetSlot(id).mbRendered, !transient[id]) << id;
        EXPECT_EQ(RenderDevice::GetSlot(id).mTarget == nullptr, transient[id]) << id;
    }
    RenderDevice::EndSceneTarget();
    EXPECT_TRUE(RenderTargetPool::AllFree());
    // The next frame takes the first free target of the kind and size.
    EXPECT_EQ(RenderDevice::GetSlotRenderTarget(7), targets[0]);
    EXPECT_EQ(RenderDevice::GetSlotRenderTarget(28), targets[28]);

    // The same slot gave kind 2 above, so the setting is looked at when the target is acquired.
    mTestDevice.State().mSoftShadows = true;
    Z6RenderTarget* soft = RenderDevice::GetSlotRenderTarget(11);
    ASSERT_NE(soft, nullptr);
    EXPECT_EQ(soft->GetKind(), Z6RenderTarget::eKindHalfFloatBorder);
}

// Slot 20 gets twice the width and height only with pixel shader level 3 and post-processing above
// low. When the doubled target cannot be made, the slot falls back to the plain size instead of
// staying empty.
TEST_F(RenderTargetSlotsTest, TheOutlineSlotIsDoubledWhereThePoolCanMakeIt)
{
    struct Case {
        int shaderLevel;
        PostProcessingQuality post;
        bool failFirst;
        int width;
    };
    const Case cases[] = {
        {3, ePostProcessingHigh, false, 1600}, {3, ePostProcessingMedium, false, 1600},
        {3, ePostProcessingLow, false, 800},   {2, ePostProcessingHigh, false, 800},
        {3, ePostProcessingHigh, true, 800},
    };
    for (const Case& c : cases) {
        mTestDevice.State().mPixelShaderLevel = c.shaderLevel;
        mTestDevice.State().mPostProcessingQuality = c.post;
        // Empties the pool, so that a doubled target from an earlier row cannot be reused; the
        // failing row needs a real allocation to fail.
        RenderTargetPool::ReleaseAll();
        if (c.failFirst)
            Device()->FailAllocations(1, eResultOutOfVideoMemory);
        Z6RenderTarget* target = RenderDevice::GetSlotRenderTarget(20);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->GetWidth(), c.width) << c.shaderLevel << " " << c.post;
        // Keeps the shape of the back buffer: 1600 * 450 / 800 = 900, and 800 gives 450.
        EXPECT_EQ(target->GetHeight(), c.width * 450 / 800);
        // A slot that still held its target would return it in the next round, whatever the new
        // settings are.
        RenderDevice::ReleaseAllSlotTargets();
    }
}

// Follows slot 0 through a frame with two targets that take turns as input and output.
// SwapSceneTarget and EndAfterEffectStep exchange the roles only when passed true.
TEST_F(RenderTargetSlotsTest, TheSceneTargetPingPongs)
{
    ASSERT_TRUE(RenderDevice::BeginSceneTarget());
    // A reference to the live record, so the null checks at the end see the changes; primary and
    // second are copies of the pointers.
    const RenderTargetSlot& slot = RenderDevice::GetSlot(0);
    Z6RenderTarget* primary = slot.mTarget;
    Z6RenderTarget* second = slot.mSecondTarget;
    ASSERT_TRUE(primary && second && primary != second);
    EXPECT_EQ(second->GetKind(), 1);
    // The scene passes draw into the second target.
    EXPECT_EQ(RenderDevice::GetSlotRenderTarget(0), second);
    RenderDevice::SwapSceneTarget(false);
    EXPECT_EQ(RenderDevice::GetSlotRenderTarget(0), second);
    RenderDevice::SwapSceneTarget(true);
    // The first after effect reads the scene and writes the primary target.
    EXPECT_EQ(RenderDevice::GetSlotInput(0), second);
    EXPECT_EQ(RenderDevice::GetSlotRenderTarget(0), primary);
    // The step wrote the primary target, so that becomes the next input and the second one is free
    // to be written.
    RenderDevice::EndAfterEffectStep(true);
    EXPECT_EQ(RenderDevice::GetSlotInput(0), primary);
    EXPECT_EQ(RenderDevice::GetSlotRenderTarget(0), second);
    RenderDevice::EndAfterEffectStep(false);
    EXPECT_EQ(RenderDevice::GetSlotInput(0), primary);

    RenderDevice::EndSceneTarget();
    EXPECT_EQ(slot.mTarget, nullptr);
    EXPECT_EQ(slot.mSecondTarget, nullptr);
    EXPECT_EQ(slot.mOther, nullptr);
    EXPECT_TRUE(RenderTargetPool::AllFree());
}

// Gives other slots a second target and takes it away again. The second target has the slot's size
// but not always its kind: slot 24 is of kind 5 and its second target of kind 1.
TEST_F(RenderTargetSlotsTest, SecondTargetsOfOtherSlots)
{
    struct Case {
        int id;
        uint32_t flags;
        int width, kind;
    };
    const Case cases[] = {{25, 0, 800, 5}, {11, 0, 1024, 3}, {6, 1, 800, 1}, {24, 0, 400, 1}};
    for (const Case& c : cases) {
        RenderDevice::AllocateSlotSecondTarget(c.id, c.flags);
        const RenderTargetSlot& slot = RenderDevice::GetSlot(c.id);
        ASSERT_NE(slot.mSecondTarget, nullptr) << c.id;
        EXPECT_EQ(slot.mSecondTarget->GetWidth(), c.width) << c.id;
        EXPECT_EQ(slot.mSecondTarget->GetKind(), c.kind) << c.id;
        // With the lowest flag bit set, the slot goes on using its first target and the second is
        // only held beside it. Without it, the second becomes the current one and the first the
        // other.
        if (c.flags & 1) {
            EXPECT_EQ(slot.mCurrent, slot.mTarget);
            EXPECT_EQ(slot.mOther, nullptr);
            EXPECT_EQ(RenderDevice::GetSlotInput(c.id), slot.mTarget);
        } else {
            EXPECT_EQ(slot.mCurrent, slot.mSecondTarget);
            EXPECT_EQ(slot.mOther, slot.mTarget);
        }
        // A new pair gives the old second target back.
        Z6RenderTarget* old = slot.mSecondTarget;
        RenderDevice::AllocateSlotSecondTarget(c.id, c.flags);
        // The same pointer comes back because the old target was free again before the new one was
        // acquired.
        EXPECT_EQ(slot.mSecondTarget, old);
        RenderDevice::ReleaseSlotSecondTarget(c.id);
        EXPECT_FALSE(old->IsInUse());
        EXPECT_EQ(slot.mCurrent, nullptr);
        // Without a pair, the slot falls back to its first target.
        EXPECT_EQ(RenderDevice::GetSlotRenderTarget(c.id), slot.mTarget);
    }
    // A pair whose second target cannot be made is no pair.
    RenderDevice::ReleaseAllSlotTargets();
    // The pool has to be empty so that both targets need an allocation; the first then succeeds
    // and the second fails.
    RenderTargetPool::ReleaseAll();
    Device()->FailAllocations(2, eResultOutOfVideoMemory);
    RenderDevice::AllocateSlotSecondTarget(6, 0);
    const RenderTargetSlot& slot = RenderDevice::GetSlot(6);
    EXPECT_EQ(slot.mSecondTarget, nullptr);
    EXPECT_EQ(slot.mOther, nullptr);
    EXPECT_EQ(RenderDevice::GetSlotRenderTarget(6), slot.mTarget);
    RenderDevice::ReleaseAllSlotTargets();
    EXPECT_TRUE(RenderTargetPool::AllFree());
}

// The switches in mSlotInputRedirect replace what slot 0 gives as input: entry 0 selects slot 6,
// entry 1 slot 7 and entry 2 the shadow light map. When entries 0 and 1 are both on, entry 0 wins.
TEST_F(RenderTargetSlotsTest, SlotZeroInputRedirections)
{
    ASSERT_TRUE(RenderDevice::BeginSceneTarget());
    RenderDevice::SwapSceneTarget(true);
    Z6RenderTarget* scene = RenderDevice::GetSlotInput(0);
    Z6RenderTarget* glow = RenderDevice::GetSlotRenderTarget(6);
    Z6RenderTarget* shadow2D = RenderDevice::GetSlotRenderTarget(7);
    mTestDevice.State().mSlotInputRedirect[1] = true;
    EXPECT_EQ(RenderDevice::GetSlotInput(0), shadow2D);
    mTestDevice.State().mSlotInputRedirect[0] = true;
    EXPECT_EQ(RenderDevice::GetSlotInput(0), glow);
    // Other slots are not redirected.
    EXPECT_EQ(RenderDevice::GetSlotInput(7), shadow2D);
    mTestDevice.State().mSlotInputRedirect[0] = mTestDevice.State().mSlotInputRedirect[1] = false;
    // No scene has shadow maps yet.
    mTestDevice.State().mSlotInputRedirect[2] = true;
    // With no map to give, the redirected input is null and does not fall back to the scene.
    EXPECT_EQ(RenderDevice::GetSlotInput(0), nullptr);
    EXPECT_EQ(RenderDevice::GetShadowLightMap(0), nullptr);
    EXPECT_EQ(RenderDevice::GetShadowLightMap(-1), nullptr);
    mTestDevice.State().mSlotInputRedirect[2] = false;
    // Turning the switches off brings the scene back, so a redirection does not alter the slot
    // itself.
    EXPECT_EQ(RenderDevice::GetSlotInput(0), scene);
    RenderDevice::EndSceneTarget();
}

// Ids outside 0 to 33 give null or false and make no target. Reading is not free of effects,
// though: GetSlotInput adds a record for the unknown id.
TEST_F(RenderTargetSlotsTest, IdsBeyondTheSlots)
{
    EXPECT_EQ(RenderDevice::GetSlotRenderTarget(35), nullptr);
    EXPECT_EQ(RenderDevice::GetSlotRenderTarget(-1), nullptr);
    EXPECT_FALSE(RenderDevice::AcquireSlotTarget(34));
    EXPECT_EQ(RenderTargetPool::GetTargetCount(), 0);
    // Reading one inserts an empty record, as any lookup does.
    EXPECT_EQ(RenderDevice::GetSlotInput(35), nullptr);
    EXPECT_EQ(RenderDevice::State().mRenderTargetSlots.size(), size_t(RenderTargetSlot::kSlotCount + 1));
    // The added record is stored under 35, but its mId is kSlotCount, 34, and not the id that was
    // looked up.
    EXPECT_EQ(RenderDevice::GetSlot(35).mId, RenderTargetSlot::kSlotCount);
    // A value that no target would publish, so it shows whether any of the three calls below wrote
    // something.
    mTestDevice.State().mTexelSize = Vector2(7.0f, 7.0f);
    RenderDevice::SetTexelSizeFromSlot(40);
    RenderDevice::SetTexelSizeFromSlot(-2);
    // A slot without a target publishes nothing either.
    RenderDevice::SetTexelSizeFromSlot(5);
    EXPECT_EQ(RenderDevice::State().mTexelSize.x, 7.0f);
    EXPECT_EQ(RenderDevice::State().mTexelSize.y, 7.0f);
}

// The published size is one over the target's width and height. At 800 x 450, slot 2 is 256 / 2 =
// 128 wide and slot 24 is 400 x 225.
TEST_F(RenderTargetSlotsTest, TexelSizesOfTheCurrentTarget)
{
    struct Case {
        int id;
        float u, v;
    };
    const Case cases[] = {
        {0, 1.0f / 800, 1.0f / 450},    {2, 1.0f / 128, 1.0f / 128},  {4, 1.0f / 32, 1.0f / 32},
        {11, 1.0f / 1024, 1.0f / 1024}, {24, 1.0f / 400, 1.0f / 225}, {31, 1.0f / 400, 1.0f / 225},
    };
    for (const Case& c : cases) {
        // The target has to be acquired first, because a slot without one leaves the texel size as
        // it was.
        ASSERT_NE(RenderDevice::GetSlotRenderTarget(c.id), nullptr);
        RenderDevice::SetTexelSizeFromSlot(c.id);
        // Compared exactly, without a tolerance, so the code must arrive at the same float as 1.0f
        // divided by the size.
        EXPECT_EQ(RenderDevice::State().mTexelSize.x, c.u) << c.id;
        EXPECT_EQ(RenderDevice::State().mTexelSize.y, c.v) << c.id;
    }
}

} // namespace
