// RenderDevice: display modes, windowed and full-screen sizes, the forced aspect.
#include <cmath>
#include <cstdlib>

#include "meta/MathTypeDescriptions.h"
#include "Platform/gfx/GfxSystem.h"
#include "propertyset/PropertySet.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderPrefKeys.h"
#include "shell/GameEngine.h"
#include "shell/window/GameWindow_SDL.h"

namespace {

constexpr uint32_t kModeAdapter = 0;
constexpr int kNoDifference = 999999;

// Store a size and ask for a reset, unless it is (nearly) the size in use.
void SetSize(Vector2& mirror, const char* key, const Vector2& size)
{
    // A size that is not a number would be stored and read back at every
    // start; sizes out of range are clamped when the device is made.
    if (!std::isfinite(size.x) || !std::isfinite(size.y))
        return;
    const float dx = size.x - mirror.x;
    const float dy = size.y - mirror.y;
    if (dx * dx + dy * dy < 1e-6f)
        return;
    mirror = size;
    if (PropertySet* prefs = GameEngine::GetLoadedPrefs())
        prefs->SetKeyValue<Vector2>(Symbol(key), size, true);
    RenderDevice::sResetRequested = true;
}

} // namespace

bool RenderDevice::IsResolutionSupported(int width, int height)
{
    if (!sD3D)
        return false;
    const uint32_t count = sD3D->GetAdapterModeCount(kModeAdapter, eFormatX8R8G8B8);
    for (uint32_t i = 0; i < count; ++i) {
        GfxDisplayMode mode;
        if (GfxSucceeded(sD3D->EnumAdapterModes(kModeAdapter, eFormatX8R8G8B8, i, mode)) && int(mode.mWidth) == width &&
            int(mode.mHeight) == height)
            return true;
    }
    return false;
}

void RenderDevice::GetDisplayResolutions(DCArray<Vector2>& out)
{
    if (!sD3D)
        return;
    const uint32_t count = sD3D->GetAdapterModeCount(kModeAdapter, eFormatX8R8G8B8);
    for (uint32_t i = 0; i < count; ++i) {
        GfxDisplayMode mode;
        if (GfxFailed(sD3D->EnumAdapterModes(kModeAdapter, eFormatX8R8G8B8, i, mode)))
            continue;
        const Vector2 size(float(mode.mWidth), float(mode.mHeight));
        bool listed = false;
        for (int j = 0; j < out.GetSize() && !listed; ++j) {
            const float dx = out[j].x - size.x;
            const float dy = out[j].y - size.y;
            listed = dx * dx + dy * dy < 0.000001f;
        }
        if (!listed)
            out.Add(size);
    }
}

void RenderDevice::FindNearestDisplayMode(float& width, float& height)
{
    DCArray<Vector2> modes;
    GetDisplayResolutions(modes);
    // Callers pass sizes they have checked to be finite and of sane size.
    const int w = int(width);
    const int h = int(height);
    int bestWidth = w, bestHeight = h;
    int bestDw = kNoDifference, bestDh = kNoDifference;
    for (int i = 0; i < modes.GetSize(); ++i) {
        const int mw = int(modes[i].x);
        const int mh = int(modes[i].y);
        const int dw = std::abs(mw - w);
        const int dh = std::abs(mh - h);
        if (dw < bestDw)
            bestDh = kNoDifference;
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
    sWindowed = !sWindowed;
    if (PropertySet* prefs = GameEngine::GetLoadedPrefs()) {
        if (store)
            prefs->SetKeyValue<bool>(Symbol(RenderPrefKeys::kWindowed), sWindowed, true);
        if (sWindowed)
            if (GameWindow_SDL* window = GameWindow_SDL::GetInstance())
                window->ApplyWindowStyle();
    }
    // Full screen comes with the reset, which applies the full-screen style.
    sResetRequested = true;
}

void RenderDevice::SetWindowed(bool windowed)
{
    if (windowed != sWindowed)
        ToggleWindowed(true);
}

void RenderDevice::SetWindowSize(const Vector2& size)
{
    SetSize(sWindowSize, RenderPrefKeys::kWindowSize, size);
}

void RenderDevice::SetScreenSize(const Vector2& size)
{
    SetSize(sFullscreenSize, RenderPrefKeys::kFullscreenSize, size);
}

void RenderDevice::SetTextureQuality(int quality)
{
    // Unloading the cached textures, so that they load again at the new
    // quality, comes with the texture type.
    sTextureQuality = quality;
}

float RenderDevice::GetAspectRatio()
{
    if (sForceAspect)
        return sForcedAspectRatio;
    return sBackbufferHeight != 0 ? float(sBackbufferWidth) / float(sBackbufferHeight) : 0.0f;
}

void RenderDevice::LetterboxRect(int width, int height, int& x, int& y, int& contentWidth, int& contentHeight)
{
    const float aspect = GetAspectRatio();
    const float ratio = height != 0 ? float(width) / float(height) : 0.0f;
    if (aspect < ratio) {
        contentHeight = height;
        contentWidth = int(double(height) * double(aspect));
        y = 0;
        x = (width - contentWidth) / 2;
    } else {
        contentWidth = width;
        contentHeight = aspect != 0.0f ? int(double(width) * (1.0 / double(aspect))) : height;
        x = 0;
        y = (height - contentHeight) / 2;
    }
}
