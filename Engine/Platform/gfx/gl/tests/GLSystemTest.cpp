/*
 * Exercises GLSystem under SDL's offscreen driver: what it answers about its one adapter, the
 * display modes it lists and the devices it makes on an SDL window. The fixture gives each test a
 * new system. A test that needs a windowed device gets its window and present parameters from
 * WindowParams, which keeps the window in the fixture for TearDown to destroy. Order matters at
 * the end: a test lets go of its device before the window is destroyed, and the system goes after
 * the window.
 */
#include <SDL.h>

#include "Platform/gfx/gl/GLSystem.h"
#include "Platform/gfx/gl/tests/GLTestDevice.h"

namespace {

// SDL's offscreen driver for the whole test: no display is needed.
class GLSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SDL reads this hint when its video subsystem starts, so it is set before the system is
        // made. Override priority makes it win over an SDL_VIDEODRIVER environment variable.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        mSystem = GfxRef<GLSystem>::Adopt(new GLSystem);
        // A fatal failure here skips the test's body, but TearDown still runs.
        ASSERT_EQ(mSystem->GetAdapterCount(), 1u);
    }
    void TearDown() override
    {
        if (mpWindow)
            SDL_DestroyWindow(mpWindow);
        mSystem.Reset();
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }

    // Params of a back buffer of `width` x `height` on a hidden OpenGL window
    // of the test's (32 x 24, gone with the test).
    GfxPresentParams WindowParams(uint32_t width, uint32_t height)
    {
        mpWindow = SDL_CreateWindow("Velmora", 0, 0, 32, 24, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        // An ASSERT needs a function returning void, so this one only records the failure; callers
        // check mpWindow themselves before they make a device.
        EXPECT_NE(mpWindow, nullptr) << SDL_GetError();
        GfxPresentParams params;
        // The back-buffer format stays at its default here, which lets a test see CreateDevice
        // fill it in.
        params.mBackBufferWidth = width;
        params.mBackBufferHeight = height;
        params.mpDeviceWindow = mpWindow;
        return params;
    }

    GfxRef<GLSystem> mSystem;
    // Null while there is no window to destroy. A test that destroys the window itself must clear
    // this, or TearDown would destroy it a second time.
    SDL_Window* mpWindow = nullptr;
};

} // namespace

TEST_F(GLSystemTest, AnswersWhatTheAdapterCanDo)
{
    GfxAdapterIdentifier id;
    ASSERT_EQ(mSystem->GetAdapterIdentifier(0, id), eResultOk);
    EXPECT_FALSE(id.mDescription.empty());
    EXPECT_EQ(mSystem->GetAdapterIdentifier(1, id), eResultInvalidCall);
    GfxCaps caps;
    ASSERT_EQ(mSystem->GetDeviceCaps(0, caps), eResultOk);
    // One bit per language: equality means that GLSL is the only one offered.
    EXPECT_EQ(caps.mShaderLanguages, 1u << eShaderGlsl);
    EXPECT_EQ(caps.mPixelShaderVersion, MakeShaderVersion(3, 0));
    EXPECT_GE(caps.mMaxTextureWidth, 4096u);

    // Usage, type and format are judged together, so one format can pass in one row and fail in
    // another: L8 can be a plain texture but not a render target, and A8R8G8B8 answers the sRGB
    // read query where the float format does not.
    struct Case {
        uint32_t mUsage;
        GfxResourceType mType;
        SurfaceFormat mFormat;
        GfxResult mResult;
    } cases[] = {
        {0, eResourceTexture, eFormatDXT5, eResultOk},
        {0, eResourceTexture, eFormatL8, eResultOk},
        {0, eResourceTexture, eFormatV8U8, eResultOk},
        {0, eResourceTexture, eFormatP8, eResultNotAvailable},
        {0, eResourceTexture, eFormatYUY2, eResultNotAvailable},
        {eUsageRenderTarget, eResourceTexture, eFormatA16B16G16R16F, eResultOk},
        {eUsageRenderTarget, eResourceTexture, eFormatL8, eResultNotAvailable},
        {eUsageDepthStencil, eResourceSurface, eFormatD24S8, eResultOk},
        {eUsageDepthStencil, eResourceSurface, eFormatA8R8G8B8, eResultNotAvailable},
        {eUsageQuerySRGBRead, eResourceTexture, eFormatA8R8G8B8, eResultOk},
        {eUsageQuerySRGBWrite | eUsageRenderTarget, eResourceTexture, eFormatA8R8G8B8, eResultOk},
        {eUsageQuerySRGBRead, eResourceTexture, eFormatA16B16G16R16F, eResultNotAvailable},
        {0, eResourceIndexBuffer, eFormatIndex32, eResultOk},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mSystem->CheckDeviceFormat(0, eFormatX8R8G8B8, c.mUsage, c.mType, c.mFormat), c.mResult)
            << c.mFormat << " usage " << c.mUsage;

    uint32_t levels = 0;
    EXPECT_EQ(mSystem->CheckDeviceMultiSampleType(0, eFormatA8R8G8B8, true, 0, &levels), eResultOk);
    EXPECT_EQ(levels, 1u);
    ASSERT_EQ(mSystem->CheckDeviceMultiSampleType(0, eFormatA8R8G8B8, true, 4, &levels), eResultOk);
    EXPECT_EQ(levels, 1u);
    EXPECT_EQ(mSystem->CheckDeviceMultiSampleType(0, eFormatA8R8G8B8, true, 3, &levels), eResultNotAvailable);
    // Non-maskable multisampling offers each sample count as a quality level.
    ASSERT_EQ(mSystem->CheckDeviceMultiSampleType(0, eFormatA8R8G8B8, true, 1, &levels), eResultOk);
    // Only a lower bound, because the number of sample counts depends on the driver.
    EXPECT_GE(levels, 1u);
}

