/*
 * Keeps the feature tags in one table that serves both the span and the suffix builder. Table
 * order decides the file name: ENV and SCM (0x14) give "_ENV_SCM", although SCM is the lower bit.
 */
#include "render/effects/types/EffectFeatures.h"

namespace {

// In the order a binary's file name lists them.
constexpr EffectTag kFeatureTags[] = {
    {eEffectFeature_SKN, "_SKN"}, {eEffectFeature_BMP, "_BMP"},   {eEffectFeature_ENV, "_ENV"},
    {eEffectFeature_SCM, "_SCM"}, {eEffectFeature_LGT, "_LGT"},   {eEffectFeature_SSS, "_SSS"},
    {eEffectFeature_DTL, "_DTL"}, {eEffectFeature_DBMP, "_DBMP"}, {eEffectFeature_OUT, "_OUT"},
};

} // namespace

std::span<const EffectTag> GetEffectFeatureTags()
{
    return kFeatureTags;
}

void GetEffectFeatureSuffix(String& name, uint32_t effectFeatures)
{
    for (const EffectTag& tag : kFeatureTags)
        if (effectFeatures & tag.mBit)
            name += tag.mTag;
}
