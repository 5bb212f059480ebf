/*
 * Rebuilds the effect state hash with a local FNV-1 over the effect types, shader parameters,
 * parameter groups and render-state widths, then checks ComputeEffectStateHash against that result
 * and against a fixed value.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "render/effects/EffectStateHash.h"
#include "render/effects/EffectTypes.h"
#include "render/effects/ShaderParameterGroups.h"
#include "render/effects/ShaderParameters.h"

namespace {

// FNV-1 written out again: multiply by the prime, then exclusive-or.
struct Fnv {
    uint32_t h = 2166136261u;
    // Folds a whole 32-bit word at once, not byte by byte; multiplying first makes the result
    // depend on order.
    void Step(uint32_t v) { h = h * 16777619u ^ v; }
    void Text(const char* s)
    {
        // Each character is sign-extended, so byte 0xE9 folds as 0xFFFFFFE9; the terminator is not
        // folded, and an empty name adds nothing.
        for (; *s; ++s)
            Step(uint32_t(int32_t(static_cast<signed char>(*s))));
    }
};

// The bit widths of the 27 render-state fields, in field order.
constexpr uint32_t kRenderStateWidths[27] = {1, 1, 1, 1, 4, 2, 1, 1, 4, 8, 1, 3, 4, 4,
                                             4, 1, 3, 4, 4, 1, 3, 3, 3, 3, 8, 8, 8};

} // namespace

TEST(EffectStateHashTest, FoldsEveryTableInOrder)
{
    Fnv fnv;
    fnv.Step(2);
    for (int type = 0; type < 71; ++type) {
        const EffectTypeInfo* info = GetEffectTypeInfo(type);
        fnv.Text(info->mSourceFile);
        fnv.Step(info->mAllowedFeatures);
        fnv.Step(info->mAllowedVariance);
        fnv.Step(uint32_t(info->mLowestQuality));
    }
    for (int id = 0; id < 229; ++id) {
        fnv.Text(GetShaderParameterName(id));
        fnv.Step(uint32_t(GetShaderParameterType(id)));
    }
    for (int kind = 0; kind < 9; ++kind) {
        fnv.Step(kind == 8 ? 1 : 8);
        fnv.Step(kind == 7 ? 84 : 66);
    }
    for (int group = 0; group < 8; ++group)
        for (int word = 0; word < 8; ++word)
            fnv.Step(GetParameterGroup(group).Word(word));
    for (uint32_t width : kRenderStateWidths)
        fnv.Step(width);

    // Tables are read live on both sides here, so a changed entry shows only in the fixed value
    // below.
    EXPECT_EQ(ComputeEffectStateHash(), fnv.h);
    // Saved binaries carry this value; it moves with any table.
    EXPECT_EQ(ComputeEffectStateHash(), 0x0FCF3E4Fu);
}
