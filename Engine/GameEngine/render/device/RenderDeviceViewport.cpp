// RenderDevice: the viewport, its bracket and the window rectangles.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Platform/gfx/GfxDevice.h"
#include "Platform/gfx/GfxSurface.h"
#include "Platform/gfx/GfxTexture.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderDeviceInternals.h"
#include "render/targets/Z6RenderTarget.h"
#include "shell/window/GameWindow.h"

namespace {

// Negative values are raised to 0 first, because the unsigned cast would turn -1 into 4294967295.
// The size is not adjusted for a moved origin: x -10 with width 100 becomes x 0, still with width
// 100.
GfxViewport ToDevice(const ViewportRect& in)
{
    GfxViewport out;
    out.mX = uint32_t(std::max(in.x, 0));
    out.mY = uint32_t(std::max(in.y, 0));
    out.mWidth = uint32_t(std::max(in.width, 0));
    out.mHeight = uint32_t(std::max(in.height, 0));
    out.mMinZ = in.minZ;
    out.mMaxZ = in.maxZ;
    return out;
}

} // namespace

void RenderDevice::GetViewport(ViewportRect& out)
{
    // Reset first, so a missing device or a failed query leaves a default rectangle and no stale
    // values.
    out = ViewportRect();
    GfxViewport viewport;
    if (!sState.mDevice || GfxFailed(sState.mDevice->GetViewport(viewport)))
        return;
    out = ViewportRect{int32_t(viewport.mWidth), int32_t(viewport.mHeight),
                       int32_t(viewport.mX),     int32_t(viewport.mY),
                       viewport.mMinZ,           viewport.mMaxZ};
}

void RenderDevice::SetViewport(const ViewportRect& viewport)
{
    if (sState.mDevice)
        sState.mDevice->SetViewport(ToDevice(viewport));
}

// Opens the viewport bracket and returns true only if this call opened it; a nested call gets
// false and changes nothing. Without a forced aspect the device's viewport is left as it is.
bool RenderDevice::BeginViewport()
{
    if (!sState.mDevice || sState.mInViewport)
        return false;
    if (sState.mForceAspect) {
        ViewportRect letterbox;
        LetterboxRect(sState.mBackbufferWidth, sState.mBackbufferHeight, letterbox.x, letterbox.y, letterbox.width,
                      letterbox.height);
        SetViewport(letterbox);
    }
    sState.mInViewport = true;
    return true;
}

void RenderDevice::GetCurrentViewportRect(Rect& out)
{
    if (sState.mForceAspect) {
        ViewportRect viewport;
        GetViewport(viewport);
        // Turns origin and size into edges: x 0, y 60, width 800, height 600 becomes 0, 60, 800,
        // 660.
        out = Rect{viewport.x, viewport.y, viewport.x + viewport.width, viewport.y + viewport.height};
        return;
    }
    GetGameWindowRect(out);
}

// Gives a default rectangle when there is no game window.
void RenderDevice::GetGameWindowRect(Rect& out)
{
    out = Rect();
    if (GameWindow* window = GameWindow::GetInstance())
        window->GetClientRect(out);
}
