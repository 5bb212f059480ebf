/*
 * Checks how a RenderList files instances by layer, sorts the layers named in a mask and draws
 * them through their effects. Instances come from a linear heap and the list hands back pointers
 * to them, so the heap must outlive their stay in the list. A layer has to be sorted before it
 * draws. Order is checked through the sorted keys or through a trace that the effects of a test
 * share, where their calls interleave as the list made them. The last test runs whole frames and
 * checks that repeating them leaves heap use unchanged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/memory/Heap.h"
#include "core/memory/LinearHeap.h"
#include "Platform/gfx/recording/RecordingDevice.h"
#include "render/device/RenderDevice.h"
#include "render/device/ScopedTestDevice.h"
#include "render/effects/effect/Z6Effect.h"
#include "renderobjects/lists/RenderList.h"

namespace {

// Logs what the list asks of it: "A.Begin(0)", "A.Draw(3)" (the instance's
// sequence), "A.EndPass", "A.End".
class TraceEffect : public Z6Effect {
public:
    TraceEffect(std::string name, int passes, std::vector<std::string>& trace)
        : Z6Effect(0, 0), mName(std::move(name)), mPasses(passes), mTrace(trace)
    {
    }
    int PassCount() override { return mPasses; }
    int GetPassCount() override { return mPasses; }
    bool IsValid() override { return true; }
    void BeginPass(int pass) override { mTrace.push_back(mName + ".Begin(" + std::to_string(pass) + ")"); }
    void RenderInstance(const Z6RenderInst& instance, int layer) override
    {
        // Applies the instance's own state as part of the draw, so a test can check that the list
        // puts the default block back afterwards.
        RenderDevice::SetRenderStateBlock(instance.mState);
        // Logs the low 22 bits of the key, then the layer: key 5 on layer 14 gives "A.Draw(5,
        // 14)".
        mTrace.push_back(mName + ".Draw(" + std::to_string(instance.mKey & 0x3FFFFF) + ", " + std::to_string(layer) +
                         ")");
    }
    void EndPass() override { mTrace.push_back(mName + ".EndPass"); }
    void End() override { mTrace.push_back(mName + ".End"); }

private:
    std::string mName;
    int mPasses;
    // Held by reference, so the vector must be declared before the effects that write to it.
    std::vector<std::string>& mTrace;
};

class RenderListTest : public testing::Test {
protected:
    ScopedTestDevice mTestDevice;
    // The setting is static and outlives the fixture; resetting it keeps a test that turns it on
    // from changing the layer 14 order in later ones.
    void TearDown() override { RenderDevice::SetAutomaticAlphaSort(false); }

    // The order of calls is the filing order the tests rely on. Without an effect the instance
    // still counts and sorts, but draws no trace line.
    Z6RenderInst* File(int layer, uint64_t key, Z6Effect* effect = nullptr)
    {
        Z6RenderInst* instance = mHeap.New<Z6RenderInst>();
        instance->mKey = key;
        instance->mpEffect = effect;
        EXPECT_TRUE(mList.AddInstance(layer, instance));
        return instance;
    }
    // Gives an empty vector for a layer with no sorted array. The loop stops at the instance
    // count, so the end marker is left out.
    std::vector<uint64_t> SortedKeys(int layer)
    {
        std::vector<uint64_t> keys;
        Z6RenderInst* const* sorted = mList.GetSortedLayer(layer);
        for (int i = 0; sorted && i < mList.GetInstanceCount(layer); ++i)
            keys.push_back(sorted[i]->mKey);
        return keys;
    }

    // Declared before the list, so it is destroyed after it.
    LinearHeap mHeap{64 * 1024};
    RenderList mList;
};

TEST_F(RenderListTest, FilesByLayerCountsByMaskAndClears)
{
    File(3, 1);
    File(3, 2);
    File(14, 3);
    EXPECT_EQ(mList.GetInstanceCount(3), 2);
    EXPECT_EQ(mList.CountInstances(1u << 3 | 1u << 14), 3);
    EXPECT_EQ(mList.CountInstances(1u << 1 | 1u << 2), 0);
    EXPECT_EQ(mList.GetLayerHead(3)->mKey, 2u); // newest first

    // May live on the stack, since both calls refuse it and the list never holds it.
    Z6RenderInst stray;
    EXPECT_FALSE(mList.AddInstance(27, &stray));
    EXPECT_FALSE(mList.AddInstance(-1, &stray));

    // Sorting every layer still leaves an empty one, such as 4, without a sorted array.
    mList.SortLayers(mHeap, RenderList::kAllLayers);
    EXPECT_NE(mList.GetSortedLayer(3), nullptr);
    EXPECT_EQ(mList.GetSortedLayer(4), nullptr);
    mList.Clear();
    EXPECT_EQ(mList.CountInstances(RenderList::kAllLayers), 0);
    EXPECT_EQ(mList.GetLayerHead(3), nullptr);
    EXPECT_EQ(mList.GetSortedLayer(3), nullptr);
}

TEST_F(RenderListTest, SortsEachLayerByItsRuleWithTheEndMarkerLast)
{
    for (int layer : {0, 3, 14})
        for (uint64_t key : {5, 1, 4, 2})
            File(layer, key);
    mList.SortLayers(mHeap, 1u << 0 | 1u << 3 | 1u << 14);
    EXPECT_EQ(SortedKeys(0), (std::vector<uint64_t>{1, 2, 4, 5}));
    EXPECT_EQ(SortedKeys(3), (std::vector<uint64_t>{1, 2, 4, 5}));
    // The alpha layer keeps filing order while the automatic sort is off.
    EXPECT_EQ(SortedKeys(14), (std::vector<uint64_t>{5, 1, 4, 2}));
    // Index 4 is one past the four filed instances. Both layers end in the same marker object,
    // which has no effect.
    const Z6RenderInst* endMarker = mList.GetSortedLayer(3)[4];
    EXPECT_EQ(mList.GetSortedLayer(0)[4], endMarker);
    EXPECT_EQ(endMarker->mpEffect, nullptr);

    // The render setting as device creation reads it.
    RenderDevice::SetAutomaticAlphaSort(true);
    // The layer is sorted a second time without refiling, which shows that the setting is read
    // when sorting.
    mList.SortLayer(mHeap, 14);
    EXPECT_EQ(SortedKeys(14), (std::vector<uint64_t>{1, 2, 4, 5}));
}

// The layer's head is its newest instance, so ties taken in plain list order would come out
// reversed. The fifty 3s fill places 0 to 49 and the 7s follow from 50, in the order they were
// filed.
TEST_F(RenderListTest, EqualKeysSortInFilingOrder)
{
    std::vector<std::string> trace;
    TraceEffect effect("A", 1, trace);
    std::vector<Z6RenderInst*> filed;
    for (int i = 0; i < 50; ++i)
        filed.push_back(File(0, 7, &effect));
    for (int i = 0; i < 50; ++i)
        File(0, 3);
    mList.SortLayer(mHeap, 0);
    Z6RenderInst* const* sorted = mList.GetSortedLayer(0);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(sorted[50 + i], filed[size_t(i)]) << i;
}

TEST_F(RenderListTest, DrawsEachEffectRunPassMajorThenTheDefaultBlock)
{
    GfxRef<RecordingDevice> device = RecordingDevice::Create();
    mTestDevice.Lend(device.Get());
    std::vector<std::string> trace;
    TraceEffect a("A", 2, trace), b("B", 1, trace);
    // Layer 14 keeps filing order: A, A, B, none, A.
    File(14, 1, &a);
    File(14, 2, &a);
    File(14, 3, &b);
    File(14, 4, nullptr);
    Z6RenderInst* last = File(14, 5, &a);
    last->mState.SetBlendMode(1, false);
    mList.SortLayers(mHeap, 1u << 14);
    // Layer 3 is in the mask but holds nothing and adds no lines. A's last instance is a run of
    // its own because filing order keeps it apart from the first two.
    mList.DrawLayers(1u << 14 | 1u << 3);

    EXPECT_EQ(trace, (std::vector<std::string>{"A.Begin(0)", "A.Draw(1, 14)", "A.Draw(2, 14)", "A.EndPass",
                                               "A.Begin(1)", "A.Draw(1, 14)", "A.Draw(2, 14)", "A.EndPass",
                                               "A.End",      "B.Begin(0)",    "B.Draw(3, 14)", "B.EndPass",
                                               "B.End",      "A.Begin(0)",    "A.Draw(5, 14)", "A.EndPass",
                                               "A.Begin(1)", "A.Draw(5, 14)", "A.EndPass",     "A.End"}));
    EXPECT_EQ(RenderDevice::State().mRenderStateCache, RenderDevice::State().mDefaultRenderStateBlock);
    // The device belongs to this test, so it is withdrawn before it goes, and the cached state set
    // while it was lent is dropped.
    mTestDevice.Lend(nullptr);
    RenderDevice::InvalidateRenderStateCache();
}

TEST_F(RenderListTest, FullOrderGroupsEqualKeysByEffect)
{
    std::vector<std::string> trace;
    TraceEffect a("A", 1, trace), b("B", 1, trace);
    File(3, 0, &b);
    File(3, 0, &a);
    File(3, 0, &b);
    File(3, 0, &a);
    // With every key 0, only the effect can decide the order: B, A, B, A becomes A, A, B, B, and
    // each effect begins and ends once.
    mList.SortLayer(mHeap, 3);
    mList.DrawLayer(3);
    // A was made first, so its serial sorts first.
    EXPECT_EQ(trace, (std::vector<std::string>{"A.Begin(0)", "A.Draw(0, 3)", "A.Draw(0, 3)", "A.EndPass", "A.End",
                                               "B.Begin(0)", "B.Draw(0, 3)", "B.Draw(0, 3)", "B.EndPass", "B.End"}));
}

// Layer 5 holds an instance but was never sorted; the other layers are empty.
TEST_F(RenderListTest, AnUnsortedOrEmptyLayerDrawsNothing)
{
    std::vector<std::string> trace;
    TraceEffect a("A", 1, trace);
    File(5, 0, &a);
    mList.DrawLayers(RenderList::kAllLayers);
    EXPECT_TRUE(trace.empty());
}

} // namespace

namespace {

// One frame of 1000 instances over three effects, as the frame driver runs it.
void RunFrame(LinearHeap& heap, RenderList& list, std::array<Z6Effect*, 3> effects)
{
    for (int i = 0; i < 1000; ++i) {
        Z6RenderInst* instance = heap.New<Z6RenderInst>();
        ASSERT_NE(instance, nullptr);
        instance->SetSortKey(3, i % 7, i, float(i % 100), false);
        instance->mpEffect = effects[size_t(i % 3)];
        instance->PushDrawEntry(heap, 4, 0, 12);
        instance->ResolveDefaults();
        // Odd instances go to layer 3 and even ones to layer 14, 500 each.
        list.AddInstance(i % 2 ? 3 : 14, instance);
    }
    list.SortLayers(heap, 1u << 3 | 1u << 14);
    list.DrawLayers(1u << 3 | 1u << 14);
    // The list is emptied before the heap is reset, as it still points at instances in that
    // memory.
    list.Clear();
    heap.Reset();
}

TEST(RenderListFrameTest, ASteadyFrameTakesNothingFromTheGeneralHeap)
{
    std::vector<std::string> trace;
    // Reserved up front, and clearing keeps the capacity, so the vector itself does not grow
    // during the measured frames.
    trace.reserve(100000);
    TraceEffect a("A", 1, trace), b("B", 2, trace), c("C", 1, trace);
    LinearHeap heap(256 * 1024);
    RenderList list;
    // The first frame lets the heap take the pages it needs; the baseline is read only after it.
    RunFrame(heap, list, {&a, &b, &c});
    const int pages = heap.GetPageCount();
    const int64_t bytes = Heap::GetAllocatedBytes();
    for (int frame = 0; frame < 3; ++frame) {
        // Leaves only the last frame's lines to count: A draws 334, B 333 twice and C 333, which
        // makes 1333.
        trace.clear();
        RunFrame(heap, list, {&a, &b, &c});
    }
    EXPECT_EQ(heap.GetPageCount(), pages);
    EXPECT_EQ(Heap::GetAllocatedBytes(), bytes);
    // Every instance drawn once per pass of its effect (B, every third, twice).
    EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                            [](const std::string& line) { return line.find(".Draw(") != std::string::npos; }),
              1333);
}

} // namespace
