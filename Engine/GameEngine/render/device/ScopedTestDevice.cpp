/*
 * Gives a test a render device state of its own by working directly on the static state of
 * RenderDevice. The outermost scope resets that state at both ends while carrying the device-made
 * resources over; a nested scope copies the state and puts the copy back. Lent pointers are
 * flagged, so that ending the scope can clear them before the resources are carried on.
 */
#include "render/device/ScopedTestDevice.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "Platform/gfx/GfxSystem.h"

namespace {

// A fresh state that still holds what the device made, for Shutdown to
// release: dropping it here would leak it.
void ResetKeepingResources(RenderDeviceState& state)
{
    // Whatever is not copied below returns to its default. A new resource pointer in
    // RenderDeviceState has to be added here, or a reset loses the last pointer to it.
    RenderDeviceState fresh;
    fresh.mD3D = state.mD3D;
    fresh.mDevice = state.mDevice;
    fresh.mBackBufferSurface = state.mBackBufferSurface;
    fresh.mWhiteTexture = state.mWhiteTexture;
    fresh.mBlackTexture = state.mBlackTexture;
    fresh.mSpotLightWhiteTexture = state.mSpotLightWhiteTexture;
    fresh.mBumpLookupTexture = state.mBumpLookupTexture;
    fresh.mDiffuseEnvMap = state.mDiffuseEnvMap;
    fresh.mDiffuseBumpLightmapEnvMap = state.mDiffuseBumpLightmapEnvMap;
    fresh.mConstantOneStream = state.mConstantOneStream;
    std::copy(std::begin(state.mToonTextures), std::end(state.mToonTextures), std::begin(fresh.mToonTextures));
    std::copy(std::begin(state.mAfterEffectInstances), std::end(state.mAfterEffectInstances),
              std::begin(fresh.mAfterEffectInstances));
    fresh.mAfterEffectInstanceCount = state.mAfterEffectInstanceCount;
    std::copy(std::begin(state.mImmediateAfterEffectInstances), std::end(state.mImmediateAfterEffectInstances),
              std::begin(fresh.mImmediateAfterEffectInstances));
    fresh.mImmediateAfterEffectInstanceCount = state.mImmediateAfterEffectInstanceCount;
    fresh.mRenderTargetSlots = std::move(state.mRenderTargetSlots);
    fresh.mRenderTargetStack = std::move(state.mRenderTargetStack);
    fresh.mDepthStencilStack = std::move(state.mDepthStencilStack);
    state = std::move(fresh);
}

} // namespace

ScopedTestDevice::ScopedTestDevice()
{
    // The counter is 0 for the outermost scope, which resets. A nested scope finds 1 or more and
    // saves a copy, leaving the current values in place to start from.
    if (sOpen++ > 0)
        mpOuter = std::make_unique<RenderDeviceState>(RenderDevice::sState);
    else
        ResetKeepingResources(RenderDevice::sState);
}

void ScopedTestDevice::Lend(GfxDevice* device)
{
    RenderDevice::sState.mDevice = device;
    mbLent = device != nullptr;
}

void ScopedTestDevice::LendSystem(GfxSystem* system)
{
    RenderDevice::sState.mD3D = system;
    mbSystemLent = system != nullptr;
}

// No lent flag is set, because the added reference belongs to the state. The pointer therefore
// survives End and waits there for Shutdown.
void ScopedTestDevice::UseSystem(GfxSystem& system)
{
    system.AddRef();
    RenderDevice::sState.mD3D = &system;
}

void ScopedTestDevice::Restart()
{
    ResetKeepingResources(RenderDevice::sState);
}

void ScopedTestDevice::End()
{
    // The destructor calls this again after an explicit End; without the flag sOpen would be
    // lowered twice.
    if (!mbOpen)
        return;
    mbOpen = false;
    --sOpen;
    // Lent pointers carry no reference, so they are cleared before the reset below, which would
    // otherwise keep them for Shutdown to release.
    if (mbLent)
        RenderDevice::sState.mDevice = nullptr;
    if (mbSystemLent)
        RenderDevice::sState.mD3D = nullptr;
    if (mpOuter)
        RenderDevice::sState = std::move(*mpOuter);
    else
        ResetKeepingResources(RenderDevice::sState);
}
