/*
 * Tests screenshots of the presented back buffer, both taken directly as PNG bytes and requested
 * for a numbered frame. PresentColour clears and presents one flat colour, and a request is served
 * by the present whose frame number matches it. Presenting does not advance that number; the frame
 * timer's Update does, so tests step it by hand. The request, the quit event and the quit flag are
 * shared by the whole process, and TearDown resets them before the base fixture cleans up.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "Platform/image/Image.h"
#include "Platform/image/PngFile.h"
#include "render/device/RenderScreenshot.h"
#include "render/tests/device/RenderDeviceTestSupport.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"
#include "support/ImageCompare.h"
#include "support/TempDir.h"

namespace {

class ScreenshotTest : public render_test::RenderDeviceTest {
protected:
    void TearDown() override
    {
        // Replaces a request that a test left pending when it stopped early.
        RenderScreenshot::Request(-1, "");
        // The quit a screenshot posts must not reach the next test.
        SDL_FlushEvent(SDL_QUIT);
        GameEngine::SetQuitFlag(false);
        RenderDeviceTest::TearDown();
    }

    // A presented frame of one colour.
    void PresentColour(uint32_t argb)
    {
        Device()->Clear(0, nullptr, eClearTarget, argb, 1.0f, 0);
        RenderDevice::Present();
    }

    static Image Decode(const std::string& png)
    {
        Image image;
        std::string error;
        EXPECT_TRUE(PngFile::Read(reinterpret_cast<const uint8_t*>(png.data()), png.size(), image, &error)) << error;
        return image;
    }

    int Frame() { return GameEngine::GetFrameTimer().GetFrameNumber(); }

    velmora_test::TempDir mDir{"velmora-shot"};
};

TEST_F(ScreenshotTest, CapturesThePresentedBackBufferAtItsSize)
{
    CreateWindowed();
    PresentColour(0xFF3366CC);
    std::string png, error;
    ASSERT_TRUE(RenderScreenshot::CapturePng(png, error)) << error;
    const Image image = Decode(png);
    ASSERT_EQ(image.GetLevelCount(), 1u);
    const ConstSurfaceView view = image.GetLevel(0);
    EXPECT_EQ(view.mWidth, uint32_t(RenderDevice::State().mBackbufferWidth));
    EXPECT_EQ(view.mHeight, uint32_t(RenderDevice::State().mBackbufferHeight));
    // Opposite corners are read, so a picture that is cut short or shifted by a row shows up.
    for (auto [x, y] : {std::pair{0u, 0u}, std::pair{view.mWidth - 1, view.mHeight - 1}})
        EXPECT_EQ(velmora_test::PixelAt(view, x, y), 0xFF3366CCu) << x << "," << y;
}

TEST_F(ScreenshotTest, WritesTheAskedFrameOnceAndAsksTheEngineToQuit)
{
    CreateWindowed();
    const std::string path = mDir / "shot.png";
    // If the timer stands at frame 7, this asks for frame 8: the first present still counts as 7
    // and must write nothing, and the one after Update writes the file.
    RenderScreenshot::Request(Frame() + 1, path);
    PresentColour(0xFF000000);
    EXPECT_TRUE(velmora_test::TempDir::ReadFile(path).empty()) << "written before its frame";
    EXPECT_TRUE(RenderScreenshot::IsRequested());

    GameEngine::GetFrameTimer().Update();
    PresentColour(0xFF00FF00);
    EXPECT_FALSE(RenderScreenshot::IsRequested());
    const std::string first = velmora_test::TempDir::ReadFile(path);
    EXPECT_EQ(velmora_test::PixelAt(Decode(first).GetLevel(0), 5, 5), 0xFF00FF00u);
    EXPECT_NE(mCapture.Text().find("Screenshot of frame " + std::to_string(Frame()) + " written to \"" + path + "\"\n"),
              std::string::npos)
        << mCapture.Text();
    // The quit may still wait in SDL's queue or may already have been taken into the engine's
    // flag, so either one counts.
    EXPECT_TRUE(SDL_HasEvent(SDL_QUIT) || GameEngine::GetQuitFlag());

    // Later frames leave it alone.
    PresentColour(0xFFFF0000);
    EXPECT_EQ(velmora_test::TempDir::ReadFile(path), first);
}

TEST_F(ScreenshotTest, SaysWhyNothingWasWritten)
{
    // Without a device.
    std::string png, error;
    // This has to run before CreateWindowed, while there is no device to read from.
    EXPECT_FALSE(RenderScreenshot::CapturePng(png, error));
    EXPECT_EQ(error, "no render device");

    // A folder that does not exist: one line, and the run still ends.
    CreateWindowed();
    const std::string missing = mDir / "no-such-folder/shot.png";
    // Asking for the current frame makes the very next present serve the request, with no timer
    // step between.
    RenderScreenshot::Request(Frame(), missing);
    PresentColour(0xFF000000);
    EXPECT_NE(mCapture.Text().find("not written to \"" + missing + "\": the file cannot be written\n"),
              std::string::npos)
        << mCapture.Text();
    EXPECT_TRUE(SDL_HasEvent(SDL_QUIT) || GameEngine::GetQuitFlag());

    // A run that ends before the frame says so at shutdown.
    const std::string later = mDir / "later.png";
    // No present follows, so the request is still open when Shutdown runs. From frame 7, the line
    // would name frames 7 and 57.
    RenderScreenshot::Request(Frame() + 50, later);
    RenderDevice::Shutdown();
    EXPECT_NE(mCapture.Text().find("Screenshot not written to \"" + later + "\": the run ended at frame " +
                                   std::to_string(Frame()) + ", before frame " + std::to_string(Frame() + 50) + "\n"),
              std::string::npos)
        << mCapture.Text();
}

} // namespace
