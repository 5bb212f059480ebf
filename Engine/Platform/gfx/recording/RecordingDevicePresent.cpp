/*
 * Simulates the life of a device that can be lost: Present triggers the loss at a chosen call,
 * TestCooperativeLevel counts down the polls until a reset is possible, and Reset rebuilds the
 * back buffers and clears the loss. The three share mbLost and mLostPollsLeft. A successful
 * Present also keeps a copy of the back buffer, which GetFrontBufferData later reads. The scene
 * calls mostly forward to GfxDeviceBase and add a trace entry.
 */
#include "Platform/gfx/recording/RecordingDevice.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "Platform/gfx/GfxCallChecks.h"
#include "Platform/gfx/GfxFormatLayout.h"
#include "Platform/gfx/recording/RecordingDeviceText.h"
#include "Platform/gfx/recording/RecordingResources.h"
#include "Platform/image/FormatHelpers.h"

using namespace recording_device;

// ---- loss, reset, present ----

GfxResult RecordingDevice::TestCooperativeLevel()
{
    GfxResult result = eResultOk;
    if (mbLost) {
        // Each poll uses up one step of the wait. With mLostPollsLeft at 2, two polls answer
        // eResultDeviceLost and the third answers eResultDeviceNotReset, which tells the caller to
        // try Reset.
        if (mLostPollsLeft > 0) {
            --mLostPollsLeft;
            result = eResultDeviceLost;
        } else {
            result = eResultDeviceNotReset;
        }
    }
    if (Tracing())
        mTrace.Add(eCallPresent, RecordedCallText("TestCooperativeLevel").Finish(result));
    return result;
}

GfxResult RecordingDevice::Reset(GfxPresentParams& params)
{
    GfxResult result = eResultOk;
    // These two refusals come before anything is released, so the bindings and states survive
    // them.
    if (mbInScene) {
        result = eResultInvalidCall;
    } else if (mbLost && mLostPollsLeft > 0) {
        result = eResultDeviceLost;
    } else {
        // The device's own references go first; whatever the caller still
        // holds in the default pool blocks the reset and leaves it to be retried.
        ReleaseBoundObjects();
        if (!ResetAllowed(GetLiveDefaultPoolCount())) {
            result = eResultInvalidCall;
        } else {
            // The build works on a copy, so a failure leaves both the caller's parameters and
            // mParams as they were. On success the copy goes back to both, with whatever
            // BuildBackBuffers changed in it.
            GfxPresentParams wanted = params;
            result = BuildBackBuffers(wanted);
            if (GfxSucceeded(result)) {
                params = wanted;
                mParams = wanted;
            }
        }
        if (GfxSucceeded(result)) {
            mbLost = false;
            ++mResetCount;
        } else {
            LoseDevice();
            // Must follow LoseDevice: with the count at zero, the next Reset gets past the lost
            // check above without further polling.
            mLostPollsLeft = 0;
        }
        // Runs after failure too, because the bound objects have already been released by then.
        ResetState();
    }
    if (Tracing())
        mTrace.Add(eCallReset, RecordedCallText("Reset")
                                   .Arg(params.mBackBufferWidth)
                                   .Arg(params.mBackBufferHeight)
                                   .Arg(FormatText(params.mBackBufferFormat))
                                   .Arg(params.mbWindowed ? "windowed" : "fullscreen")
                                   .Finish(result));
    return result;
}

void RecordingDevice::CopyPresentedImage()
{
    auto* back = static_cast<RecordingSurface*>(mBackBuffer.Get());
    // Without a back buffer, or with one that is not 32-bit colour, the earlier front image and
    // its size stay in place.
    if (!back || !IsColorFormat32(back->Desc().mFormat))
        return;
    mFrontWidth = back->Desc().mWidth;
    mFrontHeight = back->Desc().mHeight;
    // Rows are packed with no pitch padding. A 640 by 480 image takes 1228800 bytes and row y
    // starts at y * 2560, while the source row is found through the surface's own pitch.
    mFrontImage.resize(size_t(mFrontWidth) * mFrontHeight * 4);
    for (uint32_t y = 0; y < mFrontHeight; ++y)
        std::memcpy(&mFrontImage[size_t(y) * mFrontWidth * 4], back->GetBits() + size_t(y) * back->GetPitch(),
                    size_t(mFrontWidth) * 4);
}

GfxResult RecordingDevice::Present(void* /*window*/)
{
    // Counts calls, not shown frames, so presents made while the device is lost also move it
    // towards mLoseAtPresent. mPresentCount below counts only the presents that went through.
    ++mPresentCalls;
    GfxResult result = eResultOk;
    if (mbLost) {
        result = eResultDeviceLost;
    } else if (mPresentCalls == mLoseAtPresent) {
        LoseDevice();
        result = eResultDeviceLost;
    } else {
        CopyPresentedImage();
        ++mPresentCount;
    }
    if (Tracing())
        mTrace.Add(eCallPresent, RecordedCallText("Present").Finish(result));
    return result;
}

GfxResult RecordingDevice::SetSoftwareVertexProcessing(bool software)
{
    GfxResult result = GfxDeviceBase::SetSoftwareVertexProcessing(software);
    if (Tracing())
        mTrace.Add(eCallScene, RecordedCallText("SetSoftwareVertexProcessing").Arg(int32_t(software)).Finish(result));
    return result;
}

GfxResult RecordingDevice::EvictManagedResources()
{
    if (Tracing())
        mTrace.Add(eCallScene, RecordedCallText("EvictManagedResources").Finish());
    return eResultOk;
}

GfxResult RecordingDevice::BeginScene()
{
    GfxResult result = GfxDeviceBase::BeginScene();
    if (Tracing())
        mTrace.Add(eCallScene, RecordedCallText("BeginScene").Finish(result));
    return result;
}

GfxResult RecordingDevice::EndScene()
{
    GfxResult result = GfxDeviceBase::EndScene();
    if (Tracing())
        mTrace.Add(eCallScene, RecordedCallText("EndScene").Finish(result));
    return result;
}
