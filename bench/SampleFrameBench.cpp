// The sample game's steady frame: the hall (three textured meshes, the sun,
// the lantern and its shadows, a text agent, the glow and a levels effect) drawn
// at 1280 x 720 (and 1920 x 1080) by the whole engine, one GameEngine::Loop
// per iteration, on the OpenGL device over Mesa's llvmpipe (SDL's offscreen
// driver), beside the same frame on the recording device, which draws
// nothing: that frame is the engine's own work, and the difference is the
// device's. Counters per frame: the main thread's CPU time (the engine and
// the GL driver's front end) and the CPU time of every other thread (llvmpipe
// rasterizes on threads of its own), and heap allocations per frame after the
// warm-up (on the recording device: the game's own, which should be none). On
// OpenGL the device's pass timer gives each pass's device time (printed as a
// table after the run), and the floor (FloorFrame.h) draws the same passes
// with the cheapest shaders at the same size, so every run prints the
// engine's frame against it. The engine runs again with the device's forms
// switched off (lit programs as written; every pixel program with the
// alpha-test and fog tails; every uniform read from its register), and the floor with those tails, which it had
// before the device made forms without them.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/math/Vector2.h"
#include "FloorFrame.h"
#include "Install/EngineInstall.h"
#include "MallocCounter.h"
#include "meta/MathTypeDescriptions.h"
#include "Platform/image/SurfaceFormatName.h"
#include "propertyset/PropertySet.h"
#include "render/aftereffects/PointSampledInputs.h"
#include "render/device/RenderDevice.h"
#include "render/effects/effect/ShadowBufferScissor.h"
#include "resource/seams/ScriptRuntimeSeam.h"
#include "SampleGameHome.h"
#include "shell/GameEngine.h"
#include "shell/startup/StartupNames.h"
#include "StandingHallGame.h"
#include "TimeRecordingReporter.h"

