/*
 * Gives a rendered-image test its own headless device, checks for leftover GL errors afterwards,
 * and compares the picture read back with a reference PNG.
 */
#include "support/GLImageTest.h"

namespace velmora_test {

void GLImageTest::SetUp()
{
    std::string error;
    mDevice = GLDevice::CreateHeadless(mWidth, mHeight, &error);
    ASSERT_TRUE(mDevice) << error;
}

void GLImageTest::TearDown()
{
    // TearDown also runs after a fatal failure in SetUp, when there may be no device to ask.
    if (mDevice) {
        EXPECT_EQ(mDevice->TakeGLErrors(), 0u);
    }
}

Image GLImageTest::ReadBack(GfxSurface* surface)
{
    Image image;
    // Holds the back buffer until the read is done; `surface` is only a raw pointer.
    GfxRef<GfxSurface> back;
    if (!surface) {
        mDevice->GetBackBuffer(back.ReleaseAndGetAddressOf());
        surface = back.Get();
    }
    EXPECT_TRUE(surface && mDevice->ReadSurface(surface, image));
    return image;
}

::testing::AssertionResult GLImageTest::MatchesReference(const std::string& referencePath, ImageTolerance tolerance)
{
    Image image = ReadBack();
    if (image.GetWidth() == 0)
        return ::testing::AssertionFailure() << "the back buffer cannot be read";
    return MatchesReferencePng(image.GetLevel(0), referencePath, tolerance);
}

} // namespace velmora_test
