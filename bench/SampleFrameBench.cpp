// The sample game's steady frame: the hall (three textured meshes, the sun,
// the lantern and its shadows, a text agent, the glow and a levels effect) drawn
// at 1280 x 720 by the whole engine, one GameEngine::Loop per iteration, on
// the OpenGL device over Mesa's llvmpipe (SDL's offscreen driver), beside the
// same frame on the recording device, which draws nothing: that frame is the
// engine's own work, and the difference is the device's. Counters per frame:
// the main thread's CPU time (the engine and the GL driver's front end) and
// the CPU time of every other thread (llvmpipe rasterizes on threads of its
// own), and heap allocations per frame after the warm-up (on the recording
// device: the game's own, which should be none).
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "Install/EngineInstall.h"
#include "MallocCounter.h"
#include "propertyset/PropertySet.h"
#include "render/device/RenderDevice.h"
#include "resource/seams/ScriptRuntimeSeam.h"
#include "SampleGameHome.h"
#include "shell/GameEngine.h"
#include "shell/startup/StartupNames.h"
#include "TimeRecordingReporter.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// Frames before the timing: scenes open, meshes and effects load, the
// shadow maps and the after-effect targets are made.
constexpr int kWarmUpFrames = 40;

double CpuSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// A copy of the sample game whose boot script asks for what the game's own
// asks (every effect, shadows), opens the hall and stays.
bool MakeBenchGame(const std::string& home, std::string& folder)
{
    namespace fs = std::filesystem;
    folder = home + "/game";
    std::error_code error;
    fs::copy(VELMORA_SAMPLE_GAME_DIR, folder, fs::copy_options::recursive, error);
    if (error)
        return false;
    fs::remove(folder + "/_boot.lenc", error);
    std::ofstream boot(folder + "/_boot.lua");
    boot << "RenderSetCurQualityLevel(9)\nRenderSetFXShadowsRenderingQuality(2)\nSceneOpen(\"Hall\")\n";
    return bool(boot);
}

bool Start()
{
    if (!GameEngine::Initialize(nullptr))
        return false;
    ScriptRuntimeSeam::Get().RequestLoad(StartupNames::kBootScript, false);
    return true;
}

void BM_SampleFrame(benchmark::State& state)
{
    RenderDevice::SetForceRecordingDevice(state.range(0) == 0);
    if (!Start()) {
        state.SkipWithError("the start-up failed");
        GameEngine::Shutdown();
        return;
    }
    for (int i = 0; i < kWarmUpFrames; ++i)
        GameEngine::Loop();
    if (RenderDevice::State().mBackbufferWidth != kWidth || RenderDevice::State().mBackbufferHeight != kHeight) {
        const std::string size = std::to_string(RenderDevice::State().mBackbufferWidth) + " x " +
                                 std::to_string(RenderDevice::State().mBackbufferHeight);
        state.SkipWithError(("the back buffer is " + size + ", not 1280 x 720").c_str());
    }
    const double mainBefore = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const double processBefore = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const uint64_t mallocsBefore = gMallocs.load();
    for (auto _ : state)
        GameEngine::Loop();
    const uint64_t mallocs = gMallocs.load() - mallocsBefore;
    const double main = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - mainBefore;
    const double others = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processBefore - main;
    const double frames = double(state.iterations());
    state.counters["main_cpu_ms"] = main * 1e3 / frames;
    state.counters["other_threads_cpu_ms"] = others * 1e3 / frames;
    state.counters["allocs"] = kCountsMallocs ? double(mallocs) / frames : -1.0;
    GameEngine::Shutdown();
    RenderDevice::SetForceRecordingDevice(false);
}
// 0: the recording device, 1: OpenGL on llvmpipe.
BENCHMARK(BM_SampleFrame)->ArgName("gl")->Arg(0)->Arg(1)->Iterations(150)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    const std::string home = UseSampleGame<EngineLibrary::eNavigation>("velmora-sampleframe-bench");
    std::string game;
    if (home.empty() || !MakeBenchGame(home, game)) {
        std::perror("SampleFrameBench: a temporary home and game");
        return 1;
    }
    UseGameFolder(game);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // The first start makes the preferences; the game runs in a window of the
    // player's "Window Size", which the game's own preferences set to 1280 x 720.
    if (Start()) {
        GameEngine::Loop();
        if (PropertySet* prefs = GameEngine::GetLoadedPrefs())
            prefs->SetKeyValue<bool>(Symbol("Windowed"), true, true);
    }
    GameEngine::Shutdown();

    benchmark::Initialize(&argc, argv);
    TimeRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(
        {{"BM_SampleFrame/gl:1/iterations:150/real_time", "BM_SampleFrame/gl:0/iterations:150/real_time",
          "OpenGL on llvmpipe / recording device, frame of the hall at 1280 x 720"}});
    benchmark::Shutdown();
    std::error_code error;
    std::filesystem::remove_all(home, error);
    return 0;
}
