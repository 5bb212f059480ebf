#include "render/aftereffects/PointSampledInputs.h"

#include "render/aftereffects/Z6AfterEffect.h"
#include "render/device/RenderDevice.h"
#include "render/device/ViewportRect.h"
#include "render/effects/types/EffectTypes.h"
#include "render/targets/RenderTargetSlot.h"
#include "render/targets/Z6RenderTarget.h"

bool PointSampledInputs::ReadsAtOwnTexel(int effectId)
{
    // Their programs read each map once, at the coordinate as interpolated.
    switch (effectId) {
    case eEffect_FX_Simple:
    case eEffect_FX_Color:
    case eEffect_FX_Levels:
    case eEffect_FX_Glow: return true;
    default: return false;
    }
}

PointSampledInputs::PointSampledInputs(Z6AfterEffect& entry, const Z6RenderTarget* target)
{
    if (!sbEnabled || entry.GetPassCount() != 1 || !ReadsAtOwnTexel(entry.GetEffectId()))
        return;
    const RenderDeviceState& state = RenderDevice::State();
    // The viewport DrawAfterEffectPass draws over.
    if (!target)
        target = RenderDevice::GetBackBufferTarget();
    ViewportRect viewport;
    if (target)
        RenderDevice::MakeViewport(target->GetWidth(), target->GetHeight(), viewport);
    else
        RenderDevice::MakeViewport(0, 0, viewport);
    // The screen quad's half-pixel shift is the back buffer's: only over a
    // viewport of that size does a pixel's centre meet a texel's.
    if (viewport.width != state.mBackbufferWidth || viewport.height != state.mBackbufferHeight)
        return;
    for (int slot : entry.GetInputSlots()) {
        Z6RenderTarget* input =
            slot >= 0 && slot < RenderTargetSlot::kSlotCount ? RenderDevice::GetSlotInput(slot) : nullptr;
        if (!input || mCount == kMaxInputs || input->GetWidth() != viewport.width ||
            input->GetHeight() != viewport.height)
            continue;
        Z6Texture& texture = input->GetTexture();
        if (texture.mSamplerState.GetSamplerState(Z6SamplerStateBlock::eSSFiltered) == 0)
            continue;
        mpTextures[mCount] = &texture;
        mSaved[mCount] = texture.mSamplerState;
        ++mCount;
        texture.mSamplerState.SetSamplerState(Z6SamplerStateBlock::eSSFiltered, 0);
    }
}

PointSampledInputs::~PointSampledInputs()
{
    // In reverse: a texture named twice gets its own sampling back.
    for (int i = mCount - 1; i >= 0; --i)
        mpTextures[i]->mSamplerState = mSaved[i];
}
