/*
 * Checks the script functions that set and read the quality level, the shadow quality and the
 * anti-aliasing. A test runs a call as Lua text, then compares its results with the device state,
 * the chosen effect tier and the captured log lines. The effect tier depends on which probe
 * effects the effect manager reports as valid, so tests that look at the tier first create a
 * manager double and make all levels valid. The settings are static and outlive a test; the
 * fixture's TearDown puts most of them back.
 */
#include <string>
#include <vector>

#include "Platform/gfx/GfxCaps.h"
#include "Platform/gfx/GfxShaderCode.h"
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
    // Levels 9 to 7 give effect tier 0, 6 and 5 tier 1, 4 tier 2 and 3 tier 3. Post processing
    // does not simply fall with the level: 8 has medium, but 6 has high. Levels out of range, such
    // as 12 and -2, get the lowest tier yet are stored as asked, and 6.9 is cut to 6.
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
    // With every probe valid, the requested level alone decides the tier. The double has to live
    // as long as the loop that selects levels.
    EffectManagerDouble manager;
    AllLevelsValid(manager);
    for (const Case& c : cases) {
        // Each case starts from another level than it asks for, 3 before a request for 9 and 9
        // before the others, so a call that did nothing would be noticed.
        RenderDevice::SetCurQualityLevel(c.requested == 9 ? 3 : 9);
        mCapture.Clear();
        EXPECT_EQ(Results(c.call), std::vector<std::string>{"true"}) << c.call;
        EXPECT_EQ(GetEffectQualityLevel(), c.effectLevel) << c.call;
        EXPECT_EQ(RenderDevice::State().mPostProcessingQuality, c.post) << c.call;
        EXPECT_EQ(RenderDevice::State().mCurQualityLevel, c.requested) << c.call;
        EXPECT_EQ(mCapture.Lines(), Lines{}) << c.call;
    }
}

// The engine starts at level 5 (effect tier 1); the sample game asks for the best.
TEST_F(RenderQualityFunctionsTest, TheBestLevelLeavesTheStartingTier)
{
    EffectManagerDouble manager;
    AllLevelsValid(manager);
    RenderDevice::SetCurQualityLevel(5);
    // Makes sure the tier really starts at 1; otherwise the 0 below would not show a change.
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
    // Scripts count up to the best quality, the device mode counts down to it: 2 gives mode 0, 1
    // gives 1 and 0 gives 2. Out of range values are clamped first, so 7 acts as 2 and -4 as 0.
    // Fractions are cut toward zero: 1.9 acts as 1, -0.5 as 0.
    const Case cases[] = {
        {"RenderSetFXShadowsRenderingQuality(2)", 0},    {"RenderSetFXShadowsRenderingQuality(1)", 1},
        {"RenderSetFXShadowsRenderingQuality(0)", 2},    {"RenderSetFXShadowsRenderingQuality(-4)", 2},
        {"RenderSetFXShadowsRenderingQuality(7)", 0},    {"RenderSetFXShadowsRenderingQuality(1.9)", 1},
        {"RenderSetFXShadowsRenderingQuality(-0.5)", 2},
    };
    for (const Case& c : cases) {
        // Starts from off when low is expected and from low otherwise, so the mode has to change
        // in each case.
        RenderDevice::SetFXShadowsQuality(c.mode == 1 ? 0 : 1);
        mCapture.Clear();
        EXPECT_EQ(Results("select('#', " + std::string(c.call) + ")"), std::vector<std::string>{"0"}) << c.call;
        EXPECT_EQ(RenderDevice::State().mShadowRenderingMode, c.mode) << c.call;
        EXPECT_EQ(mCapture.Lines(), Lines{}) << c.call;
    }
}

