/*
 * Covers the render instance from its initial state through adding draw entries and filling in
 * missing parameter blocks to its place in the sort order. The order is tested level by level:
 * earlier criteria are made equal so that the next one has to decide.
 */
#include <gtest/gtest.h>

#include <optional>

#include "core/memory/LinearHeap.h"
#include "render/buffers/Z6VertexArray.h"
#include "render/device/RenderDevice.h"
#include "render/instances/RenderInstParameterBlock.h"
#include "render/instances/Z6RenderInst.h"

namespace {

TEST(Z6RenderInstTest, StartsWithTheDeviceDefaultsAndTheFullIndexRange)
{
    Z6RenderInst instance;
    EXPECT_EQ(instance.mKey, 0u);
    EXPECT_EQ(instance.mpEffect, nullptr);
    EXPECT_EQ(instance.mState, RenderDevice::State().mDefaultRenderStateBlock);
    EXPECT_EQ(instance.mMinIndex, 0);
    EXPECT_EQ(instance.mMaxIndex, 65535);
    for (RenderInstParameterBlock* block : instance.mpParams)
        EXPECT_EQ(block, nullptr);
}

TEST(Z6RenderInstTest, DrawEntriesAreKeptNewestFirst)
{
    // Declared before the instance, so it is destroyed after the instance whose entries were
    // pushed with it.
    LinearHeap heap(4096);
    Z6RenderInst instance;
    ASSERT_TRUE(instance.PushDrawEntry(heap, 4, 0, 10));
    ASSERT_TRUE(instance.PushDrawEntry(heap, 5, 30, 2));
    // Each push puts the new entry at the head and links it to the former head, so the list reads
    // in reverse order of the calls.
    const RenderInstDrawEntry* entry = instance.mpDrawEntries;
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->mPrimitiveType, 5);
    EXPECT_EQ(entry->mStart, 30);
    EXPECT_EQ(entry->mCount, 2);
    ASSERT_NE(entry->mpNext, nullptr);
    EXPECT_EQ(entry->mpNext->mPrimitiveType, 4);
    EXPECT_EQ(entry->mpNext->mCount, 10);
    EXPECT_EQ(entry->mpNext->mpNext, nullptr);
}

TEST(Z6RenderInstTest, ResolveDefaultsOrsTheFlagsAndFillsEmptySlots)
{
    Z6RenderInst instance;
    instance.mState.SetBlendMode(1, false);
    RenderInstParameterBlock material;
    material.mFlags = 0x4;
    RenderInstParameterBlock lights;
    lights.mFlags = 0x100;
    instance.mpParams[Z6RenderInst::eParamMaterial] = &material;
    instance.mpParams[Z6RenderInst::eParamLights] = &lights;

    // The blocks contribute 0x4 | 0x100 = 0x104 on top of the flags computed from the render
    // state.
    EXPECT_EQ(instance.ResolveDefaults(), instance.mState.ComputeFlags() | 0x104u);
    EXPECT_EQ(instance.mpParams[Z6RenderInst::eParamMaterial], &material);
    // Slots left null receive the one shared empty block, while filled slots keep their own.
    EXPECT_EQ(instance.mpParams[Z6RenderInst::eParamMatrices], &RenderInstParameterBlock::GetEmpty());
    EXPECT_EQ(instance.mpParams[Z6RenderInst::eParamScreenSpace], &RenderInstParameterBlock::GetEmpty());
}

TEST(Z6RenderInstTest, FullOrderComparesKeyStateVerticesThenTheFirstFiveHashes)
{
    RenderInstParameterBlock low, high, shadowsLow, shadowsHigh;
    low.mHash = 1;
    high.mHash = 2;
    shadowsLow.mHash = 1;
    shadowsHigh.mHash = 9;

    Z6RenderInst a, b;
    a.mKey = 1;
    b.mKey = 2;
    EXPECT_TRUE(RenderInstLess(a, b));
    EXPECT_FALSE(RenderInstLess(b, a));

    // Equal keys pass the decision on to the state block.
    b.mKey = 1;
    a.mState.mData[2] = 1;
    b.mState.mData[2] = 2;
    EXPECT_TRUE(RenderInstLess(a, b));
    b.mState = a.mState;

    // ResolveDefaults has not run, so the remaining slots are null on both sides and the
    // comparison must accept that.
    a.mpParams[Z6RenderInst::eParamLights] = &low;
    b.mpParams[Z6RenderInst::eParamLights] = &high;
    EXPECT_TRUE(RenderInstLess(a, b));
    EXPECT_FALSE(RenderInstLess(b, a));

    // Slots 5 to 7 take no part: the filing serial decides.
    b.mpParams[Z6RenderInst::eParamLights] = &low;
    // By hash a would come after b here (9 against 1); the serials 0 and 1 put it first.
    a.mpParams[Z6RenderInst::eParamShadows] = &shadowsHigh;
    b.mpParams[Z6RenderInst::eParamShadows] = &shadowsLow;
    a.mSerial = 0;
    b.mSerial = 1;
    EXPECT_TRUE(RenderInstLess(a, b));
    EXPECT_FALSE(RenderInstLess(b, a));
    // An instance must not order before itself, as standard sorting requires of a comparison.
    EXPECT_FALSE(RenderInstLess(a, a));
}

// Vertex arrays order by their serial (the one made first first), never by
// where they happen to lie in memory.
TEST(Z6RenderInstTest, VertexArraysOrderByTheirSerialNotTheirAddress)
{
    // The later slot's array is made first: lower serial, higher address.
    std::optional<Z6VertexArray> arrays[2];
    // Optionals fix the addresses in advance while leaving the order of construction free.
    arrays[1].emplace();
    arrays[0].emplace();
    // These two conditions make serial and address disagree; otherwise a comparison by address
    // would pass as well.
    ASSERT_LT(arrays[1]->GetSerial(), arrays[0]->GetSerial());
    ASSERT_GT(&*arrays[1], &*arrays[0]);
    Z6RenderInst first, second, none;
    first.mpVertices = &*arrays[1];
    second.mpVertices = &*arrays[0];
    EXPECT_TRUE(RenderInstLess(first, second));
    EXPECT_FALSE(RenderInstLess(second, first));
    // No vertices come before any.
    EXPECT_TRUE(RenderInstLess(none, first));
    EXPECT_FALSE(RenderInstLess(first, none));
}

} // namespace
