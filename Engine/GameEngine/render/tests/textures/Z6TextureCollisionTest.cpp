/*
 * Checks the collision queries that Z6Texture answers from its collision image, with no render
 * device installed. GetPixel looks up one texel by coordinates, TestCollision2 counts solid pairs
 * texel against texel, and TestCollision samples the overlap of two placed rectangles. The images
 * come from SetCollisionImage, directly or through a helper, and the tables mix plain placements
 * with NaN, infinite and huge values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TextureTestSupport.h"

using namespace texture_test;

namespace {

constexpr uint32_t kSolid = 0xFF000000;

// A texture whose size and collision image are `width` x `height`, solid
// except the texels listed.
Z6Texture CollisionTexture(uint32_t width, uint32_t height, std::vector<std::pair<uint32_t, uint32_t>> holes = {})
{
    Z6Texture texture;
    texture.mWidth = width;
    texture.mHeight = height;
    std::vector<uint32_t> texels(size_t(width) * height, kSolid | 0x10);
    // A hole is white with alpha 0 and a solid texel nearly black with alpha 255, so a count that
    // went by colour instead of alpha would come out wrong.
    for (auto [x, y] : holes)
        texels[size_t(y) * width + x] = 0x00FFFFFF;
    texture.SetCollisionImage(width, height, std::move(texels));
    return texture;
}

TEST(Z6TextureCollisionTest, GetPixelReadsTheTexelUnderTheCoordinatesAndZeroElsewhere)
{
    Z6Texture texture;
    // Texels go row by row: 0xA1 and 0xA2, then 0xA3 and 0xA4. A coordinate is scaled by the image
    // size and truncated, so u = 0.99 gives 1.98 and column 1, while u = 1 gives column 2, past
    // the edge.
    texture.SetCollisionImage(2, 2, {0xA1, 0xA2, 0xA3, 0xA4});
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float u, v;
        uint32_t expected;
    };
    for (const Case& c :
         {Case{0.0f, 0.0f, 0xA1}, Case{0.99f, 0.0f, 0xA2}, Case{0.5f, 0.5f, 0xA4}, Case{0.0f, 0.75f, 0xA3},
          Case{-0.2f, 0.0f, 0xA1}, // trunc(-0.4) is column 0
          Case{1.0f, 1.0f, 0}, Case{1.0f, 0.0f, 0}, Case{-0.5f, 0.0f, 0}, Case{0.0f, -1.0f, 0}, Case{nan, 0.0f, 0},
          Case{0.0f, inf, 0}, Case{-inf, 0.0f, 0}, Case{1e30f, 0.0f, 0}, Case{-1e30f, 0.5f, 0}})
        EXPECT_EQ(texture.GetPixel(c.u, c.v), c.expected) << c.u << ", " << c.v;

    EXPECT_EQ(Z6Texture().GetPixel(0.0f, 0.0f), 0u);
}

TEST(Z6TextureCollisionTest, TestCollision2CountsSolidPairsUnderTheScaledPlacement)
{
    const Z6Texture a = CollisionTexture(4, 4, {{1, 1}});
    const Z6Texture b = CollisionTexture(2, 2);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Vector2 pos;
        float scale;
        int expected;
    };
    // With pos at zero, scale 2 puts B's four texels on A's (0,0), (2,0), (0,2) and (2,2), giving
    // 4; at 1e30 just the first lands inside, giving 1. At pos (1, 1) one of the four meets A's
    // hole, giving 3.
    for (const Case& c : {Case{{2, 2}, 1.0f, 4}, Case{{1, 1}, 1.0f, 3}, Case{{3, 3}, 1.0f, 1}, Case{{-1, 0}, 1.0f, 2},
                          Case{{0, 0}, 2.0f, 4}, Case{{0, 0}, 3.0f, 4}, Case{{4, 0}, 1.0f, 0}, Case{{nan, 0}, 1.0f, 0},
                          Case{{0, 0}, nan, 0}, Case{{0, 0}, 1e30f, 1}, Case{{1e30f, 0}, 1.0f, 0}})
        EXPECT_EQ(Z6Texture::TestCollision2(a, b, c.pos, c.scale), c.expected)
            << c.pos.x << ", " << c.pos.y << " x " << c.scale;

    // B's size beyond its collision image adds no solid texels.
    Z6Texture wide = CollisionTexture(2, 2);
    wide.mWidth = 1000000;
    wide.mHeight = 1000000;
    EXPECT_EQ(Z6Texture::TestCollision2(a, wide, {2, 2}, 1.0f), 4);
}

TEST(Z6TextureCollisionTest, TestCollisionCountsSamplesOverTheOverlapAtTheDenserImagesQuarterTexel)
{
    const Z6Texture a = CollisionTexture(4, 4);
    const Z6Texture b = CollisionTexture(4, 4);
    // 2 x 2 screen units of overlap, four samples per texel each way.
    EXPECT_EQ(Z6Texture::TestCollision(a, {0, 0}, {4, 4}, b, {2, 2}, {4, 4}), 64);
    // A is twice as dense as B; B's hole covers the first screen unit
    // square, which is 8 x 8 of A's samples: both walks see the same place.
    const Z6Texture dense = CollisionTexture(8, 8);
    // The 8-texel image has two texels a unit, so 8 samples a unit and 32 x 32 = 1024 over the
    // whole overlap.
    const Z6Texture holed = CollisionTexture(4, 4, {{0, 0}});
    EXPECT_EQ(Z6Texture::TestCollision(dense, {0, 0}, {4, 4}, holed, {0, 0}, {4, 4}), 1024 - 64);
    EXPECT_EQ(Z6Texture::TestCollision(holed, {0, 0}, {4, 4}, dense, {0, 0}, {4, 4}), 1024 - 64);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        Vector2 posB, sizeB;
        const char* what;
    };
    // A size that is not finite and positive yields 0 even where the rectangles would overlap, as
    // the infinite one does.
    for (const Case& c : {Case{{5, 0}, {4, 4}, "apart"}, Case{{4, 0}, {4, 4}, "touching: no area"},
                          Case{{0, 0}, {0, 4}, "zero size"}, Case{{0, 0}, {-4, 4}, "negative size"},
                          Case{{nan, 0}, {4, 4}, "NaN position"}, Case{{0, 0}, {inf, 4}, "infinite size"}})
        EXPECT_EQ(Z6Texture::TestCollision(a, {0, 0}, {4, 4}, b, c.posB, c.sizeB), 0) << c.what;
    // Without a collision image there is nothing solid, even at full overlap.
    EXPECT_EQ(Z6Texture::TestCollision(a, {0, 0}, {4, 4}, Z6Texture(), {0, 0}, {4, 4}), 0);
}

} // namespace
