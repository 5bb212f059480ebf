/*
 * Runs the display script functions against a recording graphics system, so modes, sizes, aspect
 * and gamma are checked without a real device. Scripts are run through Results, and their effects
 * are then read from the returned strings, RenderDevice::State(), the preferences and the captured
 * output lines. A StubWindow in scope counts as the game window; several checks run before one is
 * made, to show that the call then has no effect. Device state carries over from one call to the
 * next within a test, so the steps in the tables depend on their order.
 */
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
    // The modes are filled in before the system is handed to the test device. The member reference
    // stays valid afterwards, which lets a test edit the mode list while it runs.
    void SetUp() override
    {
        RenderFunctionTest::SetUp();
        mSystem->mAdapters.at(0).mModes = {{1024, 768, 60, eFormatX8R8G8B8},
                                           {1280, 720, 60, eFormatR5G6B5},
                                           {800, 600, 60, eFormatX8R8G8B8},
                                           {1024, 768, 75, eFormatX8R8G8B8}};
        mTestDevice.UseSystem(*mSystem);
    }
    // The device is shut down before the base fixture is taken apart, the reverse of the order in
    // SetUp.
    void TearDown() override
    {
        // Releases the graphics system; no device was made.
        RenderDevice::Shutdown();
        RenderFunctionTest::TearDown();
    }

    GfxRef<RecordingSystem> mSystem = GfxRef<RecordingSystem>::Adopt(new RecordingSystem);
};

// A Lua function called on the spot that joins the returned table into one string, such as
// "1024x768 800x600 " with a trailing space. As ipairs walks from 1 upward, the string also shows
// the order.
constexpr const char* kModes = "(function() local t = RenderGetDisplayResolutions() local s = '' "
                               "for i, v in ipairs(t) do s = s .. v.x .. 'x' .. v.y .. ' ' end return s end)()";

TEST_F(RenderDisplayFunctionsTest, DisplayModesInTheAdaptersOrderOnce)
{
    // 1280x720 is missing because its mode has another format, and the second 1024x768, which
    // differs only in its third number, adds no entry.
    EXPECT_EQ(Results(kModes), std::vector<std::string>{"1024x768 800x600 "});
    // None listed: no result at all, not an empty table.
    mSystem->mAdapters.at(0).mModes.clear();
    // select('#') counts the returned values, so it can tell no result (0) from a single nil or an
    // empty table (1).
    EXPECT_EQ(Results("select('#', RenderGetDisplayResolutions())"), std::vector<std::string>{"0"});
}

