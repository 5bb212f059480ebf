#include "render/effects/binaries/EffectVariantCache.h"

#include "render/effects/types/EffectFeatures.h"

Z6Effect* EffectVariantCache::Find(uint32_t variance, int effectType, uint32_t effectFeatures, int qualityLevel,
                                   uint32_t& validated)
{
    if (Z6Effect** effect = mEffects.Find(variance))
        return *effect;
    validated = variance;
    ValidateEffectFeatures(effectType, qualityLevel, effectFeatures, validated);
    Z6Effect** effect = mEffects.Find(validated);
    if (!effect)
        return nullptr;
    Z6Effect* found = *effect;
    mEffects[variance] = found;
    return found;
}

// Kept under the validated key as well: a later request whose raw key differs
// but validates alike then finds this effect instead of making a second one.
void EffectVariantCache::Insert(uint32_t requested, uint32_t validated, Z6Effect* effect)
{
    mEffects[validated] = effect;
    mEffects[requested] = effect;
}
