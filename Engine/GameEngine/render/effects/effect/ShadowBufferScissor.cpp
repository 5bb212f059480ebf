#include "render/effects/effect/ShadowBufferScissor.h"

#include "core/math/Matrix4.h"
#include "Platform/gfx/GfxDevice.h"
#include "render/device/RenderDevice.h"
#include "render/effects/params/Z6EffectMatricesInterface.h"
#include "render/effects/params/Z6EffectShadowsInterface.h"
#include "render/effects/types/EffectTypes.h"
#include "render/instances/Z6RenderInst.h"
#include "render/shadows/ShadowedScreenRect.h"
#include "scene/cameras/Camera.h"

bool ShadowBufferScissor::KeepsPixelsOutsideMaps(int effectType)
{
    // The alpha-tested form multiplies the target's alpha by the texture's
    // wherever it draws, inside a map or not.
    return effectType == eEffect_SceneShadowBuffer || effectType == eEffect_SceneSoftShadowBuffer ||
           effectType == eEffect_SceneShadowBufferHQ;
}

ShadowBufferScissor::ShadowBufferScissor(int effectType, const Z6RenderInst& instance)
{
    if (!sbEnabled || !KeepsPixelsOutsideMaps(effectType))
        return;
    const auto* shadows = dynamic_cast<const Z6EffectShadowsInterface*>(instance.mpParams[Z6RenderInst::eParamShadows]);
    const auto* matrices =
        dynamic_cast<const Z6EffectMatricesInterface*>(instance.mpParams[Z6RenderInst::eParamMatrices]);
    GfxDevice* device = RenderDevice::GetDevice();
    // Without a receiver the block sets nothing and the draw reads what
    // earlier draws left: it is not judged.
    if (!shadows || !matrices || !shadows->agent || !shadows->hasReceiverBounds || !device)
        return;
    Matrix4 viewToMaps[Z6EffectShadowsInterface::kMaxMaps];
    const int count = shadows->GetDarkeningMaps(viewToMaps);
    // As the matrices block gives them to the program.
    Matrix4 worldView = matrices->mWorld;
    Matrix4 objectToClip = worldView;
    if (Camera* camera = matrices->mpCamera) {
        worldView = matrices->mWorld * camera->GetViewMatrix();
        objectToClip = worldView * camera->GetProjectionMatrix();
    }
    Matrix4 objectToMaps[Z6EffectShadowsInterface::kMaxMaps];
    for (int i = 0; i < count; ++i)
        objectToMaps[i] = worldView * viewToMaps[i];
    GfxViewport viewport;
    if (GfxFailed(device->GetViewport(viewport)))
        return;
    const ShadowedScreenRect found =
        ShadowedScreenRect::Find(shadows->receiverBounds, objectToClip, objectToMaps, count, viewport);
    if (found.mKind == ShadowedScreenRect::eNothing) {
        mbNothing = true;
        return;
    }
    if (found.mKind != ShadowedScreenRect::eRect)
        return;
    if (GfxFailed(device->GetScissorRect(mSavedRect)) ||
        GfxFailed(device->GetRenderState(eRenderScissorTestEnable, mSavedEnable)) ||
        GfxFailed(device->SetScissorRect(found.mRect)))
        return;
    device->SetRenderState(eRenderScissorTestEnable, 1);
    mbRestore = true;
}

ShadowBufferScissor::~ShadowBufferScissor()
{
    if (!mbRestore)
        return;
    if (GfxDevice* device = RenderDevice::GetDevice()) {
        device->SetRenderState(eRenderScissorTestEnable, mSavedEnable);
        device->SetScissorRect(mSavedRect);
    }
}
