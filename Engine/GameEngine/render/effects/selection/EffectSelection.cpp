/*
 * Turns a type, features and a quality level into a binary handle, and holds the current level
 * that GetEffectBinary passes on. SelectEffectQualityLevel probes upwards from its start level
 * through the same lookup and stores the first level that passes.
 */
#include "render/effects/selection/EffectSelection.h"

#include <algorithm>

#include "render/effects/binaries/Z6EffectManagerImpl.h"
#include "render/effects/types/EffectFeatures.h"
#include "render/effects/types/EffectTypes.h"

namespace {

// The probe: the lit mesh effect with every material feature but subsurface
// scattering, fogged, colour-planed and blended.
constexpr uint32_t kProbeFeatures = 0xDF;
// ValidateEffectFeatures lets AFOG stand only with FOG and then adds A, so this set already meets
// that rule.
constexpr uint32_t kProbeVariance = eEffectVariance_FOG | eEffectVariance_AFOG | eEffectVariance_CC | eEffectVariance_A;

int sEffectQualityLevel = 0;

} // namespace

Handle<Z6EffectBinary> GetEffectBinary(int effectType, uint32_t effectFeatures)
{
    return GetEffectBinaryForQuality(effectType, effectFeatures, sEffectQualityLevel);
}

Handle<Z6EffectBinary> GetEffectBinaryForQuality(int effectType, uint32_t effectFeatures, int qualityLevel)
{
    Handle<Z6EffectBinary> binary;
    const EffectTypeInfo* info = GetEffectTypeInfo(effectType);
    if (!info || qualityLevel < 0 || qualityLevel > info->mLowestQuality)
        return binary;
    // Only the features choose the file. With an empty variance, the rules triggered by lighting
    // bits, such as VNDL dropping SSS, do not fire here.
    uint32_t variance = 0;
    ValidateEffectFeatures(effectType, qualityLevel, effectFeatures, variance);
    Z6EffectManagerImpl::Get().LoadEffect(binary, effectType, effectFeatures, qualityLevel);
    return binary;
}

int SelectEffectQualityLevel(int start)
{
    Z6EffectManagerImpl& manager = Z6EffectManagerImpl::Get();
    // There is no level below 0 to try.
    for (int level = std::max(start, 0); level < kEffectQualityLevelCount; ++level) {
        Handle<Z6EffectBinary> binary = GetEffectBinaryForQuality(eEffect_NormalMap3Lights, kProbeFeatures, level);
        if (manager.IsEffectValid(binary, kProbeVariance)) {
            sEffectQualityLevel = level;
            return level;
        }
    }
    // Also reached when `start` is above 3, as the loop then never runs.
    return sEffectQualityLevel;
}

int GetEffectQualityLevel()
{
    return sEffectQualityLevel;
}
