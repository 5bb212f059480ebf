// The sample game's hall, standing (every effect, shadows, the sign's text,
// the keeper's idles and look-at, the screen's movie over), drawn by the
// whole engine on the recording device with a fixed frame time: once it has
// warmed up, a frame takes nothing from the heap on any thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "core/thread/Thread.h"
#include "core/time/FixedFrameClock.h"
#include "Install/EngineInstall.h"
#include "render/device/RenderDevice.h"
#include "resource/seams/ScriptRuntimeSeam.h"
#include "scene/Scene.h"
#include "shell/clock/CpuClock.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"
#include "shell/platform/Platform_Linux.h"
#include "shell/startup/StartupNames.h"
#include "StandingHallGame.h"
#include "support/MallocCount.h"
#include "support/TempDir.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
extern "C" void __sanitizer_print_stack_trace();
#endif

namespace {

// VELMORA_MALLOC_STACKS=1: the stack of each allocation counted, on stderr.
std::atomic<bool> gPrintStacks{false};

void PrintStacksWhileCounting()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    if (std::getenv("VELMORA_MALLOC_STACKS"))
        __sanitizer_install_malloc_and_free_hooks(
            [](const volatile void*, size_t) {
                if (gPrintStacks.load(std::memory_order_relaxed))
                    __sanitizer_print_stack_trace();
            },
            [](const volatile void*) {});
#endif
}

// Past the hall's opening: scenes, meshes, effects, targets and the intro
// movie (24 frames at 30 a second) are done; then three seconds are counted.
constexpr int kWarmUpFrames = 60;
constexpr int kCountedFrames = 90;

TEST(SampleGame, StandingHallFramesAllocateNothing)
{
    if (!velmora_test::CanCountMallocs())
        GTEST_SKIP() << "allocations are counted in sanitizer builds only";
    velmora_test::TempDir home("velmora-standing-hall");
    const std::string game = home / "game";
    ASSERT_TRUE(MakeStandingHallGame(game));
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("HOME", home.path().c_str(), 1);

    Thread::RecordMainThread();
    // Every library, as the executable installs them (and takes them away
    // before the process ends).
    EngineInstall<kEngineTopLibrary> engine;
    Platform_Linux::SetWorkingDirectoryOverride(String(game.c_str()));
    GameEngine::SetExecutablePath((game + "/Velmora").c_str());
    RenderDevice::SetForceRecordingDevice(true);

    // Time moves 1/30 s a frame, however slowly the sanitized frames run,
    // as in a screenshot run's loop.
    FixedFrameClock clock;
    // Shut down whatever happens: statics that outlive a running engine
    // would be destroyed in no order at exit.
    struct ShutDown {
        ~ShutDown()
        {
            GameEngine::Shutdown();
            RenderDevice::SetForceRecordingDevice(false);
        }
    } shutDown;
    ASSERT_TRUE(GameEngine::Initialize(nullptr));
    GameEngine::GetFrameTimer().SetUseMillisecondTimer(false);
    CpuClock::Initialize();
    ScriptRuntimeSeam::Get().RequestLoad(StartupNames::kBootScript, false);
    for (int i = 0; i < kWarmUpFrames; ++i) {
        clock.Advance();
        GameEngine::Loop();
    }
    ASSERT_TRUE(Scene::GetBottomScene()) << "the hall did not open";
    PrintStacksWhileCounting();
    int taken = 0;
    {
        velmora_test::MallocCount count;
        gPrintStacks = true;
        for (int i = 0; i < kCountedFrames; ++i) {
            clock.Advance();
            GameEngine::Loop();
        }
        gPrintStacks = false;
        taken = count.Taken();
    }
    EXPECT_EQ(taken, 0) << "heap allocations in " << kCountedFrames << " frames of the standing hall";
}

} // namespace
