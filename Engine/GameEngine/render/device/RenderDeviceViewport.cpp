// RenderDevice: the viewport bracket, clears, target stacks and draws.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "meta/PerfCounter.h"
#include "Platform/gfx/GfxDevice.h"
#include "Platform/gfx/GfxSurface.h"
#include "Platform/gfx/GfxTexture.h"
#include "render/device/RenderDevice.h"
#include "render/targets/Z6RenderTarget.h"
#include "shell/window/GameWindow.h"

namespace {

// The device layer's profiling counters, registered with the process;
// nothing here starts or stops them.
PerfCounter sRenderingStat("Rendering");
PerfCounter sClearZBufferStat("clearZBufferStat");
PerfCounter sPresentStat("presentStat");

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
    const Color& clear = RenderDevice::sClearColor;
    return useClearColor ? RenderDevice::ToDeviceColor(clear.r, clear.g, clear.b, clear.a)
                         : RenderDevice::ToDeviceColor(r, g, b, a);
}

// The colour of the render target inside `area` (null: the viewport).
void ClearTarget(const GfxRect* area, bool useClearColor, float r, float g, float b, float a)
{
    if (RenderDevice::sDevice)
        RenderDevice::sDevice->Clear(area ? 1 : 0, area, eClearTarget, ClearColorOf(useClearColor, r, g, b, a), 1.0f,
                                     0);
}

GfxRect ClearRectOf(int x, int y, int width, int height)
{
    return GfxRect{x, y, x + width, y + height};
}

// The back-buffer surface a target views, or a new reference to level 0 of
// its texture (`obtained` then holds it for the caller to release).
GfxSurface* TargetSurface(const Z6RenderTarget* target, GfxSurface*& obtained)
{
    obtained = nullptr;
    if (!target)
        return nullptr;
    if (GfxSurface* view = target->GetTexture().GetBackBufferSurface())
        return view;
    if (GfxTexture* texture = target->GetTexture().GetD3DTexture())
        texture->GetSurfaceLevel(0, &obtained);
    return obtained;
}

bool HoldsSRGB(const Z6RenderTarget* target)
{
    return target->GetTexture().mSamplerState.GetSamplerState(Z6SamplerStateBlock::eSSSRGB) != 0;
}

} // namespace

uint32_t RenderDevice::ToDeviceColor(float r, float g, float b, float a)
{
    return ChannelByte(a) << 24 | ChannelByte(r) << 16 | ChannelByte(g) << 8 | ChannelByte(b);
}

void RenderDevice::GetViewport(ViewportRect& out)
{
    out = ViewportRect();
    GfxViewport viewport;
    if (!sDevice || GfxFailed(sDevice->GetViewport(viewport)))
        return;
    out = ViewportRect{int32_t(viewport.mWidth), int32_t(viewport.mHeight),
                       int32_t(viewport.mX),     int32_t(viewport.mY),
                       viewport.mMinZ,           viewport.mMaxZ};
}

void RenderDevice::SetViewport(const ViewportRect& viewport)
{
    if (sDevice)
        sDevice->SetViewport(ToDevice(viewport));
}

bool RenderDevice::BeginViewport()
{
    if (!sDevice || sInViewport)
        return false;
    if (sForceAspect) {
        ViewportRect letterbox;
        LetterboxRect(sBackbufferWidth, sBackbufferHeight, letterbox.x, letterbox.y, letterbox.width, letterbox.height);
        SetViewport(letterbox);
    }
    sInViewport = true;
    return true;
}

void RenderDevice::GetCurrentViewportRect(Rect& out)
{
    if (sForceAspect) {
        ViewportRect viewport;
        GetViewport(viewport);
        out = Rect{viewport.x, viewport.y, viewport.x + viewport.width, viewport.y + viewport.height};
        return;
    }
    GetGameWindowRect(out);
}

void RenderDevice::GetGameWindowRect(Rect& out)
{
    out = Rect();
    if (GameWindow* window = GameWindow::GetInstance())
        window->GetClientRect(out);
}

