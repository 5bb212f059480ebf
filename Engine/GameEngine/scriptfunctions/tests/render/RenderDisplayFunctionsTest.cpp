#include <string>
#include <vector>

#include "Platform/gfx/recording/RecordingSystem.h"
#include "scriptfunctions/tests/render/RenderFunctionTestSupport.h"
#include "shell/tests/ShellTestSupport.h"

namespace renderfn_test {
namespace {

// The display modes of adapter 0: two sizes in the 32-bit format (one of
// them listed twice) and one in another format.
class RenderDisplayFunctionsTest : public RenderFunctionTest {
protected:
    void SetUp() override
    {
        RenderFunctionTest::SetUp();
        mSystem->mAdapters.at(0).mModes = {{1024, 768, 60, eFormatX8R8G8B8},
                                           {1280, 720, 60, eFormatR5G6B5},
                                           {800, 600, 60, eFormatX8R8G8B8},
                                           {1024, 768, 75, eFormatX8R8G8B8}};
        render_test::UseRecordingSystem(*mSystem);
    }
    void TearDown() override
    {
        // Releases the graphics system; no device was made.
        RenderDevice::Shutdown();
        RenderFunctionTest::TearDown();
    }

    GfxRef<RecordingSystem> mSystem = GfxRef<RecordingSystem>::Adopt(new RecordingSystem);
};

constexpr const char* kModes = "(function() local t = RenderGetDisplayResolutions() local s = '' "
                               "for i, v in ipairs(t) do s = s .. v.x .. 'x' .. v.y .. ' ' end return s end)()";

TEST_F(RenderDisplayFunctionsTest, DisplayModesInTheAdaptersOrderOnce)
{
    EXPECT_EQ(Results(kModes), std::vector<std::string>{"1024x768 800x600 "});
    // None listed: no result at all, not an empty table.
    mSystem->mAdapters.at(0).mModes.clear();
    EXPECT_EQ(Results("select('#', RenderGetDisplayResolutions())"), std::vector<std::string>{"0"});
}

TEST_F(RenderDisplayFunctionsTest, AResolutionIsSupportedOnlyWithAWindowAndAListedMode)
{
    const char* const calls[] = {"TestResolution(1024, 768)", "TestResolution(800, 600)", "TestResolution(1280, 720)",
                                 "TestResolution(1024)"};
    for (const char* call : calls)
        EXPECT_EQ(Results(call), std::vector<std::string>{"false"}) << "no window: " << call;
    shell_test::StubWindow window;
    const char* const answers[] = {"true", "true", "false", "false"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Results(calls[i]), std::vector<std::string>{answers[i]}) << calls[i];
    mCapture.Clear();
    Results("TestResolution('wide', 768)");
    EXPECT_EQ(mCapture.Lines(), (Lines{{0, "ScriptError", "TestResolution: argument 1 is not a number."}}));
}

TEST_F(RenderDisplayFunctionsTest, TheScreenSizeGoesToBothSizesForTheNextReset)
{
    Results("RenderSetScreenSize(1280, 720)");
    EXPECT_FALSE(RenderDevice::sResetRequested) << "no window";
    EXPECT_EQ(RenderDevice::sFullscreenSize.x, 1024.0f);

    shell_test::StubWindow window;
    Results("RenderSetScreenSize(1280.6, 720)");
    EXPECT_TRUE(RenderDevice::sResetRequested);
    for (const Vector2& size : {RenderDevice::sWindowSize, RenderDevice::sFullscreenSize}) {
        EXPECT_EQ(size.x, 1280.0f);
        EXPECT_EQ(size.y, 720.0f);
    }
    Vector2 stored;
    EXPECT_TRUE(mpPrefs->GetKeyValue<Vector2>(Symbol("Fullscreen Size"), stored, 1));
    EXPECT_EQ(stored.x, 1280.0f);

    render_test::ResetDeviceGlobals();
    mCapture.Clear();
    Results("RenderSetScreenSize(640)");
    EXPECT_EQ(mCapture.Lines(), (Lines{{0, "ScriptError", "RenderSetScreenSize: argument 2 is not a number."}}));
    EXPECT_FALSE(RenderDevice::sResetRequested);
    EXPECT_EQ(RenderDevice::sWindowSize.x, 800.0f);
}

TEST_F(RenderDisplayFunctionsTest, TheAspectIsTheBackBuffersUntilForcedTo16By9)
{
    RenderDevice::SetBackBufferSize(1024, 768);
    const struct {
        const char* call;
        const char* aspect;
    } steps[] = {
        {"RenderGetScreenResolution().x", "1024"},
        {"RenderGetScreenResolution().y", "768"},
        {"RenderGetAspectRatio()", "1.3333334"},
        // Stored, but used only once the aspect is forced.
        {"RenderSetAspectRatio(2) or RenderGetAspectRatio()", "1.3333334"},
        {"RenderForce_16_by_9_AspectRatio(false) or RenderGetAspectRatio()", "1.7777778"},
        {"RenderSetAspectRatio(2.35) or RenderGetAspectRatio()", "2.35"},
        {"RenderSetAspectRatio(0) or RenderGetAspectRatio()", "2.35"},
        {"RenderSetAspectRatio(-1) or RenderGetAspectRatio()", "2.35"},
        {"RenderSetAspectRatio(1/0) or RenderGetAspectRatio()", "2.35"},
    };
    for (const auto& step : steps)
        EXPECT_EQ(Results(step.call), std::vector<std::string>{step.aspect}) << step.call;
    EXPECT_TRUE(RenderDevice::sForceAspect);
    EXPECT_EQ(mCapture.Lines(), (Lines{{0, "ScriptError", "RenderSetAspectRatio: the ratio must be above 0."},
                                       {0, "ScriptError", "RenderSetAspectRatio: the ratio must be above 0."},
                                       {0, "ScriptError", "RenderSetAspectRatio: argument 1 is not a number."}}));
}

TEST_F(RenderDisplayFunctionsTest, GammaIsKeptForScriptsToReadBack)
{
    EXPECT_EQ(Results("RenderGetGamma()"), std::vector<std::string>{"0.5"});
    EXPECT_EQ(Results("RenderSetGamma(2.2) or RenderGetGamma()"), std::vector<std::string>{"2.2"});
    EXPECT_EQ(Results("RenderSetGamma() or RenderGetGamma()"), std::vector<std::string>{"2.2"});
}

} // namespace
} // namespace renderfn_test