TEST_F(GLSystemTest, DisplayModesAreTheDisplaysThirtyTwoBitOnes)
{
    GfxDisplayMode desktop;
    ASSERT_EQ(mSystem->GetAdapterDisplayMode(0, desktop), eResultOk);
    EXPECT_EQ(desktop.mFormat, eFormatX8R8G8B8);
    EXPECT_GT(desktop.mWidth, 0u);
    uint32_t count = mSystem->GetAdapterModeCount(0, eFormatX8R8G8B8);
    ASSERT_GE(count, 1u);
    for (uint32_t i = 0; i < count; ++i) {
        GfxDisplayMode mode;
        ASSERT_EQ(mSystem->EnumAdapterModes(0, eFormatX8R8G8B8, i, mode), eResultOk);
        EXPECT_EQ(mode.mFormat, eFormatX8R8G8B8);
    }
    GfxDisplayMode mode;
    // Indices run from 0 to count - 1, so `count` itself is the first one refused.
    EXPECT_EQ(mSystem->EnumAdapterModes(0, eFormatX8R8G8B8, count, mode), eResultInvalidCall);
    EXPECT_EQ(mSystem->GetAdapterModeCount(0, eFormatR5G6B5), 0u);
}

TEST_F(GLSystemTest, MakesDevicesOnTheGamesWindow)
{
    // Deliberately not the window's 32 x 24, so that the size check below can tell the back buffer
    // from the window.
    GfxPresentParams params = WindowParams(40, 20);
    SDL_Window* window = mpWindow;
    ASSERT_NE(window, nullptr);
    GfxRef<GfxDevice> device;
    ASSERT_EQ(
        mSystem->CreateDevice(0, window, eCreateHardwareVertexProcessing, params, device.ReleaseAndGetAddressOf()),
        eResultOk);
    // An unknown back-buffer format becomes the display's.
    EXPECT_EQ(params.mBackBufferFormat, eFormatX8R8G8B8);
    EXPECT_EQ(device->TestCooperativeLevel(), eResultOk);
    GfxRef<GfxSurface> back;
    device->GetBackBuffer(back.ReleaseAndGetAddressOf());
    GfxSurfaceDesc desc;
    back->GetDesc(desc);
    // The back buffer keeps the engine's size whatever the window's is.
    EXPECT_EQ(desc.mWidth, 40u);
    EXPECT_EQ(desc.mHeight, 20u);
    device->Clear(0, nullptr, eClearTarget, 0xFF808080, 1.0f, 0);
    EXPECT_EQ(device->Present(nullptr), eResultOk);
    EXPECT_EQ(device->Present(window), eResultOk);
    // The surface and the device go before the window they present to.
    back.Reset();
    device.Reset();
    SDL_DestroyWindow(window);
    mpWindow = nullptr;

    // With neither a focus window nor a device window there is nothing to present to.
    params.mpDeviceWindow = nullptr;
    EXPECT_EQ(mSystem->CreateDevice(0, nullptr, 0, params, device.ReleaseAndGetAddressOf()), eResultInvalidCall);
}

TEST_F(GLSystemTest, PresentWaitsForTheDisplayOnlyWhenAskedTo)
{
    GfxPresentParams params = WindowParams(32, 24);
    ASSERT_NE(mpWindow, nullptr);
    params.mBackBufferFormat = eFormatA8R8G8B8;
    params.mPresentationInterval = ePresentIntervalOne;
    GfxRef<GfxDevice> made;
    ASSERT_EQ(
        mSystem->CreateDevice(0, mpWindow, eCreateHardwareVertexProcessing, params, made.ReleaseAndGetAddressOf()),
        eResultOk);
    auto* device = static_cast<GLDevice*>(made.Get());
    // The driver's swap waits where it takes an interval, the clock where it refuses one.
    const GLDevice::Pacing paced = device->GetPacing();
    EXPECT_NE(paced, GLDevice::Pacing::eUnpaced);
    // Either pacing is accepted, but it has to agree with SDL: an interval of 1 exactly when the
    // swap does the waiting.
    EXPECT_EQ(SDL_GL_GetSwapInterval() == 1, paced == GLDevice::Pacing::eSwapInterval);
    EXPECT_EQ(device->Present(nullptr), eResultOk);

    params.mPresentationInterval = ePresentIntervalImmediate;
    ASSERT_EQ(device->Reset(params), eResultOk);
    EXPECT_EQ(device->GetPacing(), GLDevice::Pacing::eUnpaced);
    EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);
    params.mPresentationInterval = ePresentIntervalDefault;
    ASSERT_EQ(device->Reset(params), eResultOk);
    // The default interval paces as ePresentIntervalOne did, so pacing comes back after a reset
    // had turned it off.
    EXPECT_EQ(device->GetPacing(), paced);
    made.Reset();

    // The devices of tests and tools never wait.
    GfxRef<GLDevice> headless = GLDevice::CreateHeadless(8, 8);
    ASSERT_TRUE(headless);
    EXPECT_EQ(headless->GetPacing(), GLDevice::Pacing::eUnpaced);
}
