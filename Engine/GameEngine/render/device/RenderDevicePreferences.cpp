// RenderDevice: the preferences it watches and the anti-aliasing request.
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

namespace {

using namespace RenderPrefKeys;

// Ties preference keys to the device state and holds the anti-aliasing quality request.
// InstallPreferenceCallbacks registers one small function per key; some write the state directly,
// others call RenderDevice's setters. Several setters write the same key back, so they compare
// values first to keep a callback from triggering itself without end.
void OnFXAntiAliasing(bool value)
{
    RenderDeviceInternals::State().mFXAntiAliasing = value;
}

void OnFXAntiAliasingType(int value)
{
    RenderDeviceInternals::State().mFXAntiAliasingType = value;
}

void OnBackgroundColor(Color value)
{
    // Only the colour channels are taken; the alpha of the clear colour stays as it was.
    RenderDeviceInternals::State().mClearColor.r = value.r;
    RenderDeviceInternals::State().mClearColor.g = value.g;
    RenderDeviceInternals::State().mClearColor.b = value.b;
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
    // Repeats until nothing more is removed, so several earlier registrations of the same function
    // are cleared as well.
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
    // Applies the stored values to the state now, without waiting for a change.
    prefs->CallAllCallbacks(nullptr);
    // Added after the call: they act on later changes only.
    Rewatch(*prefs, kWindowed, &OnWindowed);
    // This handler raises mResetRequested on every call, so registering it before CallAllCallbacks
    // would bring a needless reset straight after installation.
    Rewatch(*prefs, kAntialiasingQuality, &OnAntialiasingQuality);
    Rewatch(*prefs, kFullscreenSize, &OnFullscreenSize);
}

int RenderDevice::GetAntialiasingQuality()
{
    int quality = 0;
    if (PropertySet* prefs = GameEngine::GetLoadedPrefs())
        prefs->GetKeyValue<int>(Symbol(kAntialiasingQuality), quality, 1);
    // Tested before the clamp, which would turn -1 into 0. A stored -1 therefore reads as 1, while
    // a stored -2 reads as 0.
    if (quality == -1)
        return 1;
    return std::clamp(quality, 0, kMaxAntialiasingQuality);
}

void RenderDevice::SetQualityLevel(int quality)
{
    // Anything lower becomes -1, which GetAntialiasingQuality reads as 1. The upper bound is not
    // applied here but on reading, so a stored value may exceed kMaxAntialiasingQuality.
    quality = std::max(quality, -1);
    if (PropertySet* prefs = GameEngine::GetLoadedPrefs()) {
        // This is also the key's own callback: writing the value it was called
        // with would call it again at every flush, and reset every frame.
        int stored = 0;
        if (!prefs->GetKeyValue<int>(Symbol(kAntialiasingQuality), stored, 1) || stored != quality)
            prefs->SetKeyValue<int>(Symbol(kAntialiasingQuality), quality, true);
    }
    // Raised even when the value was already stored, since a call from the key's callback finds
    // exactly that and still needs the reset.
    sState.mResetRequested = true;
}
