/*
 * Folds the effect types, shader parameters, two array counts per platform kind, the parameter
 * groups and the render-state block layout into one running 32-bit hash. Each fold starts from the
 * value the last one left, so the order of tables, entries and fields is part of the result:
 * swapping two effect types changes it as surely as editing one. Z6EffectBinary::Serialize stores
 * the value in mStateCrc each time it writes a binary.
 */
#include "render/effects/binaries/EffectStateHash.h"

#include "render/effects/parameters/Fnv1.h"
#include "render/effects/parameters/ShaderParameterGroups.h"
#include "render/effects/parameters/ShaderParameters.h"
#include "render/effects/parameters/Z6EffectParameters.h"
#include "render/effects/types/EffectTypes.h"
#include "render/states/Z6RenderStateBlock.h"

namespace {

// Each byte sign-extended, as a signed char widens.
void FoldText(uint32_t& hash, const char* text)
{
    // The loop stops before the terminating zero, so an empty string leaves the hash as it was. A
    // byte of 0xE9 is folded as 0xFFFFFFE9, while 0x41 stays 0x00000041.
    for (const char* c = text; *c; ++c)
        Fnv1Fold(hash, uint32_t(int32_t(static_cast<signed char>(*c))));
}

} // namespace

uint32_t ComputeEffectStateHash()
{
    uint32_t hash = kFnv1OffsetBasis;
    Fnv1Fold(hash, 2);
    for (int type = 0; type < kEffectTypeCount; ++type) {
        const EffectTypeInfo* info = GetEffectTypeInfo(type);
        FoldText(hash, info->mSourceFile);
        Fnv1Fold(hash, info->mAllowedFeatures);
        Fnv1Fold(hash, info->mAllowedVariance);
        Fnv1Fold(hash, uint32_t(info->mLowestQuality));
    }
    for (int id = 0; id < kShaderParameterCount; ++id) {
        FoldText(hash, GetShaderParameterName(id));
        Fnv1Fold(hash, uint32_t(GetShaderParameterType(id)));
    }
    for (int kind = 0; kind < kShaderPlatformKindCount; ++kind) {
        Fnv1Fold(hash, uint32_t(GetShaderParameterArrayCount(eShaderParam_sSHParam, kind)));
        Fnv1Fold(hash, uint32_t(GetShaderParameterArrayCount(eShaderParam_sSkinningMatrices, kind)));
    }
    for (int group = 0; group < kParameterGroupCount; ++group)
        for (int word = 0; word < Z6EffectParameters::kWordCount; ++word)
            Fnv1Fold(hash, GetParameterGroup(group).Word(word));
    // Effect files store render-state blocks as packed words, so their layout counts too.
    Z6RenderStateBlock::LayoutHash(hash);
    return hash;
}
