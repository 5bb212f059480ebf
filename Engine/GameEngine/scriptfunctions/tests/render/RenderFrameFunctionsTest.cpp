/*
 * Runs the render group's script functions as Lua text and checks what they leave behind: the
 * count of held frames, the rendering switch, the calls that reach the device and the script
 * errors that are logged. The hold count and the switch are shared, static state, so a case sees
 * what earlier cases left unless it clears or sets them itself. The later tests lend a recording
 * device to the render library and compare the order of the calls in its trace.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "core/math/Color.h"
#include "Platform/gfx/recording/RecordingDevice.h"
#include "render/textures/Z6Texture.h"
#include "scriptfunctions/tests/render/RenderFunctionTestSupport.h"
#include "shell/testing/RecordingRender.h"
#include "shell/tests/ShellTestSupport.h"

namespace renderfn_test {
namespace {

using RenderFrameFunctionsTest = RenderFunctionTest;

int Count(const std::vector<std::string>& calls, const std::string& call)
{
    return int(std::count(calls.begin(), calls.end(), call));
}

TEST_F(RenderFrameFunctionsTest, ADelayKeepsTheLargerCountAndHoldsFramesBack)
{
    // The larger of the held and the asked count wins: 5 held with a delay of 3 stays 5, and 0
    // held becomes 3. Fractions are cut, so 2.9 against 2 held leaves 2, a negative count adds
    // nothing, and a numeric string counts as its number.
    const struct {
        int held;
        const char* call;
        int after;
    } cases[] = {
        {5, "RenderDelay(3)", 5},  {0, "RenderDelay(3)", 3},   {2, "RenderDelay(2.9)", 2},
        {0, "RenderDelay(-2)", 0}, {1, "RenderDelay('4')", 4},
    };
    for (const auto& c : cases) {
        // Without the clear, the 5 left by the first case would outlast the second case's delay of
        // 3.
        ObjCacheMgr::ClearFrameRenderHold();
        ObjCacheMgr::HoldFrameRender(c.held);
        // select('#', ...) counts the returned values, so "0" means no result at all, which is
        // different from one nil.
        EXPECT_EQ(Results("select('#', " + std::string(c.call) + ")"), std::vector<std::string>{"0"}) << c.call;
        EXPECT_EQ(ObjCacheMgr::GetFrameRenderHold(), c.after) << c.call;
    }

    // Three frames are skipped, then frames are drawn again.
    ObjCacheMgr::ClearFrameRenderHold();
    EXPECT_EQ(Results("RenderIsRendering()"), std::vector<std::string>{"true"});
    Results("RenderDelay(3)");
    // Each refused RenderFrame uses up one held frame: the hold goes 3, 2, 1, 0, and the query
    // after the loop is true again. Asking RenderIsRendering does not count down.
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(Results("RenderIsRendering()"), std::vector<std::string>{"false"}) << frame;
        EXPECT_FALSE(GameEngine::RenderFrame()) << frame;
    }
    EXPECT_EQ(Results("RenderIsRendering()"), std::vector<std::string>{"true"});

    // The loop has used up the hold, so the 0 at the end shows that the bad argument added no
    // delay.
    mCapture.Clear();
    Results("RenderDelay({})");
    EXPECT_EQ(mCapture.Lines(), (Lines{{0, "ScriptError", "RenderDelay: argument 1 is not a number."}}));
    EXPECT_EQ(ObjCacheMgr::GetFrameRenderHold(), 0);
}

TEST_F(RenderFrameFunctionsTest, RenderingOffIsNotRenderingWhateverTheDelay)
{
    // A missing argument turns rendering off and the number 1 turns it on, as Lua truth goes. The
    // switch carries over between cases, so each one sets it.
    const struct {
        const char* calls;
        const char* rendering;
    } cases[] = {
        {"RenderEnable(false)", "false"},
        {"RenderEnable(false) RenderDelay(0)", "false"},
        {"RenderEnable(true) RenderDelay(1)", "false"},
        {"RenderEnable(true)", "true"},
        {"RenderEnable()", "false"},
        {"RenderEnable(1)", "true"},
    };
    for (const auto& c : cases) {
        // The third case leaves a hold of 1, which would make the fourth read "false".
        ObjCacheMgr::ClearFrameRenderHold();
        Run(c.calls);
        EXPECT_EQ(Results("RenderIsRendering()"), std::vector<std::string>{c.rendering}) << c.calls;
    }
}

// Render draws a frame on the spot, under the frame's own rules.
TEST_F(RenderFrameFunctionsTest, RenderPresentsAFrameNowUnlessFramesAreOffOrHeld)
{
    // Locals are destroyed in reverse order, so the seam is released before the render it points
    // to, and the render before its log.
    SeamRecorder log;
    RecordingRender render(log);
    ScopedSeam<RenderSeam> install(&render);
    shell_test::StubWindow window;
    // The order matters, as neither switch nor hold is reset between cases. The third turns
    // rendering on again so that the hold alone stops it, and its refused Render uses up that
    // hold, which lets the fourth present.
    const struct {
        const char* calls;
        int presents;
    } cases[] = {
        {"Render()", 1},
        {"RenderEnable(false) Render()", 0},
        {"RenderEnable(true) RenderDelay(1) Render()", 0},
        {"Render()", 1},
    };
    for (const auto& c : cases) {
        log.mCalls.clear();
        Run(c.calls);
        EXPECT_EQ(Count(log.mCalls, "RenderDevice::Present"), c.presents) << c.calls;
    }
}

// Fixture for calls that draw: it lends a recording device and puts an empty texture in the cache
// as "card.d3dtx", which scripts name 'card'. The base SetUp has to run first, because it
// registers the render types that the texture is created from.
class RenderFullscreenTextureTest : public RenderFunctionTest {
protected:
    void SetUp() override
    {
        RenderFunctionTest::SetUp();
        mTestDevice.Lend(mDevice.Get());
        auto* texture = static_cast<Z6Texture*>(GetMetaClassDescription<Z6Texture>()->New());
        mpEngine->mObjCache.AddObject<Z6Texture>("card.d3dtx", texture);
    }
    void TearDown() override
    {
        // A scene still open is closed while the recording device is lent; the device is then
        // taken back before the base class uninstalls the renderer.
        RenderDevice::EndScene();
        mTestDevice.Lend(nullptr);
        RenderFunctionTest::TearDown();
    }

    // The scene brackets, clears, evictions and presents of the call, by name.
    std::vector<std::string> Frame(const std::string& call)
    {
        mDevice->GetTrace().Clear();
        EXPECT_EQ(Results("select('#', " + call + ")"), std::vector<std::string>{"0"}) << call;
        std::vector<std::string> names;
        for (const std::string& line : mDevice->GetTrace().GetLines()) {
            // A trace line is cut at its first "(" or space. With neither, find_first_of gives
            // npos and the whole line is the name.
            const std::string name = line.substr(0, line.find_first_of("( "));
            if (name == "BeginScene" || name == "EndScene" || name == "Clear" || name == "Present" ||
                name == "EvictManagedResources")
                names.push_back(name);
        }
        return names;
    }

    GfxRef<RecordingDevice> mDevice = RecordingDevice::Create();
};

TEST_F(RenderFullscreenTextureTest, ATextureIsShownAndPresentedAtOnce)
{
    shell_test::StubWindow window;
    EXPECT_EQ(Frame("RenderFullscreenTexture('card', true)"),
              (std::vector<std::string>{"BeginScene", "Clear", "EndScene", "Present"}));
    EXPECT_FALSE(RenderDevice::IsInScene());
}

TEST_F(RenderFullscreenTextureTest, NothingWithoutAWindowATextureOrInsideAFrame)
{
    // This has to come before the stub window exists, as the missing window is what stops the
    // call.
    EXPECT_TRUE(Frame("RenderFullscreenTexture('card')").empty()) << "no window";
    shell_test::StubWindow window;
    EXPECT_TRUE(Frame("RenderFullscreenTexture('missing')").empty());
    EXPECT_TRUE(Frame("RenderFullscreenTexture(nil)").empty());
    // This BeginScene is not in the list, since Frame clears the trace first. An empty result
    // means the call added no bracket of its own to the open scene.
    RenderDevice::BeginScene();
    EXPECT_TRUE(Frame("RenderFullscreenTexture('card')").empty()) << "inside a frame";
    RenderDevice::EndScene();
}

TEST_F(RenderFullscreenTextureTest, ResetEvictsTheManagedResources)
{
    EXPECT_EQ(Frame("RenderReset()"), std::vector<std::string>{"EvictManagedResources"});
}

} // namespace
} // namespace renderfn_test
