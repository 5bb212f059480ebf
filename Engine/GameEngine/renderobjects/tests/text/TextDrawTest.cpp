/*
 * Tests how a text object becomes draw items, and how those items become render instances.
 * BuildDrawItems turns the laid-out text, a camera and a viewport into an ordered set of items: a
 * panel, then shadows, then glyphs, one item per texture page. Draw files an instance for each
 * item into the list's alpha layer, taking its memory from a linear heap. The first tests check
 * the items alone, the later ones the filed instances: their sort keys, index ranges, shared
 * camera and hashes. The camera is a stub, so each anchor follows from its mScreen by plain
 * arithmetic.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/memory/LinearHeap.h"
#include "render/effects/params/Z6EffectMaterialInterface.h"
#include "render/effects/params/Z6EffectMatricesInterface.h"
#include "render/effects/params/Z6EffectTexturesInterface.h"
#include "render/instances/RenderSortKey.h"
#include "render/instances/Z6RenderInst.h"
#include "render/screenspace/ProjectionCameras.h"
#include "render/tests/ScopedProjectionCameras.h"
#include "renderobjects/lists/RenderList.h"
#include "renderobjects/tests/text/PointCamera.h"
#include "renderobjects/tests/text/TextTestSupport.h"
#include "support/MallocCount.h"

namespace {

using RO = RenderObject_Text;
using Kind = TextDrawItem::Kind;

constexpr Rect k43{0, 0, 800, 600};
constexpr Rect k169{0, 0, 1280, 720};

class TextDrawTest : public text_test::TextTest {
protected:
    // Builds the items without filing them, so a test needs neither list nor heap. The tests lay
    // the text out first, through LaidOut or Draw.
    std::vector<TextDrawItem> Items(const Rect& viewport = k43)
    {
        std::vector<TextDrawItem> items;
        mpText->BuildDrawItems(mCamera, viewport, items);
        return items;
    }

    text_test::PointCamera mCamera;
    // The count of one camera checked further down holds only if no camera is left from an earlier
    // test.
    render_test::ScopedProjectionCameras mProjectionCameras;
};

TEST_F(TextDrawTest, ThePanelComesFirstThenShadowsThenTextPageByPage)
{
    mpText->mReferenceScreenSize = Vector2(800.0f, 600.0f);
    mpText->SetShadowHeight(3.0f);
    mpText->mShadowColor = Color(0.0f, 0.0f, 0.0f, 0.5f);
    mpText->mColor = Color(1.0f, 1.0f, 0.0f, 0.8f);
    mpText->mTextAlphaScale = 0.5f;
    mpText->mBackgroundAlphaScale = 0.25f;
    mpText->mScale = 2.0f;
    mpText->mPercentToDisplay = 1.0f;
    LaidOut("ab\nXY", RO::eCentered | RO::eShadow | RO::eBackground);
    mCamera.mScreen = Vector3(0.25f, 0.75f, 1.0f);
    const std::vector<TextDrawItem> items = Items();
    ASSERT_EQ(items.size(), 5u);
    // Lower-case letters lie on page 0 and capitals on page 1, so shadow and text each split into
    // two items, and both shadows come before any text.
    const Kind kinds[] = {TextDrawItem::ePanel, TextDrawItem::eShadow, TextDrawItem::eShadow, TextDrawItem::eText,
                          TextDrawItem::eText};
    const int pages[] = {-1, 0, 1, 0, 1};
    // Starts count indices, six to a glyph: the two glyphs of page 0 take 0 to 11, so page 1
    // starts at 12. A shadow reuses the ranges of its text.
    const uint32_t starts[] = {0, 0, 12, 0, 12};
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].mKind, kinds[i]) << i;
        EXPECT_EQ(items[i].mSequence, int(i)) << i;
        EXPECT_EQ(items[i].mPage, pages[i]) << i;
        EXPECT_EQ(items[i].mStartIndex, starts[i]) << i;
    }
    EXPECT_EQ(items[0].mTriangleCount, 14u);
    EXPECT_EQ(items[1].mTriangleCount, 4u);
    // The anchor: (0.25, 1 - 0.75) of an 800 x 600 frame; the shadow 3 units right and down.
    for (size_t i : {size_t(0), size_t(3)}) {
        EXPECT_FLOAT_EQ(items[i].mPosition.x, 200.0f);
        EXPECT_FLOAT_EQ(items[i].mPosition.y, 150.0f);
        EXPECT_EQ(items[i].mPosition.z, 0.0f);
    }
    // The frame's y grows upwards, so down is 150 - 3 = 147. The offset stays 3 although the text
    // is scaled by 2.
    EXPECT_FLOAT_EQ(items[1].mPosition.x, 203.0f);
    EXPECT_FLOAT_EQ(items[1].mPosition.y, 147.0f);
    EXPECT_EQ(items[0].mScale, Vector3(2.0f, 2.0f, 2.0f));
    // The panel follows its own alpha scale and not the text's. The shadow multiplies its colour's
    // alpha by the text colour's and the text scale, 0.5 * 0.8 * 0.5 = 0.2, so it fades along with
    // the text, which has 0.8 * 0.5 = 0.4.
    EXPECT_EQ(items[0].mColor.a, 0.25f);
    EXPECT_FLOAT_EQ(items[1].mColor.a, 0.5f * 0.8f * 0.5f);
    EXPECT_FLOAT_EQ(items[3].mColor.a, 0.8f * 0.5f);
    EXPECT_EQ(items[3].mColor.g, 1.0f);
}

TEST_F(TextDrawTest, TheFrameHasTheReferenceHeightAndTheScreensAspect)
{
    mpText->mReferenceScreenSize = Vector2(800.0f, 600.0f);
    LaidOut("a", RO::eLeftJustified);
    // The top right corner of the screen, so the anchor's position reads out the frame's full
    // width and height.
    mCamera.mScreen = Vector3(1.0f, 0.0f, 1.0f);
    struct Case {
        Rect mViewport;
        float mWidth;
    };
    // The height stays at the reference 600 and only the width follows the viewport: 600 * 1280 /
    // 720 = 1066.67.
    for (const Case& c : {Case{k43, 800.0f}, Case{k169, 1066.6667f}}) {
        const std::vector<TextDrawItem> items = Items(c.mViewport);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_FLOAT_EQ(items[0].mPosition.x, c.mWidth);
        EXPECT_EQ(items[0].mPosition.y, 600.0f);
        EXPECT_FLOAT_EQ(items[0].mProjection.m[0][0], 2.0f / c.mWidth);
        EXPECT_FLOAT_EQ(items[0].mProjection.m[1][1], 2.0f / 600.0f);
    }
}

TEST_F(TextDrawTest, ConfineKeepsALeftJustifiedTextOfNoWidthOnTheScreen)
{
    LaidOut("", RO::eLeftJustified | RO::eConfine | RO::eBackground);
    // Gives the panel a size, so the empty text still yields one item whose position can be
    // checked.
    mpText->mMinWidth = 10.0f;
    // Off the left edge, in the middle and off the right edge. The outer two must be pulled in to
    // the margins, 0.025 * 600 = 15 and 0.975 * 600 = 585 units.
    for (float x : {-1.0f, 0.5f, 2.0f}) {
        mCamera.mScreen = Vector3(x, 0.5f, 1.0f);
        const std::vector<TextDrawItem> items = Items();
        ASSERT_EQ(items.size(), 1u);
        // The constructor's reference screen is 800 x 450: a 600-unit-wide frame at 4:3.
        const float sx = items[0].mPosition.x / 600.0f;
        EXPECT_GE(sx, 0.025f) << x;
        EXPECT_LE(sx, 0.975f + 1e-6f) << x;
    }
}

TEST_F(TextDrawTest, NothingIsDrawnForAnEmptyTextWithoutPanelSizesOrWithoutRevealedGlyphs)
{
    LaidOut("", RO::eBackground);
    EXPECT_TRUE(Items().empty());
    // The text now has glyphs, but at a playback speed of 0 with the percentage below 1 none is
    // revealed.
    mpText->mPlaybackSpeed = 0.0f;
    mpText->mPercentToDisplay = 0.5f;
    LaidOut("ab");
    EXPECT_TRUE(Items().empty());
    mpText->SetFont(Handle<Font>());
    // Full display again, so that the missing font alone accounts for the empty result.
    mpText->mPercentToDisplay = 1.0f;
    EXPECT_TRUE(Items().empty());
}

TEST_F(TextDrawTest, EachItemTakesTheRenderersCameraOfItsProjection)
{
    RenderList list;
    LinearHeap heap(1 << 16);
    mpText->SetText(String("aX"));
    mpText->Draw(list, mCamera, k43, heap);
    std::vector<TextDrawItem> items;
    // Run on the same text, camera and viewport as Draw, to learn the projection by which the
    // shared camera is looked up.
    mpText->BuildDrawItems(mCamera, k43, items);
    ASSERT_FALSE(items.empty());
    ASSERT_EQ(list.GetInstanceCount(RenderList::kLayerAlpha), int(items.size()));
    Camera* shared = ProjectionCameras::ForProjection(items[0].mProjection);
    for (Z6RenderInst* i = list.GetLayerHead(RenderList::kLayerAlpha); i; i = i->mpNext) {
        auto* matrices = dynamic_cast<Z6EffectMatricesInterface*>(i->mpParams[Z6RenderInst::eParamMatrices]);
        ASSERT_NE(matrices, nullptr);
        EXPECT_EQ(matrices->mpCamera, shared);
    }
    // The lookup found the camera Draw had used; a second one here would mean that the projections
    // differed.
    EXPECT_EQ(ProjectionCameras::GetCount(), 1);
    heap.Reset();
}

TEST_F(TextDrawTest, DrawFilesOneInstancePerItemIntoTheTextLayer)
{
    RenderList list;
    LinearHeap heap(1 << 16);
    mpText->mRenderLayer = 3;
    mpText->SetShadowHeight(2.0f);
    mpText->mFlags.Set(RO::eShadow);
    mpText->SetText(String("aX"));
    mpText->mFlags.Set(RO::eLeftJustified);
    mpText->Draw(list, mCamera, k43, heap);
    // Draw laid the text out itself: nothing here called for a layout after SetText.
    EXPECT_FALSE(mpText->mbDirty);
    ASSERT_EQ(list.GetInstanceCount(RenderList::kLayerAlpha), 4);
    std::vector<Z6RenderInst*> instances;
    for (Z6RenderInst* i = list.GetLayerHead(RenderList::kLayerAlpha); i; i = i->mpNext)
        instances.push_back(i);
    // The keys decide the drawing order, not the places in the layer. Sorted, 0 and 1 are the
    // shadow on pages 0 and 1, and 2 and 3 the text on the same pages.
    std::sort(instances.begin(), instances.end(), [](auto* a, auto* b) { return a->mKey < b->mKey; });
    for (size_t i = 0; i < instances.size(); ++i) {
        const Z6RenderInst& instance = *instances[i];
        // Without a panel the sequence starts at 0.
        EXPECT_EQ(instance.mKey, MakeRenderSortKey(1, 3, int(i), 0.0f, true)) << i;
        // The instance points at the text's own vertices, so the text must outlive the list's use
        // of it.
        EXPECT_EQ(instance.mpVertices, &mpText->GetGlyphVertexArray());
        ASSERT_NE(instance.mpDrawEntries, nullptr);
        EXPECT_EQ(instance.mpDrawEntries->mPrimitiveType, 4);
        // The count is in triangles but the start in indices: one glyph is 2 triangles, and the
        // second page starts after 6 indices.
        EXPECT_EQ(instance.mpDrawEntries->mCount, 2);
        EXPECT_EQ(instance.mpDrawEntries->mStart, i % 2 ? 6 : 0);
        // Two glyphs of four vertices each, 0 to 7, the same range for both pages.
        EXPECT_EQ(instance.mMaxIndex, 7);
        EXPECT_EQ(instance.mState.GetRenderState(Z6RenderStateBlock::eRSZWrite), 0u);
        EXPECT_EQ(instance.mState.GetRenderState(Z6RenderStateBlock::eRSColorWriteMask), 7u);
        EXPECT_EQ(instance.mState.GetRenderState(Z6RenderStateBlock::eRSCullMode), 1u);
        auto* matrices = dynamic_cast<Z6EffectMatricesInterface*>(instance.mpParams[Z6RenderInst::eParamMatrices]);
        auto* material = dynamic_cast<Z6EffectMaterialInterface*>(instance.mpParams[Z6RenderInst::eParamMaterial]);
        auto* textures = dynamic_cast<Z6EffectTexturesInterface*>(instance.mpParams[Z6RenderInst::eParamTextures]);
        ASSERT_TRUE(matrices && material && textures);
        EXPECT_EQ(textures->mpDiffuseMap, &mFont->mTexturePages[int(i % 2)]);
        // The shadow is black, the text keeps its white.
        EXPECT_EQ(material->mDiffuseColor.r, i < 2 ? 0.0f : 1.0f) << i;
        // The frame projection's shared camera; the world places the anchor.
        ASSERT_NE(matrices->mpCamera, nullptr);
        EXPECT_FLOAT_EQ(matrices->mpCamera->GetProjectionMatrix().m[1][1], 2.0f / 450.0f);
        // The camera's default point is the middle of the 600-unit frame, 300, and the shadow
        // stands 2 further right.
        EXPECT_FLOAT_EQ(matrices->mWorld.m[3][0], i < 2 ? 302.0f : 300.0f) << i;
        // Each block's hash is computed once it is filled.
        auto rehashed = [](auto block) {
            block.ComputeHash();
            return block.mHash;
        };
        EXPECT_EQ(rehashed(*matrices), matrices->mHash) << i;
        EXPECT_EQ(rehashed(*material), material->mHash) << i;
        EXPECT_EQ(rehashed(*textures), textures->mHash) << i;
    }
    // Shadow and text differ in colour and place, the two pages in texture.
    EXPECT_NE(instances[0]->mpParams[Z6RenderInst::eParamMaterial]->mHash,
              instances[2]->mpParams[Z6RenderInst::eParamMaterial]->mHash);
    EXPECT_NE(instances[0]->mpParams[Z6RenderInst::eParamMatrices]->mHash,
              instances[2]->mpParams[Z6RenderInst::eParamMatrices]->mHash);
    EXPECT_NE(instances[2]->mpParams[Z6RenderInst::eParamTextures]->mHash,
              instances[3]->mpParams[Z6RenderInst::eParamTextures]->mHash);
    heap.Reset();
}

TEST_F(TextDrawTest, ADrawAfterTheFirstTakesNothingFromTheHeap)
{
    if (!velmora_test::CanCountMallocs())
        GTEST_SKIP() << "allocations are counted in sanitizer builds";
    RenderList list;
    LinearHeap heap(1 << 16);
    mpText->SetShadowHeight(2.0f);
    mpText->mFlags.Set(RO::eShadow | RO::eBackground);
    mpText->SetText(String("aX"));
    // The first draw is left out of the count: it lays the text out and may allocate what later
    // draws reuse.
    mpText->Draw(list, mCamera, k43, heap);
    const int filed = list.GetInstanceCount(RenderList::kLayerAlpha);
    // The panel, two shadows and two text pages.
    ASSERT_EQ(filed, 5);
    int taken = 0;
    for (int frame = 0; frame < 3; ++frame) {
        // The list is emptied before the heap behind its instances is reset, so it does not keep
        // pointers into reused memory.
        list.Clear();
        heap.Reset();
        // Starts after the clearing and is read before the next check, so only Draw's own
        // allocations are counted.
        const velmora_test::MallocCount count;
        mpText->Draw(list, mCamera, k43, heap);
        taken += count.Taken();
        EXPECT_EQ(list.GetInstanceCount(RenderList::kLayerAlpha), filed);
    }
    EXPECT_EQ(taken, 0);
    list.Clear();
    heap.Reset();
}

// Beyond 16 384 bytes a page takes 32-bit indices, and its draws reach all
// of them: the vertex range and the page starts past 65 535.
TEST_F(TextDrawTest, APageLongerThanSixteenBitIndicesReachIsDrawnWhole)
{
    RenderList list;
    LinearHeap heap(1 << 16);
    mpText->mFlags.Set(RO::eLeftJustified);
    // 20001 glyphs of four vertices need indices up to 80003, past the 65535 that 16 bits hold.
    // The X lies on the other page, so its draw also starts past that limit.
    mpText->SetText(String((std::string(20000, 'a') + "X").c_str()));
    mpText->Draw(list, mCamera, k43, heap);
    std::vector<Z6RenderInst*> instances;
    for (Z6RenderInst* i = list.GetLayerHead(RenderList::kLayerAlpha); i; i = i->mpNext)
        instances.push_back(i);
    ASSERT_EQ(instances.size(), 2u);
    std::sort(instances.begin(), instances.end(), [](auto* a, auto* b) { return a->mKey < b->mKey; });
    const struct {
        uint32_t mStart, mCount;
    } draws[] = {{0, 40000}, {120000, 2}};
    // The 20000 glyphs of page 0 make 40000 triangles and 120000 indices, which is where the X
    // starts. Both draws state the vertex range of the whole text, not that of their page.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(instances[i]->mMinIndex, 0u);
        EXPECT_EQ(instances[i]->mMaxIndex, 4u * 20001u - 1u);
        ASSERT_NE(instances[i]->mpDrawEntries, nullptr);
        EXPECT_EQ(instances[i]->mpDrawEntries->mStart, draws[i].mStart) << i;
        EXPECT_EQ(instances[i]->mpDrawEntries->mCount, draws[i].mCount) << i;
    }
    heap.Reset();
}

} // namespace