TEST_F(RenderQualityFunctionsTest, TheCurrentLevelReadsBackAsRequested)
{
    EffectManagerDouble manager;
    AllLevelsValid(manager);
    EXPECT_EQ(Results("RenderGetCurQualityLevel()"), std::vector<std::string>{"9"});
    // Both calls stand in one expression list, and the read sees the level just set. It gives back
    // 12 as requested, although the tier chosen for it is 3.
    EXPECT_EQ(Results("RenderSetCurQualityLevel(12), RenderGetCurQualityLevel()"),
              (std::vector<std::string>{"true", "12"}));
    EXPECT_EQ(GetEffectQualityLevel(), 3);
}

// Three quality levels per shader generation of the adapter.
TEST_F(RenderQualityFunctionsTest, TheSelectableLevelsFollowTheShaderLevel)
{
    // Joins the type and the entries into one string, so a single comparison covers both. Shader
    // level 0 gives "table ", an empty table and not nil.
    const char* const list = "(function() local t = RenderGetQualityLevels() "
                             "return type(t) .. ' ' .. table.concat(t, ',') end)()";
    const struct {
        int shaderLevel;
        const char* levels;
    } cases[] = {{0, "table "}, {1, "table 1,2,3"}, {2, "table 1,2,3,4,5,6"}, {3, "table 1,2,3,4,5,6,7,8,9"}};
    // Pixel shaders 1.0 are below what the device takes: level 0.
    const GfxShaderVersion versions[] = {MakeShaderVersion(1, 0), MakeShaderVersion(1, 4), MakeShaderVersion(2, 0),
                                         MakeShaderVersion(3, 0)};
    GfxCaps caps;
    for (const auto& c : cases) {
        // The versions are indexed by the shader level they lead to: entry 2 is version 2.0, which
        // gives levels 1 to 6.
        caps.mPixelShaderVersion = caps.mVertexShaderVersion = versions[c.shaderLevel];
        RenderDevice::CheckShaderCaps(caps);
        ASSERT_EQ(RenderDevice::State().mPixelShaderLevel, c.shaderLevel);
        EXPECT_EQ(Results(list), std::vector<std::string>{c.levels}) << c.shaderLevel;
    }
    // The fixture's TearDown does not reset the shader level, so the last case's level 3 would
    // stay in the device state for later tests.
    caps.mPixelShaderVersion = caps.mVertexShaderVersion = 0;
    RenderDevice::CheckShaderCaps(caps);
}

TEST_F(RenderQualityFunctionsTest, AntiAliasingIsStoredForTheNextResetAndReadFromTheDevice)
{
    // Negative values are stored as -1, whatever their size, and 4.7 is cut to 4.
    const struct {
        const char* call;
        int stored;
    } cases[] = {{"RenderSetQualityLevel(-9)", -1}, {"RenderSetQualityLevel(4.7)", 4}, {"RenderSetQualityLevel(0)", 0}};
    for (const auto& c : cases) {
        // Drops the reset request of the case before, so that the flag checked below comes from
        // this call.
        mTestDevice.Restart();
        EXPECT_EQ(Results("select('#', " + std::string(c.call) + ")"), std::vector<std::string>{"0"}) << c.call;
        // 99 is no expected value, so a read that leaves the variable alone cannot pass.
        int stored = 99;
        EXPECT_TRUE(mpPrefs->GetKeyValue<int>(Symbol("Fullscreen anti-aliasing quality"), stored, 1)) << c.call;
        EXPECT_EQ(stored, c.stored) << c.call;
        EXPECT_TRUE(RenderDevice::State().mResetRequested) << c.call;
    }
    // What is in use changes only with the reset.
    EXPECT_EQ(Results("RenderGetQualityLevel()"), std::vector<std::string>{"0"});
    // The stored preference is still 0 from the last case, so reading 4 shows that the value comes
    // from the device.
    RenderDevice::SetMultisampleQuality(4);
    EXPECT_EQ(Results("RenderGetQualityLevel()"), std::vector<std::string>{"4"});

    // Clears the reset request left by the loop; the false at the end then belongs to the refused
    // call.
    mTestDevice.Restart();
    mCapture.Clear();
    EXPECT_EQ(Results("select('#', RenderSetQualityLevel('high'))"), std::vector<std::string>{"0"});
    EXPECT_EQ(mCapture.Lines(), (Lines{{0, "ScriptError", "RenderSetQualityLevel: argument 1 is not a number."}}));
    EXPECT_FALSE(RenderDevice::State().mResetRequested);
}

