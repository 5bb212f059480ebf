/*
 * Reduces a requested pair of feature and variance sets in stages: the type's masks, rules common
 * to all levels, the level's own rules, then what SSS excludes. Each stage tests what the earlier
 * ones left, so their order affects the result. A separate check only counts bits in three
 * variance groups.
 */
#include <bit>

#include "render/effects/types/EffectFeatures.h"
#include "render/effects/types/EffectTypes.h"

namespace {

constexpr uint32_t kShadowedLightCounts = 0xFE0; // bits 5-11
constexpr uint32_t kPostQualities = 0x7000;      // bits 12-14
constexpr uint32_t kSpotLightCounts = 0xE00000;  // bits 21-23

bool AllSet(uint32_t set, uint32_t bits)
{
    return (set & bits) == bits;
}

} // namespace

void ValidateEffectFeatures(int type, int qualityLevel, uint32_t& effectFeatures, uint32_t& variance)
{
    uint32_t a = effectFeatures;
    uint32_t b = variance;

    const EffectTypeInfo* info = GetEffectTypeInfo(type);
    a &= info ? info->mAllowedFeatures : 0;
    b &= info ? info->mAllowedVariance : 0;

    // Tested before VNSL can be cleared below: VNSL without VNSSH still removes SCM.
    if (b & eEffectVariance_VNSL)
        a &= ~eEffectFeature_SCM;
    if ((b & eEffectVariance_VNDL) && !(b & eEffectVariance_VNSH))
        b &= ~eEffectVariance_VNDL;
    if ((b & eEffectVariance_VNSL) && !(b & eEffectVariance_VNSSH))
        b &= ~eEffectVariance_VNSL;
    if (!AllSet(a, eEffectFeature_BMP | eEffectFeature_DTL))
        a &= ~eEffectFeature_DBMP;
    if (!(a & eEffectFeature_BMP))
        a &= ~eEffectFeature_SSS;
    if (AllSet(a, eEffectFeature_SKN | eEffectFeature_LGT))
        a &= ~eEffectFeature_LGT;
    // FOG with AFOG (0x30000) becomes 0xB0000 as A joins; AFOG alone becomes 0.
    if (!(b & eEffectVariance_FOG))
        b &= ~eEffectVariance_AFOG;
    else if (b & eEffectVariance_AFOG)
        b |= eEffectVariance_A;

    // Levels 1-3 share the last reductions; level 0 keeps subsurface scattering
    // unless the lighting cannot feed it. Levels outside 0-3 (only a damaged
    // file gives one) take neither branch.
    bool reduced = false;
    switch (qualityLevel) {
    case 0:
        if (AllSet(b, eEffectVariance_VNDL | eEffectVariance_VNSH) && !(b & eEffectVariance_AO))
            a &= ~eEffectFeature_SSS;
        break;
    case 3:
        a &= ~(eEffectFeature_SCM | eEffectFeature_DBMP);
        b &= ~eEffectVariance_VNSL;
        // DBMP is already gone at this level, so the ENV test further down cannot fire. Here 0x5A
        // (BMP, LGT, ENV, DTL) becomes 0x4A.
        if (AllSet(a, eEffectFeature_BMP | eEffectFeature_LGT | eEffectFeature_ENV | eEffectFeature_DTL))
            a &= ~eEffectFeature_ENV;
        reduced = true;
        break;
    case 1:
    case 2: reduced = true; break;
    default: break;
    }
    if (reduced) {
        if (AllSet(a, eEffectFeature_ENV | eEffectFeature_DBMP))
            a &= ~eEffectFeature_ENV;
        // VNDL still set here implies VNSH, by the earlier rule.
        if (b & eEffectVariance_VNDL)
            a &= ~eEffectFeature_SSS;
        b &= ~eEffectVariance_AO;
    }

    // Comes after the level rules because they may drop SSS, and then this step removes nothing.
    if (a & eEffectFeature_SSS)
        a &= ~(eEffectFeature_LGT | eEffectFeature_ENV | eEffectFeature_DBMP);

    effectFeatures = a;
    variance = b;
}

bool IsEffectVarianceValid(int, int, uint32_t, uint32_t variance)
{
    // An empty group passes; 0x820 (1SL and 7SL) fails.
    return std::popcount(variance & kShadowedLightCounts) <= 1 && std::popcount(variance & kSpotLightCounts) <= 1 &&
           std::popcount(variance & kPostQualities) <= 1;
}
