// RenderDevice: display modes, windowed and full-screen sizes, texture quality.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/memory/HeapMeasure.h"
#include "meta/MathTypeDescriptions.h"
#include "Platform/gfx/GfxSystem.h"
#include "propertyset/PropertySet.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderDeviceInternals.h"
#include "render/device/RenderPrefKeys.h"
#include "render/textures/Z6Texture.h"
#include "resource/ObjCacheMgr.h"
#include "shell/GameEngine.h"
#include "shell/window/GameWindow_SDL.h"

namespace {

// Limits and stores back-buffer sizes, lists the adapter's display modes, and switches between
// windowed and full screen. A new size goes through SetSize, which limits it, mirrors it in the
// device state, writes it to the preferences and raises mResetRequested. Nothing here recreates
// the device: Present sees the request and calls CreateDevice. Texture quality takes another path,
// unloading cached textures without a reset.
constexpr uint32_t kModeAdapter = 0;
// Starting value for the nearest-mode search, far above the differences between real mode sizes,
// so the first mode examined is accepted.
constexpr int kNoDifference = 999999;

// No display mode or texture is larger.
constexpr float kLargestBackBuffer = 16384.0f;

const Vector2 kDefaultWindowSize(800.0f, 450.0f);
const Vector2 kDefaultFullscreenSize(1024.0f, 768.0f);

// The largest size each side may have on this display.
Vector2 DisplayLimit(bool windowed)
{
    const Vector2 headless(RenderDevice::kHeadlessDisplaySide, RenderDevice::kHeadlessDisplaySide);
    GfxSystem* system = RenderDeviceInternals::State().mD3D;
    // With no graphics system or a headless adapter there is no desktop or mode list to ask, so a
    // fixed square stands in for the display.
    if (!system || system->IsHeadless(RenderDeviceInternals::State().mAdapter))
        return headless;
    GfxDisplayMode desktop;
    const bool hasDesktop =
        GfxSucceeded(system->GetAdapterDisplayMode(RenderDeviceInternals::State().mAdapter, desktop)) &&
        desktop.mWidth > 0 && desktop.mHeight > 0;
    // A window has to fit the desktop as it is now. Full screen may change the mode, so it is
    // limited by the mode list instead.
    if (windowed && hasDesktop)
        return Vector2(float(desktop.mWidth), float(desktop.mHeight));
    DCArray<Vector2> modes;
    RenderDevice::GetDisplayResolutions(modes);
    // Both sides come from a single mode, the one with the greatest area, not from the maximum of
    // each side. Of 1920x1200 (2304000 pixels) and 2048x1080 (2211840) the limit is 1920x1200.
    Vector2 largest;
    for (int i = 0; i < modes.GetSize(); ++i)
        if (double(modes[i].x) * modes[i].y > double(largest.x) * largest.y)
            largest = modes[i];
    if (largest.x >= 1.0f && largest.y >= 1.0f)
        return largest;
    // Reached for a window without a known desktop, or for full screen, when no usable mode was
    // listed.
    return hasDesktop ? Vector2(float(desktop.mWidth), float(desktop.mHeight)) : headless;
}

// Store a size and ask for a reset, unless it is (nearly) the size in use.
void SetSize(Vector2& mirror, const char* key, Vector2 size, bool windowed)
{
    // A size that is not a number would be stored and read back at every
    // start.
    if (!std::isfinite(size.x) || !std::isfinite(size.y))
        return;
    // Limited before the comparison, so an oversized request that comes down to the size in use
    // causes neither a write nor a reset.
    size = RenderDevice::LimitBackBufferSize(size, windowed);
    const float dx = size.x - mirror.x;
    const float dy = size.y - mirror.y;
    if (dx * dx + dy * dy < 1e-6f)
        return;
    // The mirror changes before the preference is written. The full-screen key has a callback that
    // leads back here with the stored size; it then finds no difference and stops, instead of
    // asking for another reset.
    mirror = size;
    if (PropertySet* prefs = GameEngine::GetLoadedPrefs())
        prefs->SetKeyValue<Vector2>(Symbol(key), size, true);
    // Raised even when no preferences are loaded: the size then applies without being stored.
    RenderDeviceInternals::State().mResetRequested = true;
}

} // namespace

bool RenderDevice::IsResolutionSupported(int width, int height)
{
    if (!sState.mD3D)
        return false;
    // Modes are counted and read for one fixed adapter and one colour format, the same pair
    // GetDisplayResolutions uses, so both answer from the same list.
    const uint32_t count = sState.mD3D->GetAdapterModeCount(kModeAdapter, eFormatX8R8G8B8);
    for (uint32_t i = 0; i < count; ++i) {
        GfxDisplayMode mode;
        if (GfxSucceeded(sState.mD3D->EnumAdapterModes(kModeAdapter, eFormatX8R8G8B8, i, mode)) &&
            int(mode.mWidth) == width && int(mode.mHeight) == height)
            return true;
    }
    return false;
}

// Appends to the caller's array without emptying it; sizes already in it count as listed and are
// not added again.
void RenderDevice::GetDisplayResolutions(DCArray<Vector2>& out)
{
    if (!sState.mD3D)
        return;
    const uint32_t count = sState.mD3D->GetAdapterModeCount(kModeAdapter, eFormatX8R8G8B8);
    for (uint32_t i = 0; i < count; ++i) {
        GfxDisplayMode mode;
        // One unreadable mode is skipped and the rest are still listed.
        if (GfxFailed(sState.mD3D->EnumAdapterModes(kModeAdapter, eFormatX8R8G8B8, i, mode)))
            continue;
        const Vector2 size(float(mode.mWidth), float(mode.mHeight));
        bool listed = false;
        // The adapter can report one size several times, for instance at different refresh rates;
        // callers want each size once.
        for (int j = 0; j < out.GetSize() && !listed; ++j) {
            const float dx = out[j].x - size.x;
            const float dy = out[j].y - size.y;
            listed = dx * dx + dy * dy < 0.000001f;
        }
        if (!listed)
            out.Add(size);
    }
}

