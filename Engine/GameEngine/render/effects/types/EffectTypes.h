#pragma once

#include <cstdint>

// The fixed kinds of effect a draw names, from the lit mesh shader to each
// full-screen post pass. An effect binary records its type id and the draw
// code names types by id, so the ids are stored data.
enum EffectType : int32_t {
#define VELMORA_EFFECT_TYPE(name, source, features, variance, lowestQuality) eEffect_##name,
#include "render/effects/types/EffectTypeTable.inc"
#undef VELMORA_EFFECT_TYPE
};

constexpr int kEffectTypeCount = 71;
static_assert(eEffect_DebugMipUsage_Tool + 1 == kEffectTypeCount);

// Effect quality levels run from 0 (best) to 3 (cheapest).
constexpr int kEffectQualityLevelCount = 4;

struct EffectTypeInfo {
    const char* mName;         // starts the binary's file name
    const char* mSourceFile;   // only enters the effect state hash
    uint32_t mAllowedFeatures; // effect-feature bits the type honours
    uint32_t mAllowedVariance; // variance bits the type honours
    int32_t mLowestQuality;    // the cheapest quality level at which the type is still provided
};

// The row of a type id; null for an id outside the table (ids come from files).
const EffectTypeInfo* GetEffectTypeInfo(int type);
