/*
 * Expands the shared type list into rows indexed by type id. The enum expands the same list, which
 * keeps ids and rows aligned.
 */
#include "render/effects/types/EffectTypes.h"

namespace {

constexpr EffectTypeInfo kRows[] = {
#define VELMORA_EFFECT_TYPE(name, source, features, variance, lowestQuality) \
    {#name, source, features, variance, lowestQuality},
#include "render/effects/types/EffectTypeTable.inc"
#undef VELMORA_EFFECT_TYPE
};
static_assert(sizeof(kRows) / sizeof(kRows[0]) == kEffectTypeCount);

} // namespace

const EffectTypeInfo* GetEffectTypeInfo(int type)
{
    return type >= 0 && type < kEffectTypeCount ? &kRows[type] : nullptr;
}
