/*
 * Checks which render layers a frame collects for a given set of switches. Each row of one table
 * sets the effect level, shadows, feature bits, cartoon value and post mode, and names the exact
 * layer mask that must come out. Most rows turn on a single rule over a common base, and a few
 * combine rules to show which one wins or which one needs another.
 */
#include <gtest/gtest.h>

#include "render/device/RenderDevice.h"
#include "renderobjects/frame/FrameLayerMask.h"

namespace {

constexpr uint32_t kGlow = RenderDevice::eFeatureGlow;
constexpr uint32_t kDim = RenderDevice::eFeatureSelectDim;
constexpr uint32_t k2DShadow = RenderDevice::eFeature2DShadow;
constexpr uint32_t kSorted = RenderDevice::eFeatureSortedAlpha;
constexpr uint32_t kCameraFX = RenderDevice::eFeatureCameraFX;

TEST(FrameLayerMaskTest, EachRuleAddsItsLayers)
{
    struct Case {
        const char* name;
        bool full, shadows;
        uint32_t features;
        bool cartoon;
        int postMode;
        uint32_t expected;
    };
    // These four layers are in every row's expected mask, so no switch may remove them.
    const uint32_t base = FrameLayers({0, 3, 9, 14});
    // Layers 11, 12 and 15 follow shadows alone, while layer 2 needs shadows and full effects
    // together. Dimming replaces glow's 8, 16 and 17 with 18, so the last row leaves dimming out
    // to let glow appear. Post modes 0 to 2 keep all six cartoon layers, and mode 3 cuts them to
    // layer 24.
    const Case cases[] = {
        {"reduced effects", false, false, 0, false, 0, base},
        {"full effects", true, false, 0, false, 0, base | FrameLayers({1})},
        {"full effects with shadows", true, true, 0, false, 0, base | FrameLayers({1, 2, 11, 12, 15})},
        {"shadows without full effects", false, true, 0, false, 0, base | FrameLayers({11, 12, 15})},
        {"camera FX", true, false, kCameraFX, false, 0, base | FrameLayers({1, 4, 5})},
        {"camera FX needs full effects", false, false, kCameraFX, false, 0, base},
        {"2D shadow", true, false, k2DShadow, false, 0, base | FrameLayers({1, 19})},
        {"selection dimming", true, false, kDim, false, 0, base | FrameLayers({1, 18})},
        {"glow", true, false, kGlow, false, 0, base | FrameLayers({1, 8, 16, 17})},
        {"dimming wins over glow", true, false, kDim | kGlow, false, 0, base | FrameLayers({1, 18})},
        {"glow needs full effects", false, false, kGlow | k2DShadow, false, 0, base},
        {"sorted alpha at any level", false, false, kSorted, false, 0, base | FrameLayers({6, 7})},
        {"cartoon", false, false, 0, true, 0, base | FrameLayers({21, 22, 23, 24, 25, 26})},
        {"cartoon, low post mode", false, false, 0, true, 2, base | FrameLayers({21, 22, 23, 24, 25, 26})},
        {"cartoon with the post mode off draws only its main layer", false, false, 0, true, 3,
         base | FrameLayers({24})},
        {"post mode off without cartoon", true, false, 0, false, 3, base | FrameLayers({1})},
        {"everything", true, true, kCameraFX | k2DShadow | kGlow | kSorted, true, 1,
         FrameLayers({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 14, 15, 16, 17, 19, 21, 22, 23, 24, 25, 26})},
    };
    for (const Case& c : cases) {
        // Built anew for each row, so no switch carries over from the row before.
        FrameLayerInputs in;
        in.mbFullEffects = c.full;
        in.mbShadowsUpdated = c.shadows;
        in.mFeatures = c.features;
        in.mbCartoonValue = c.cartoon;
        in.mPostMode = c.postMode;
        // The whole mask is compared, so a layer too many fails just as a missing one does.
        EXPECT_EQ(BuildFrameLayerMask(in), c.expected) << c.name;
    }
}

} // namespace
