// RenderDevice: the device scene bracket, the texture-stage cache and the
// cached fixed-function transforms.
#include <algorithm>

#include "Platform/gfx/GfxDevice.h"
#include "render/device/RenderDevice.h"

namespace {

void Store(float* cache, const float* matrix)
{
    if (matrix)
        std::copy(matrix, matrix + 16, cache);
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
    // A missing texture samples the static black texture once there is one.
    sBoundTextures[stage] = texture;
    if (sDevice)
        sDevice->SetTexture(stage, texture);
}

void RenderDevice::SetWorldTransform(const float* matrix)
{
    Store(sWorldMatrix, matrix);
    if (sDevice && matrix)
        sDevice->SetTransform(eTransformWorld, sWorldMatrix);
}

void RenderDevice::SetViewTransform(const float* matrix)
{
    Store(sViewMatrix, matrix);
    if (sDevice && matrix)
        sDevice->SetTransform(eTransformView, sViewMatrix);
}

void RenderDevice::SetProjectionTransform(const float* matrix)
{
    Store(sProjectionMatrix, matrix);
    if (sDevice && matrix)
        sDevice->SetTransform(eTransformProjection, sProjectionMatrix);
}

void RenderDevice::SetCachedMatrix(const float* matrix)
{
    Store(sCachedMatrix, matrix);
}