// Kept on this platform for scripts written for others: they take their
// arguments and change nothing.
TEST_F(RenderQualityFunctionsTest, SwitchesWithoutAnEffectHere)
{
    EffectManagerDouble manager;
    AllLevelsValid(manager);
    const char* const calls[] = {"RenderSetFXToonRenderingQuality(0)",
                                 "RenderUseLightsRadiusForDistances(true)",
                                 "RenderSetIphoneEmulation()",
                                 "ResetShaderEmulation()",
                                 "RenderSetRebootTexture()",
                                 "RenderLightmaps(false)",
                                 "ScreenShot('shot.png')"};
    // Nothing is put back between the calls, so a change made by one of them would also fail the
    // ones after it. Level 9, shadow mode 1 and rendering on are the values in force before the
    // first call.
    for (const char* call : calls) {
        mCapture.Clear();
        EXPECT_EQ(Results("select('#', " + std::string(call) + ")"), std::vector<std::string>{"0"}) << call;
        EXPECT_EQ(mCapture.Lines(), Lines{}) << call;
        EXPECT_EQ(RenderDevice::State().mCurQualityLevel, 9) << call;
        EXPECT_EQ(RenderDevice::State().mShadowRenderingMode, 1) << call;
        EXPECT_TRUE(GameEngine::IsRenderingEnabled()) << call;
    }
}

// A missing or mistyped setting would read as 0: the cheapest tier, or no shadows.
TEST_F(RenderQualityFunctionsTest, ASettingThatIsNotANumberChangesNothing)
{
    struct Case {
        const char* call;
        const char* line;
    };
    // In Lua 0/0 is a number, so it passes the number check and is refused by the finite check
    // with its own message. An accepted RenderSetCurQualityLevel returns true, while a refused one
    // returns nothing.
    const Case cases[] = {
        {"RenderSetCurQualityLevel()", "RenderSetCurQualityLevel: argument 1 is not a number."},
        {"RenderSetCurQualityLevel('best')", "RenderSetCurQualityLevel: argument 1 is not a number."},
        {"RenderSetCurQualityLevel(0/0)",
         "RenderSetCurQualityLevel: argument 1 is not a finite number; nothing is changed."},
        {"RenderSetFXShadowsRenderingQuality(nil)", "RenderSetFXShadowsRenderingQuality: argument 1 is not a number."},
        {"RenderSetFXShadowsRenderingQuality({})", "RenderSetFXShadowsRenderingQuality: argument 1 is not a number."},
    };
    EffectManagerDouble manager;
    AllLevelsValid(manager);
    // Both settings start at their best, tier 0 and shadow mode 0. An argument read as 0 would
    // move them to tier 3 and mode 2 and be seen.
    RenderDevice::SetCurQualityLevel(9);
    RenderDevice::SetFXShadowsQuality(2);
    for (const Case& c : cases) {
        mCapture.Clear();
        EXPECT_EQ(Results("select('#', " + std::string(c.call) + ")"), std::vector<std::string>{"0"}) << c.call;
        EXPECT_EQ(mCapture.Lines(), (Lines{{0, "ScriptError", c.line}})) << c.call;
        EXPECT_EQ(RenderDevice::State().mCurQualityLevel, 9) << c.call;
        EXPECT_EQ(GetEffectQualityLevel(), 0) << c.call;
        EXPECT_EQ(RenderDevice::State().mShadowRenderingMode, 0) << c.call;
    }
}

} // namespace
} // namespace renderfn_test
