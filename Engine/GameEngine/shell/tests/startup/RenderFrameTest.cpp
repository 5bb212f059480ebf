/*
 * Checks which render calls a frame makes, in which order, and what RenderFrame returns. A window,
 * the device state, the rendering switch and the count of frames to skip decide between a full
 * frame, a bare present and no drawing. The last test covers the start-up splash, whose time is
 * driven by a fake clock that moves on at each present.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filesys/DirectoryPosix.h"
#include "filesys/FileSysBase.h"
#include "Platform/os/PosixFileSystem.h"
#include "resource/ObjCacheMgr.h"
#include "shell/clock/CpuClock.h"
#include "shell/GameEngine.h"
#include "shell/testing/RecordingSeams.h"
#include "shell/tests/ShellTestSupport.h"
#include "shell/window/GameWindow.h"
#include "support/TempDir.h"

namespace {

// Compared as a whole, so an added, missing or moved call fails the test.
const std::vector<std::string> kDrawnFrame = {
    "RenderDevice::ResetFrameStats",
    "Scene::PrepareToRender",
    "RenderDevice::ClearFrame",
    "RenderDevice::BeginScene",
    "EffectManagerFrameUpdate",
    "RenderScenesForFrame",
    "RenderDevice::BeginViewport(0)",
    "RenderDevice::SetRenderStateBlock",
    "RenderDevice::RenderCursor", // the play mode's overlay
    "RenderDevice::EndViewport",
    "RenderDevice::EndScene",
    "RenderDevice::Present",
    "Z6EffectSkinningInterface::ResetMatrixCache",
    "Scene::EndFrame",
};

class RenderFrameTest : public shell_test::EngineTest {
protected:
    // The rendering switch and the frame hold are static and would carry over into the next test,
    // so they are put back before the base class takes the engine down.
    void TearDown() override
    {
        GameEngine::SetRenderingEnabled(true);
        ObjCacheMgr::ClearFrameRenderHold();
        shell_test::EngineTest::TearDown();
    }

    RecordingSeams mSeams;
};

TEST_F(RenderFrameTest, DrawsPresentsOrSkipsAsTheStateSays)
{
    shell_test::StubWindow window;
    const std::vector<std::string> prepareOnly = {"RenderDevice::ResetFrameStats", "Scene::PrepareToRender"};
    // With the device lost nothing is drawn, yet Present is still called and the frame counts as
    // presented: the result is true and the render epoch moves on.
    const std::vector<std::string> lostDevice = {"RenderDevice::ResetFrameStats", "Scene::PrepareToRender",
                                                 "RenderDevice::Present"};
    struct Case {
        const char* name;
        bool deviceLost;
        bool renderingEnabled;
        int hold;
        bool result;
        const std::vector<std::string>* calls;
        int holdAfter;
    };
    // In "skipped" a hold of 2 drops to 1, because one passed-over frame uses up one. With
    // rendering off the calls are the same, but there is no hold to count down.
    const Case cases[] = {
        {"drawn", false, true, 0, true, &kDrawnFrame, 0},
        {"lost device", true, true, 0, true, &lostDevice, 0},
        {"rendering off", false, false, 0, false, &prepareOnly, 0},
        {"skipped", false, true, 2, false, &prepareOnly, 1},
    };
    for (const Case& c : cases) {
        mSeams.Clear();
        mSeams.mRender.mbDeviceLost = c.deviceLost;
        GameEngine::SetRenderingEnabled(c.renderingEnabled);
        // Cleared first, so the case's hold is the whole count whatever the previous case left.
        ObjCacheMgr::ClearFrameRenderHold();
        ObjCacheMgr::HoldFrameRender(c.hold);
        // The epoch keeps counting across the cases, so only its difference over one frame is
        // compared.
        const uint32_t presents = ObjCacheMgr::GetRenderEpoch();
        EXPECT_EQ(GameEngine::RenderFrame(), c.result) << c.name;
        EXPECT_EQ(mSeams.Calls(), *c.calls) << c.name;
        EXPECT_EQ(ObjCacheMgr::GetFrameRenderHold(), c.holdAfter) << c.name;
        EXPECT_EQ(ObjCacheMgr::GetRenderEpoch() - presents, c.result ? 1u : 0u) << c.name;
    }
}

TEST_F(RenderFrameTest, AResumeSkipsFourFramesThenDraws)
{
    shell_test::StubWindow window;
    GameEngine::SetSuspended(true);
    // Leaving the suspended state is what raises the skip: the next kResumeRenderSkip frames
    // return false and the one after them draws.
    GameEngine::SetSuspended(false);
    for (int i = 0; i < GameEngine::kResumeRenderSkip; ++i)
        EXPECT_FALSE(GameEngine::RenderFrame()) << i;
    EXPECT_TRUE(GameEngine::RenderFrame());
}

TEST_F(RenderFrameTest, NestedCallsAndSkipsRaisedMidFrameDrawNothingMore)
{
    shell_test::StubWindow window;
    bool nested = true;
    // The hook runs while the outer frame is drawing its scenes. The inner call has to return
    // false before it reaches the scenes, or it would call this hook again without end. `nested`
    // starts as true, so a hook that never ran also fails.
    mSeams.mFrameRender.mOnRenderScenes = [&] { nested = GameEngine::RenderFrame(); };
    EXPECT_TRUE(GameEngine::RenderFrame());
    EXPECT_FALSE(nested);

    // A skip raised while drawing leaves this frame's present out.
    mSeams.mFrameRender.mOnRenderScenes = [] {
        ObjCacheMgr::ClearFrameRenderHold();
        ObjCacheMgr::HoldFrameRender(3);
    };
    // The first frame did present; its calls must not count in the search below.
    mSeams.Clear();
    EXPECT_FALSE(GameEngine::RenderFrame());
    for (const std::string& call : mSeams.Calls())
        EXPECT_NE(call, "RenderDevice::Present");
    // The hold of 3 is gone after this one frame, unlike a skip raised before a frame, which goes
    // down by one each time.
    EXPECT_EQ(ObjCacheMgr::GetFrameRenderHold(), 0);
}

TEST_F(RenderFrameTest, WithoutAWindowNothingIsDrawn)
{
    EXPECT_FALSE(GameEngine::RenderFrame());
    EXPECT_EQ(mSeams.Calls(), (std::vector<std::string>{"RenderDevice::ResetFrameStats", "Scene::PrepareToRender"}));
}

TEST_F(RenderFrameTest, SplashShowsLoadableImagesInNameOrderForTheirTime)
{
    velmora_test::TempDir dir{"splash"};
    // Written out of order to show that the splash sorts by name. "other.png" lacks the prefix of
    // the rest and must not be asked for at all.
    for (const char* name : {"krv_splash_b.png", "krv_splash_a.png", "krv_splash_c.png", "other.png"})
        dir.WriteFile(name, "x");
    mpEngine->mpFileSys = new FileSysBase;
    auto* folder = new DirectoryPosix;
    folder->Init(PosixFileSystem::ToEngineFolder(dir.path()), false, 0);
    mpEngine->mpFileSys->AddDirectory(folder, false);
    GameEngine::AddOwnedObject(folder);

    // 1 ms per time-stamp tick; each present moves both counters on by 100 ms.
    CpuClock::Initialize();
    // The splash measures its time on these counters, so they have to advance with each present
    // for an image's time to run out.
    mSeams.mRender.mOnPresent = [] {
        shell_test::FakeClock::sTimeStamp += 100;
        shell_test::FakeClock::sPerformanceCounter += 100;
    };
    // "krv_splash_c.png" exists on disk but is not loadable: it is requested, yet never drawn.
    mSeams.mRender.mLoadableTextures = {"krv_splash_a.png", "krv_splash_b.png"};
    // The splash shows once per process, so an earlier showing has to be forgotten first.
    GameEngine::ResetStartupSplash();
    GameEngine::ShowStartupSplash();
    std::vector<std::string> drawn;
    std::vector<std::string> loads;
    for (const std::string& call : mSeams.Calls()) {
        // An image is drawn again at each present, 25 times for 2500 ms. Repeats in a row become
        // one entry, while a return to an earlier image would still add one.
        if (call.rfind("RenderDevice::RenderFullscreenTexture", 0) == 0 && (drawn.empty() || drawn.back() != call))
            drawn.push_back(call);
        if (call.rfind("Handle<Z6Texture>::GetObject", 0) == 0)
            loads.push_back(call);
    }
    EXPECT_EQ(loads, (std::vector<std::string>{"Handle<Z6Texture>::GetObject(\"krv_splash_a.png\")",
                                               "Handle<Z6Texture>::GetObject(\"krv_splash_b.png\")",
                                               "Handle<Z6Texture>::GetObject(\"krv_splash_c.png\")"}));
    EXPECT_EQ(drawn, (std::vector<std::string>{"RenderDevice::RenderFullscreenTexture(\"krv_splash_a.png\", 1, 0)",
                                               "RenderDevice::RenderFullscreenTexture(\"krv_splash_b.png\", 1, 0)"}));
    // 2.5 s each at 100 ms a present, the unloadable one none.
    EXPECT_EQ(shell_test::FakeClock::sTimeStamp, 5000u);

    // Once per process.
    mSeams.Clear();
    GameEngine::ShowStartupSplash();
    EXPECT_TRUE(mSeams.Calls().empty());
}

} // namespace
