/*
 * Checks how a vertex array maps slots to buffers and when it drops its effect data, then the
 * cache of vertex declarations and the full-screen quads. The array tests need no device and count
 * destroyed records to see when they are let go. The declaration cache and the quads are static,
 * so those tests release them before the fixture takes the device away; otherwise they would carry
 * over into the next test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/gfx/GfxVertexDeclaration.h"
#include "render/buffers/FullscreenQuads.h"
#include "render/buffers/StaticDeclarationCache.h"
#include "render/buffers/Z6IndexBuffer.h"
#include "render/buffers/Z6VertexArray.h"
#include "render/buffers/Z6VertexBuffer.h"
#include "render/effects/vertices/Z6VertexArrayEffectData.h"
#include "render/tests/buffers/BufferTestDevice.h"

using namespace render_test;

namespace {

// Adds one to the caller's counter when destroyed, which makes the array's ownership visible. The
// counter has to outlive the record.
struct Record : Z6VertexArrayEffectData {
    Record(uint32_t key, const char* kind, int* deleted)
        : Z6VertexArrayEffectData(key, Symbol(kind)), mpDeleted(deleted)
    {
    }
    ~Record() override { ++*mpDeleted; }
    int* mpDeleted;
};

} // namespace

TEST(Z6VertexArrayTest, SlotsFollowTheBuffersThatDescribeThem)
{
    // The array hands back the addresses of these buffers, so they are declared before it and
    // outlive it.
    Z6VertexBuffer positions, shared;
    positions.SetVertexComponent(eSlotPosition, 0, 3, eVTypeFloat);
    shared.SetVertexComponent(eSlotNormal, 0, 3, eVTypeFloat);
    // The normal takes three floats, so the texture coordinates start at byte 12.
    shared.SetVertexComponent(eSlotTexCoord0, 12, 2, eVTypeS16);
    Z6IndexBuffer indices;
    Z6VertexArray array;
    array.SetVertexBuffer(&positions);
    array.SetVertexBuffer(&shared);
    array.SetIndexBuffer(&indices);
    EXPECT_EQ(array.GetVertexBuffer(eSlotPosition), &positions);
    EXPECT_EQ(array.GetVertexBuffer(eSlotNormal), &shared);
    EXPECT_EQ(array.GetComponent(eSlotTexCoord0), (Z6VertexComponent{12, 2, eVTypeS16}));
    EXPECT_EQ(array.GetComponent(eSlotColor), Z6VertexComponent());
    EXPECT_EQ(array.GetVertexBuffer(13), nullptr);

    // Declared after the array and so destroyed before it. The Clear at the end matters: it leaves
    // no record that could write to the counter later.
    int deleted = 0;
    array.AddEffectData(std::make_unique<Record>(5, "one", &deleted));
    array.AddEffectData(std::make_unique<Record>(5, "two", &deleted));
    array.AddEffectData(std::make_unique<Record>(6, "one", &deleted));
    // Key and kind must both match: key 5 exists with another kind, and kind "two" exists under
    // another key, and neither is enough.
    ASSERT_NE(array.FindEffectData(5, Symbol("two")), nullptr);
    EXPECT_EQ(array.FindEffectData(5, Symbol("two"))->GetKindTag(), Symbol("two"));
    EXPECT_EQ(array.FindEffectData(5, Symbol("three")), nullptr);
    EXPECT_EQ(array.FindEffectData(7, Symbol("two")), nullptr);
    // A record of the same key and kind replaces the one kept.
    array.AddEffectData(std::make_unique<Record>(5, "two", &deleted));
    EXPECT_EQ(deleted, 1);
    // Four records were added and one was replaced, so three remain. Dropping them takes the
    // counter from 1 to 4.
    EXPECT_EQ(array.GetEffectDataCount(), 3);
    // Attaching a buffer drops the records made for the old set.
    array.SetVertexBuffer(&positions);
    EXPECT_EQ(deleted, 4);
    array.AddEffectData(std::make_unique<Record>(1, "one", &deleted));
    // Detaching counts as a change too. From here each step adds one record and drops it, so the
    // counter rises by one each time.
    array.SetIndexBuffer(nullptr);
    EXPECT_EQ(deleted, 5);
    array.AddEffectData(std::make_unique<Record>(1, "one", &deleted));
    array.ReleaseDeviceObjects();
    EXPECT_EQ(deleted, 6);
    array.AddEffectData(std::make_unique<Record>(1, "one", &deleted));
    array.Clear();
    EXPECT_EQ(deleted, 7);
    EXPECT_EQ(array.GetVertexBuffer(eSlotPosition), nullptr);
    EXPECT_EQ(array.GetIndexBuffer(), nullptr);
}

TEST_P(BufferDeviceTest, DeclarationsAreMadeOncePerMask)
{
    ASSERT_TRUE(StaticDeclarationCache::SetVertexDeclarationForMask(0x1 | 0x2 | 0x10 | 0x400));
    ASSERT_TRUE(StaticDeclarationCache::SetVertexDeclarationForMask(0x1 | 0x2 | 0x10));
    // Repeats the first mask after another one was used, so a cache that remembered just the
    // latest declaration would create a third.
    ASSERT_TRUE(StaticDeclarationCache::SetVertexDeclarationForMask(0x1 | 0x2 | 0x10 | 0x400));
    EXPECT_EQ(StaticDeclarationCache::GetCount(), 2u);
    // The trace belongs to the recording device; under OpenGL mRecording is empty and must not be
    // dereferenced.
    if (GetParam() == BufferDevice::eRecording) {
        const std::vector<std::string> lines = mScope.mRecording->GetTrace().GetLines();
        int created = 0;
        for (const std::string& line : lines)
            created += line.find("CreateVertexDeclaration") != std::string::npos;
        EXPECT_EQ(created, 2);
    }
    StaticDeclarationCache::ReleaseAll();
    EXPECT_EQ(StaticDeclarationCache::GetCount(), 0u);
}

TEST_F(RecordingBufferTest, DeclarationElementsFollowTheSlotTable)
{
    ASSERT_TRUE(StaticDeclarationCache::SetVertexDeclarationForMask(0x1 | 0x10 | 0x20 | 0x100));
    GfxVertexDeclaration* declaration = StaticDeclarationCache::Find(0x1 | 0x10 | 0x20 | 0x100);
    ASSERT_NE(declaration, nullptr);
    GfxVertexElement elements[8];
    // Goes in as the room in the array and comes back as the number of elements, the end marker
    // included: four slots and the marker make 5.
    uint32_t count = 8;
    ASSERT_TRUE(GfxSucceeded(declaration->GetDeclaration(elements, count)));
    ASSERT_EQ(count, 5u);
    // The first member is the stream, which equals the bit number in the mask: 0x1, 0x10, 0x20 and
    // 0x100 give streams 0, 4, 5 and 8. Each component has a stream to itself, so the offsets are
    // all 0.
    EXPECT_EQ(elements[0], (GfxVertexElement{0, 0, eDeclFloat3, 0, eDeclUsagePosition, 0}));
    EXPECT_EQ(elements[1], (GfxVertexElement{4, 0, eDeclColor, 0, eDeclUsageBlendIndices, 0}));
    EXPECT_EQ(elements[2], (GfxVertexElement{5, 0, eDeclFloat1, 0, eDeclUsageTexCoord, 1}));
    EXPECT_EQ(elements[3], (GfxVertexElement{8, 0, eDeclFloat3, 0, eDeclUsageNormal, 1}));
    EXPECT_EQ(elements[4], kGfxVertexElementEnd);
    StaticDeclarationCache::ReleaseAll();
}

TEST_P(BufferDeviceTest, FullscreenQuadsShiftClipSpaceByHalfAPixel)
{
    // The size has to be set before Init, which works the shift out from it.
    RenderDevice::SetBackBufferSize(1280, 720);
    FullscreenQuads::Init();
    Z6VertexArray* screen = FullscreenQuads::GetScreenQuad();
    ASSERT_NE(screen, nullptr);
    std::vector<float> positions, texCoords;
    uint32_t stride = 0;
    ASSERT_TRUE(screen->GetVertexBuffer(eSlotPosition)->ReadComponent(positions, stride, 4, eSlotPosition));
    // Clip space is 2 units wide, so a pixel is 2 / 1280 and half of one 1 / 1280. The quad moves
    // left by that much and up by 1 / 720.
    EXPECT_EQ(positions[0], -1.0f - 1.0f / 1280.0f);
    EXPECT_EQ(positions[1], -1.0f + 1.0f / 720.0f);
    EXPECT_EQ(positions[2], 0.5f);
    // Three floats per vertex put the x of the third vertex, on the right edge, at index 6. It
    // moves the same way as the left edge, so the quad is shifted and not stretched.
    EXPECT_EQ(positions[6], 1.0f - 1.0f / 1280.0f);
    ASSERT_TRUE(FullscreenQuads::GetUnitQuad()
                    ->GetVertexBuffer(eSlotTexCoord0)
                    ->ReadComponent(texCoords, stride, 4, eSlotTexCoord0));
    EXPECT_EQ(texCoords, (std::vector<float>{0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f}));
    // Refilled for a new resolution, in the same buffers.
    Z6VertexBuffer* buffer = screen->GetVertexBuffer(eSlotPosition);
    // Halving the width alone doubles the shift in x to 1 / 640. The buffer pointer taken before
    // the second Init has to stay valid.
    RenderDevice::SetBackBufferSize(640, 720);
    FullscreenQuads::Init();
    EXPECT_EQ(FullscreenQuads::GetScreenQuad()->GetVertexBuffer(eSlotPosition), buffer);
    ASSERT_TRUE(buffer->ReadComponent(positions, stride, 1, eSlotPosition));
    EXPECT_EQ(positions[0], -1.0f - 1.0f / 640.0f);
    FullscreenQuads::Release();
    EXPECT_EQ(FullscreenQuads::GetScreenQuad(), nullptr);
    // The back buffer size is static as well and would otherwise leak into later tests.
    RenderDevice::SetBackBufferSize(0, 0);
}
