#include "render/effects/effect/EffectLayerState.h"

EffectLayerState& EffectLayerState::Get()
{
    static EffectLayerState sState;
    return sState;
}

void EffectLayerState::ResetStages()
{
    for (int slot = 0; slot < kSamplerStageSlots; ++slot)
        ResetStage(slot);
}

void EffectLayerState::ForgetBlocks()
{
    for (BlockCache& block : mBlocks)
        block = BlockCache();
}

void EffectLayerState::Reset()
{
    *this = EffectLayerState();
}
