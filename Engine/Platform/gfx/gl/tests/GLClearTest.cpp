/*
 * Checks Clear on its own, without any drawing: which pixels it touches, which render states it
 * ignores and which calls it refuses. Each test clears and then reads the target back, comparing
 * both the cleared area and what lies outside it. Clears are cut to the current viewport, so the
 * order of SetViewport and Clear decides what a later comparison may expect.
 */
#include "Platform/gfx/gl/tests/GLTestDevice.h"

using namespace gl_test;

TEST_F(GLDeviceTest, ClearWritesTheColourBytesAsGiven)
{
    // The first colour has a different value in each byte, so swapped channels show; the others
    // try a black and values next to the ends of the range.
    for (uint32_t color : {0x80402010u, 0xFF000000u, 0x01FEFD7Fu}) {
        ASSERT_EQ(mDevice->Clear(0, nullptr, eClearTarget, color, 1.0f, 0), eResultOk);
        EXPECT_TRUE(Filled(Read(), 0, 0, kWidth, kHeight, color, color));
    }
}

TEST_F(GLDeviceTest, ClearRectanglesStayInsideTheViewportAndIgnoreScissorAndMask)
{
    ASSERT_EQ(mDevice->Clear(0, nullptr, eClearTarget, 0xFF000000, 1.0f, 0), eResultOk);
    // Neither the scissor rectangle nor the colour-write mask limits a clear.
    mDevice->SetRenderState(eRenderScissorTestEnable, 1);
    mDevice->SetScissorRect({0, 0, 1, 1});
    mDevice->SetRenderState(eRenderColorWriteEnable, 0);
    // If the clear were encoded as sRGB, the red 0x80 below would come back as 0xBC.
    mDevice->SetRenderState(eRenderSRGBWriteEnable, 1);
    // Left, top, right, bottom, with right and bottom outside: the first covers columns 2 to 6 and
    // rows 3 to 8. The next clear uses only that one, the later clear all three.
    GfxRect rects[] = {{2, 3, 7, 9}, {-4, -4, 1, 1}, {20, 20, 30, 30}};
    ASSERT_EQ(mDevice->Clear(1, rects, eClearTarget, 0xFF80FF00, 1.0f, 0), eResultOk);
    EXPECT_TRUE(Filled(Read(), 2, 3, 7, 9, 0xFF80FF00, 0xFF000000));

    // Rectangles are cut to the viewport: one off it clears nothing.
    ASSERT_EQ(mDevice->SetViewport({4, 4, 8, 8, 0.0f, 1.0f}), eResultOk);
    // The viewport covers 4 to 11 both ways, so the first rectangle shrinks to columns 4 to 6 and
    // rows 4 to 8, and the other two vanish.
    ASSERT_EQ(mDevice->Clear(3, rects, eClearTarget, 0xFF0000FF, 1.0f, 0), eResultOk);
    Image image = Read();
    EXPECT_EQ(Pixel(image, 4, 4), 0xFF0000FFu);
    EXPECT_EQ(Pixel(image, 6, 8), 0xFF0000FFu);
    // Inside the second rectangle but outside the viewport, so still black.
    EXPECT_EQ(Pixel(image, 0, 0), 0xFF000000u);
    EXPECT_EQ(Pixel(image, 7, 9), 0xFF000000u);
    // No rectangle: the whole viewport.
    ASSERT_EQ(mDevice->Clear(0, nullptr, eClearTarget, 0xFFFFFFFF, 1.0f, 0), eResultOk);
    image = Read();
    EXPECT_EQ(Pixel(image, 4, 4), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(image, 11, 11), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(image, 12, 11), 0xFF000000u);
    // Outside the viewport, and also one row above the earlier green rectangle, so no clear but
    // the first has reached it.
    EXPECT_EQ(Pixel(image, 3, 2), 0xFF000000u);
}

TEST_F(GLDeviceTest, ClearRefusesWhatItCannotDo)
{
    EXPECT_EQ(mDevice->Clear(0, nullptr, 0, 0, 1.0f, 0), eResultInvalidCall);
    // A count of one needs a rectangle array.
    EXPECT_EQ(mDevice->Clear(1, nullptr, eClearTarget, 0, 1.0f, 0), eResultInvalidCall);
    EXPECT_EQ(mDevice->Clear(0, nullptr, eClearZBuffer, 0, 1.5f, 0), eResultInvalidCall);
    ASSERT_EQ(mDevice->SetDepthStencilSurface(nullptr), eResultOk);
    // The depth value is valid this time; the call is refused because no depth buffer is bound.
    EXPECT_EQ(mDevice->Clear(0, nullptr, eClearZBuffer, 0, 1.0f, 0), eResultInvalidCall);
}

TEST_F(GLDeviceTest, AColourClearCoversTheTargetPastASmallerDepthBuffer)
{
    GfxRef<GfxTexture> target;
    ASSERT_EQ(mDevice->CreateTexture(kWidth, kHeight, 1, eUsageRenderTarget, eFormatA8R8G8B8, ePoolDefault,
                                     target.ReleaseAndGetAddressOf()),
              eResultOk);
    GfxRef<GfxSurface> surface;
    ASSERT_EQ(target->GetSurfaceLevel(0, surface.ReleaseAndGetAddressOf()), eResultOk);
    GfxRef<GfxSurface> depth;
    // A quarter of the target's area: a clear limited to what both surfaces share would leave the
    // rest unpainted.
    ASSERT_EQ(mDevice->CreateDepthStencilSurface(kWidth / 2, kHeight / 2, eFormatD24S8, 0, 0, false,
                                                 depth.ReleaseAndGetAddressOf()),
              eResultOk);
    ASSERT_EQ(mDevice->SetRenderTarget(0, surface.Get()), eResultOk);
    ASSERT_EQ(mDevice->SetDepthStencilSurface(depth.Get()), eResultOk);
    ASSERT_EQ(mDevice->SetViewport({0, 0, kWidth, kHeight, 0.0f, 1.0f}), eResultOk);
    ASSERT_EQ(mDevice->Clear(0, nullptr, eClearTarget, 0xFFFF0000, 1.0f, 0), eResultOk);
    EXPECT_TRUE(Filled(Read(surface.Get()), 0, 0, kWidth, kHeight, 0xFFFF0000, 0xFFFF0000));
    // The depth buffer is attached again for what follows.
    EXPECT_EQ(mDevice->Clear(0, nullptr, eClearZBuffer, 0, 1.0f, 0), eResultOk);
}