TEST_F(RenderDisplayFunctionsTest, AResolutionIsSupportedOnlyWithAWindowAndAListedMode)
{
    // The third call names a listed size in the wrong format, and the last leaves out the height;
    // both stay false even once there is a window.
    const char* const calls[] = {"TestResolution(1024, 768)", "TestResolution(800, 600)", "TestResolution(1280, 720)",
                                 "TestResolution(1024)"};
    for (const char* call : calls)
        EXPECT_EQ(Results(call), std::vector<std::string>{"false"}) << "no window: " << call;
    // From here to the end of the test a window exists, and the same calls are asked again.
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
    // Without a window the request is dropped: no reset is asked for, and the full-screen width
    // stays at its starting 1024.
    Results("RenderSetScreenSize(1280, 720)");
    EXPECT_FALSE(RenderDevice::State().mResetRequested) << "no window";
    EXPECT_EQ(RenderDevice::State().mFullscreenSize.x, 1024.0f);

    shell_test::StubWindow window;
    mCapture.Clear();
    // The fraction is cut off, so 1024.6 becomes 1024. The result fits both the desktop and the
    // largest 32-bit mode, which is why no script error may appear.
    Results("RenderSetScreenSize(1024.6, 720)");
    for (const auto& line : mCapture.Lines())
        EXPECT_NE(line.channel, "ScriptError") << line.text;
    EXPECT_TRUE(RenderDevice::State().mResetRequested);
    for (const Vector2& size : {RenderDevice::State().mWindowSize, RenderDevice::State().mFullscreenSize})
        EXPECT_EQ(size, Vector2(1024.0f, 720.0f));
    Vector2 stored;
    EXPECT_TRUE(mpPrefs->GetKeyValue<Vector2>(Symbol("Fullscreen Size"), stored, 1));
    EXPECT_EQ(stored, Vector2(1024.0f, 720.0f));

    // What the machine cannot show is held to what it can (the 1280 x 720
    // desktop in a window, the largest 32-bit mode in full screen), with one
    // line; the preferences keep only that.
    struct Case {
        const char* call;
        const char* line;
        Vector2 window, fullscreen;
    };
    // Width and height are limited separately. For 1280x720 in full screen that gives min(1280,
    // 1024) by min(720, 768), or 1024x720, a size that is no listed mode. The 2^31 row goes past
    // the range of a signed 32-bit integer, yet must still be printed in full and limited like any
    // other large size.
    const Case cases[] = {
        {"RenderSetScreenSize(16384, 16384)",
         "RenderSetScreenSize: 16384x16384 cannot be shown here; using 1280x720 in a window and 1024x768 in full "
         "screen.",
         Vector2(1280.0f, 720.0f), Vector2(1024.0f, 768.0f)},
        {"RenderSetScreenSize(2^31, 2^31)",
         "RenderSetScreenSize: 2147483648x2147483648 cannot be shown here; using 1280x720 in a window and 1024x768 "
         "in full screen.",
         Vector2(1280.0f, 720.0f), Vector2(1024.0f, 768.0f)},
        {"RenderSetScreenSize(1280, 720)",
         "RenderSetScreenSize: 1280x720 cannot be shown here; using 1280x720 in a window and 1024x720 in full screen.",
         Vector2(1280.0f, 720.0f), Vector2(1024.0f, 720.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        mCapture.Clear();
        Results(c.call);
        // Stops the test if nothing was printed, as the next line reads the first entry.
        ASSERT_FALSE(mCapture.Lines().empty());
        EXPECT_EQ(mCapture.Lines()[0], (Line{0, "ScriptError", c.line}));
        EXPECT_EQ(RenderDevice::State().mWindowSize, c.window);
        EXPECT_EQ(RenderDevice::State().mFullscreenSize, c.fullscreen);
        ASSERT_TRUE(mpPrefs->GetKeyValue<Vector2>(Symbol("Window Size"), stored, 1));
        EXPECT_EQ(stored, c.window);
        ASSERT_TRUE(mpPrefs->GetKeyValue<Vector2>(Symbol("Fullscreen Size"), stored, 1));
        EXPECT_EQ(stored, c.fullscreen);
    }

    // The earlier calls left a reset requested and other sizes stored; the restart brings back the
    // starting state, including the window width of 800. The window is still there, so only the
    // missing height can be what refuses the next call.
    mTestDevice.Restart();
    mCapture.Clear();
    Results("RenderSetScreenSize(640)");
    EXPECT_EQ(mCapture.Lines(), (Lines{{0, "ScriptError", "RenderSetScreenSize: argument 2 is not a number."}}));
    EXPECT_FALSE(RenderDevice::State().mResetRequested);
    EXPECT_EQ(RenderDevice::State().mWindowSize.x, 800.0f);
}

TEST_F(RenderDisplayFunctionsTest, TheAspectIsTheBackBuffersUntilForcedTo16By9)
{
    RenderDevice::SetBackBufferSize(1024, 768);
    // The setters return nothing, which Lua treats as nil in an expression, so `set(...) or get()`
    // runs the setter and then yields the getter's value. The steps share one state: forcing
    // replaces the 2 stored before it with 16/9, and does so even when passed false; after that a
    // new ratio shows at once.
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
    // 1024 / 768 prints as 1.3333334 because the ratio is held as a float.
    for (const auto& step : steps)
        EXPECT_EQ(Results(step.call), std::vector<std::string>{step.aspect}) << step.call;
    EXPECT_TRUE(RenderDevice::State().mForceAspect);
    // The three refused ratios leave 2.35 in place and print one line each, with a separate
    // message for the infinity that 1/0 gives in Lua.
    EXPECT_EQ(
        mCapture.Lines(),
        (Lines{{0, "ScriptError", "RenderSetAspectRatio: the ratio must be above 0."},
               {0, "ScriptError", "RenderSetAspectRatio: the ratio must be above 0."},
               {0, "ScriptError", "RenderSetAspectRatio: argument 1 is not a finite number; nothing is changed."}}));
}

// Gamma starts at 0.5, and a call without an argument keeps the last value set instead of going
// back to that start.
TEST_F(RenderDisplayFunctionsTest, GammaIsKeptForScriptsToReadBack)
{
    EXPECT_EQ(Results("RenderGetGamma()"), std::vector<std::string>{"0.5"});
    EXPECT_EQ(Results("RenderSetGamma(2.2) or RenderGetGamma()"), std::vector<std::string>{"2.2"});
    EXPECT_EQ(Results("RenderSetGamma() or RenderGetGamma()"), std::vector<std::string>{"2.2"});
}

} // namespace
} // namespace renderfn_test
