// RenderDevice: present with loss and reset, the back-buffer surface, shutdown.
#include <algorithm>

#include "core/console/ConsoleBase.h"
#include "meta/MathTypeDescriptions.h"
#include "Platform/gfx/GfxDevice.h"
#include "Platform/gfx/GfxSurface.h"
#include "Platform/gfx/GfxSystem.h"
#include "propertyset/KeyCallbackFunctions.h"
#include "propertyset/PropertySet.h"
#include "render/buffers/StaticDeclarationCache.h"
#include "render/device/DebugFonts.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderDeviceInternals.h"
#include "render/device/RenderPrefKeys.h"
#include "render/device/RenderScreenshot.h"
#include "render/effects/binaries/Z6EffectManagerImpl.h"
#include "render/targets/RenderTargetPool.h"
#include "resource/ObjCacheMgr.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"

// Shows finished frames, recovers a lost device, holds the back-buffer surfaces and takes the
// device down. Setters elsewhere only raise mResetRequested; Present acts on it after showing the
// frame, calling CreateDevice once the device can accept it. Shutdown releases what was made from
// the device first, then the device, then the system object behind it.
void RenderDevice::EvictManagedResources()
{
    if (sState.mDevice)
        sState.mDevice->EvictManagedResources();
}

void RenderDevice::ReleaseBackBufferSurface()
{
    if (sState.mBackBufferSurface)
        sState.mBackBufferSurface->Release();
    sState.mBackBufferSurface = nullptr;
}

bool RenderDevice::AcquireBackBufferSurface()
{
    // The old reference goes first, because GetRenderTarget overwrites the pointer and the
    // reference would be lost.
    ReleaseBackBufferSurface();
    sState.mAutoDepthSurface = nullptr;
    if (sState.mDevice) {
        sState.mDevice->GetRenderTarget(0, &sState.mBackBufferSurface);
        GfxSurface* depth = nullptr;
        if (GfxSucceeded(sState.mDevice->GetDepthStencilSurface(&depth)) && depth) {
            sState.mAutoDepthSurface = depth;
            // The reference is given back at once, so mAutoDepthSurface is a plain pointer that
            // owns nothing and must not be released elsewhere.
            depth->Release();
        }
    }
    // Only the colour surface decides success; a device without a depth surface still passes.
    return sState.mBackBufferSurface != nullptr;
}

void RenderDevice::MarkPass(const char* name, int detail)
{
    if (sState.mDevice)
        if (GfxPassTimer* timer = sState.mDevice->GetPassTimer())
            timer->Mark(name, detail);
}

void RenderDevice::Present()
{
    if (!sState.mDevice)
        return;
    // Remembers the state before this present, so a loss found now is handled from the next call
    // on. That call skips the device's Present, tests the device and, once it reports
    // eResultDeviceNotReset, requests a reset and carries it out in the same pass.
    const bool wasOk = sState.mDeviceOk;
    if (sState.mDeviceOk && sState.mDevice->Present(sState.mDeviceWindow) == eResultDeviceLost)
        sState.mDeviceOk = false;
    // What a back buffer holds after a present is not promised, nor the
    // automatic depth buffer's when the present discards it.
    sState.mClearedTargets.Forget(sState.mBackBufferSurface);
    if (sState.mPresentParams.mFlags & ePresentDiscardDepthStencil)
        sState.mClearedTargets.Forget(sState.mAutoDepthSurface);
    if (!wasOk && sState.mDevice->TestCooperativeLevel() == eResultDeviceNotReset) {
        sState.mResetRequested = true;
        sState.mDeviceOk = true;
    }
    if (sState.mResetRequested) {
        const GfxResult state = sState.mDevice->TestCooperativeLevel();
        // While the device is still lost, CreateDevice is not called and the request stays set, so
        // a later Present tries again.
        if (state == eResultDeviceNotReset || state == eResultOk)
            CreateDevice(sState.mDeviceWindow);
    }
    // Comes after a possible reset, and waits for a later frame while the device is lost.
    if (RenderScreenshot::IsRequested() && sState.mDeviceOk)
        RenderScreenshot::AfterPresent(GameEngine::GetFrameTimer().GetFrameNumber());
}

bool RenderDevice::Shutdown()
{
    if (RenderScreenshot::IsRequested())
        RenderScreenshot::ReportMissed(GameEngine::GetFrameTimer().GetFrameNumber());
    ReleaseRenderGlobals();
    ReleaseBackBufferSurface();
    ReleaseAllDebugFonts();
    if (!Z6EffectManagerImpl::IsStandIn()) {
        ShutdownEffectManager();
        ReleaseResolutionTargets();
        ClearConfigurationTable();
        RenderTargetPool::ReleaseAll();
    }
    StaticDeclarationCache::ReleaseAll();
    for (std::vector<GfxSurface*>* stack : {&sState.mRenderTargetStack, &sState.mDepthStencilStack}) {
        // Entries left on the stacks hold references of their own, and some may be null.
        for (GfxSurface* surface : *stack)
            if (surface)
                surface->Release();
        stack->clear();
    }
    // Bound textures are only forgotten, not released: this table owns no references.
    std::fill(std::begin(sState.mBoundTextures), std::end(sState.mBoundTextures), nullptr);
    sState.mInScene = false;
    sState.mInViewport = false;
    sState.mClearedTargets.ForgetAll();
    // The device was made from mD3D and goes before it. Both pointers are cleared after release,
    // so a second Shutdown does not release them twice.
    if (sState.mDevice)
        sState.mDevice->Release();
    sState.mDevice = nullptr;
    if (sState.mD3D)
        sState.mD3D->Release();
    sState.mD3D = nullptr;
    ReleaseRenderSettings();
    sState.mDeviceCreated = false;
    sState.mResetFailing = false;
    return true;
}
