// RenderDevice: display modes, windowed and full-screen sizes, the forced aspect.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/memory/HeapMeasure.h"
#include "meta/MathTypeDescriptions.h"
#include "Platform/gfx/GfxSystem.h"
#include "propertyset/PropertySet.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderPrefKeys.h"
#include "render/textures/Z6Texture.h"
#include "resource/ObjCacheMgr.h"
#include "shell/GameEngine.h"
#include "shell/window/GameWindow_SDL.h"

namespace {

constexpr uint32_t kModeAdapter = 0;
constexpr int kNoDifference = 999999;

// No display mode or texture is larger.
constexpr float kLargestBackBuffer = 16384.0f;

const Vector2 kDefaultWindowSize(800.0f, 450.0f);
const Vector2 kDefaultFullscreenSize(1024.0f, 768.0f);

// The largest size each side may have on this display.
Vector2 DisplayLimit(bool windowed)
{
    const Vector2 headless(RenderDevice::kHeadlessDisplaySide, RenderDevice::kHeadlessDisplaySide);
    GfxSystem* system = RenderDevice::sD3D;
    if (!system || system->IsHeadless(RenderDevice::sAdapter))
        return headless;
    GfxDisplayMode desktop;
    const bool hasDesktop = GfxSucceeded(system->GetAdapterDisplayMode(RenderDevice::sAdapter, desktop)) &&
                            desktop.mWidth > 0 && desktop.mHeight > 0;
    if (windowed && hasDesktop)
        return Vector2(float(desktop.mWidth), float(desktop.mHeight));
    DCArray<Vector2> modes;
    RenderDevice::GetDisplayResolutions(modes);
    Vector2 largest;
    for (int i = 0; i < modes.GetSize(); ++i)
        if (double(modes[i].x) * modes[i].y > double(largest.x) * largest.y)
            largest = modes[i];
    if (largest.x >= 1.0f && largest.y >= 1.0f)
        return largest;
    return hasDesktop ? Vector2(float(desktop.mWidth), float(desktop.mHeight)) : headless;
}

// Store a size and ask for a reset, unless it is (nearly) the size in use.
void SetSize(Vector2& mirror, const char* key, Vector2 size, bool windowed)
{
    // A size that is not a number would be stored and read back at every
    // start.
    if (!std::isfinite(size.x) || !std::isfinite(size.y))
        return;
    size = RenderDevice::LimitBackBufferSize(size, windowed);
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
    SetSize(sWindowSize, RenderPrefKeys::kWindowSize, size, true);
}

void RenderDevice::SetScreenSize(const Vector2& size)
{
    SetSize(sFullscreenSize, RenderPrefKeys::kFullscreenSize, size, false);
}

Vector2 RenderDevice::LimitBackBufferSize(Vector2 size, bool windowed)
{
    if (!std::isfinite(size.x) || !std::isfinite(size.y) || size.x < 1.0f || size.y < 1.0f)
        size = windowed ? kDefaultWindowSize : kDefaultFullscreenSize;
    const Vector2 display = DisplayLimit(windowed);
    size.x = std::floor(std::min(size.x, display.x));
    size.y = std::floor(std::min(size.y, display.y));
    const double budget = double(HeapMeasure::Get().GetBudget()) * kBackBufferBudgetShare;
    const double pixels = double(size.x) * double(size.y);
    if (budget > 0.0 && pixels * kBackBufferPixelBytes > budget) {
        const double scale = std::sqrt(budget / (pixels * kBackBufferPixelBytes));
        size.x = std::max(1.0f, float(std::floor(double(size.x) * scale)));
        size.y = std::max(1.0f, float(std::floor(double(size.y) * scale)));
    }
    const float maxWidth =
        sCaps.mMaxTextureWidth > 0 ? std::min(float(sCaps.mMaxTextureWidth), kLargestBackBuffer) : kLargestBackBuffer;
    const float maxHeight =
        sCaps.mMaxTextureHeight > 0 ? std::min(float(sCaps.mMaxTextureHeight), kLargestBackBuffer) : kLargestBackBuffer;
    size.x = std::min(size.x, maxWidth);
    size.y = std::min(size.y, maxHeight);
    return size;
}

void RenderDevice::SetTextureQuality(int quality)
{
    if (quality == sTextureQuality)
        return;
    sTextureQuality = quality;
    // Cached textures load again, at the new quality, when next used.
    if (ObjCacheMgr* cache = ObjCacheMgr::spGlobalObjCache)
        cache->UnloadAllOfType(GetMetaClassDescription<Z6Texture>());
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

float RenderDevice::GetBackBufferAspectRatio()
{
    return sBackbufferHeight != 0 ? float(sBackbufferWidth) / float(sBackbufferHeight) : 0.0f;
}

void RenderDevice::MakeViewport(int width, int height, ViewportRect& out)
{
    out = ViewportRect{width, height, 0, 0, 0.0f, 1.0f};
    if (sForceAspect && sLetterboxActive)
        LetterboxRect(width, height, out.x, out.y, out.width, out.height);
}

bool RenderDevice::TopBarRect(int width, int height, int& x, int& y, int& barWidth, int& barHeight)
{
    const float aspect = GetAspectRatio();
    if (height == 0 || aspect == 0.0f || aspect < float(width) / float(height))
        return false;
    const int bar = (height - int(double(width) * (1.0 / double(aspect)))) / 2;
    if (bar < 2)
        return false;
    x = 0;
    y = 0;
    barWidth = width;
    barHeight = bar;
    return true;
}

bool RenderDevice::BottomBarRect(int width, int height, int& x, int& y, int& barWidth, int& barHeight)
{
    if (!TopBarRect(width, height, x, y, barWidth, barHeight))
        return false;
    y = height - barHeight;
    return true;
}

void RenderDevice::ClearLetterboxBars(int extraRows)
{
    if (!sForceAspect)
        return;
    ViewportRect saved;
    GetViewport(saved);
    int tx, ty, tw, th, bx, by, bw, bh;
    if (!TopBarRect(sBackbufferWidth, sBackbufferHeight, tx, ty, tw, th) ||
        !BottomBarRect(sBackbufferWidth, sBackbufferHeight, bx, by, bw, bh))
        return;
    SetViewport(ViewportRect{sBackbufferWidth, th + extraRows, 0, 0, 0.0f, 1.0f});
    ClearColor(false, 0.0f, 0.0f, 0.0f, 0.0f);
    SetViewport(ViewportRect{sBackbufferWidth, bh - extraRows, 0, by + extraRows, 0.0f, 1.0f});
    ClearColor(false, 0.0f, 0.0f, 0.0f, 0.0f);
    SetViewport(saved);
}

void RenderDevice::SetFullBackBufferViewport()
{
    SetViewport(ViewportRect{sBackbufferWidth, sBackbufferHeight, 0, 0, 0.0f, 1.0f});
}
