#include <string>
#include <vector>

#include "scriptfunctions/tests/render/RenderFunctionTestSupport.h"

namespace renderfn_test {
namespace {

using RenderQualityFunctionsTest = RenderFunctionTest;

TEST_F(RenderQualityFunctionsTest, TheCurrentQualityLevelChoosesTheEffectTier)
{
    struct Case {
        const char* call;
        int effectLevel;
        PostProcessingQuality post;
        int requested;
    };
    const Case cases[] = {
        {"RenderSetCurQualityLevel(9)", 0, ePostProcessingHigh, 9},
        {"RenderSetCurQualityLevel(8)", 0, ePostProcessingMedium, 8},
        {"RenderSetCurQualityLevel(7)", 0, ePostProcessingMedium, 7},
        {"RenderSetCurQualityLevel(6.9)", 1, ePostProcessingHigh, 6},
        {"RenderSetCurQualityLevel(5)", 1, ePostProcessingHigh, 5},
        {"RenderSetCurQualityLevel(4)", 2, ePostProcessingLow, 4},
        {"RenderSetCurQualityLevel(3)", 3, ePostProcessingOff, 3},
        {"RenderSetCurQualityLevel(12)", 3, ePostProcessingOff, 12},
        {"RenderSetCurQualityLevel(-2)", 3, ePostProcessingOff, -2},
        {"RenderSetCurQualityLevel('9')", 0, ePostProcessingHigh, 9},
    };
    EffectManagerDouble manager;
    AllLevelsValid(manager);
    for (const Case& c : cases) {
        RenderDevice::SetCurQualityLevel(c.requested == 9 ? 3 : 9);
        mCapture.Clear();
        EXPECT_EQ(Results(c.call), std::vector<std::string>{"true"}) << c.call;
        EXPECT_EQ(GetEffectQualityLevel(), c.effectLevel) << c.call;
        EXPECT_EQ(RenderDevice::sPostProcessingQuality, c.post) << c.call;
        EXPECT_EQ(RenderDevice::sCurQualityLevel, c.requested) << c.call;
        EXPECT_EQ(mCapture.Lines(), Lines{}) << c.call;
    }
}

// The engine starts at level 5 (effect tier 1); the sample game asks for the best.
TEST_F(RenderQualityFunctionsTest, TheBestLevelLeavesTheStartingTier)
{
    EffectManagerDouble manager;
    AllLevelsValid(manager);
    RenderDevice::SetCurQualityLevel(5);
    ASSERT_EQ(GetEffectQualityLevel(), 1);
    EXPECT_EQ(Results("RenderSetCurQualityLevel(9)"), std::vector<std::string>{"true"});
    EXPECT_EQ(GetEffectQualityLevel(), 0);
}

TEST_F(RenderQualityFunctionsTest, ShadowQualityIsClampedAndCountedTheOtherWay)
{
    struct Case {
        const char* call;
        int mode; // 0 high, 1 low, 2 off
    };
    const Case cases[] = {
        {"RenderSetFXShadowsRenderingQuality(2)", 0},    {"RenderSetFXShadowsRenderingQuality(1)", 1},
        {"RenderSetFXShadowsRenderingQuality(0)", 2},    {"RenderSetFXShadowsRenderingQuality(-4)", 2},
        {"RenderSetFXShadowsRenderingQuality(7)", 0},    {"RenderSetFXShadowsRenderingQuality(1.9)", 1},
        {"RenderSetFXShadowsRenderingQuality(-0.5)", 2},
    };
    for (const Case& c : cases) {
        RenderDevice::SetFXShadowsQuality(c.mode == 1 ? 0 : 1);
        mCapture.Clear();
        EXPECT_EQ(Results("select('#', " + std::string(c.call) + ")"), std::vector<std::string>{"0"}) << c.call;
        EXPECT_EQ(RenderDevice::sShadowRenderingMode, c.mode) << c.call;
        EXPECT_EQ(mCapture.Lines(), Lines{}) << c.call;
    }
}

// A missing or mistyped setting would read as 0: the cheapest tier, or no shadows.
TEST_F(RenderQualityFunctionsTest, ASettingThatIsNotANumberChangesNothing)
{
    struct Case {
        const char* call;
        const char* line;
    };
    const Case cases[] = {
        {"RenderSetCurQualityLevel()", "RenderSetCurQualityLevel: argument 1 is not a number."},
        {"RenderSetCurQualityLevel('best')", "RenderSetCurQualityLevel: argument 1 is not a number."},
        {"RenderSetCurQualityLevel(0/0)", "RenderSetCurQualityLevel: argument 1 is not a number."},
        {"RenderSetFXShadowsRenderingQuality(nil)", "RenderSetFXShadowsRenderingQuality: argument 1 is not a number."},
        {"RenderSetFXShadowsRenderingQuality({})", "RenderSetFXShadowsRenderingQuality: argument 1 is not a number."},
    };
    EffectManagerDouble manager;
    AllLevelsValid(manager);
    RenderDevice::SetCurQualityLevel(9);
    RenderDevice::SetFXShadowsQuality(2);
    for (const Case& c : cases) {
        mCapture.Clear();
        EXPECT_EQ(Results("select('#', " + std::string(c.call) + ")"), std::vector<std::string>{"0"}) << c.call;
        EXPECT_EQ(mCapture.Lines(), (Lines{{0, "ScriptError", c.line}})) << c.call;
        EXPECT_EQ(RenderDevice::sCurQualityLevel, 9) << c.call;
        EXPECT_EQ(GetEffectQualityLevel(), 0) << c.call;
        EXPECT_EQ(RenderDevice::sShadowRenderingMode, 0) << c.call;
    }
}

} // namespace
} // namespace renderfn_test
