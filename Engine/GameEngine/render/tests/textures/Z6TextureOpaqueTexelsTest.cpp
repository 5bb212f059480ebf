/*
 * Checks when a texture may claim that all its texels are opaque. The scan is tested first on raw
 * bits, then through textures that gain the knowledge by loading an image and lose it by a lock, a
 * release, a replacement or a conversion. The answer leans to one side: false also stands for not
 * known, so a caller may rely only on true.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/textures/TextureOpaqueTexels.h"
#include "TextureTestSupport.h"

using namespace texture_test;

namespace {

TEST(TextureOpaqueTexelsTest, FormatsWithoutAlphaAreOpaqueAndEightBitAlphaIsLookedInto)
{
    // 2 x 2 texels with a padded pitch: the padding is never read.
    const uint8_t opaque[] = {1, 2, 3, 255, 4, 5, 6, 255, 0, 0, 0, 7, 8, 9, 255, 1, 1, 1, 255, 0, 0, 0};
    // The second row starts at byte 11, so the cleared alpha of its second texel is byte 11 + 7 =
    // 18.
    const uint8_t oneClear[] = {1, 2, 3, 255, 4, 5, 6, 255, 0, 0, 0, 7, 8, 9, 255, 1, 1, 1, 0, 0, 0, 0};
    const uint8_t almost[] = {1, 2, 3, 254, 4, 5, 6, 255, 0, 0, 0, 7, 8, 9, 255, 1, 1, 1, 255, 0, 0, 0};
    // Formats without alpha are opaque even with null bits, since nothing has to be read. An alpha
    // format with null bits, or with alpha that is not looked into, gives false even for the
    // opaque buffer.
    const struct {
        SurfaceFormat format;
        const uint8_t* bits;
        bool expected;
    } cases[] = {
        {eFormatA8R8G8B8, opaque, true},  {eFormatA8B8G8R8, opaque, true},   {eFormatA8R8G8B8, oneClear, false},
        {eFormatA8R8G8B8, almost, false}, {eFormatA8R8G8B8, nullptr, false}, {eFormatX8R8G8B8, oneClear, true},
        {eFormatR8G8B8, oneClear, true},  {eFormatR5G6B5, nullptr, true},    {eFormatL8, nullptr, true},
        {eFormatA1R5G5B5, opaque, false}, {eFormatA4R4G4B4, opaque, false},  {eFormatDXT1, opaque, false},
        {eFormatDXT5, opaque, false},     {eFormatA8, opaque, false},        {eFormatA16B16G16R16F, opaque, false},
        {eFormatUnknown, opaque, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.format));
        // The pitch of 11 is 8 bytes of texels and 3 of padding. Stepping by 8 instead would take
        // byte 11, a 7, for an alpha and call the opaque buffer clear.
        EXPECT_EQ(AreTexelsOpaque(c.format, c.bits, 2, 2, 11), c.expected);
    }
}

class Z6TextureOpaqueTexelsTest : public TextureTest {
protected:
    // A one-level A8R8G8B8 texture of 4 x 2 texels, alpha 255 but texel 5's.
    static void Make(Z6Texture& texture, uint8_t alphaOfTexel5)
    {
        texture.mName = "opaque.d3dtx";
        texture.Create(4, 2, true, false);
        FillPattern(texture, 0x10);
        void* data = nullptr;
        int32_t pitch = 0;
        ASSERT_TRUE(texture.LockRect(0, &data, &pitch));
        // Texel 5 of a 4-wide image is row 1, column 1, and alpha is the last of its four bytes in
        // memory.
        static_cast<uint8_t*>(data)[size_t(pitch) + 1 * 4 + 3] = alphaOfTexel5;
        texture.UnlockRect(0);
    }
};

TEST_F(Z6TextureOpaqueTexelsTest, AnImageLoadedWholeKnowsWhetherEveryTexelIsOpaque)
{
    // 254 is the near miss: anything short of full alpha must count as not opaque.
    for (const uint8_t alpha : {uint8_t(255), uint8_t(254), uint8_t(0)}) {
        SCOPED_TRACE(int(alpha));
        Z6Texture source;
        Make(source, alpha);
        // Texels written through a lock are never taken as known.
        EXPECT_FALSE(source.HasOnlyOpaqueTexels());

        // The file's levels straight into the device texture.
        Z6Texture read;
        ASSERT_TRUE(Read(read, Write(source)));
        EXPECT_EQ(read.HasOnlyOpaqueTexels(), alpha == 255);
        EXPECT_EQ(Texels(read), Texels(source));

        // A DDS image made into a texture (the converting road).
        Bytes image;
        ASSERT_TRUE(source.SaveImage(image));
        Z6Texture made;
        ASSERT_TRUE(made.CreateFromDdsImage(image.data(), image.size()));
        EXPECT_EQ(made.HasOnlyOpaqueTexels(), alpha == 255);

        // A copy shares the device texture and what is known of it.
        const Z6Texture copy(read);
        EXPECT_EQ(copy.HasOnlyOpaqueTexels(), alpha == 255);
    }
}

TEST_F(Z6TextureOpaqueTexelsTest, ALockForgetsAndReleasingOrReplacingTheImageForgets)
{
    Z6Texture source;
    Make(source, 255);
    const Bytes file = Write(source);

    Z6Texture locked;
    ASSERT_TRUE(Read(locked, file));
    // Asserted first, so that the false below means forgotten and not never known.
    ASSERT_TRUE(locked.HasOnlyOpaqueTexels());
    // No pointer is asked for and nothing is written; the lock alone must drop the knowledge.
    ASSERT_TRUE(locked.LockRect(0, nullptr, nullptr));
    locked.UnlockRect(0);
    EXPECT_FALSE(locked.HasOnlyOpaqueTexels());

    Z6Texture released;
    ASSERT_TRUE(Read(released, file));
    released.ReleaseAll();
    EXPECT_FALSE(released.HasOnlyOpaqueTexels());

    Z6Texture replaced;
    ASSERT_TRUE(Read(replaced, file));
    replaced.Create(2, 2, false, false);
    EXPECT_FALSE(replaced.HasOnlyOpaqueTexels());

    Z6Texture converted;
    ASSERT_TRUE(Read(converted, file));
    converted.ConvertAlphaToHdr();
    EXPECT_FALSE(converted.HasOnlyOpaqueTexels());
}

} // namespace
