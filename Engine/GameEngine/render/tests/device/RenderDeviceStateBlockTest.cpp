/*
 * Sends render state blocks to a recording device and compares the exact call lines it logs.
 * RenderDevice keeps the last block it sent in a static cache and forwards only fields that differ
 * from it, so what a block produces depends on what went before. The fixture lends its own device
 * to that static state and makes the cache unknown again after each test. Tests therefore first
 * bring the cache to a known state, by an invalidation or by applying the default block, and then
 * check the difference.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "Platform/gfx/recording/RecordingDevice.h"
#include "render/device/RenderDevice.h"
#include "render/device/ScopedTestDevice.h"

namespace {

using Block = Z6RenderStateBlock;
using testing::ElementsAre;
using testing::IsEmpty;

class RenderDeviceStateBlockTest : public testing::Test {
protected:
    // Declared before mDevice, so destroyed after it. TearDown has taken the lent pointer back by
    // then, while mDevice still owns the device.
    ScopedTestDevice mTestDevice;
    void SetUp() override
    {
        mTestDevice.Lend(mDevice.Get());
        Block::InitFieldTable();
    }
    void TearDown() override
    {
        mTestDevice.Lend(nullptr);
        // The cache is static and outlives the fixture. Left as it was, the next test's first
        // block would be compared with this test's states and sent only in part to a new device.
        RenderDevice::InvalidateRenderStateCache();
    }

    // Returns only the calls this block caused, since the trace is emptied first. Some tests
    // ignore the result and use it just to bring the cache and the device to a known block.
    std::vector<std::string> Apply(const Block& block)
    {
        mDevice->GetTrace().Clear();
        RenderDevice::SetRenderStateBlock(block);
        return mDevice->GetTrace().TakeLines();
    }

    GfxRef<RecordingDevice> mDevice = RecordingDevice::Create();
};

// Every state in the order the device receives them, with the default
// block's values; the three separate-alpha fields the default block leaves 0
// (no value of the device) arrive as the device's defaults.
const std::vector<std::string> kDefaultBlockCalls = {
    "SetRenderState(ZEnable, 1)",
    "SetRenderState(ZFunc, 4)",
    "SetRenderState(ZWriteEnable, 0)",
    "SetRenderState(AlphaBlendEnable, 0)",
    "SetRenderState(BlendOp, 1)",
    "SetRenderState(SrcBlend, 2)",
    "SetRenderState(DestBlend, 1)",
    "SetRenderState(ColorWriteEnable, 15)",
    "SetRenderState(CullMode, 2)",
    "SetRenderState(AlphaTestEnable, 0)",
    "SetRenderState(AlphaFunc, 1)",
    "SetRenderState(AlphaRef, 0)",
    "SetRenderState(SeparateAlphaBlendEnable, 0)",
    "SetRenderState(BlendOpAlpha, 1)",
    "SetRenderState(SrcBlendAlpha, 2)",
    "SetRenderState(DestBlendAlpha, 1)",
    "SetRenderState(StencilEnable, 0)",
    "SetRenderState(StencilFail, 1)",
    "SetRenderState(StencilZFail, 1)",
    "SetRenderState(StencilPass, 1)",
    "SetRenderState(StencilFunc, 1)",
    "SetRenderState(StencilRef, 0)",
    "SetRenderState(StencilMask, 0)",
    "SetRenderState(StencilWriteMask, 0)",
    "SetRenderState(DepthBias, 0)",
};

TEST_F(RenderDeviceStateBlockTest, AfterAResetTheDefaultBlockSetsEveryStateOnceThenNothing)
{
    GfxPresentParams params;
    mDevice->GetPresentParameters(params);
    // The reset goes straight to the device, past RenderDevice, so the cache has to be invalidated
    // by hand afterwards.
    ASSERT_EQ(mDevice->Reset(params), eResultOk);
    RenderDevice::InvalidateRenderStateCache();

    EXPECT_EQ(Apply(RenderDevice::State().mDefaultRenderStateBlock), kDefaultBlockCalls);
    EXPECT_THAT(Apply(RenderDevice::State().mDefaultRenderStateBlock), IsEmpty());
    // The cache keeps the block as it was given, with its zeros, and not the defaults sent in
    // their place.
    EXPECT_EQ(RenderDevice::State().mRenderStateCache, RenderDevice::State().mDefaultRenderStateBlock);

    // A change of one field sends only its state.
    Block block = RenderDevice::State().mDefaultRenderStateBlock;
    block.SetRenderState(Block::eRSZWrite, 1);
    EXPECT_THAT(Apply(block), ElementsAre("SetRenderState(ZWriteEnable, 1)"));
    // The reserved field reaches no state.
    block.SetRenderState(Block::eRSReserved, 0);
    // The block still holds the ZWrite of 1, which the cache now has too, so any call here could
    // only come from the reserved field.
    EXPECT_THAT(Apply(block), IsEmpty());

    // Every call was one the device accepted.
    EXPECT_EQ(mDevice->GetRenderStateValue(eRenderZWriteEnable), 1u);
    EXPECT_EQ(mDevice->GetRenderStateValue(eRenderBlendOpAlpha), uint32_t(eBlendOpAdd));

    // A second invalidation sends everything again.
    RenderDevice::InvalidateRenderStateCache();
    // Without the invalidation this would send ZWriteEnable back to 0 instead of all 25 states.
    EXPECT_EQ(Apply(RenderDevice::State().mDefaultRenderStateBlock).size(), 25u);
}

// One row: one or two fields changed from the default block, and the single call that must follow.
struct Conversion {
    int mField;
    uint32_t mStored;
    int mSecondField; // -1: none
    uint32_t mSecondStored;
    std::string mCall;
};

// Stored values are not always the device's. The stencil operations and function are stored one
// lower (2 is sent as 3, 7 as 8), while ZFunc, AlphaRef and BlendOpAlpha pass unchanged. Cull
// inversion swaps 2 and 3 and leaves 1 alone.
TEST_F(RenderDeviceStateBlockTest, CullInversionStencilAndDepthBiasConversions)
{
    const Conversion conversions[] = {
        {Block::eRSCullInvert, 1, -1, 0, "SetRenderState(CullMode, 3)"},
        {Block::eRSCullMode, 3, -1, 0, "SetRenderState(CullMode, 3)"},
        {Block::eRSCullMode, 3, Block::eRSCullInvert, 1, "SetRenderState(CullMode, 2)"},
        {Block::eRSCullMode, 1, -1, 0, "SetRenderState(CullMode, 1)"},
        {Block::eRSCullMode, 1, Block::eRSCullInvert, 1, "SetRenderState(CullMode, 1)"},
        // No cull mode 0 exists: the device's own default goes instead.
        {Block::eRSCullMode, 0, -1, 0, "SetRenderState(CullMode, 3)"},
        {Block::eRSStencilFail, 2, -1, 0, "SetRenderState(StencilFail, 3)"},
        {Block::eRSStencilZFail, 7, -1, 0, "SetRenderState(StencilZFail, 8)"},
        {Block::eRSStencilPass, 3, -1, 0, "SetRenderState(StencilPass, 4)"},
        {Block::eRSStencilFunc, 7, -1, 0, "SetRenderState(StencilFunc, 8)"},
        {Block::eRSStencilFunc, 2, -1, 0, "SetRenderState(StencilFunc, 3)"},
        {Block::eRSDepthBias, 1, -1, 0, "SetRenderState(DepthBias, 9.6e-07)"},
        {Block::eRSZFunc, 8, -1, 0, "SetRenderState(ZFunc, 8)"},
        {Block::eRSAlphaRef, 200, -1, 0, "SetRenderState(AlphaRef, 200)"},
        {Block::eRSStencilWriteMask, 255, -1, 0, "SetRenderState(StencilWriteMask, 255)"},
        {Block::eRSBlendOpAlpha, 3, -1, 0, "SetRenderState(BlendOpAlpha, 3)"},
    };
    for (const Conversion& c : conversions) {
        SCOPED_TRACE(c.mCall);
        // Puts the default block back before each row, so that the previous row's fields add no
        // calls to this one.
        Apply(RenderDevice::State().mDefaultRenderStateBlock);
        Block block = RenderDevice::State().mDefaultRenderStateBlock;
        block.SetRenderState(c.mField, c.mStored);
        if (c.mSecondField >= 0)
            block.SetRenderState(c.mSecondField, c.mSecondStored);
        // Changes are judged on the stored fields, not on the converted value: cull mode 3 with
        // inversion sends CullMode 2 although the default block already left 2 on the device. Two
        // changed fields still give one call there.
        EXPECT_THAT(Apply(block), ElementsAre(c.mCall));
    }
    // The bias reaches the device as the bits of the float.
    Block biased = RenderDevice::State().mDefaultRenderStateBlock;
    biased.SetRenderState(Block::eRSDepthBias, 1);
    Apply(biased);
    // A numeric conversion to an integer would turn 9.6e-07 into 0 and lose the bias.
    EXPECT_EQ(mDevice->GetRenderStateValue(eRenderDepthBias), std::bit_cast<uint32_t>(9.6e-07f));
    EXPECT_EQ(mDevice->GetRenderStateValue(eRenderDepthBias), 0x3580D959u);
}

TEST_F(RenderDeviceStateBlockTest, SetSingleRenderStateStartsFromTheDefaultWhenTheCacheIsUnknown)
{
    mDevice->GetTrace().Clear();
    RenderDevice::SetSingleRenderState(Block::eRSZWrite, 1);
    std::vector<std::string> expected = kDefaultBlockCalls;
    // Index 2 is ZWriteEnable in the sending order of kDefaultBlockCalls; the two must move
    // together.
    expected[2] = "SetRenderState(ZWriteEnable, 1)";
    EXPECT_EQ(mDevice->GetTrace().TakeLines(), expected);

    RenderDevice::SetSingleRenderState(Block::eRSCullMode, 1);
    EXPECT_THAT(mDevice->GetTrace().TakeLines(), ElementsAre("SetRenderState(CullMode, 1)"));
    // The second call built on the cached block. Had it started from the default again, ZWrite
    // would be back at 0.
    EXPECT_EQ(RenderDevice::State().mRenderStateCache.GetRenderState(Block::eRSZWrite), 1u);
}

TEST_F(RenderDeviceStateBlockTest, WithoutADeviceNothingIsSentAndTheCacheStays)
{
    Apply(RenderDevice::State().mDefaultRenderStateBlock);
    mTestDevice.Lend(nullptr);
    Block block = RenderDevice::State().mDefaultRenderStateBlock;
    block.SetRenderState(Block::eRSZWrite, 1);
    RenderDevice::SetRenderStateBlock(block);
    // If the cache took a block that no device received, the Apply below would find no difference
    // and the state would never be sent.
    EXPECT_EQ(RenderDevice::State().mRenderStateCache, RenderDevice::State().mDefaultRenderStateBlock);
    mTestDevice.Lend(mDevice.Get());
    EXPECT_THAT(Apply(block), ElementsAre("SetRenderState(ZWriteEnable, 1)"));
}

} // namespace
