/*
 * Checks two packed state blocks, one for render states and one for sampler states, whose fields
 * are bit ranges read and written through set and get calls. The layout test compares the block's
 * field table with a copy written out here, then checks the packed default words and a hash of the
 * layout. The later tests set fields beside their neighbours, merge blocks through a mask, write
 * fields by blend mode and turn the result into flags. The field table is shared static state, so
 * the layout test calls InitFieldTable before it reads the table; the other tests change only
 * local blocks.
 */
#include <gtest/gtest.h>

#include "Platform/gfx/GfxRenderState.h"
#include "render/device/RenderDevice.h"
#include "render/states/Z6RenderStateBlock.h"
#include "render/states/Z6SamplerStateBlock.h"

namespace {

using Block = Z6RenderStateBlock;

// One field's expected place: mWidth bits starting at bit mShift of mData[mWord], and the value it
// has in the default block.
struct FieldRow {
    int mField;
    uint32_t mWidth, mWord, mShift, mDefault;
};

// The layout and defaults effect files were written with.
constexpr FieldRow kFieldRows[] = {
    {Block::eRSReserved, 1, 0, 0, 1},
    {Block::eRSDepthBias, 1, 0, 1, 0},
    {Block::eRSZEnable, 1, 0, 2, 1},
    {Block::eRSZWrite, 1, 0, 3, 0},
    {Block::eRSZFunc, 4, 0, 4, 4},
    {Block::eRSCullMode, 2, 0, 8, 2},
    {Block::eRSCullInvert, 1, 0, 10, 0},
    {Block::eRSAlphaTestEnable, 1, 0, 11, 0},
    {Block::eRSAlphaFunc, 4, 0, 12, 1},
    {Block::eRSAlphaRef, 8, 0, 16, 0},
    {Block::eRSAlphaBlendEnable, 1, 0, 24, 0},
    {Block::eRSBlendOp, 3, 0, 25, 1},
    {Block::eRSSrcBlend, 4, 0, 28, 2},
    {Block::eRSDestBlend, 4, 1, 0, 1},
    {Block::eRSColorWriteMask, 4, 1, 4, 15},
    {Block::eRSSeparateAlphaBlend, 1, 1, 8, 0},
    {Block::eRSBlendOpAlpha, 3, 1, 9, 0},
    {Block::eRSSrcBlendAlpha, 4, 1, 12, 0},
    {Block::eRSDestBlendAlpha, 4, 1, 16, 0},
    {Block::eRSStencilEnable, 1, 1, 20, 0},
    {Block::eRSStencilFail, 3, 1, 21, 0},
    {Block::eRSStencilZFail, 3, 1, 24, 0},
    {Block::eRSStencilPass, 3, 1, 27, 0},
    {Block::eRSStencilFunc, 3, 2, 0, 0},
    {Block::eRSStencilRef, 8, 2, 3, 0},
    {Block::eRSStencilMask, 8, 2, 11, 0},
    {Block::eRSStencilWriteMask, 8, 2, 19, 0},
};
// A field added to the enum without a row here stops the build. The check is on the count alone,
// so a row listed twice in place of another would still pass it.
static_assert(std::size(kFieldRows) == Block::eRSFieldCount);

// The rows above are written out by hand instead of being taken from the block, so a change to a
// width, a shift or a default shows up as a mismatch here. The packed words and the hashes then
// pin the same layout as a whole.
TEST(Z6RenderStateBlockTest, FieldTableDefaultBlockAndLayoutHashAreTheStoredLayout)
{
    Block::InitFieldTable();
    const Block& def = RenderDevice::State().mDefaultRenderStateBlock;
    for (const FieldRow& row : kFieldRows) {
        // Adds the field number to each failure, as the expectations below do not print it.
        SCOPED_TRACE(row.mField);
        const Block::FieldLayout& layout = Block::kFieldTable[row.mField];
        EXPECT_EQ(Block::kFieldWidths[row.mField], row.mWidth);
        EXPECT_EQ(layout.mWord, row.mWord);
        EXPECT_EQ(layout.mShift, row.mShift);
        // The mask is already shifted into place: eRSAlphaRef, 8 bits wide at bit 16, gives 0xFF
        // << 16 = 0x00FF0000.
        EXPECT_EQ(layout.mMask, ((1u << row.mWidth) - 1) << row.mShift);
        EXPECT_EQ(def.GetRenderState(row.mField), row.mDefault);
    }
    // Every other bit stays 0: word 1 uses 30 bits, word 2 27.
    EXPECT_EQ(def.mData[0], 0x22001245u);
    // eRSDestBlend 1 at bit 0 plus eRSColorWriteMask 15 at bit 4 gives 0x01 + 0xF0 = 0xF1; the
    // other fields of this word default to 0.
    EXPECT_EQ(def.mData[1], 0x000000F1u);
    EXPECT_EQ(def.mData[2], 0u);
    EXPECT_EQ(RenderDevice::State().mUnknownRenderStateBlock, Block::MakeAllOnes());

    // The argument is both the seed and the result, so the same layout gives one hash from 0 and
    // another from the second seed. Both are pinned, which also shows that the incoming value is
    // taken into account.
    uint32_t h = 0;
    Block::LayoutHash(h);
    EXPECT_EQ(h, 0x8774DDA3u);
    h = 2166136261u;
    Block::LayoutHash(h);
    EXPECT_EQ(h, 0xBC73DEACu);

    const Z6SamplerStateBlock& sampler = Z6SamplerStateBlock::GetDefaultBlock();
    EXPECT_EQ(sampler.mData, 0x111u);
    EXPECT_EQ(sampler.GetSamplerState(Z6SamplerStateBlock::eSSAddressU), 1u);
    EXPECT_EQ(sampler.GetSamplerState(Z6SamplerStateBlock::eSSFiltered), 1u);
    EXPECT_EQ(sampler.GetSamplerState(Z6SamplerStateBlock::eSSBorderColor), 0u);
}

// Writes fields that lie side by side in one word, since a wrong mask or shift would show up first
// in a neighbour. The second half checks that Merge copies the marked fields from the other block
// and keeps the rest from the block it is called on.
TEST(Z6RenderStateBlockTest, SetKeepsNeighboursAndMergeTakesOnlyMarkedFields)
{
    Block block;
    // eRSAlphaRef starts at bit 16, right above eRSAlphaFunc in bits 12 to 15. Setting it to 0xFF
    // first and 0x12 last shows that old bits are cleared: a plain OR would leave 0xFF.
    block.SetRenderState(Block::eRSAlphaRef, 0xFF);
    block.SetRenderState(Block::eRSAlphaFunc, 0xF);
    block.SetRenderState(Block::eRSAlphaRef, 0x12);
    EXPECT_EQ(block.GetRenderState(Block::eRSAlphaRef), 0x12u);
    EXPECT_EQ(block.GetRenderState(Block::eRSAlphaFunc), 0xFu);
    // A value too wide for its field does not reach the next one.
    block.SetRenderState(Block::eRSBlendOp, 0xF);
    // 0xF is cut to the three bits of the field, 7. Its fourth bit would have landed in bit 28,
    // the lowest bit of eRSSrcBlend, which must still read 0.
    EXPECT_EQ(block.GetRenderState(Block::eRSBlendOp), 7u);
    EXPECT_EQ(block.GetRenderState(Block::eRSAlphaBlendEnable), 0u);
    EXPECT_EQ(block.GetRenderState(Block::eRSSrcBlend), 0u);

    Block base = Block::MakeDefault();
    // Three fields are set but only two get marked in the mask, so eRSCullMode is the one that
    // must not come through.
    Block other;
    other.SetRenderState(Block::eRSZFunc, 8);
    other.SetRenderState(Block::eRSCullMode, 1);
    other.SetRenderState(Block::eRSStencilRef, 200);
    Block mask;
    mask.MarkField(Block::eRSZFunc);
    mask.MarkField(Block::eRSStencilRef);
    Block merged;
    // The result goes into the first argument, and the returned reference is that same object.
    EXPECT_EQ(&base.Merge(merged, other, mask), &merged);
    EXPECT_EQ(merged.GetRenderState(Block::eRSZFunc), 8u);
    EXPECT_EQ(merged.GetRenderState(Block::eRSStencilRef), 200u);
    // The base's default 2 stays, although the other block holds 1, because this field is not
    // marked.
    EXPECT_EQ(merged.GetRenderState(Block::eRSCullMode), 2u);
    // The other block holds 0 here, so 1 can only have come from the base.
    EXPECT_EQ(merged.GetRenderState(Block::eRSZEnable), 1u);

    Z6SamplerStateBlock sampler = Z6SamplerStateBlock::MakeDefault();
    Z6SamplerStateBlock forced, samplerMask, out;
    forced.SetSamplerState(Z6SamplerStateBlock::eSSAddressU, Z6SamplerStateBlock::eSSBorder);
    // Set in the forced block but left out of the mask, so the merged value below stays at the
    // default 0.
    forced.SetSamplerState(Z6SamplerStateBlock::eSSSRGB, 1);
    samplerMask.MarkField(Z6SamplerStateBlock::eSSAddressU);
    sampler.Merge(out, forced, samplerMask);
    EXPECT_EQ(out.GetSamplerState(Z6SamplerStateBlock::eSSAddressU), 2u);
    EXPECT_EQ(out.GetSamplerState(Z6SamplerStateBlock::eSSAddressV), 1u);
    EXPECT_EQ(out.GetSamplerState(Z6SamplerStateBlock::eSSSRGB), 0u);
}

// One call of SetBlendMode and the seven fields it may write. A row can leave some fields alone
// while it sets others.
struct BlendRow {
    int mMode;
    bool mbForce;
    // -1: the field keeps the value the block had.
    int mTest, mFunc, mRef, mBlend, mOp, mSrc, mDest;
};

// Each row starts from the same filled block, so a field that was not written is told apart from
// one that was written. Force turns blending on for the named modes that leave it off, such as
// kBlendNormal, and makes kBlendAdd take eBlendSrcAlpha as its source factor, while kBlendMultiply
// stays as it was. Mode -1 switches test and blend off with or without force; 10 and -2 change
// nothing.
TEST(Z6RenderStateBlockTest, SetBlendModeWritesItsRowOnly)
{
    const BlendRow rows[] = {
        {RenderDevice::kBlendNormal, false, 0, -1, -1, 0, -1, -1, -1},
        {RenderDevice::kBlendAlpha, false, 0, -1, -1, 1, eBlendOpAdd, eBlendSrcAlpha, eBlendInvSrcAlpha},
        {RenderDevice::kBlendAlphaAlphaTest, false, 1, eCompareGreater, 127, 1, eBlendOpAdd, eBlendSrcAlpha,
         eBlendInvSrcAlpha},
        {RenderDevice::kBlendAlphaTest, false, 1, eCompareGreater, 127, 0, -1, -1, -1},
        {RenderDevice::kBlendInvAlphaTest, false, 1, eCompareLess, 128, 0, -1, -1, -1},
        {RenderDevice::kBlendAdd, false, 0, -1, -1, 1, eBlendOpAdd, eBlendOne, eBlendOne},
        {RenderDevice::kBlendMultiply, false, 0, -1, -1, 1, eBlendOpAdd, eBlendDestColor, eBlendZero},
        {RenderDevice::kBlendInvMultiply, false, 0, -1, -1, 1, eBlendOpAdd, eBlendZero, eBlendInvSrcColor},
        {RenderDevice::kBlendAlphaAdd, false, 0, -1, -1, 1, eBlendOpAdd, eBlendSrcAlpha, eBlendOne},
        {RenderDevice::kBlendAlphaSubtract, false, 0, -1, -1, 1, eBlendOpRevSubtract, eBlendSrcAlpha, eBlendOne},
        {-1, false, 0, -1, -1, 0, -1, -1, -1},
        {-1, true, 0, -1, -1, 0, -1, -1, -1},
        {RenderDevice::kBlendNormal, true, 0, -1, -1, 1, eBlendOpAdd, eBlendSrcAlpha, eBlendInvSrcAlpha},
        {RenderDevice::kBlendAlphaTest, true, 1, eCompareGreater, 127, 1, eBlendOpAdd, eBlendSrcAlpha,
         eBlendInvSrcAlpha},
        {RenderDevice::kBlendAdd, true, 0, -1, -1, 1, eBlendOpAdd, eBlendSrcAlpha, eBlendOne},
        {RenderDevice::kBlendMultiply, true, 0, -1, -1, 1, eBlendOpAdd, eBlendDestColor, eBlendZero},
        {10, false, -1, -1, -1, -1, -1, -1, -1},
        {-2, true, -1, -1, -1, -1, -1, -1, -1},
    };
    // A start that differs from every value a row writes.
    Block start = Block::MakeDefault();
    // The two enable bits start at 1, so a row that expects 0 shows that the bit was really
    // cleared.
    start.SetRenderState(Block::eRSAlphaTestEnable, 1);
    start.SetRenderState(Block::eRSAlphaFunc, 7);
    start.SetRenderState(Block::eRSAlphaRef, 9);
    start.SetRenderState(Block::eRSAlphaBlendEnable, 1);
    start.SetRenderState(Block::eRSBlendOp, 4);
    start.SetRenderState(Block::eRSSrcBlend, 13);
    start.SetRenderState(Block::eRSDestBlend, 14);
    for (const BlendRow& row : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << row.mMode << " force " << row.mbForce);
        Block block = start;
        block.SetBlendMode(row.mMode, row.mbForce);
        // A negative value means that the field must still equal the one in the start block. With
        // kBlendNormal unforced, eRSAlphaRef must still read 9.
        auto expect = [&](int field, int value) {
            EXPECT_EQ(block.GetRenderState(field), value < 0 ? start.GetRenderState(field) : uint32_t(value))
                << "field " << field;
        };
        expect(Block::eRSAlphaTestEnable, row.mTest);
        expect(Block::eRSAlphaFunc, row.mFunc);
        expect(Block::eRSAlphaRef, row.mRef);
        expect(Block::eRSAlphaBlendEnable, row.mBlend);
        expect(Block::eRSBlendOp, row.mOp);
        expect(Block::eRSSrcBlend, row.mSrc);
        expect(Block::eRSDestBlend, row.mDest);
        // Nothing outside the seven fields moves.
        Block rest = block, restStart = start;
        // The seven fields are set to 0 in both copies, so comparing the blocks afterwards covers
        // all the other bits at once.
        for (int f : {Block::eRSAlphaTestEnable, Block::eRSAlphaFunc, Block::eRSAlphaRef, Block::eRSAlphaBlendEnable,
                      Block::eRSBlendOp, Block::eRSSrcBlend, Block::eRSDestBlend}) {
            rest.SetRenderState(f, 0);
            restStart.SetRenderState(f, 0);
        }
        EXPECT_EQ(rest, restStart);
    }
}

