// RenderDevice: present with loss and reset, the preference callbacks, shutdown.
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
#include "render/device/RenderPrefKeys.h"
#include "render/device/RenderScreenshot.h"
#include "render/effects/Z6EffectManagerImpl.h"
#include "render/targets/RenderTargetPool.h"
#include "resource/ObjCacheMgr.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"

namespace {

using namespace RenderPrefKeys;

void OnFXAntiAliasing(bool value)
{
    RenderDevice::sFXAntiAliasing = value;
}

void OnFXAntiAliasingType(int value)
{
    RenderDevice::sFXAntiAliasingType = value;
}

void OnBackgroundColor(Color value)
{
    RenderDevice::sClearColor.r = value.r;
    RenderDevice::sClearColor.g = value.g;
    RenderDevice::sClearColor.b = value.b;
}

void OnTextureQuality(int value)
{
    RenderDevice::SetTextureQuality(value);
}

void OnWindowed(bool value)
{
    RenderDevice::SetWindowed(value);
}

void OnAntialiasingQuality(int value)
{
    RenderDevice::SetQualityLevel(value);
}

void OnFullscreenSize(Vector2 value)
{
    RenderDevice::SetScreenSize(value);
}

// Removed first, so that a second creation never registers a callback twice.
template <class Arg>
void Rewatch(PropertySet& prefs, const char* key, void (*function)(Arg))
{
    const Symbol symbol(key);
    Function1<Arg> probe(function);
    while (prefs.RemoveKeyCallback(symbol, &probe)) {
    }
    prefs.AddKeyCallback(symbol, function);
}

} // namespace

void RenderDevice::InstallPreferenceCallbacks()
{
    PropertySet* prefs = GameEngine::GetLoadedPrefs();
    if (!prefs)
        return;
    Rewatch(*prefs, kFXAntiAliasing, &OnFXAntiAliasing);
    Rewatch(*prefs, kFXAntiAliasingType, &OnFXAntiAliasingType);
    Rewatch(*prefs, kBackgroundColor, &OnBackgroundColor);
    Rewatch(*prefs, kTextureQuality, &OnTextureQuality);
    prefs->CallAllCallbacks(nullptr);
    // Added after the call: they act on later changes only.
    Rewatch(*prefs, kWindowed, &OnWindowed);
    Rewatch(*prefs, kAntialiasingQuality, &OnAntialiasingQuality);
    Rewatch(*prefs, kFullscreenSize, &OnFullscreenSize);
}

int RenderDevice::GetAntialiasingQuality()
{
    int quality = 0;
    if (PropertySet* prefs = GameEngine::GetLoadedPrefs())
        prefs->GetKeyValue<int>(Symbol(kAntialiasingQuality), quality, 1);
    if (quality == -1)
        return 1;
    return std::clamp(quality, 0, kMaxAntialiasingQuality);
}

void RenderDevice::SetQualityLevel(int quality)
{
    quality = std::max(quality, -1);
    if (PropertySet* prefs = GameEngine::GetLoadedPrefs()) {
        // This is also the key's own callback: writing the value it was called
        // with would call it again at every flush, and reset every frame.
        int stored = 0;
        if (!prefs->GetKeyValue<int>(Symbol(kAntialiasingQuality), stored, 1) || stored != quality)
            prefs->SetKeyValue<int>(Symbol(kAntialiasingQuality), quality, true);
    }
    sResetRequested = true;
}

void RenderDevice::EvictManagedResources()
{
    if (sDevice)
        sDevice->EvictManagedResources();
}

void RenderDevice::ReleaseBackBufferSurface()
{
    if (sBackBufferSurface)
        sBackBufferSurface->Release();
    sBackBufferSurface = nullptr;
}

bool RenderDevice::AcquireBackBufferSurface()
{
    ReleaseBackBufferSurface();
    if (sDevice)
        sDevice->GetRenderTarget(0, &sBackBufferSurface);
    return sBackBufferSurface != nullptr;
}

void RenderDevice::Present()
{
    if (!sDevice)
        return;
    const bool wasOk = sDeviceOk;
    if (sDeviceOk && sDevice->Present(sDeviceWindow) == eResultDeviceLost)
        sDeviceOk = false;
    if (!wasOk && sDevice->TestCooperativeLevel() == eResultDeviceNotReset) {
        sResetRequested = true;
        sDeviceOk = true;
    }
    if (sResetRequested) {
        const GfxResult state = sDevice->TestCooperativeLevel();
        if (state == eResultDeviceNotReset || state == eResultOk)
            CreateDevice(sDeviceWindow);
    }
    if (RenderScreenshot::IsRequested() && sDeviceOk)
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
    for (std::vector<GfxSurface*>* stack : {&sRenderTargetStack, &sDepthStencilStack}) {
        for (GfxSurface* surface : *stack)
            if (surface)
                surface->Release();
        stack->clear();
    }
    std::fill(std::begin(sBoundTextures), std::end(sBoundTextures), nullptr);
    sInScene = false;
    sInViewport = false;
    if (sDevice)
        sDevice->Release();
    sDevice = nullptr;
    if (sD3D)
        sD3D->Release();
    sD3D = nullptr;
    ReleaseRenderSettings();
    sDeviceCreated = false;
    sResetFailing = false;
    return true;
}
