/*
 * Drives RenderDevice::Present through lost devices, failed resets and changes of size or mode,
 * with a test device that can be told when to fail. A change or a loss is first recorded in the
 * static state, and a later Present acts on it by resetting the device. The tests compare the
 * state flags with the device's trace, where a failed call carries "->" and its result.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Platform/gfx/GfxTexture.h"
#include "render/tests/device/RenderDeviceTestSupport.h"

namespace {

using render_test::RenderDeviceTest;
using testing::ElementsAre;

using PresentTest = RenderDeviceTest;

// The fixture's set-up makes no device, which is why the other tests begin with CreateWindowed.
// Present must accept that state and not create a device itself.
TEST_F(PresentTest, WithoutADeviceNothingHappens)
{
    RenderDevice::Present();
    EXPECT_EQ(RenderDevice::GetDevice(), nullptr);
}

TEST_F(PresentTest, ALostDeviceIsResetInsideThePresentThatFindsItResettable)
{
    CreateWindowed();
    Device()->LoseDeviceAtPresent(1);
    RenderDevice::Present();
    EXPECT_FALSE(RenderDevice::State().mDeviceOk);
    // The Present that meets the loss just marks the device as not usable; the reset is left to a
    // later frame.
    EXPECT_EQ(Device()->GetResetCount(), 0u);

    // The device can be reset now: this Present resets it.
    RenderDevice::Present();
    EXPECT_TRUE(RenderDevice::State().mDeviceOk);
    EXPECT_FALSE(RenderDevice::State().mResetRequested);
    EXPECT_TRUE(RenderDevice::State().mDeviceCreated);
    EXPECT_EQ(Device()->GetResetCount(), 1u);
    EXPECT_FALSE(Device()->IsLost());
    // These lines cover both calls, yet hold a single Present(): the frame that resets the device
    // does not show a picture as well. Resets are traced under their own category and so do not
    // appear here.
    EXPECT_THAT(Device()->GetTrace().GetLines(eCallPresent),
                ElementsAre("Present() -> DeviceLost", "TestCooperativeLevel() -> DeviceNotReset",
                            "TestCooperativeLevel() -> DeviceNotReset"));

    // Presents go on as before.
    Device()->GetTrace().Clear();
    RenderDevice::Present();
    EXPECT_THAT(Device()->GetTrace().GetLines(eCallPresent), ElementsAre("Present()"));
}

TEST_F(PresentTest, ADeviceThatStaysLostIsPolledUntilItCanBeReset)
{
    CreateWindowed();
    // With two polls answered as still lost, three Presents go by without a reset and the fourth
    // one performs it.
    Device()->SetLostPolls(2);
    Device()->LoseDeviceAtPresent(1);
    RenderDevice::Present();
    RenderDevice::Present();
    RenderDevice::Present();
    EXPECT_FALSE(RenderDevice::State().mDeviceOk);
    EXPECT_EQ(Device()->GetResetCount(), 0u);
    RenderDevice::Present();
    EXPECT_TRUE(RenderDevice::State().mDeviceOk);
    EXPECT_EQ(Device()->GetResetCount(), 1u);
}

TEST_F(PresentTest, AResetReleasesDeviceObjectsAndTheBackBufferReference)
{
    CreateWindowed();
    // A default-pool texture the registry does not know would keep Reset from succeeding.
    GfxTexture* target = nullptr;
    // Creating the texture straight on the device bypasses the registry that releases such objects
    // before a reset, so the test itself holds the reference that blocks it.
    ASSERT_EQ(Device()->CreateTexture(64, 64, 1, eUsageRenderTarget, eFormatA8R8G8B8, ePoolDefault, &target),
              eResultOk);
    mTestDevice.State().mResetRequested = true;
    RenderDevice::Present();
    EXPECT_THAT(Device()->GetTrace().GetLines(eCallReset), ElementsAre(testing::EndsWith("-> InvalidCall")));
    target->Release();

    Device()->GetTrace().Clear();
    mTestDevice.State().mResetRequested = true;
    RenderDevice::Present();
    // A line without "->" is a success. Direct3D 9 refuses a reset while references to the back
    // buffer remain, so the device's own must have been released, and the surface below shows that
    // it was fetched again.
    EXPECT_THAT(Device()->GetTrace().GetLines(eCallReset), ElementsAre(testing::Not(testing::HasSubstr("->"))));
    EXPECT_NE(RenderDevice::State().mBackBufferSurface, nullptr);
}

TEST_F(PresentTest, AFailedResetIsSeenDrawsNothingAndIsTriedAgainUntilItTakes)
{
    CreateWindowed();
    GfxTexture* target = nullptr;
    ASSERT_EQ(Device()->CreateTexture(64, 64, 1, eUsageRenderTarget, eFormatA8R8G8B8, ePoolDefault, &target),
              eResultOk);
    RenderDevice::SetWindowSize(Vector2(640.0f, 360.0f));
    RenderDevice::Present();
    // Not created: the frame draws nothing while the reset stays due.
    EXPECT_FALSE(RenderDevice::State().mDeviceCreated);
    EXPECT_TRUE(RenderDevice::State().mResetRequested);
    EXPECT_FALSE(RenderDevice::State().mDeviceOk);
    RenderDevice::Present();
    RenderDevice::Present();
    EXPECT_THAT(Device()->GetTrace().GetLines(eCallReset), testing::Each(testing::EndsWith("-> InvalidCall")));
    // Each also accepts an empty list, so the count is what proves that one reset was tried in
    // each of the three Presents.
    EXPECT_EQ(Device()->GetTrace().GetLines(eCallReset).size(), 3u);
    // One line for the run of failures (each attempt prints its back-buffer size too).
    std::vector<velmora_test::ConsoleLine> failures;
    // The capture holds other output too, so the lines are filtered by a word found in the failure
    // message.
    for (const velmora_test::ConsoleLine& line : mCapture.Lines())
        if (line.text.find("reset") != std::string::npos)
            failures.push_back(line);
    const std::vector<velmora_test::ConsoleLine> expected = {
        {0, "Render", "The device could not be reset (D3DERR_INVALIDCALL); trying again at each frame."}};
    EXPECT_EQ(failures, expected);

    // Once nothing holds the device, the next frame's reset takes.
    target->Release();
    RenderDevice::Present();
    EXPECT_TRUE(RenderDevice::State().mDeviceCreated);
    EXPECT_FALSE(RenderDevice::State().mResetRequested);
    EXPECT_TRUE(RenderDevice::State().mDeviceOk);
    // The three failed attempts are not counted, so this is 1 and not 4. The 640 asked for before
    // the failures has survived them.
    EXPECT_EQ(Device()->GetResetCount(), 1u);
    EXPECT_EQ(RenderDevice::State().mBackbufferWidth, 640);
    Device()->GetTrace().Clear();
    RenderDevice::Present();
    EXPECT_THAT(Device()->GetTrace().GetLines(eCallPresent), ElementsAre("Present()"));
}

TEST_F(PresentTest, ModeAndSizeChangesTakeEffectAtTheNextReset)
{
    CreateWindowed();
    RenderDevice::SetWindowSize(Vector2(640.0f, 360.0f));
    EXPECT_TRUE(RenderDevice::State().mResetRequested);
    // The new size goes to the preferences at once, although the back buffer keeps its old size
    // until the reset.
    Vector2 stored;
    ASSERT_TRUE(mpPrefs->GetKeyValue<Vector2>("Window Size", stored, 1));
    EXPECT_EQ(stored.x, 640.0f);
    RenderDevice::Present();
    EXPECT_EQ(RenderDevice::State().mBackbufferWidth, 640);
    EXPECT_EQ(RenderDevice::State().mBackbufferHeight, 360);

    // Within a thousandth of the size in use, or not a number: nothing.
    RenderDevice::SetWindowSize(Vector2(640.0005f, 360.0f));
    EXPECT_FALSE(RenderDevice::State().mResetRequested);
    RenderDevice::SetScreenSize(Vector2(std::numeric_limits<float>::quiet_NaN(), 360.0f));
    // An infinite size differs from the current one by more than a thousandth, so the tolerance
    // alone would not stop it. The stored sizes must stay as they were, because the next reset
    // would use them.
    RenderDevice::SetWindowSize(Vector2(640.0f, std::numeric_limits<float>::infinity()));
    EXPECT_FALSE(RenderDevice::State().mResetRequested);
    EXPECT_EQ(RenderDevice::State().mWindowSize.y, 360.0f);
    EXPECT_EQ(RenderDevice::State().mFullscreenSize.x, 1024.0f);

    // A size no device takes is clamped when the reset makes the back buffer.
    RenderDevice::SetWindowSize(Vector2(-5.0f, 0.0f));
    RenderDevice::Present();
    EXPECT_EQ(RenderDevice::State().mBackbufferWidth, 800);
    EXPECT_EQ(RenderDevice::State().mBackbufferHeight, 450);

    // The device is windowed already, so nothing is due; only a real change of mode requests a
    // reset.
    RenderDevice::SetWindowed(true);
    EXPECT_FALSE(RenderDevice::State().mResetRequested);
    RenderDevice::SetWindowed(false);
    EXPECT_TRUE(RenderDevice::State().mResetRequested);
    bool windowed = true;
    ASSERT_TRUE(mpPrefs->GetKeyValue<bool>("Windowed", windowed, 1));
    EXPECT_FALSE(windowed);
    RenderDevice::Present();
    EXPECT_FALSE(RenderDevice::State().mPresentParams.mbWindowed);
    // Leaving windowed mode takes the back-buffer size from the fullscreen size, still 1024 wide,
    // and not from the window size set above.
    EXPECT_EQ(RenderDevice::State().mBackbufferWidth, 1024);
}

} // namespace