namespace {

int HeightOf(int width)
{
    return width * 9 / 16;
}
// Frames before the timing: scenes open, meshes and effects load, the
// shadow maps and the after-effect targets are made.
constexpr int kWarmUpFrames = 40;
// And at least this long, on the real clock the game runs on: the hall's
// intro movie (0.8 s) is over, so that both devices time the same steady
// hall. The recording device's 40 frames take a tenth of a second, and its
// timed frames decoded the movie (FFmpeg's allocations, counted as the game's).
constexpr double kWarmUpSeconds = 1.5;

double ClockSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

bool MakeBenchGame(const std::string& home, std::string& folder)
{
    folder = home + "/game";
    return MakeStandingHallGame(folder);
}

// The size asked as a player's setting does it: the preference, which a
// device reads when it is made, and the device's own verb, which stores it
// and resets the device at the next present (the preference alone has no
// callback, so a device made before it kept the game's own size).
void AskWindowSize(int width)
{
    const Vector2 size(float(width), float(HeightOf(width)));
    if (PropertySet* prefs = GameEngine::GetLoadedPrefs())
        prefs->SetKeyValue<Vector2>(Symbol("Window Size"), size, true);
    if (!RenderDevice::GetDevice())
        return;
    if (RenderDevice::State().mWindowed)
        RenderDevice::SetWindowSize(size);
    else
        RenderDevice::SetScreenSize(size);
}

bool Start(int width)
{
    if (!GameEngine::Initialize(nullptr))
        return false;
    AskWindowSize(width);
    ScriptRuntimeSeam::Get().RequestLoad(StartupNames::kBootScript, false);
    return true;
}

// The passes of the engine's OpenGL frame by width, as its timer saw them.
std::map<int, std::vector<GLPassSection>>& SectionsBySize()
{
    static std::map<int, std::vector<GLPassSection>> sSections;
    return sSections;
}

void PrintPassTable(const char* title, int width, const std::vector<GLPassSection>& sections, uint64_t frames,
                    double cpuMs)
{
    double total = 0.0;
    for (const GLPassSection& section : sections)
        total += double(section.mNanoseconds) * 1e-6 / double(frames ? frames : 1);
    std::printf("\n%s at %d x %d: device time per frame by pass (%llu frames)\n", title, width, HeightOf(width),
                static_cast<unsigned long long>(frames));
    std::printf("  %-28s %-24s %6s %6s %9s %6s %9s\n", "pass", "target", "clears", "draws", "ms", "share", "cpu wall");
    for (const GLPassSection& section : sections) {
        const double ms = double(section.mNanoseconds) * 1e-6 / double(frames ? frames : 1);
        std::string name = section.mpName;
        if (section.mDetail >= 0)
            name += "[" + std::to_string(section.mDetail) + "]";
        std::string target = "-";
        if (section.mTarget.mWidth != 0)
            target = std::to_string(section.mTarget.mWidth) + "x" + std::to_string(section.mTarget.mHeight) + " " +
                     GetSurfaceFormatName(section.mTarget.mFormat) + (section.mbDepth ? "+Z" : "");
        const double wall = double(section.mCallerNanoseconds) * 1e-6 / double(frames ? frames : 1);
        std::printf("  %-28s %-24s %6u %6u %9.3f %5.1f%% %9.3f\n", name.c_str(), target.c_str(), section.mClears,
                    section.mDraws, ms, total > 0 ? 100.0 * ms / total : 0.0, wall);
    }
    std::printf("  %-28s %-24s %6s %6s %9.3f   (main thread CPU %.3f ms)\n\n", "all passes", "", "", "", total, cpuMs);
}

void BM_SampleFrame(benchmark::State& state)
{
    const bool gl = state.range(0) != 0;
    const bool slotForms = state.range(0) != 2;
    const bool tailForms = state.range(0) != 3;
    const bool valueForms = state.range(0) != 4;
    PointSampledInputs::Enable(state.range(0) != 5);
    ShadowBufferScissor::Enable(state.range(0) != 6);
    const int width = int(state.range(1));
    RenderDevice::SetForceRecordingDevice(!gl);
    if (!Start(width)) {
        state.SkipWithError("the start-up failed");
        GameEngine::Shutdown();
        return;
    }
    // Once the window is up, the size is asked again: the start-up may hold the game's own.
    GameEngine::Loop();
    AskWindowSize(width);
    // A run's forms are switched from the start, so that the programs it draws
    // with are made in the warm-up and not in the timed frames.
    if (auto* device = dynamic_cast<GLDevice*>(RenderDevice::GetDevice())) {
        device->EnableLightSlotForms(slotForms);
        device->EnableTailForms(tailForms);
        device->EnableValueForms(valueForms);
    }
    const double warmUpStart = ClockSeconds(CLOCK_MONOTONIC);
    int warmUpFrames = 0;
    for (; warmUpFrames < kWarmUpFrames || ClockSeconds(CLOCK_MONOTONIC) - warmUpStart < kWarmUpSeconds; ++warmUpFrames)
        GameEngine::Loop();
    if (RenderDevice::State().mBackbufferWidth != width || RenderDevice::State().mBackbufferHeight != HeightOf(width)) {
        const std::string size = std::to_string(RenderDevice::State().mBackbufferWidth) + " x " +
                                 std::to_string(RenderDevice::State().mBackbufferHeight);
        state.SkipWithError(("the back buffer is " + size + ", not the size asked").c_str());
    }
    auto* device = dynamic_cast<GLDevice*>(RenderDevice::GetDevice());
    if (device) {
        // What making programs at their first draw cost the start-up and warm-up.
        const GLDeviceStats& made = device->GetStats();
        std::printf("\nPrograms made at their first draw in the start-up and %d warm-up frames (gl:%d, %d x %d): "
                    "%llu in %.1f ms; of them forms other than as written %llu in %.1f ms (%llu with uniforms read "
                    "as their values)\n",
                    warmUpFrames, int(state.range(0)), width, HeightOf(width),
                    static_cast<unsigned long long>(made.mProgramsMade), double(made.mProgramMakeNanoseconds) * 1e-6,
                    static_cast<unsigned long long>(made.mFormsMade), double(made.mFormMakeNanoseconds) * 1e-6,
                    static_cast<unsigned long long>(made.mValueFormCompiles));
    }
    GLPassTimer* timer = gl && device ? device->EnablePassTimer(true) : nullptr;
    if (timer)
        timer->ResetTimes();
    if (device) {
        device->EnableLightSlotForms(slotForms);
        device->EnableTailForms(tailForms);
        device->EnableValueForms(valueForms);
        device->ResetStats();
    }
    const double mainBefore = ClockSeconds(CLOCK_THREAD_CPUTIME_ID);
    const double processBefore = ClockSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const uint64_t mallocsBefore = gMallocs.load();
    for (auto _ : state)
        GameEngine::Loop();
    const uint64_t mallocs = gMallocs.load() - mallocsBefore;
    const double main = ClockSeconds(CLOCK_THREAD_CPUTIME_ID) - mainBefore;
    const double others = ClockSeconds(CLOCK_PROCESS_CPUTIME_ID) - processBefore - main;
    const double frames = double(state.iterations());
    state.counters["main_cpu_ms"] = main * 1e3 / frames;
    state.counters["other_threads_cpu_ms"] = others * 1e3 / frames;
    state.counters["allocs"] = kCountsMallocs ? double(mallocs) / frames : -1.0;
    if (timer) {
        device->EnablePassTimer(false);
        if (slotForms && tailForms && valueForms && PointSampledInputs::IsEnabled() && ShadowBufferScissor::IsEnabled())
            SectionsBySize()[width] = timer->GetSections();
        PrintPassTable(!slotForms    ? "The engine, lit programs as written"
                       : !tailForms  ? "The engine, every pixel program with the alpha-test and fog tails"
                       : !valueForms ? "The engine, every uniform read from its register"
                       : !PointSampledInputs::IsEnabled() ? "The engine, after-effect inputs read through their filters"
                       : !ShadowBufferScissor::IsEnabled() ? "The engine, shadow-buffer draws over the whole viewport"
                                                           : "The engine",
                       width, timer->GetSections(), timer->GetFrames(), main * 1e3 / frames);
        const GLDeviceStats& stats = device->GetStats();
        std::printf("Lit draws per frame by the light slots computed:");
        for (int slots = 0; slots <= GLLightSlots::kSlots; ++slots)
            std::printf(" %d: %.2f", slots, double(stats.mLitDraws[slots]) / frames);
        std::printf("\nDraws per frame by the tails kept: none %.2f, alpha test %.2f, fog %.2f, both %.2f\n",
                    double(stats.mDrawsByTails[0]) / frames, double(stats.mDrawsByTails[1]) / frames,
                    double(stats.mDrawsByTails[2]) / frames, double(stats.mDrawsByTails[3]) / frames);
        std::printf("Draws per frame with uniforms read as their values: %.2f\n\n",
                    double(stats.mValueFormDraws) / frames);
    }
    GameEngine::Shutdown();
    RenderDevice::SetForceRecordingDevice(false);
    PointSampledInputs::Enable(true);
    ShadowBufferScissor::Enable(true);
}
// gl 0: the recording device, 1: OpenGL on llvmpipe, 2: the same with lit
// pixel programs always drawn as written (every light slot computed), 3:
// with every pixel program keeping the device's alpha-test and fog tails, 4:
// with every uniform read from its register (no value forms), 5: with the
// full-screen passes reading their inputs through the inputs' own filters,
// 6: with every shadow-buffer draw over the whole viewport (not cut to the
// maps' squares).
BENCHMARK(BM_SampleFrame)
    ->ArgNames({"gl", "width"})
    ->Args({0, 1280})
    ->Args({1, 1280})
    ->Args({2, 1280})
    ->Args({3, 1280})
    ->Args({4, 1280})
    ->Args({5, 1280})
    ->Args({6, 1280})
    ->Iterations(150)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SampleFrame)
    ->ArgNames({"gl", "width"})
    ->Args({1, 1920})
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The floor at the size of an engine run above, on a device of its own.
// tails 0: its copy program drawn without the device's alpha-test and fog
// tails (its states leave both off: the cheapest program), 1: with them, as
// the device drew every program before it had forms without them.
void BM_Floor(benchmark::State& state)
{
    const int width = int(state.range(0));
    const bool tails = state.range(1) != 0;
    auto found = SectionsBySize().find(width);
    if (found == SectionsBySize().end()) {
        state.SkipWithError("the engine's OpenGL frame at this size did not run");
        return;
    }
    std::string error;
    GfxRef<GLDevice> device = GLDevice::CreateHeadless(uint32_t(width), uint32_t(HeightOf(width)), &error);
    if (!device) {
        state.SkipWithError(error.c_str());
        return;
    }
    device->EnableTailForms(!tails);
    FloorFrame floor(*device, found->second);
    if (!floor.IsReady()) {
        state.SkipWithError("a target, depth buffer or shader of the floor could not be made");
        return;
    }
    for (int i = 0; i < kWarmUpFrames; ++i)
        floor.Draw();
    GLPassTimer* timer = device->EnablePassTimer(true);
    timer->ResetTimes();
    const double mainBefore = ClockSeconds(CLOCK_THREAD_CPUTIME_ID);
    for (auto _ : state)
        floor.Draw();
    const double main = ClockSeconds(CLOCK_THREAD_CPUTIME_ID) - mainBefore;
    device->EnablePassTimer(false);
    PrintPassTable(tails ? "The floor, its program with the alpha-test and fog tails" : "The floor", width,
                   timer->GetSections(), timer->GetFrames(), main * 1e3 / double(state.iterations()));
}
BENCHMARK(BM_Floor)
    ->ArgNames({"width", "tails"})
    ->Args({1280, 0})
    ->Args({1280, 1})
    ->Iterations(150)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Floor)
    ->ArgNames({"width", "tails"})
    ->Args({1920, 0})
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    const SampleGameHome<> sampleGame("velmora-sampleframe-bench");
    const std::string& home = sampleGame.GetFolder();
    std::string game;
    if (home.empty() || !MakeBenchGame(home, game)) {
        std::perror("SampleFrameBench: a temporary home and game");
        return 1;
    }
    UseGameFolder(game);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // The first start makes the preferences; the game runs in a window of the
    // player's "Window Size", which each run sets.
    if (Start(1280)) {
        GameEngine::Loop();
        if (PropertySet* prefs = GameEngine::GetLoadedPrefs())
            prefs->SetKeyValue<bool>(Symbol("Windowed"), true, true);
    }
    GameEngine::Shutdown();

    benchmark::Initialize(&argc, argv);
    TimeRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(
        {{"BM_SampleFrame/gl:1/width:1280/iterations:150/real_time",
          "BM_SampleFrame/gl:0/width:1280/iterations:150/real_time",
          "OpenGL on llvmpipe / recording device, frame of the hall at 1280 x 720"},
         {"BM_SampleFrame/gl:1/width:1280/iterations:150/real_time",
          "BM_Floor/width:1280/tails:0/iterations:150/real_time",
          "The engine / the floor, frame of the hall on OpenGL at 1280 x 720"},
         {"BM_SampleFrame/gl:1/width:1280/iterations:150/real_time",
          "BM_Floor/width:1280/tails:1/iterations:150/real_time",
          "The engine / the floor with the device's tails, at 1280 x 720"},
         {"BM_Floor/width:1280/tails:0/iterations:150/real_time",
          "BM_Floor/width:1280/tails:1/iterations:150/real_time",
          "The floor without / with the device's tails, at 1280 x 720"},
         {"BM_SampleFrame/gl:2/width:1280/iterations:150/real_time",
          "BM_Floor/width:1280/tails:0/iterations:150/real_time",
          "The engine with lit programs as written / the floor, at 1280 x 720"},
         {"BM_SampleFrame/gl:1/width:1280/iterations:150/real_time",
          "BM_SampleFrame/gl:2/width:1280/iterations:150/real_time",
          "Lit programs for the slots used / as written, frame of the hall at 1280 x 720"},
         {"BM_SampleFrame/gl:1/width:1280/iterations:150/real_time",
          "BM_SampleFrame/gl:3/width:1280/iterations:150/real_time",
          "Pixel programs without / with the tails their draws leave off, frame of the hall at 1280 x 720"},
         {"BM_SampleFrame/gl:1/width:1280/iterations:150/real_time",
          "BM_SampleFrame/gl:4/width:1280/iterations:150/real_time",
          "Pixel programs with / without uniforms read as their values, frame of the hall at 1280 x 720"},
         {"BM_SampleFrame/gl:1/width:1280/iterations:150/real_time",
          "BM_SampleFrame/gl:5/width:1280/iterations:150/real_time",
          "Full-screen passes reading their inputs at points / through their filters, at 1280 x 720"},
         {"BM_SampleFrame/gl:1/width:1280/iterations:150/real_time",
          "BM_SampleFrame/gl:6/width:1280/iterations:150/real_time",
          "Shadow-buffer draws cut to the maps' squares / over the whole viewport, at 1280 x 720"},
         {"BM_SampleFrame/gl:1/width:1920/iterations:60/real_time",
          "BM_Floor/width:1920/tails:0/iterations:60/real_time",
          "The engine / the floor, frame of the hall on OpenGL at 1920 x 1080"}});
    benchmark::Shutdown();
    return 0;
}