// Replaces the requested size with the listed mode closest in width, and among equally close
// widths the one closest in height.
void RenderDevice::FindNearestDisplayMode(float& width, float& height)
{
    DCArray<Vector2> modes;
    GetDisplayResolutions(modes);
    // Callers pass sizes they have checked to be finite and of sane size.
    const int w = int(width);
    const int h = int(height);
    // With no modes listed, the request itself comes back, cut to whole pixels.
    int bestWidth = w, bestHeight = h;
    int bestDw = kNoDifference, bestDh = kNoDifference;
    for (int i = 0; i < modes.GetSize(); ++i) {
        const int mw = int(modes[i].x);
        const int mh = int(modes[i].y);
        const int dw = std::abs(mw - w);
        const int dh = std::abs(mh - h);
        // A closer width wins whatever its height, so the height record is dropped. For a 1280x720
        // request, 1024x768 is off by 256 and 48; 1280x1024 is off by 0 and 304 and would be
        // refused on height without this line. A later 1280x720 then replaces it with 0 and 0.
        if (dw < bestDw)
            bestDh = kNoDifference;
        // Equal differences are accepted too, so of two equally near modes the later one in the
        // list wins.
        if (dw <= bestDw && dh <= bestDh) {
            bestWidth = mw;
            bestHeight = mh;
            bestDw = dw;
            bestDh = dh;
        }
    }
    width = float(bestWidth);
    height = float(bestHeight);
}

void RenderDevice::ToggleWindowed(bool store)
{
    // Flipped before the preference is written, so the key's callback, which calls SetWindowed
    // with the new value, finds it already in force and does not toggle back.
    sState.mWindowed = !sState.mWindowed;
    if (PropertySet* prefs = GameEngine::GetLoadedPrefs()) {
        // Without store the change affects only the running device state and the saved preference
        // keeps its old value.
        if (store)
            prefs->SetKeyValue<bool>(Symbol(RenderPrefKeys::kWindowed), sState.mWindowed, true);
        if (sState.mWindowed)
            if (GameWindow_SDL* window = GameWindow_SDL::GetInstance())
                window->ApplyWindowStyle();
    }
    // Full screen comes with the reset, which applies the full-screen style.
    sState.mResetRequested = true;
}

void RenderDevice::SetWindowed(bool windowed)
{
    if (windowed != sState.mWindowed)
        ToggleWindowed(true);
}

void RenderDevice::SetWindowSize(const Vector2& size)
{
    SetSize(sState.mWindowSize, RenderPrefKeys::kWindowSize, size, true);
}

void RenderDevice::SetScreenSize(const Vector2& size)
{
    SetSize(sState.mFullscreenSize, RenderPrefKeys::kFullscreenSize, size, false);
}

// Applies its limits in order: a default for unusable input, the display, the memory budget, then
// the device's texture limits. The result is in whole pixels.
Vector2 RenderDevice::LimitBackBufferSize(Vector2 size, bool windowed)
{
    if (!std::isfinite(size.x) || !std::isfinite(size.y) || size.x < 1.0f || size.y < 1.0f)
        size = windowed ? kDefaultWindowSize : kDefaultFullscreenSize;
    const Vector2 display = DisplayLimit(windowed);
    size.x = std::floor(std::min(size.x, display.x));
    size.y = std::floor(std::min(size.y, display.y));
    // A budget of zero means no memory limit; the division further down is then never reached.
    const double budget = double(HeapMeasure::Get().GetBudget()) * kBackBufferBudgetShare;
    const double pixels = double(size.x) * double(size.y);
    if (budget > 0.0 && pixels * kBackBufferPixelBytes > budget) {
        // The square root spreads the cut over both sides and keeps their ratio, apart from
        // rounding. If 1920x1080 needs four times the budget, the scale is 0.5 and the result
        // 960x540.
        const double scale = std::sqrt(budget / (pixels * kBackBufferPixelBytes));
        size.x = std::max(1.0f, float(std::floor(double(size.x) * scale)));
        size.y = std::max(1.0f, float(std::floor(double(size.y) * scale)));
    }
    // A reported maximum of zero counts as unknown, and the general limit of 16384 applies alone.
    // Each side is cut separately here, so the ratio may change.
    const float maxWidth = sState.mCaps.mMaxTextureWidth > 0
                               ? std::min(float(sState.mCaps.mMaxTextureWidth), kLargestBackBuffer)
                               : kLargestBackBuffer;
    const float maxHeight = sState.mCaps.mMaxTextureHeight > 0
                                ? std::min(float(sState.mCaps.mMaxTextureHeight), kLargestBackBuffer)
                                : kLargestBackBuffer;
    size.x = std::min(size.x, maxWidth);
    size.y = std::min(size.y, maxHeight);
    return size;
}

void RenderDevice::SetTextureQuality(int quality)
{
    // The preference callback may repeat the current value; returning here keeps that from
    // unloading the cached textures.
    if (quality == sState.mTextureQuality)
        return;
    sState.mTextureQuality = quality;
    // Cached textures load again, at the new quality, when next used.
    if (ObjCacheMgr* cache = ObjCacheMgr::GetGlobal())
        cache->UnloadAllOfType(GetMetaClassDescription<Z6Texture>());
}
