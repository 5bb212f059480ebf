/*
 * Checks how a requested quality level from 0 to 9 becomes an effect level and a post-processing
 * quality. The request picks a starting effect level, and probe effect files are then tried from
 * there towards the cheaper ones until one is valid. An EffectManagerDouble says which probes pass
 * and records those tried.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../effects/EffectManagerDouble.h"
#include "render/device/RenderDevice.h"
#include "render/effects/selection/EffectSelection.h"

namespace {

// The index is the effect level that the probe stands for, 0 being the best. The tests rely on
// this order.
const std::string kProbes[] = {
    "NormalMap3Lights_SKN_BMP_ENV_SCM_DTL_DBMP_Q4.z6fxb",
    "NormalMap3Lights_SKN_BMP_SCM_DTL_DBMP_Q3.z6fxb",
    "NormalMap3Lights_SKN_BMP_SCM_DTL_DBMP_Q2.z6fxb",
    "NormalMap3Lights_SKN_BMP_ENV_DTL_Q1.z6fxb",
};

// Puts the device's quality settings back as they start.
class RenderDeviceQualityTest : public ::testing::Test {
protected:
    // The levels are static and outlive a test. Making the best probe valid lets a request for 9
    // select level 0 again, as the starting-level test expects.
    void TearDown() override
    {
        EffectManagerDouble manager;
        manager.mValid.insert({kProbes[0], 0xF0000});
        RenderDevice::SetCurQualityLevel(9);
    }
};

} // namespace

TEST_F(RenderDeviceQualityTest, RequestedLevelsMapToASelectionStartAndAPostProcessingQuality)
{
    struct Case {
        int requested;
        int effectLevel;
        PostProcessingQuality post;
    };
    // Requests outside 0 to 9 get the lowest settings, even 10, which lies above the best.
    const Case cases[] = {
        {9, 0, ePostProcessingHigh}, {8, 0, ePostProcessingMedium}, {7, 0, ePostProcessingMedium},
        {6, 1, ePostProcessingHigh}, {5, 1, ePostProcessingHigh},   {4, 2, ePostProcessingLow},
        {3, 3, ePostProcessingOff},  {2, 3, ePostProcessingOff},    {1, 3, ePostProcessingOff},
        {0, 3, ePostProcessingOff},  {-1, 3, ePostProcessingOff},   {10, 3, ePostProcessingOff},
    };
    EffectManagerDouble manager;
    for (const std::string& probe : kProbes)
        manager.mValid.insert({probe, 0xF0000});
    for (const Case& c : cases) {
        EXPECT_EQ(RenderDevice::SetCurQualityLevel(c.requested), c.effectLevel) << c.requested;
        EXPECT_EQ(GetEffectQualityLevel(), c.effectLevel) << c.requested;
        EXPECT_EQ(RenderDevice::State().mCurQualityLevel, c.requested);
        EXPECT_EQ(RenderDevice::State().mPostProcessingQuality, c.post) << c.requested;
    }
}

TEST_F(RenderDeviceQualityTest, SelectionStartsAtTheMappedLevelAndMovesOnlyTowardsCheaper)
{
    EffectManagerDouble manager;
    manager.mValid.insert({kProbes[0], 0xF0000});
    manager.mValid.insert({kProbes[2], 0xF0000});
    EXPECT_EQ(RenderDevice::SetCurQualityLevel(9), 0);
    // Level 1 does not pass, 2 does.
    manager.mProbed.clear();
    // A request of 6 starts at level 1. That probe fails and the next passes, so the result is 2,
    // and level 0 is not tried although it is valid.
    EXPECT_EQ(RenderDevice::SetCurQualityLevel(6), 2);
    EXPECT_EQ(manager.mProbed, (std::vector<std::string>{kProbes[1], kProbes[2]}));
    // Nothing at 3 passes: the level stays, the request and post-processing change.
    EXPECT_EQ(RenderDevice::SetCurQualityLevel(2), 2);
    EXPECT_EQ(RenderDevice::State().mCurQualityLevel, 2);
    EXPECT_EQ(RenderDevice::State().mPostProcessingQuality, ePostProcessingOff);
}

TEST_F(RenderDeviceQualityTest, StartsAtTheBestLevels)
{
    EXPECT_EQ(RenderDevice::State().mCurQualityLevel, 9);
    EXPECT_EQ(RenderDevice::State().mPostProcessingQuality, ePostProcessingHigh);
    EXPECT_EQ(GetEffectQualityLevel(), 0);
}