void RenderDevice::ClearWholeWindow(uint32_t flags)
{
    GameWindow* window = GameWindow::GetInstance();
    const bool widen = sForceAspect && window;
    ViewportRect saved;
    if (widen) {
        GetViewport(saved);
        Rect client;
        window->GetClientRect(client);
        // The bars are part of the back buffer; a client area larger than it
        // (a window being resized) clears what the back buffer holds.
        ViewportRect whole;
        whole.width = std::min(client.Width(), sBackbufferWidth);
        whole.height = std::min(client.Height(), sBackbufferHeight);
        SetViewport(whole);
    }
    sDevice->Clear(0, nullptr, flags, (flags & eClearTarget) ? ClearColorOf(true, 0, 0, 0, 0) : 0, 1.0f, 0);
    if (widen)
        SetViewport(saved);
}

void RenderDevice::ClearFrame()
{
    if (sDevice)
        ClearWholeWindow(eClearTarget | eClearZBuffer | eClearStencil);
}

void RenderDevice::ClearDepthStencilFrame()
{
    if (sDevice)
        ClearWholeWindow(eClearZBuffer | eClearStencil);
}

void RenderDevice::ClearDepthStencil()
{
    if (sDevice)
        sDevice->Clear(0, nullptr, eClearZBuffer | eClearStencil, 0, 1.0f, 0);
}

void RenderDevice::ClearDepthStencilRect(int x, int y, int width, int height)
{
    if (!sDevice)
        return;
    const GfxRect area = ClearRectOf(x, y, width, height);
    sDevice->Clear(1, &area, eClearZBuffer | eClearStencil, 0, 1.0f, 0);
}

void RenderDevice::ClearColor(bool useClearColor, float r, float g, float b, float a)
{
    ClearTarget(nullptr, useClearColor, r, g, b, a);
}

void RenderDevice::ClearRect(int x, int y, int width, int height, bool useClearColor, float r, float g, float b,
                             float a)
{
    const GfxRect area = ClearRectOf(x, y, width, height);
    ClearTarget(&area, useClearColor, r, g, b, a);
}

void RenderDevice::SetRenderTarget(const Z6RenderTarget* target, bool detachDepth, bool clear, float r, float g,
                                   float b, float a, uint32_t index)
{
    if (!sDevice)
        return;
    GfxSurface* obtained = nullptr;
    GfxSurface* surface = TargetSurface(target, obtained);
    if (!surface)
        return;
    sDevice->SetRenderTarget(index, surface);
    sDevice->SetRenderState(eRenderSRGBWriteEnable, sGammaCorrect && HoldsSRGB(target) ? 1 : 0);
    if (detachDepth)
        sDevice->SetDepthStencilSurface(nullptr);
    if (clear)
        sDevice->Clear(0, nullptr, eClearTarget, ToDeviceColor(r, g, b, a), 0.0f, 0);
    if (obtained)
        obtained->Release();
}

bool RenderDevice::SetAndClearDepthStencil(GfxSurface* zbuffer, bool clear)
{
    if (!zbuffer || !sDevice)
        return false;
    sDevice->SetDepthStencilSurface(zbuffer);
    if (clear)
        sDevice->Clear(0, nullptr, eClearZBuffer | eClearStencil, 0, 1.0f, 0);
    return true;
}

