/*
 * Pins the rules on feature and variance bits: ValidateEffectFeatures reduces both masks in place
 * to a combination that the type and level support, IsEffectVarianceValid rejects masks with two
 * bits of one exclusive group, and the tag functions turn bits into name parts. The cases are
 * tables of literal masks, so a renumbered bit or a reordered rule shows up as a changed number.
 */
#include <gtest/gtest.h>

#include <string>

#include "render/effects/types/EffectFeatures.h"
#include "render/effects/types/EffectTypes.h"

TEST(EffectFeaturesTest, ValidationRules)
{
    struct Case {
        const char* what;
        int type, level;
        uint32_t features, variance;
        uint32_t wantFeatures, wantVariance;
    };
    // Rules feed one another, so their order matters. In the first row type 0 removes outline
    // (0x1FF to 0xFF), then subsurface removes 0x8, 0x10 and 0x80, leaving 0x67. At level 3 the
    // probe's 0xDF ends as 0x53: light map, specular colour map and detail bump go but env stays,
    // whereas 0x5A, which keeps its light map, loses env.
    const Case cases[] = {
        {"all features at level 0: no outline, subsurface drops light map, env and detail bump", 0, 0, 0x1FF, 0, 0x67,
         0},
        {"light map with skinning goes without subsurface too", 0, 0, 0x9, 0, 0x1, 0},
        {"level 3: bump, light map, env and detail lose env", 0, 3, 0x5A, 0, 0x4A, 0},
        {"level 3: specular colour map goes", 0, 3, 0x4, 0, 0x0, 0},
        {"fog for blended geometry with fog adds alpha", 0, 0, 0, 0x30000, 0, 0xB0000},
        {"fog for blended geometry without fog goes", 0, 0, 0, 0x20000, 0, 0x0},
        {"specular lighting drops the specular colour map", 0, 0, 0x4, 0xA, 0x0, 0xA},
        {"specular lighting without its shadow bit goes, after dropping the map", 0, 0, 0x4, 0x2, 0x0, 0x0},
        {"diffuse lighting without its shadow bit goes", 0, 0, 0, 0x1, 0, 0x0},
        {"detail bump needs bump and detail", 0, 0, 0x82, 0, 0x2, 0},
        {"subsurface needs bump", 0, 0, 0x20, 0, 0x0, 0},
        {"level 0: full diffuse lighting without occlusion drops subsurface", 0, 0, 0x22, 0x5, 0x2, 0x5},
        {"level 0: with occlusion subsurface stays", 0, 0, 0x22, 0x15, 0x22, 0x15},
        {"level 1: env with detail bump loses env; occlusion goes", 0, 1, 0xD2, 0x10, 0xC2, 0x0},
        {"level 2: diffuse lighting drops subsurface", 0, 2, 0x22, 0x5, 0x2, 0x5},
        {"level 3: specular lighting goes", 0, 3, 0x0, 0xA, 0x0, 0x8},
        {"subsurface drops light map, env and detail bump", 0, 2, 0x3A, 0, 0x22, 0},
        {"a type keeps only what it allows", eEffect_SceneShadowBuffer, 0, 0x1FF, 0x3FFFFFF, 0x1, 0x18FE0},
        {"a type that allows nothing", eEffect_Text, 0, 0x1FF, 0x3FFFFFF, 0x0, 0x0},
        {"an unknown type allows nothing", kEffectTypeCount, 0, 0x1FF, 0x3FFFFFF, 0x0, 0x0},
        {"a level outside 0-3 reduces nothing by level", 0, 7, 0xD2, 0x10, 0xD2, 0x10},
        {"the probe at level 0", 0, 0, 0xDF, 0xF0000, 0xD7, 0xF0000},
        {"the probe at level 1", 0, 1, 0xDF, 0xF0000, 0xC7, 0xF0000},
        {"the probe at level 3", 0, 3, 0xDF, 0xF0000, 0x53, 0xF0000},
    };
    for (const Case& c : cases) {
        uint32_t features = c.features, variance = c.variance;
        ValidateEffectFeatures(c.type, c.level, features, variance);
        EXPECT_EQ(features, c.wantFeatures) << c.what;
        EXPECT_EQ(variance, c.wantVariance) << c.what;
    }
}

TEST(EffectFeaturesTest, ExclusivityOfCounts)
{
    struct Case {
        uint32_t variance;
        bool valid;
    };
    // Exclusive groups are the shadowed-light counts 0x20 to 0x800, the post-processing qualities
    // 0x1000 to 0x4000 and the spot-light counts from 0x200000. The last case takes one bit of
    // each and adds bits outside the groups, which combine freely.
    const Case cases[] = {
        {0x0, true},
        {0x800, true},
        {0x800 | 0x400, false},       // two shadowed-light counts
        {0x20 | 0x800, false},        // the two ends of the shadowed-light counts
        {0x200000 | 0x400000, false}, // two spot-light counts
        {0x1000 | 0x4000, false},     // two post-processing qualities
        {0x4000 | 0x8000, true},      // low-quality shadows is no post-processing quality
        {0x800 | 0x200000 | 0x1000 | 0x8000 | 0x11F001F, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsEffectVarianceValid(0, 0, 0, c.variance), c.valid) << std::hex << c.variance;
        // Type, quality level and features do not enter.
        EXPECT_EQ(IsEffectVarianceValid(99, -4, 0xFFFFFFFF, c.variance), c.valid) << std::hex << c.variance;
    }
}

TEST(EffectFeaturesTest, SuffixListsTagsInNameOrder)
{
    String name("Base");
    // The suffix is appended to what the string already holds, so the name is reset before each
    // call.
    GetEffectFeatureSuffix(name, 0x1FF);
    EXPECT_EQ(name, String("Base_SKN_BMP_ENV_SCM_LGT_SSS_DTL_DBMP_OUT"));
    name = "Base";
    // Name order is not bit order: ENV is bit 0x10 and SCM is 0x4, yet ENV comes first.
    GetEffectFeatureSuffix(name, 0x14);
    EXPECT_EQ(name, String("Base_ENV_SCM"));
    name = "Base";
    // Bits above the nine features add nothing.
    GetEffectFeatureSuffix(name, 0xFFFFFE00);
    EXPECT_EQ(name, String("Base"));
}

TEST(EffectFeaturesTest, VarianceTagsInBitOrder)
{
    const auto tags = GetEffectVarianceTags();
    ASSERT_EQ(tags.size(), 26u);
    std::string all;
    for (size_t bit = 0; bit < tags.size(); ++bit) {
        // A tag's index is its bit number, so entry 16 must carry 0x10000.
        EXPECT_EQ(tags[bit].mBit, 1u << bit);
        all += tags[bit].mTag;
    }
    // _LQ appears twice, for bits 14 and 15, so the tag text alone does not tell those two apart.
    EXPECT_EQ(all, "_VNDL_VNSL_VNSH_VNSSH_AO_7SL_6SL_5SL_4SL_3SL_2SL_1SL_HQ_MQ_LQ_LQ_FOG_AFOG_CC_A_ATST_1SPL_2SPL_"
                   "3SPL_MUL_DPT");
    EXPECT_EQ(GetEffectFeatureTags().size(), 9u);
}
