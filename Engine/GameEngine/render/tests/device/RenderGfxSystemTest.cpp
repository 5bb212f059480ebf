/*
 * Checks which render system CreateGfxSystem picks on a real SDL video driver, and the single
 * console line it prints about the choice. Each test starts a driver by name, stores a window or
 * null in the shared device state and calls Choose, which tells the system's kind by dynamic cast,
 * releases it and returns the line. The driver must be running before the window is made, and
 * TearDown puts the shared state back.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "Platform/gfx/GfxSystem.h"
#include "Platform/gfx/gl/GLSystem.h"
#include "Platform/gfx/recording/RecordingSystem.h"
#include "render/device/RenderDevice.h"
#include "render/device/ScopedTestDevice.h"
#include "support/ConsoleCapture.h"

namespace {

// CreateGfxSystem on a video driver of the test's choosing, with its one
// console line.
class RenderGfxSystemTest : public ::testing::Test {
protected:
    ScopedTestDevice mTestDevice;
    void TearDown() override
    {
        mTestDevice.State().mForceRecordingDevice = false;
        // A test that ran to its end has already destroyed its window, so the stored pointer must
        // not outlive it.
        mTestDevice.State().mDeviceWindow = nullptr;
        if (mbVideo)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }

    void StartVideo(const char* driver)
    {
        // Override priority makes this driver win over one named in the environment.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        mbVideo = true;
    }

    // The system chosen, released; its console line.
    std::string Choose(bool& gl)
    {
        velmora_test::ConsoleCapture capture;
        GfxSystem* system = RenderDevice::CreateGfxSystem();
        gl = dynamic_cast<GLSystem*>(system) != nullptr;
        EXPECT_TRUE(gl || dynamic_cast<RecordingSystem*>(system));
        system->Release();
        EXPECT_EQ(capture.Lines().size(), 1u);
        // The count check above is not fatal, so an empty capture still has to return something.
        return capture.Lines().empty() ? std::string() : capture.Lines()[0].text;
    }

    bool mbVideo = false;
};

} // namespace

TEST_F(RenderGfxSystemTest, OpenGLWhereTheDriverMakesAContext)
{
    StartVideo("offscreen");
    SDL_Window* window = SDL_CreateWindow("t", 0, 0, 16, 16, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    mTestDevice.State().mDeviceWindow = window;
    bool gl = false;
    const std::string line = Choose(gl);
    EXPECT_TRUE(gl);
    EXPECT_EQ(line.rfind("Render device: OpenGL (", 0), 0u) << line;
    EXPECT_NE(line.find(") on the \"offscreen\" video driver"), std::string::npos) << line;

    // Asked for, the recording device draws even here.
    mTestDevice.State().mForceRecordingDevice = true;
    EXPECT_EQ(Choose(gl), "Render device: the recording device (asked for with --recording-device)");
    EXPECT_FALSE(gl);
    SDL_DestroyWindow(window);
}

TEST_F(RenderGfxSystemTest, RecordingWhereNoContextCanBeMade)
{
    StartVideo("offscreen");
    // A window made without OpenGL cannot take a GL device.
    SDL_Window* window = SDL_CreateWindow("t", 0, 0, 16, 16, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    mTestDevice.State().mDeviceWindow = window;
    // Starts at the opposite of the expected answer, so the check below proves that Choose set it.
    bool gl = true;
    EXPECT_EQ(Choose(gl),
              "Render device: the recording device (no OpenGL context on the \"offscreen\" video driver: the game "
              "window was made without OpenGL)");
    EXPECT_FALSE(gl);
    SDL_DestroyWindow(window);
    // SDL counts subsystem starts: without this quit the next StartVideo would only raise the
    // count and stay on "offscreen".
    SDL_QuitSubSystem(SDL_INIT_VIDEO);

    StartVideo("dummy");
    mTestDevice.State().mDeviceWindow = nullptr;
    const std::string line = Choose(gl);
    EXPECT_FALSE(gl);
    EXPECT_EQ(line.rfind("Render device: the recording device (no OpenGL context on the \"dummy\" video driver: ", 0),
              0u)
        << line;
}