GfxResult RenderDevice::CopyBackBufferToTarget(const Z6RenderTarget* target)
{
    if (!sDevice)
        return eResultInvalidCall;
    GfxSurface* backBuffer = nullptr;
    sDevice->GetBackBuffer(&backBuffer);
    GfxSurface* obtained = nullptr;
    GfxSurface* surface = TargetSurface(target, obtained);
    GfxResult result = eResultInvalidCall;
    GfxSurfaceDesc backDesc;
    GfxSurfaceDesc targetDesc;
    if (backBuffer && surface) {
        result = backBuffer->GetDesc(backDesc);
        if (GfxSucceeded(result)) {
            surface->GetDesc(targetDesc);
            GfxRect source{0, 0, int32_t(targetDesc.mWidth), int32_t(targetDesc.mHeight)};
            const bool sameSize = targetDesc.mWidth == backDesc.mWidth && targetDesc.mHeight == backDesc.mHeight;
            result = sDevice->StretchRect(backBuffer, sameSize ? nullptr : &source, surface, nullptr, eFilterNone);
        }
    }
    if (obtained)
        obtained->Release();
    if (backBuffer)
        backBuffer->Release();
    return result;
}

GfxSurface* RenderDevice::GetBackBufferSurface()
{
    GfxSurface* backBuffer = nullptr;
    if (sDevice)
        sDevice->GetBackBuffer(&backBuffer);
    return backBuffer;
}

void RenderDevice::PushRenderTarget()
{
    if (!sDevice)
        return;
    GfxSurface* surface = nullptr;
    sDevice->GetRenderTarget(0, &surface);
    sRenderTargetStack.push_back(surface);
}

void RenderDevice::PopRenderTarget()
{
    if (!sDevice || sRenderTargetStack.empty())
        return;
    GfxSurface* surface = sRenderTargetStack.back();
    sRenderTargetStack.pop_back();
    if (!surface)
        return;
    sDevice->SetRenderTarget(0, surface);
    sDevice->SetRenderState(eRenderSRGBWriteEnable, sGammaCorrect && surface == sBackBufferSurface ? 1 : 0);
    surface->Release();
}

void RenderDevice::PushDepthStencil()
{
    if (!sDevice)
        return;
    GfxSurface* surface = nullptr;
    sDevice->GetDepthStencilSurface(&surface);
    sDepthStencilStack.push_back(surface);
}

void RenderDevice::PopDepthStencil()
{
    if (!sDevice || sDepthStencilStack.empty())
        return;
    GfxSurface* surface = sDepthStencilStack.back();
    sDepthStencilStack.pop_back();
    sDevice->SetDepthStencilSurface(surface);
    if (surface)
        surface->Release();
}

void RenderDevice::DrawIndexedPrimitive(GfxPrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                        uint32_t startIndex, uint32_t primitiveCount)
{
    if (sDevice)
        sDevice->DrawIndexedPrimitive(type, 0, minIndex, numVertices, startIndex, primitiveCount);
}

void RenderDevice::DrawPrimitive(GfxPrimitiveType type, uint32_t startVertex, uint32_t primitiveCount)
{
    if (sDevice)
        sDevice->DrawPrimitive(type, startVertex, primitiveCount);
}

int RenderDevice::PrimitiveCount(int type, int count)
{
    int primitives = 0;
    switch (type) {
    case ePrimitivePointList: primitives = count; break;
    case ePrimitiveLineList: primitives = count / 2; break;
    case ePrimitiveLineStrip: primitives = count - 1; break;
    case ePrimitiveTriangleList: primitives = count / 3; break;
    case ePrimitiveTriangleStrip:
    case ePrimitiveTriangleFan: primitives = count - 2; break;
    default: break;
    }
    // Too few vertices for one strip make none, never a negative count.
    return std::max(primitives, 0);
}

void RenderDevice::DrawUserPrimitives(GfxPrimitiveType type, uint32_t vertexCount, const void* vertices)
{
    static constexpr uint32_t kVertexFormat = eVertexFormatPosition | eVertexFormatDiffuse | eVertexFormatTex1;
    static constexpr uint32_t kStride = 24;
    if (!sDevice || !vertices)
        return;
    const int primitives = PrimitiveCount(int(type), int(std::min(vertexCount, uint32_t(INT32_MAX))));
    sDevice->SetFVF(kVertexFormat);
    if (primitives > 0)
        sDevice->DrawPrimitiveUP(type, uint32_t(primitives), vertices, kStride);
}
