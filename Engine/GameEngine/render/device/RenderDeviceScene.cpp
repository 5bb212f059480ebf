// RenderDevice: the device scene bracket, the texture-stage cache and the
// cached fixed-function transforms.
#include <algorithm>

#include "Platform/gfx/GfxDevice.h"
#include "render/device/RenderDevice.h"
#include "render/textures/Z6Texture.h"

namespace {

// Keeps the matrix in its cache and sends it to the device.
void SetCachedTransform(float* cache, GfxTransformState state, const float* matrix)
{
    if (!matrix)
        return;
    std::copy(matrix, matrix + 16, cache);
    if (RenderDevice::sDevice)
        RenderDevice::sDevice->SetTransform(state, cache);
}

} // namespace

bool RenderDevice::BeginScene()
{
    if (sInScene)
        return false;
    // The bracket counts as open whatever the device answered, so that the
    // frame's EndScene always pairs with it.
    if (sDevice)
        sDevice->BeginScene();
    sInScene = true;
    return true;
}

void RenderDevice::EndScene()
{
    if (!sInScene)
        return;
    if (sDevice)
        sDevice->EndScene();
    sInScene = false;
}

void RenderDevice::SetBaseTexture(uint32_t stage, GfxTexture* texture)
{
    if (stage >= kGfxSamplerStages)
        return;
    if (!texture && sBlackTexture)
        texture = sBlackTexture->GetD3DTexture();
    sBoundTextures[stage] = texture;
    if (sDevice)
        sDevice->SetTexture(stage, texture);
}

void RenderDevice::SetTexture(uint32_t stage, Z6Texture* texture)
{
    SetBaseTexture(stage, texture ? texture->GetD3DTexture() : nullptr);
}

void RenderDevice::SetWorldTransform(const float* matrix)
{
    SetCachedTransform(sWorldMatrix, eTransformWorld, matrix);
}

void RenderDevice::SetViewTransform(const float* matrix)
{
    SetCachedTransform(sViewMatrix, eTransformView, matrix);
}

void RenderDevice::SetProjectionTransform(const float* matrix)
{
    SetCachedTransform(sProjectionMatrix, eTransformProjection, matrix);
}

void RenderDevice::SetCachedMatrix(const float* matrix)
{
    if (matrix)
        std::copy(matrix, matrix + 16, sCachedMatrix);
}
