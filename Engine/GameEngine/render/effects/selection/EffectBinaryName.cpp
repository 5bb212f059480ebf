/*
 * Assembles an effect binary's file name by appending its parts to one string. The feature bits
 * are not checked here, so the caller must already have reduced them with ValidateEffectFeatures.
 */
#include "render/effects/selection/EffectBinaryName.h"

#include "render/effects/types/EffectFeatures.h"
#include "render/effects/types/EffectTypes.h"

const char* GetEffectQualitySuffix(int qualityLevel)
{
    static constexpr const char* kSuffixes[kEffectQualityLevelCount] = {"_Q4", "_Q3", "_Q2", "_Q1"};
    // Suffix numbers fall as levels rise: 0 gives "_Q4", 3 gives "_Q1".
    return qualityLevel >= 0 && qualityLevel < kEffectQualityLevelCount ? kSuffixes[qualityLevel] : "";
}

String GetEffectBinaryName(int type, uint32_t effectFeatures, int qualityLevel)
{
    const EffectTypeInfo* info = GetEffectTypeInfo(type);
    String name(info ? info->mName : "");
    GetEffectFeatureSuffix(name, effectFeatures);
    name += GetEffectQualitySuffix(qualityLevel);
    name += ".";
    name += kEffectBinaryExtension;
    return name;
}
