/*
 * Exercises the scripted system object that stands before device creation: it answers questions
 * about adapters, modes, formats and multisampling, and then creates devices. The tests change the
 * public adapter data first and check that the answers follow it. NotAvailable means that a valid
 * question has a negative answer, while InvalidCall means that the arguments themselves are out of
 * range.
 */
#include <gtest/gtest.h>

#include "Platform/gfx/GfxRef.h"
#include "Platform/gfx/GfxSurface.h"
#include "Platform/gfx/recording/RecordingDevice.h"
#include "Platform/gfx/recording/RecordingSystem.h"

namespace {

TEST(RecordingSystemTest, AnswersTheAdapterQuestionsAsScripted)
{
    auto system = GfxRef<RecordingSystem>::Adopt(new RecordingSystem);
    RecordingAdapter& adapter = system->mAdapters[0];
    // Placed second in the list, so enumerating the X8R8G8B8 modes has to step over it.
    adapter.mModes.insert(adapter.mModes.begin() + 1, {1024, 768, 75, eFormatA8R8G8B8});
    adapter.RefuseFormat(eFormatDXT3, eUsageQuerySRGBRead);
    adapter.mMultisampleLevels[1] = 3;
    // Growing the vector may move its elements, so the adapter reference above must not be used
    // from here on.
    system->mAdapters.push_back(RecordingAdapter());
    system->mAdapters[1].mCapsResult = eResultNotAvailable;

    EXPECT_EQ(system->GetAdapterCount(), 2u);
    GfxCaps caps;
    ASSERT_EQ(system->GetDeviceCaps(0, caps), eResultOk);
    EXPECT_EQ(caps.mPixelShaderVersion, MakeShaderVersion(3, 0));
    EXPECT_EQ(system->GetDeviceCaps(1, caps), eResultNotAvailable);
    // Two adapters have indices 0 and 1, so index 2 is an invalid call and not a missing feature.
    EXPECT_EQ(system->GetDeviceCaps(2, caps), eResultInvalidCall);

    // Each format's modes, in the adapter's order.
    ASSERT_EQ(system->GetAdapterModeCount(0, eFormatX8R8G8B8), 5u);
    EXPECT_EQ(system->GetAdapterModeCount(0, eFormatA8R8G8B8), 1u);
    GfxDisplayMode mode;
    ASSERT_EQ(system->EnumAdapterModes(0, eFormatX8R8G8B8, 1, mode), eResultOk);
    EXPECT_EQ(mode, (GfxDisplayMode{800, 600, 60, eFormatX8R8G8B8}));
    ASSERT_EQ(system->EnumAdapterModes(0, eFormatA8R8G8B8, 0, mode), eResultOk);
    EXPECT_EQ(mode.mRefreshRate, 75u);
    // The index counts within one format: five modes are numbered 0 to 4.
    EXPECT_EQ(system->EnumAdapterModes(0, eFormatX8R8G8B8, 5, mode), eResultInvalidCall);
    ASSERT_EQ(system->GetAdapterDisplayMode(0, mode), eResultOk);
    EXPECT_EQ(mode.mWidth, 1280u);

    // Formats: refused only as scripted; depth formats only for depth buffers.
    auto check = [&](uint32_t usage, GfxResourceType type, SurfaceFormat format) {
        return system->CheckDeviceFormat(0, eFormatX8R8G8B8, usage, type, format);
    };
    EXPECT_EQ(check(eUsageQuerySRGBRead, eResourceTexture, eFormatDXT3), eResultNotAvailable);
    EXPECT_EQ(check(eUsageQuerySRGBRead, eResourceTexture, eFormatDXT5), eResultOk);
    // The refusal was scripted for sRGB reads alone, so plain DXT3 textures remain available.
    EXPECT_EQ(check(0, eResourceTexture, eFormatDXT3), eResultOk);
    EXPECT_EQ(check(eUsageDepthStencil, eResourceSurface, eFormatD24S8), eResultOk);
    EXPECT_EQ(check(eUsageDepthStencil, eResourceSurface, eFormatA8R8G8B8), eResultNotAvailable);
    EXPECT_EQ(check(0, eResourceTexture, eFormatD24S8), eResultNotAvailable);
    EXPECT_EQ(check(0, eResourceTexture, eFormatUnknown), eResultNotAvailable);

    uint32_t levels = 0;
    // Type 0 means no multisampling and has one quality level. Type 1 has the three levels
    // scripted above.
    EXPECT_EQ(system->CheckDeviceMultiSampleType(0, eFormatA8R8G8B8, true, 0, &levels), eResultOk);
    EXPECT_EQ(levels, 1u);
    EXPECT_EQ(system->CheckDeviceMultiSampleType(0, eFormatA8R8G8B8, true, 1, &levels), eResultOk);
    EXPECT_EQ(levels, 3u);
    // Type 4 is a valid type without scripted levels; 17 is not a sample type at all.
    EXPECT_EQ(system->CheckDeviceMultiSampleType(0, eFormatA8R8G8B8, true, 4, &levels), eResultNotAvailable);
    EXPECT_EQ(system->CheckDeviceMultiSampleType(0, eFormatA8R8G8B8, true, 17, &levels), eResultInvalidCall);
}

TEST(RecordingSystemTest, CreateDeviceFollowsThePresentParameters)
{
    auto system = GfxRef<RecordingSystem>::Adopt(new RecordingSystem);
    // Two levels allow the qualities 0 and 1.
    system->mAdapters[0].mMultisampleLevels[1] = 2;
    GfxPresentParams params;
    params.mBackBufferWidth = 320;
    params.mBackBufferHeight = 180;
    params.mbEnableAutoDepthStencil = true;
    params.mAutoDepthStencilFormat = eFormatD24S8;
    params.mMultiSampleType = 1;
    params.mMultiSampleQuality = 1;
    // Its address merely serves as a window handle that can be compared later.
    int window = 0;

    GfxRef<GfxDevice> device;
    // The parameters are also an output: the call fills in the format and the window that were
    // left open.
    ASSERT_EQ(system->CreateDevice(0, &window, eCreateMixedVertexProcessing, params, device.ReleaseAndGetAddressOf()),
              eResultOk);
    // An unknown back-buffer format becomes the display's.
    EXPECT_EQ(params.mBackBufferFormat, eFormatX8R8G8B8);
    EXPECT_EQ(params.mpDeviceWindow, &window);
    GfxRef<GfxSurface> backBuffer;
    ASSERT_EQ(device->GetBackBuffer(backBuffer.ReleaseAndGetAddressOf()), eResultOk);
    GfxSurfaceDesc desc;
    backBuffer->GetDesc(desc);
    EXPECT_EQ(desc.mWidth, 320u);
    EXPECT_EQ(desc.mMultiSampleQuality, 1u);
    GfxViewport viewport;
    device->GetViewport(viewport);
    EXPECT_EQ(viewport, (GfxViewport{0, 0, 320, 180, 0.0f, 1.0f}));

    // A quality the adapter does not have, a failure the test asks for.
    params.mMultiSampleQuality = 2;
    GfxDevice* refused = nullptr;
    EXPECT_EQ(system->CreateDevice(0, &window, 0, params, &refused), eResultInvalidCall);
    EXPECT_EQ(refused, nullptr);
    // Puts back a valid quality, so that the scripted result is what makes the next call fail.
    params.mMultiSampleQuality = 0;
    system->mCreateDeviceResult = eResultOutOfVideoMemory;
    EXPECT_EQ(system->CreateDevice(0, &window, 0, params, &refused), eResultOutOfVideoMemory);
    EXPECT_EQ(refused, nullptr);
}

} // namespace
