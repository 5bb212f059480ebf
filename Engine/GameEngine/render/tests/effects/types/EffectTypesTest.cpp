/*
 * Guards the table of effect types in two ways. Chosen rows, among them the first and the last,
 * are compared field by field, which gives readable failures and ties the ids to their positions.
 * The whole table is then written out as text and checked against one checksum, so a change in a
 * row not listed is caught as well.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/checksum/CRC32.h"
#include "render/effects/types/EffectTypes.h"

namespace {

// One line per type: "id name source features variance lowest".
std::string TypeListing()
{
    std::string text;
    for (int type = 0; type < kEffectTypeCount; ++type) {
        const EffectTypeInfo* info = GetEffectTypeInfo(type);
        char numbers[64];
        std::snprintf(numbers, sizeof(numbers), " 0x%X 0x%X %d\n", unsigned(info->mAllowedFeatures),
                      unsigned(info->mAllowedVariance), int(info->mLowestQuality));
        text += std::to_string(type) + " " + info->mName + " " + info->mSourceFile + numbers;
    }
    return text;
}

} // namespace

TEST(EffectTypesTest, TableHasItsRowsFromEndToEnd)
{
    struct Row {
        int type;
        const char* name;
        const char* source;
        uint32_t features, variance;
        // The highest level number the type is provided at, since larger numbers mean lower
        // quality: FX_FXAA with 2 has levels 0 to 2.
        int lowest;
    };
    const Row rows[] = {
        {0, "NormalMap3Lights", "NormalMap3Lights.fx", 0xFF, 0x1F001F, 3},
        {1, "NPRendering", "NPRendering.fx", 0x101, 0x1F0000, 3},
        {2, "NPRenderingEnv", "NPRenderingEnv.fx", 0x101, 0x1F0000, 3},
        {19, "FX_ShadowMap0Blur", "ScreenSpaceFX\\FullScreenShadowMap0Blur.fx", 0x0, 0x0, 0},
        {26, "FX_ShadowMap7Blur", "ScreenSpaceFX\\FullScreenShadowMap7Blur.fx", 0x0, 0x0, 0},
        {29, "FX_Glow", "ScreenSpaceFX\\FullScreenGlow.fx", 0x0, 0x0, 0},
        {66, "FX_FXAA", "ScreenSpaceFX\\FullScreenFXAA.fx", 0x0, 0x0, 2},
        {68, "FX_OcclusionUpSample", "ScreenSpaceFX\\FullScreenOcclusionUpSample.fx", 0x0, 0x0, 0},
        {69, "RenderNormalmapIntoLightmap_Tool", "RenderNormalmapIntoLightmap_Tool.fx", 0x2, 0x0, 0},
        {70, "DebugMipUsage_Tool", "DebugMipUsage_Tool.fx", 0x1, 0x0, 0},
    };
    for (const Row& row : rows) {
        const EffectTypeInfo* info = GetEffectTypeInfo(row.type);
        // Asserts rather than expects, because the lines below read through the pointer.
        ASSERT_NE(info, nullptr) << row.type;
        EXPECT_STREQ(info->mName, row.name);
        EXPECT_STREQ(info->mSourceFile, row.source);
        EXPECT_EQ(info->mAllowedFeatures, row.features) << row.name;
        EXPECT_EQ(info->mAllowedVariance, row.variance) << row.name;
        EXPECT_EQ(info->mLowestQuality, row.lowest) << row.name;
    }
    // Ids run from 0 to 70, and both ids just outside must give null. A row inserted in the middle
    // would shift the ids after it.
    EXPECT_EQ(kEffectTypeCount, 71);
    EXPECT_EQ(eEffect_FX_Glow, 29);
    EXPECT_EQ(eEffect_DebugMipUsage_Tool, 70);
    EXPECT_EQ(GetEffectTypeInfo(71), nullptr);
    EXPECT_EQ(GetEffectTypeInfo(-1), nullptr);
}

// Reviewed row by row against the effect type list; any edit of a row changes it.
TEST(EffectTypesTest, WholeTableIsPinned)
{
    const std::string text = TypeListing();
    // A mismatch prints the full listing, which can be compared with an earlier one to find the
    // changed row.
    EXPECT_EQ(CRC32(0, text.data(), text.size()), 0xC01BEC7Bu) << text;
}
