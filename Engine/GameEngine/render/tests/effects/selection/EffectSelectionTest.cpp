/*
 * Covers how an effect type, feature bits and a quality level become the name of an effect binary,
 * and how the quality level itself is chosen by probing. EffectManagerDouble stands in for the
 * effect manager while it is in scope: it hands out named handles, records the names probed in
 * mProbed and takes as valid what a test puts in mValid. The current level is global and outlives
 * a test, so tests that depend on it force their starting level and put it back to 0 at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/effects/selection/EffectSelection.h"
#include "render/effects/types/EffectFeatures.h"
#include "render/effects/types/EffectTypes.h"
#include "render/tests/effects/EffectManagerDouble.h"

TEST(EffectSelectionTest, BinaryNamesAndVariantKeys)
{
    struct Case {
        int type;
        uint32_t features, variance;
        int level;
        const char* name; // "" for an empty handle
        uint32_t variantKey;
    };
    // Level n ends the name in Q(4 - n), so level 0 is Q4 and level 3 is Q1. Levels outside 0 to
    // 3, unknown types and levels a type does not provide give an empty handle.
    const Case cases[] = {
        {eEffect_NormalMap3Lights, 0x3, 0x0, 0, "NormalMap3Lights_SKN_BMP_Q4.z6fxb", 0x0},
        {eEffect_FX_Glow, 0x0, 0x0, 1, "", 0x0}, // not provided below level 0
        {eEffect_FX_Glow, 0x0, 0x0, 0, "FX_Glow_Q4.z6fxb", 0x0},
        {eEffect_NormalMap3Lights, 0x1FF, 0x0, 0, "NormalMap3Lights_SKN_BMP_SCM_SSS_DTL_Q4.z6fxb", 0x0},
        {eEffect_NormalMap3Lights, 0xDF, kProbeVariance, 0, kProbeQ4.c_str(), kProbeVariance},
        {eEffect_NormalMap3Lights, 0xDF, kProbeVariance, 1, kProbeQ3.c_str(), kProbeVariance},
        {eEffect_NormalMap3Lights, 0xDF, kProbeVariance, 2, kProbeQ2.c_str(), kProbeVariance},
        {eEffect_NormalMap3Lights, 0xDF, kProbeVariance, 3, kProbeQ1.c_str(), kProbeVariance},
        // The name is validated without variance; the variant key with the binary's features.
        {eEffect_NormalMap3Lights, 0x4, 0xA, 0, "NormalMap3Lights_SCM_Q4.z6fxb", 0xA},
        {eEffect_NormalMap3Lights, 0x22, 0x15, 2, "NormalMap3Lights_BMP_SSS_Q2.z6fxb", 0x5},
        {eEffect_FX_FXAA, 0x0, 0x0, 2, "FX_FXAA_Q2.z6fxb", 0x0},
        {eEffect_FX_FXAA, 0x0, 0x0, 3, "", 0x0},
        {eEffect_Text, 0x1, 0x80000, 3, "Text_Q1.z6fxb", 0x0},
        {eEffect_NPRendering, 0x101, 0x20000, 3, "NPRendering_SKN_OUT_Q1.z6fxb", 0x0},
        {eEffect_SceneShadowBuffer, 0x3, 0x18800, 0, "SceneShadowBuffer_SKN_Q4.z6fxb", 0x18800},
        {eEffect_FX_GaussianBlurX1, 0x0, 0x2000000, 0, "FX_GaussianBlurX1_Q4.z6fxb", 0x2000000},
        {kEffectTypeCount, 0x0, 0x0, 0, "", 0x0},
        {eEffect_Text, 0x0, 0x0, 4, "", 0x0},
        {eEffect_Text, 0x0, 0x0, -1, "", 0x0},
    };
    EffectManagerDouble manager;
    for (const Case& c : cases) {
        Handle<Z6EffectBinary> binary = GetEffectBinaryForQuality(c.type, c.features, c.level);
        EXPECT_EQ(std::string(binary.GetObjectName()), c.name) << c.type << " at " << c.level;
        if (!*c.name) {
            EXPECT_EQ(binary.GetHandleObjectInfo(), nullptr);
            continue;
        }
        // What a binary built for the validated features looks its variants up by.
        uint32_t features = c.features, unused = 0, variance = c.variance;
        // Two passes are needed. The first, with zero variance, reduces the features to those in
        // the binary's name; the second reduces the variance against them. For 0x22 with 0x15 at
        // level 2 the first keeps 0x22, so the name has SSS, and the second turns 0x15 into 0x5.
        ValidateEffectFeatures(c.type, c.level, features, unused);
        ValidateEffectFeatures(c.type, c.level, features, variance);
        EXPECT_EQ(variance, c.variantKey) << c.name;
    }
}

TEST(EffectSelectionTest, WithoutAManagerHandlesAreEmptyAndTheLevelStays)
{
    // Level 1 differs from the start level 0 passed below, so returning 1 shows that the current
    // level was kept.
    ASSERT_TRUE(ForceQualityLevel(1));
    EXPECT_TRUE(Z6EffectManagerImpl::IsStandIn());
    EXPECT_EQ(GetEffectBinaryForQuality(eEffect_Text, 0, 0).GetHandleObjectInfo(), nullptr);
    EXPECT_EQ(GetEffectBinary(eEffect_Text, 0).GetHandleObjectInfo(), nullptr);
    EXPECT_EQ(SelectEffectQualityLevel(0), 1);
    ASSERT_TRUE(ForceQualityLevel(0));
}

TEST(EffectSelectionTest, GetEffectBinaryUsesTheCurrentLevel)
{
    ASSERT_TRUE(ForceQualityLevel(2));
    EffectManagerDouble manager;
    EXPECT_EQ(std::string(GetEffectBinary(eEffect_FX_Simple, 0).GetObjectName()), "FX_Simple_Q2.z6fxb");
    // FX_Glow exists at level 0 only, so the current level 2 yields an empty handle.
    EXPECT_EQ(GetEffectBinary(eEffect_FX_Glow, 0).GetHandleObjectInfo(), nullptr);
    ASSERT_TRUE(ForceQualityLevel(0));
}

TEST(EffectSelectionTest, SelectionTakesTheFirstValidLevelFromTheStart)
{
    ASSERT_TRUE(ForceQualityLevel(0));
    EffectManagerDouble manager;
    // Two levels are valid, so the result shows that the search stops at the first one it meets:
    // Q1 is not probed once Q2 succeeds.
    manager.mValid.insert({kProbeQ2, kProbeVariance});
    manager.mValid.insert({kProbeQ1, kProbeVariance});
    EXPECT_EQ(SelectEffectQualityLevel(0), 2);
    EXPECT_EQ(GetEffectQualityLevel(), 2);
    EXPECT_EQ(manager.mProbed, (std::vector<std::string>{kProbeQ4, kProbeQ3, kProbeQ2}));

    manager.mProbed.clear();
    // The search begins at the level passed in, not at the current level 2, and moves only towards
    // higher numbers.
    EXPECT_EQ(SelectEffectQualityLevel(3), 3);
    EXPECT_EQ(manager.mProbed, std::vector<std::string>{kProbeQ1});
    ASSERT_TRUE(ForceQualityLevel(0));
}

TEST(EffectSelectionTest, SelectionWithoutAValidLevelKeepsTheCurrentOne)
{
    ASSERT_TRUE(ForceQualityLevel(1));
    EffectManagerDouble manager;
    // Only the probe's own variance counts.
    manager.mValid.insert({kProbeQ4, 0x10000});
    manager.mValid.insert({kProbeQ3, 0x0});
    EXPECT_EQ(SelectEffectQualityLevel(0), 1);
    EXPECT_EQ(manager.mProbed, (std::vector<std::string>{kProbeQ4, kProbeQ3, kProbeQ2, kProbeQ1}));

    manager.mProbed.clear();
    // A start beyond level 3 leaves nothing to probe, so the level stays at 1.
    EXPECT_EQ(SelectEffectQualityLevel(4), 1);
    EXPECT_TRUE(manager.mProbed.empty());
    EXPECT_EQ(GetEffectQualityLevel(), 1);
    ASSERT_TRUE(ForceQualityLevel(0));
}
