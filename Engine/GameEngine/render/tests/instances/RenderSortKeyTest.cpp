/*
 * Pins down the 64-bit key that sorts render instances: how group, layer, depth and sequence are
 * packed, and that comparing two keys as plain integers gives the intended order. Expected keys
 * are assembled independently by a small helper, so a change of bit layout or scaling shows up as
 * a mismatch.
 */
#include <gtest/gtest.h>

#include <limits>

#include "render/instances/RenderSortKey.h"

namespace {

struct KeyRow {
    int mGroup, mLayer, mSequence;
    float mDepth;
    bool mFarFirst;
    uint64_t mKey;
};

// Group takes bits 62 to 63, layer 46 to 61, depth 22 to 45 and sequence 0 to 21. Nothing is
// masked, so an oversized argument would spill into the field above.
constexpr uint64_t Key(uint64_t group, uint64_t layer, uint64_t depth, uint64_t sequence)
{
    return group << 62 | layer << 46 | depth << 22 | sequence;
}

// Layers are biased by 32768, so 2 becomes 32770, and 40000 clamps to 65535. Depth maps 0 to 1000
// onto 0 to 16777215, rounding down: 0.25 gives 4194; far-first reverses it. The group wraps
// instead of clamping: 4 becomes 0 and 6 becomes 2.
constexpr KeyRow kRows[] = {
    {0, 0, 0, 0.0f, false, Key(0, 32768, 0, 0)},           {3, 0, 0, 0.0f, false, Key(3, 32768, 0, 0)},
    {1, 2, 7, 500.0f, true, Key(1, 32770, 8388607, 7)},    {1, 0, 0, 500.0f, false, Key(1, 32768, 8388607, 0)},
    {0, 40000, 0, 0.0f, false, Key(0, 65535, 0, 0)},       {0, -40000, 0, 0.0f, false, Key(0, 0, 0, 0)},
    {0, 0, 0, -5.0f, false, Key(0, 32768, 0, 0)},          {0, 0, 0, 1000.0f, false, Key(0, 32768, 16777215, 0)},
    {0, 0, 0, 5000.0f, false, Key(0, 32768, 16777215, 0)}, {0, 0, 0, 5000.0f, true, Key(0, 32768, 0, 0)},
    {0, 0, 0, 0.0f, true, Key(0, 32768, 16777215, 0)},     {0, 0, 5000000, 0.0f, false, Key(0, 32768, 0, 4194303)},
    {0, 0, -3, 0.0f, false, Key(0, 32768, 0, 0)},          {4, 0, 0, 0.0f, false, Key(0, 32768, 0, 0)},
    {6, 0, 0, 0.0f, false, Key(2, 32768, 0, 0)},           {0, 0, 0, 0.25f, false, Key(0, 32768, 4194, 0)},
};

TEST(RenderSortKeyTest, PacksEachFieldClampedIntoItsBits)
{
    for (const KeyRow& row : kRows)
        EXPECT_EQ(MakeRenderSortKey(row.mGroup, row.mLayer, row.mSequence, row.mDepth, row.mFarFirst), row.mKey)
            << row.mGroup << " " << row.mLayer << " " << row.mSequence << " " << row.mDepth << " " << row.mFarFirst;
}

TEST(RenderSortKeyTest, NaNDepthFilesAsZero)
{
    EXPECT_EQ(MakeRenderSortKey(0, 0, 0, std::numeric_limits<float>::quiet_NaN(), false), Key(0, 32768, 0, 0));
}

TEST(RenderSortKeyTest, KeysOrderGroupThenLayerThenDepthThenSequence)
{
    // In each pair but the last, the lower fields favour the wrong side, so only the field under
    // test can give the right order.
    EXPECT_LT(MakeRenderSortKey(1, 100, 100, 999.0f, false), MakeRenderSortKey(3, -100, 0, 0.0f, false));
    EXPECT_LT(MakeRenderSortKey(3, -1, 100, 999.0f, false), MakeRenderSortKey(3, 0, 0, 0.0f, false));
    EXPECT_LT(MakeRenderSortKey(3, 0, 100, 1.0f, false), MakeRenderSortKey(3, 0, 0, 2.0f, false));
    EXPECT_LT(MakeRenderSortKey(1, 0, 100, 2.0f, true), MakeRenderSortKey(1, 0, 0, 1.0f, true));
    EXPECT_LT(MakeRenderSortKey(3, 0, 1, 1.0f, false), MakeRenderSortKey(3, 0, 2, 1.0f, false));
}

} // namespace
