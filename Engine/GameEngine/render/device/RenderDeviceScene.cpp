// RenderDevice: the device scene bracket, the texture-stage cache and the
// cached fixed-function transforms.
#include <algorithm>

#include "Platform/gfx/GfxDevice.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderDeviceInternals.h"
#include "render/textures/Z6Texture.h"

namespace {

// Keeps the matrix in its cache and sends it to the device.
void SetCachedTransform(float* cache, GfxTransformState state, const float* matrix)
{
    if (!matrix)
        return;
    std::copy(matrix, matrix + 16, cache);
    if (RenderDeviceInternals::State().mDevice)
        RenderDeviceInternals::State().mDevice->SetTransform(state, cache);
}

} // namespace

bool RenderDevice::BeginScene()
{
    if (sState.mInScene)
        return false;
    // The bracket counts as open whatever the device answered, so that the
    // frame's EndScene always pairs with it.
    if (sState.mDevice)
        sState.mDevice->BeginScene();
    sState.mInScene = true;
    return true;
}

void RenderDevice::EndScene()
{
    if (!sState.mInScene)
        return;
    if (sState.mDevice)
        sState.mDevice->EndScene();
    sState.mInScene = false;
}

void RenderDevice::SetBaseTexture(uint32_t stage, GfxTexture* texture)
{
    if (stage >= kGfxSamplerStages)
        return;
    if (!texture && sState.mBlackTexture)
        texture = sState.mBlackTexture->GetD3DTexture();
    sState.mBoundTextures[stage] = texture;
    if (sState.mDevice)
        sState.mDevice->SetTexture(stage, texture);
}

void RenderDevice::SetTexture(uint32_t stage, Z6Texture* texture)
{
    SetBaseTexture(stage, texture ? texture->GetD3DTexture() : nullptr);
}

void RenderDevice::SetWorldTransform(const float* matrix)
{
    SetCachedTransform(sState.mWorldMatrix, eTransformWorld, matrix);
}

void RenderDevice::SetViewTransform(const float* matrix)
{
    SetCachedTransform(sState.mViewMatrix, eTransformView, matrix);
}

void RenderDevice::SetProjectionTransform(const float* matrix)
{
    SetCachedTransform(sState.mProjectionMatrix, eTransformProjection, matrix);
}

void RenderDevice::SetCachedMatrix(const float* matrix)
{
    if (matrix)
        std::copy(matrix, matrix + 16, sState.mCachedMatrix);
}
