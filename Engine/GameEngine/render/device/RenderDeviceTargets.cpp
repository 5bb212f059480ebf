// RenderDevice: render targets, depth buffers and their stacks.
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

// The back-buffer surface a target views, or a new reference to level 0 of
// its texture (`obtained` then holds it for the caller to release).
GfxSurface* TargetSurface(const Z6RenderTarget* target, GfxSurface*& obtained)
{
    obtained = nullptr;
    if (!target)
        return nullptr;
    // This view is borrowed: obtained stays null, so the caller releases nothing.
    if (GfxSurface* view = target->GetTexture().GetBackBufferSurface())
        return view;
    if (GfxTexture* texture = target->GetTexture().GetD3DTexture())
        texture->GetSurfaceLevel(0, &obtained);
    return obtained;
}

// Reads the flag from the sampler state of the target's texture. The target must not be null.
bool HoldsSRGB(const Z6RenderTarget* target)
{
    return target->GetTexture().mSamplerState.GetSamplerState(Z6SamplerStateBlock::eSSSRGB) != 0;
}

} // namespace

// Binds the target at the given index, then optionally detaches the depth buffer and clears. A
// null target, or one without a surface, leaves the device as it was.
void RenderDevice::SetRenderTarget(const Z6RenderTarget* target, bool detachDepth, bool clear, float r, float g,
                                   float b, float a, uint32_t index)
{
    if (!sState.mDevice)
        return;
    GfxSurface* obtained = nullptr;
    GfxSurface* surface = TargetSurface(target, obtained);
    if (!surface)
        return;
    sState.mDevice->SetRenderTarget(index, surface);
    // Set at every bind, because it is a device state and would otherwise carry over from the
    // previous target. It is not among the states that blocks send, so setting it directly does
    // not put the block cache out of step.
    sState.mDevice->SetRenderState(eRenderSRGBWriteEnable, sState.mGammaCorrect && HoldsSRGB(target) ? 1 : 0);
    if (detachDepth)
        sState.mDevice->SetDepthStencilSurface(nullptr);
    // Has to follow the bind, since the clear acts on whatever is bound.
    if (clear)
        sState.mClearedTargets.Clear(*sState.mDevice, 0, nullptr, eClearTarget, ToDeviceColor(r, g, b, a), 0.0f, 0);
    if (obtained)
        obtained->Release();
}

// Returns true once the surface is handed to the device, whether or not it is cleared. The clear
// writes depth 1, the far end, and stencil 0.
bool RenderDevice::SetAndClearDepthStencil(GfxSurface* zbuffer, bool clear)
{
    if (!zbuffer || !sState.mDevice)
        return false;
    sState.mDevice->SetDepthStencilSurface(zbuffer);
    if (clear)
        sState.mClearedTargets.Clear(*sState.mDevice, 0, nullptr, eClearZBuffer | eClearStencil, 0, 1.0f, 0);
    return true;
}

// Returns an invalid-call result when the device or either surface is missing, otherwise the
// result of the description query or of the copy.
GfxResult RenderDevice::CopyBackBufferToTarget(const Z6RenderTarget* target)
{
    if (!sState.mDevice)
        return eResultInvalidCall;
    GfxSurface* backBuffer = nullptr;
    sState.mDevice->GetBackBuffer(&backBuffer);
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
            // Sizes that match copy the whole surface. A smaller target gets the top-left part at
            // its own size, unscaled: a 640x360 target takes the first 640x360 pixels of a
            // 1280x720 back buffer.
            result =
                sState.mDevice->StretchRect(backBuffer, sameSize ? nullptr : &source, surface, nullptr, eFilterNone);
            // The target no longer holds just a clear's values, so a later clear to those values
            // must not be left out.
            sState.mClearedTargets.Forget(surface);
        }
    }
    if (obtained)
        obtained->Release();
    if (backBuffer)
        backBuffer->Release();
    return result;
}

// The reference obtained from the device passes to the caller, who has to release it. Null without
// a device.
GfxSurface* RenderDevice::GetBackBufferSurface()
{
    GfxSurface* backBuffer = nullptr;
    if (sState.mDevice)
        sState.mDevice->GetBackBuffer(&backBuffer);
    return backBuffer;
}

void RenderDevice::PushRenderTarget()
{
    if (!sState.mDevice)
        return;
    GfxSurface* surface = nullptr;
    sState.mDevice->GetRenderTarget(0, &surface);
    // The reference from GetRenderTarget stays with the stack until the matching pop. A null is
    // pushed too, which keeps pushes and pops paired.
    sState.mRenderTargetStack.push_back(surface);
}

void RenderDevice::PopRenderTarget()
{
    if (!sState.mDevice || sState.mRenderTargetStack.empty())
        return;
    GfxSurface* surface = sState.mRenderTargetStack.back();
    sState.mRenderTargetStack.pop_back();
    // A null entry is used up, but the current target stays bound.
    if (!surface)
        return;
    sState.mDevice->SetRenderTarget(0, surface);
    // The stack keeps bare surfaces without the targets they came from, so there is no sRGB flag
    // to read here. The back buffer is recognised by its pointer and is the only one that gets
    // sRGB writes.
    sState.mDevice->SetRenderState(eRenderSRGBWriteEnable,
                                   sState.mGammaCorrect && surface == sState.mBackBufferSurface ? 1 : 0);
    // Released after the bind, so the pushed reference keeps the surface alive until then.
    surface->Release();
}

// Saves the bound depth buffer with its reference; null stands for none bound.
void RenderDevice::PushDepthStencil()
{
    if (!sState.mDevice)
        return;
    GfxSurface* surface = nullptr;
    sState.mDevice->GetDepthStencilSurface(&surface);
    sState.mDepthStencilStack.push_back(surface);
}

void RenderDevice::PopDepthStencil()
{
    if (!sState.mDevice || sState.mDepthStencilStack.empty())
        return;
    GfxSurface* surface = sState.mDepthStencilStack.back();
    sState.mDepthStencilStack.pop_back();
    // Unlike a render target, a null is restored as well: if no depth buffer was bound at the
    // push, the pop detaches the current one.
    sState.mDevice->SetDepthStencilSurface(surface);
    if (surface)
        surface->Release();
}
