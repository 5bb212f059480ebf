/*
 * Checks the path from a vertex array to device calls: the record built for an array and a set of
 * stream flags, the declaration that records of equal layout share, the binding done by a pass and
 * the draws that follow. Arrays are described slot by slot over real device buffers, and most
 * results are read from the device's call trace. That trace accumulates, so a test clears it
 * before the step it measures. Binding happens between BeginPass and EndPass, and drawing comes
 * after binding.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/gfx/GfxIndexBuffer.h"
#include "Platform/gfx/GfxVertexBuffer.h"
#include "render/effects/vertices/EffectDeclarationCache.h"
#include "render/effects/vertices/EffectVertexSource.h"
#include "render/effects/vertices/Z6VertexArrayEffectData_D3D.h"
#include "render/instances/RenderInstDrawEntry.h"
#include "render/tests/effects/HlslEffectTestSupport.h"

namespace {

using effect_test::HlslEffectTest;
using ::testing::ElementsAre;

// A vertex array as effects see it: components set by hand.
class TestVertices : public EffectVertexSource {
public:
    EffectVertexComponent GetEffectComponent(int slot) const override { return mComponents[slot]; }
    // Indexing follows from the pointer alone, so setting mIndices to null turns the array into a
    // non-indexed one.
    bool IsIndexed() const override { return mIndices != nullptr; }
    GfxIndexBuffer* GetDeviceIndexBuffer() const override { return mIndices; }

    void Set(int slot, GfxVertexBuffer* buffer, uint32_t stride, uint32_t offset, uint32_t count, int32_t type)
    {
        mComponents[slot] = {buffer, stride, {offset, count, type}};
    }

    // Addressed by slot number with no range check. The tests fill slots 0, 1, 2 and 6 and choose
    // stream flags that name only slots they have filled.
    EffectVertexComponent mComponents[kVertexSlotCount];
    GfxIndexBuffer* mIndices = nullptr;
};

class VertexArrayEffectDataTest : public HlslEffectTest {
protected:
    void SetUp() override
    {
        // The base SetUp comes first because the buffers are created on mDevice. A failed ASSERT
        // here keeps the test body from running.
        HlslEffectTest::SetUp();
        for (GfxRef<GfxVertexBuffer>& buffer : mBuffers)
            ASSERT_EQ(mDevice->CreateVertexBuffer(1024, 0, ePoolManaged, buffer.ReleaseAndGetAddressOf()), eResultOk);
        ASSERT_EQ(mDevice->CreateIndexBuffer(64, 0, eFormatIndex16, ePoolManaged, mIndices.ReleaseAndGetAddressOf()),
                  eResultOk);
    }
    void TearDown() override
    {
        HlslEffectTest::TearDown();
        mIndices.Reset();
        for (GfxRef<GfxVertexBuffer>& buffer : mBuffers)
            buffer.Reset();
    }

    // Positions and texture coordinates interleaved in one buffer, normals
    // (16-bit) in another.
    void Fill(TestVertices& vertices, int first)
    {
        // Three floats take 12 bytes and two more take 8, hence offset 12 and stride 20. The
        // normals declare 3 components but occupy four 16-bit values, hence stride 8.
        vertices.Set(0, mBuffers[first].Get(), 20, 0, 3, 1);
        vertices.Set(1, mBuffers[first].Get(), 20, 12, 2, 1);
        vertices.Set(2, mBuffers[first + 1].Get(), 8, 0, 3, 4);
        vertices.mIndices = mIndices.Get();
    }

    // Two pairs, so that two arrays can have one layout over different buffers: Fill with 0 uses
    // buffers 0 and 1, with 2 it uses 2 and 3. The first index must therefore not exceed 2.
    GfxRef<GfxVertexBuffer> mBuffers[4];
    GfxRef<GfxIndexBuffer> mIndices;
};

TEST_F(VertexArrayEffectDataTest, ElementsStreamsAndKey)
{
    TestVertices vertices;
    Fill(vertices, 0);
    vertices.Set(6, mBuffers[0].Get(), 20, 16, 4, 3); // colour bytes
    // 0x47 sets bits 0, 1, 2 and 6, one for each slot filled above.
    auto& data = Z6VertexArrayEffectData_D3D::Get(vertices, 0x47);
    // A second request with the same array and flags must return the same record, not add another.
    EXPECT_EQ(&Z6VertexArrayEffectData_D3D::Get(vertices, 0x47), &data);
    EXPECT_EQ(vertices.GetEffectDataCount(), 1);
    ASSERT_EQ(data.GetStreamCount(), 2);
    EXPECT_EQ(data.GetStream(0), mBuffers[0].Get());
    EXPECT_EQ(data.GetStride(0), 20u);
    EXPECT_EQ(data.GetStride(1), 8u);
    ASSERT_NE(data.GetDeclaration(), nullptr);

    GfxVertexElement held[8];
    // Goes in as the capacity of held and comes back as the number of elements, end marker
    // included: 4 + 1 = 5.
    uint32_t count = 8;
    ASSERT_EQ(data.GetDeclaration()->GetDeclaration(held, count), eResultOk);
    ASSERT_EQ(count, 5u);
    // Elements are grouped by stream, not by slot: the colour of slot 6 precedes the normal of
    // slot 2 because it shares stream 0 with the positions.
    const GfxVertexElement expected[4] = {
        {0, 0, eDeclFloat3, 0, eDeclUsagePosition, 0},
        {0, 12, eDeclFloat2, 0, eDeclUsageTexCoord, 0},
        {0, 16, eDeclColor, 0, eDeclUsageColor, 0},
        {1, 0, eDeclShort4N, 0, eDeclUsageNormal, 0},
    };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(held[i], expected[i]) << i;
    EXPECT_EQ(held[4], kGfxVertexElementEnd);
    // The key is computed over the four real elements, without the end marker.
    EXPECT_EQ(data.GetDeclarationKey(), EffectDeclarationCache::KeyOf(expected, 4));
}

// Equal layouts share one declaration, found by key and compared by content;
// it leaves the cache with its last user.
TEST_F(VertexArrayEffectDataTest, EqualLayoutsShareOneDeclaration)
{
    // Drops the buffer creations of SetUp, so that the creations counted below are the
    // declarations alone.
    ClearTrace();
    {
        TestVertices a, b, c;
        Fill(a, 0);
        Fill(b, 2);
        Fill(c, 0);
        c.Set(1, mBuffers[0].Get(), 20, 12, 3, 1); // three texture coordinates
        auto& da = Z6VertexArrayEffectData_D3D::Get(a, 0x7);
        auto& db = Z6VertexArrayEffectData_D3D::Get(b, 0x7);
        auto& dc = Z6VertexArrayEffectData_D3D::Get(c, 0x7);
        EXPECT_EQ(da.GetDeclaration(), db.GetDeclaration());
        EXPECT_NE(da.GetDeclaration(), dc.GetDeclaration());
        // Three records but two creations: a and b differ only in their buffers, which are not
        // part of the layout, while c has one more texture component.
        EXPECT_EQ(mDevice->GetTrace().Count(eCallCreate), 2);
        EXPECT_EQ(EffectDeclarationCache::GetSize(), 2u);
        a.ClearEffectData();
        // b still uses the declaration it shared with a, so clearing a removes nothing from the
        // cache.
        EXPECT_EQ(EffectDeclarationCache::GetSize(), 2u);
    }
    EXPECT_EQ(EffectDeclarationCache::GetSize(), 0u);
    EXPECT_EQ(mDevice->GetLiveResourceCount(), 5u); // the buffers
}

// The current pass binds an array's declaration, streams and indices once;
// another array or other stream flags bind again.
TEST_F(VertexArrayEffectDataTest, UnchangedVerticesAreNotBoundAgain)
{
    auto variant = MakeVariant(0, 2);
    // 0x7 selects slots 0 to 2 and so both streams; 0x1 selects the positions alone and so one
    // stream.
    variant->mPasses[0].mVertexDecl.mStreamFlags = 0x7;
    variant->mPasses[1].mVertexDecl.mStreamFlags = 0x1;
    Z6HlslEffect_D3D* effect = Make(*variant);
    ASSERT_TRUE(effect && effect->IsValid());
    TestVertices a, b;
    Fill(a, 0);
    Fill(b, 2);

    effect->BeginPass(0);
    ClearTrace();
    effect->BindVertexSource(a);
    const std::vector<std::string> first = Lines(eCallBinding);
    EXPECT_EQ(first.size(), 4u); // declaration, two streams, indices
    effect->BindVertexSource(a);
    EXPECT_EQ(Lines(eCallBinding).size(), 4u);
    // b has the same layout and index buffer as a, yet all four bindings are issued again: 4 + 4 =
    // 8.
    effect->BindVertexSource(b);
    EXPECT_EQ(Lines(eCallBinding).size(), 8u);
    effect->EndPass();
    effect->BeginPass(1);
    ClearTrace();
    effect->BindVertexSource(b);
    EXPECT_THAT(Lines(eCallBinding).size(), 3u); // declaration, one stream, indices
    // Records destroyed (the array's buffers changed): bound afresh.
    b.ClearEffectData();
    effect->BindVertexSource(b);
    EXPECT_EQ(Lines(eCallBinding).size(), 6u);
    effect->EndPass();
    effect->End();
}

// Draw entries in list order: over the instance's index range when the
// array indexes, from their start vertex otherwise; nothing without indices.
TEST_F(VertexArrayEffectDataTest, DrawEntriesFollowTheArraysIndexing)
{
    auto variant = MakeVariant();
    variant->mPasses[0].mVertexDecl.mStreamFlags = 0x7;
    Z6HlslEffect_D3D* effect = Make(*variant);
    ASSERT_TRUE(effect && effect->IsValid());
    TestVertices vertices;
    Fill(vertices, 0);
    // Declared before first, which links to it by address.
    RenderInstDrawEntry second{6, 2, ePrimitiveTriangleStrip, nullptr};
    RenderInstDrawEntry first{0, 2, ePrimitiveTriangleList, &second};

    mDevice->BeginScene();
    effect->BeginPass(0);
    effect->BindVertexSource(vertices);
    ClearTrace();
    // The index range 0 to 7 is inclusive and reaches the device as minimum 0 and 7 - 0 + 1 = 8
    // vertices.
    effect->DrawEntries(vertices, &first, 0, 7);
    EXPECT_THAT(Lines(eCallDraw), ElementsAre("DrawIndexedPrimitive(TriangleList, 0, 0, 8, 0, 2)",
                                              "DrawIndexedPrimitive(TriangleStrip, 0, 0, 8, 6, 2)"));
    ClearTrace();
    // The trace is not cleared after this call, so the exact match below also proves that a
    // maximum below the minimum draws nothing.
    effect->DrawEntries(vertices, &first, 7, 0); // an empty range
    vertices.mIndices = nullptr;
    effect->DrawEntries(vertices, &first, 0, 7);
    EXPECT_THAT(Lines(eCallDraw),
                ElementsAre("DrawPrimitive(TriangleList, 0, 2)", "DrawPrimitive(TriangleStrip, 6, 2)"));
    effect->EndPass();
    effect->End();
    mDevice->EndScene();
}

} // namespace