// Sorting is asked for by an alpha test, or by blending with eBlendSrcAlpha as the colour source
// or with the separate alpha factors given here. The second flag marks blending whose colour
// source factor is something else. The two are independent: kBlendAdd uses eBlendOne, which gives
// the second flag, and an alpha factor on top adds the first.
TEST(Z6RenderStateBlockTest, ComputeFlagsSortsAlphaAndFlagsOtherSources)
{
    struct Case {
        int mMode;
        uint32_t mSrcAlpha, mDestAlpha;
        uint32_t mFlags;
    };
    const Case cases[] = {
        {RenderDevice::kBlendNormal, 0, 0, 0},
        {RenderDevice::kBlendAlpha, 0, 0, Block::kFlagAlphaSorted},
        {RenderDevice::kBlendAlphaTest, 0, 0, Block::kFlagAlphaSorted},
        {RenderDevice::kBlendInvAlphaTest, 0, 0, Block::kFlagAlphaSorted},
        {RenderDevice::kBlendAdd, 0, 0, Block::kFlagBlendedNotSrcAlpha},
        {RenderDevice::kBlendMultiply, 0, 0, Block::kFlagBlendedNotSrcAlpha},
        {RenderDevice::kBlendAlphaAdd, 0, 0, Block::kFlagAlphaSorted},
        {RenderDevice::kBlendAdd, eBlendSrcAlpha, 0, Block::kFlagAlphaSorted | Block::kFlagBlendedNotSrcAlpha},
        {RenderDevice::kBlendAdd, 0, eBlendInvSrcAlpha, Block::kFlagAlphaSorted | Block::kFlagBlendedNotSrcAlpha},
        // The alpha factors count only while blending.
        {RenderDevice::kBlendNormal, eBlendSrcAlpha, eBlendInvSrcAlpha, 0},
    };
    for (const Case& c : cases) {
        Block block = Block::MakeDefault();
        block.SetBlendMode(c.mMode, false);
        // SetBlendMode does not touch the separate alpha factors, so they are set on their own; 0
        // is also their default.
        block.SetRenderState(Block::eRSSrcBlendAlpha, c.mSrcAlpha);
        block.SetRenderState(Block::eRSDestBlendAlpha, c.mDestAlpha);
        EXPECT_EQ(block.ComputeFlags(), c.mFlags) << "mode " << c.mMode;
    }
}

} // namespace
