// RenderDevice: clears of the frame, the depth buffer and rectangles.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Platform/gfx/GfxDevice.h"
#include "Platform/gfx/GfxSurface.h"
#include "Platform/gfx/GfxTexture.h"
#include "render/device/ClearColorAndDepthStencil.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderDeviceInternals.h"
#include "render/targets/Z6RenderTarget.h"
#include "shell/window/GameWindow.h"

namespace {

// int(channel * 255) as the device took it, without the undefined
// conversions of values no int holds (a script's NaN or 1e30).
uint32_t ChannelByte(float channel)
{
    const float scaled = channel * 255.0f;
    if (!(scaled > -2147483648.0f && scaled < 2147483648.0f))
        return 0;
    return uint32_t(int32_t(scaled)) & 0xFF;
}

// The engine's clear colour, or the one given.
uint32_t ClearColorOf(bool useClearColor, float r, float g, float b, float a)
{
    const Color& clear = RenderDeviceInternals::State().mClearColor;
    return useClearColor ? RenderDevice::ToDeviceColor(clear.r, clear.g, clear.b, clear.a)
                         : RenderDevice::ToDeviceColor(r, g, b, a);
}

// The colour of the render target inside `area` (null: the viewport).
void ClearTarget(const GfxRect* area, bool useClearColor, float r, float g, float b, float a)
{
    RenderDeviceState& state = RenderDeviceInternals::State();
    if (state.mDevice)
        state.mClearedTargets.Clear(*state.mDevice, area ? 1 : 0, area, eClearTarget,
                                    ClearColorOf(useClearColor, r, g, b, a), 1.0f, 0);
}

GfxRect ClearRectOf(int x, int y, int width, int height)
{
    return GfxRect{x, y, x + width, y + height};
}

} // namespace

uint32_t RenderDevice::ToDeviceColor(float r, float g, float b, float a)
{
    return ChannelByte(a) << 24 | ChannelByte(r) << 16 | ChannelByte(g) << 8 | ChannelByte(b);
}

void RenderDevice::ClearWholeWindow(uint32_t flags, bool hold)
{
    GameWindow* window = GameWindow::GetInstance();
    const bool widen = sState.mForceAspect && window;
    ViewportRect saved;
    if (widen) {
        GetViewport(saved);
        Rect client;
        window->GetClientRect(client);
        // The bars are part of the back buffer; a client area larger than it
        // (a window being resized) clears what the back buffer holds.
        ViewportRect whole;
        whole.width = std::min(client.Width(), sState.mBackbufferWidth);
        whole.height = std::min(client.Height(), sState.mBackbufferHeight);
        SetViewport(whole);
    }
    if (hold)
        sState.mClearedTargets.HoldDepthStencilClear(*sState.mDevice, flags, 1.0f, 0);
    else
        sState.mClearedTargets.Clear(*sState.mDevice, 0, nullptr, flags,
                                     (flags & eClearTarget) ? ClearColorOf(true, 0, 0, 0, 0) : 0, 1.0f, 0);
    if (widen)
        SetViewport(saved);
}

void RenderDevice::ClearFrame()
{
    MarkPass("ClearFrame");
    if (sState.mDevice)
        ClearWholeWindow(eClearTarget | eClearZBuffer | eClearStencil);
}

void RenderDevice::ClearDepthStencilFrame()
{
    MarkPass("ClearDepthStencilFrame");
    if (!sState.mDevice)
        return;
    // The post chain, overlay and present seldom use depth, and a present
    // that discards the automatic depth buffer makes this clear needless:
    // it waits for a use. Only that buffer lives long enough to wait.
    GfxSurface* depth = nullptr;
    sState.mDevice->GetDepthStencilSurface(&depth);
    const bool automatic = depth && depth == sState.mAutoDepthSurface;
    if (depth)
        depth->Release();
    ClearWholeWindow(eClearZBuffer | eClearStencil, automatic);
}

void RenderDevice::ClearDepthStencil()
{
    if (sState.mDevice)
        sState.mClearedTargets.Clear(*sState.mDevice, 0, nullptr, eClearZBuffer | eClearStencil, 0, 1.0f, 0);
}

void RenderDevice::ClearDepthStencilRect(int x, int y, int width, int height)
{
    if (!sState.mDevice)
        return;
    const GfxRect area = ClearRectOf(x, y, width, height);
    sState.mClearedTargets.Clear(*sState.mDevice, 1, &area, eClearZBuffer | eClearStencil, 0, 1.0f, 0);
}

void RenderDevice::ClearColor(bool useClearColor, float r, float g, float b, float a)
{
    ClearTarget(nullptr, useClearColor, r, g, b, a);
}

void ClearColorAndDepthStencil(const Color& color)
{
    RenderDeviceState& state = RenderDeviceInternals::State();
    if (state.mDevice)
        state.mClearedTargets.Clear(*state.mDevice, 0, nullptr, eClearTarget | eClearZBuffer | eClearStencil,
                                    RenderDevice::ToDeviceColor(color.r, color.g, color.b, color.a), 1.0f, 0);
}

void RenderDevice::ClearRect(int x, int y, int width, int height, bool useClearColor, float r, float g, float b,
                             float a)
{
    const GfxRect area = ClearRectOf(x, y, width, height);
    ClearTarget(&area, useClearColor, r, g, b, a);
}
