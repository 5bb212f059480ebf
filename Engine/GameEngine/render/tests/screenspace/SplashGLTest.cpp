// The start-up splash as the shell draws it (a full-screen texture kept at
// 16:9 inside the viewport's bracket), on the headless OpenGL device with the
// effects the build made.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/math/Color.h"
#include "render/buffers/FullscreenQuads.h"
#include "render/device/RenderDevice.h"
#include "render/tests/effects/ShippedEffectsGLFixture.h"
#include "render/tests/ScopedProjectionCameras.h"
#include "render/textures/Z6Texture.h"
#include "support/ImageCompare.h"

namespace {

constexpr uint32_t kRed = 0xFFE02020u;
constexpr uint32_t kGreen = 0xFF20C040u;
constexpr uint32_t kBlue = 0xFF2040E0u;
constexpr uint32_t kYellow = 0xFFF0D020u;
constexpr uint32_t kBlack = 0xFF000000u;

std::string ReferencePath(const char* name)
{
    return std::string(VELMORA_SOURCE_DIR) + "/Engine/GameEngine/render/tests/screenspace/images/" + name;
}

// A 4:3 window: a 16:9 picture leaves bars of 6 and 7 rows above and below.
class SplashGLTest : public effect_test::ShippedEffectsGLTest {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;
    SplashGLTest() : ShippedEffectsGLTest(kWidth, kHeight) {}

    void SetUp() override
    {
        ShippedEffectsGLTest::SetUp();
        if (!mDevice || HasFatalFailure())
            return;
        RenderDevice::SetBackBufferSize(kWidth, kHeight);
        RenderDevice::SetCurQualityLevel(9);
        FullscreenQuads::Init();
    }
    void TearDown() override
    {
        RenderDevice::EndViewport();
        RenderDevice::SetForcedAspect(false, 16.0f / 9.0f);
        FullscreenQuads::Release();
        RenderDevice::SetBackBufferSize(0, 0);
        ShippedEffectsGLTest::TearDown();
    }

    render_test::ScopedProjectionCameras mCameras;
};

TEST_F(SplashGLTest, SplashIsLetterboxedInAFourByThreeWindow)
{
    // A 16:9 picture of four coloured quadrants, 2 x 2 pixels a texel once drawn.
    constexpr int kTexWidth = 32, kTexHeight = 18;
    std::vector<uint32_t> texels(kTexWidth * kTexHeight);
    for (int y = 0; y < kTexHeight; ++y)
        for (int x = 0; x < kTexWidth; ++x)
            texels[size_t(y * kTexWidth + x)] =
                y < kTexHeight / 2 ? (x < kTexWidth / 2 ? kRed : kGreen) : (x < kTexWidth / 2 ? kBlue : kYellow);
    Z6Texture splash;
    ASSERT_TRUE(effect_test::MakeTexture(splash, kTexWidth, kTexHeight, texels));

    RenderDevice::SetForcedAspect(true, 16.0f / 9.0f);
    mDevice->Clear(0, nullptr, eClearTarget | eClearZBuffer, kBlack, 1.0f, 0);
    ASSERT_EQ(mDevice->BeginScene(), eResultOk);
    ASSERT_TRUE(RenderDevice::BeginViewport());
    RenderDevice::RenderFullscreenTexture(&splash, Color(1.0f, 1.0f, 1.0f, 1.0f), true, false);
    RenderDevice::EndViewport();
    ASSERT_EQ(mDevice->EndScene(), eResultOk);

    EXPECT_TRUE(MatchesReference(ReferencePath("splash-letterboxed.png")));
    const Image image = ReadBack();
    const auto pixel = [&](int x, int y) { return velmora_test::PixelAt(image.GetLevel(0), uint32_t(x), uint32_t(y)); };
    // The letterbox is 35 rows, not 36: 64 x (1 / a) with the float 16:9
    // ratio a is 35.99999 and truncates. So the picture is rows 6 to 40, and
    // the bars rows 0-5 and 41-47, whole width.
    for (int x : {0, 31, 32, 63}) {
        for (int y : {0, 5, 41, 47})
            EXPECT_EQ(pixel(x, y), kBlack) << x << ", " << y;
    }
    // Kept at 16:9 inside 64 x 35, the picture is 36/35 of the viewport wide
    // and cropped by 0.44 pixel at each side: column 0's centre lies outside
    // the quad and keeps the clear colour, column 63's inside it (as on any
    // device: a quad up to the viewport's edges covers column 0, see the GL
    // device's raster tests).
    for (int y : {6, 20, 40})
        EXPECT_EQ(pixel(0, y), kBlack) << y;
    EXPECT_EQ(pixel(1, 6), kRed);
    EXPECT_EQ(pixel(63, 6), kGreen);
    EXPECT_EQ(pixel(1, 40), kBlue);
    EXPECT_EQ(pixel(63, 40), kYellow);
    // Nothing cropped at the sides: the quadrants meet at the window's middle.
    EXPECT_EQ(pixel(30, 20), kRed);
    EXPECT_EQ(pixel(33, 20), kGreen);
    EXPECT_EQ(pixel(30, 27), kBlue);
    EXPECT_EQ(pixel(33, 27), kYellow);
}

} // namespace
