#pragma once

#include <cstdint>
#include <span>

#include "core/text/String.h"

// Effect features describe the material being drawn and select the binary
// file; their tags are part of its name.
enum EffectFeature : uint32_t {
    eEffectFeature_SKN = 0x1,   // skinned on the graphics card
    eEffectFeature_BMP = 0x2,   // bump (normal) map
    eEffectFeature_SCM = 0x4,   // specular colour map
    eEffectFeature_LGT = 0x8,   // light map
    eEffectFeature_ENV = 0x10,  // environment map
    eEffectFeature_SSS = 0x20,  // subsurface scattering
    eEffectFeature_DTL = 0x40,  // detail map
    eEffectFeature_DBMP = 0x80, // detail bump map
    eEffectFeature_OUT = 0x100, // cartoon outline
};

// Variance features describe the lighting and pass context of a draw and
// select the variant inside a binary. The draw ORs them together from its
// parameter blocks and its render-state block.
enum EffectVariance : uint32_t {
    eEffectVariance_VNDL = 0x1, // lighting variant bits
    eEffectVariance_VNSL = 0x2,
    eEffectVariance_VNSH = 0x4,
    eEffectVariance_VNSSH = 0x8,
    eEffectVariance_AO = 0x10,  // ambient occlusion term
    eEffectVariance_7SL = 0x20, // shadowed-light counts, one bit at most
    eEffectVariance_6SL = 0x40,
    eEffectVariance_5SL = 0x80,
    eEffectVariance_4SL = 0x100,
    eEffectVariance_3SL = 0x200,
    eEffectVariance_2SL = 0x400,
    eEffectVariance_1SL = 0x800,
    eEffectVariance_HQ = 0x1000, // post-processing quality, one bit at most
    eEffectVariance_MQ = 0x2000,
    eEffectVariance_LQ = 0x4000,
    eEffectVariance_ShadowLQ = 0x8000, // low-quality shadows; its tag is "_LQ" too
    eEffectVariance_FOG = 0x10000,
    eEffectVariance_AFOG = 0x20000,  // fog for blended geometry
    eEffectVariance_CC = 0x40000,    // colour plane
    eEffectVariance_A = 0x80000,     // alpha
    eEffectVariance_ATST = 0x100000, // alpha test
    eEffectVariance_1SPL = 0x200000, // spot-light counts, one bit at most
    eEffectVariance_2SPL = 0x400000,
    eEffectVariance_3SPL = 0x800000,
    eEffectVariance_MUL = 0x1000000, // spot-light modulation
    eEffectVariance_DPT = 0x2000000, // depth variant of a screen-space pass
};

// What no draw asks for: no parameter block or render-state block sets
// "_ATST" (an alpha-tested draw carries "_A"), so an effect need not make
// variants with it.
constexpr uint32_t kEffectVarianceNeverAsked = eEffectVariance_ATST;

struct EffectTag {
    uint32_t mBit;
    const char* mTag;
};

// The effect-feature tags in the order a binary's name lists them (not bit order).
std::span<const EffectTag> GetEffectFeatureTags();
// The variance tags in bit order, bits 0-25.
std::span<const EffectTag> GetEffectVarianceTags();

// Rewrites both sets by the validity rules of the type and quality level:
// what the type does not honour goes, combinations the shaders do not provide
// are reduced. An unknown type honours nothing.
void ValidateEffectFeatures(int type, int qualityLevel, uint32_t& effectFeatures, uint32_t& variance);

// True when the variance holds at most one shadowed-light count, one spot-light
// count and one post-processing quality. Looks at nothing else.
bool IsEffectVarianceValid(int type, int qualityLevel, uint32_t effectFeatures, uint32_t variance);

// Appends the tags of the set feature bits to `name`, in file-name order.
void GetEffectFeatureSuffix(String& name, uint32_t effectFeatures);
