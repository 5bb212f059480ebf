#include <gtest/gtest.h>

#include <vector>

#include "Install/EngineInstall.h"
#include "Platform/gfx/recording/RecordingSystem.h"
#include "TextureTestSupport.h"

namespace texture_test {
namespace {

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kWhite = 0xFFFFFF;

// A recording system whose display shows a mode of its own, and a device of
// that system with a back buffer of another size: the front buffer the
// capture reads is as large as the display, with the window's last image at
// its origin.
class Z6TextureCaptureTest : public ::testing::Test {
protected:
    void MakeDevice(uint32_t displayWidth, uint32_t displayHeight, uint32_t backWidth, uint32_t backHeight)
    {
        RegisterEngineTypes<EngineLibrary::eMeta>();
        mSystem = GfxRef<RecordingSystem>::Adopt(new RecordingSystem);
        RecordingAdapter& adapter = mSystem->mAdapters.at(0);
        adapter.mDisplayMode = {displayWidth, displayHeight, 60, eFormatX8R8G8B8};
        mDevice = texture_test::MakeDevice(adapter, backWidth, backHeight);
        ASSERT_TRUE(mDevice);
        mTestDevice.Lend(mDevice.Get());
        mTestDevice.LendSystem(mSystem.Get());
    }

    // Columns [left, right) of the back buffer in one colour.
    void Paint(int32_t left, int32_t right, int32_t bottom, uint32_t color)
    {
        const GfxRect rect{left, 0, right, bottom};
        mDevice->Clear(1, &rect, eClearTarget, 0xFF000000u | color, 1.0f, 0);
    }

    static uint32_t At(const std::vector<uint32_t>& texels, uint32_t x, uint32_t y)
    {
        return texels[size_t(y) * 256 + x] & 0xFFFFFF;
    }

    GfxRef<RecordingSystem> mSystem;
    GfxRef<RecordingDevice> mDevice;
    ScopedTestDevice mTestDevice;
};

TEST_F(Z6TextureCaptureTest, TheScreenIsCroppedToItsCentreInFourToThree)
{
    // 320 x 200 is wider than 4:3: 26 columns go at each side.
    MakeDevice(320, 200, 320, 200);
    Paint(0, 160, 200, kRed);
    Paint(160, 320, 200, kBlue);
    Paint(0, 26, 200, kGreen);
    Paint(294, 320, 200, kGreen);
    mDevice->Present(nullptr);

    Z6Texture texture;
    texture.CaptureScreenImage();
    ASSERT_NE(texture.GetD3DTexture(), nullptr);
    EXPECT_EQ(texture.mWidth, 256u);
    EXPECT_EQ(texture.mHeight, 256u);
    EXPECT_EQ(texture.mD3DFormat, eFormatX8R8G8B8);
    const std::vector<uint32_t> texels = Texels(texture);
    ASSERT_EQ(texels.size(), 256u * 256u);
    for (uint32_t y : {0u, 128u, 255u}) {
        EXPECT_EQ(At(texels, 0, y), kRed) << y;
        EXPECT_EQ(At(texels, 100, y), kRed) << y;
        EXPECT_EQ(At(texels, 156, y), kBlue) << y;
        EXPECT_EQ(At(texels, 255, y), kBlue) << y;
    }
}

TEST_F(Z6TextureCaptureTest, TheFrontBufferIsAsLargeAsTheDisplayNotTheWindow)
{
    // A 320 x 240 window image on a 640 x 480 display: the image fills the
    // top-left quarter of the capture, the rest of the screen is black.
    MakeDevice(640, 480, 320, 240);
    Paint(0, 320, 240, kWhite);
    mDevice->Present(nullptr);
    mTestDevice.State().mWindowed = true; // with no game window: the whole screen

    Z6Texture texture;
    texture.CaptureScreenImage();
    ASSERT_NE(texture.GetD3DTexture(), nullptr);
    const std::vector<uint32_t> texels = Texels(texture);
    ASSERT_EQ(texels.size(), 256u * 256u);
    EXPECT_EQ(At(texels, 10, 10), kWhite);
    EXPECT_EQ(At(texels, 120, 120), kWhite);
    EXPECT_EQ(At(texels, 136, 10), 0u);
    EXPECT_EQ(At(texels, 10, 136), 0u);
    EXPECT_EQ(At(texels, 250, 250), 0u);
}

TEST_F(Z6TextureCaptureTest, WithoutAFrontBufferCopyNothingIsMade)
{
    MakeDevice(320, 200, 320, 200);
    // The display reports no mode: there is no size to copy the screen at.
    mSystem->mAdapters.at(0).mDisplayModeResult = eResultInvalidCall;
    mTestDevice.State().mDisplayMode = GfxDisplayMode{};
    Z6Texture texture;
    texture.Create(4, 4, true, false);
    GfxTexture* before = texture.GetD3DTexture();
    texture.CaptureScreenImage();
    EXPECT_EQ(texture.GetD3DTexture(), before);
}

} // namespace
} // namespace texture_test
