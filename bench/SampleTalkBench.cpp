// The sample game playing: the hall, where the keeper talks (the node-graph
// dialog hall.dlog, its greeting with his wave, his mouth and its subtitle,
// the two choices of which a script callback takes the first) and then says
// his line at the crate (keeper_line.chore: his voice, his mouth and its
// subtitle), over and over, on the frame clock's fixed 1/30 s steps. The
// first two talks warm up (resources load, pools and buffers grow); the
// next ones are counted. Counters per frame, on the main thread: heap
// allocations (0 wanted) and calls into the file system (folder listings,
// opens, status queries: 0 wanted), beside the main thread's CPU time.
// "gl" 0: the recording device, 1: OpenGL over llvmpipe (the text's vertex
// buffers are the device's own). With VELMORA_ALLOC_TRACE set, the stacks
// of the counted frames' allocations are printed after the run (feed the
// addresses to addr2line).
#include <benchmark/benchmark.h>
#include <execinfo.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/time/FixedFrameClock.h"
#include "FileCallCounter.h"
#include "Install/EngineInstall.h"
#include "lua.h"
#include "MallocCounter.h"
#include "render/device/RenderDevice.h"
#include "resource/seams/ScriptRuntimeSeam.h"
#include "SampleGameHome.h"
#include "script/ScriptManager.h"
#include "shell/clock/CpuClock.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"
#include "shell/startup/StartupNames.h"
#include "StandingHallGame.h"

namespace {

constexpr int kWarmUpTalks = 2;
constexpr int kCountedTalks = 3;
// A talk and the line take some 10 s of game time: far more frames mean the talk is stuck.
constexpr int kFramesPerTalkLimit = 30 * 60;

// The sample game whose boot script opens the hall and has the keeper talk
// and say his line for ever, counting the rounds in the global "Talks".
bool MakeTalkingGame(const std::string& folder)
{
    return MakeSampleGameWithBoot(folder, R"(RenderSetCurQualityLevel(9)
RenderSetFXShadowsRenderingQuality(2)
Talks = 0
function TalkChooses(id)
    local choices = DlgGetChoices(id)
    if #choices > 0 then
        DlgSelectChoice(id, choices[1]["Choice ID"])
    end
end
function TalkForEver()
    while true do
        DlgRunAndWait("hall", "hall_start")
        ChorePlayAndWait("keeper_line")
        Talks = Talks + 1
    end
end
function Hall()
    DlgAddCallbackChoicesAvailable("TalkChooses")
    ThreadStart(TalkForEver)
end
SceneOpen("Hall")
)");
}

int Talks()
{
    lua_State* L = ScriptManager::GetState();
    if (!L)
        return -1;
    lua_getfield(L, LUA_GLOBALSINDEX, "Talks");
    const int talks = lua_isnumber(L, -1) ? int(lua_tonumber(L, -1)) : -1;
    lua_pop(L, 1);
    return talks;
}

double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// ---- where the counted frames allocate (VELMORA_ALLOC_TRACE) ----
constexpr int kTraceDepth = 24;
constexpr int kTraceStacks = 4096;
struct Stack {
    void* mFrames[kTraceDepth];
    int mDepth;
};
Stack gStacks[kTraceStacks];
int gStackCount = 0;
long gTracedThread = 0;
bool gInTrace = false;

void TraceAllocation()
{
    if (gInTrace || gStackCount == kTraceStacks || long(::gettid()) != gTracedThread)
        return;
    gInTrace = true;
    Stack& stack = gStacks[gStackCount++];
    stack.mDepth = backtrace(stack.mFrames, kTraceDepth);
    gInTrace = false;
}

void PrintTraces()
{
    std::fprintf(stderr, "%d allocation stacks of the counted frames:\n", gStackCount);
    for (int i = 0; i < gStackCount; ++i) {
        std::fprintf(stderr, "-- stack %d\n", i);
        backtrace_symbols_fd(gStacks[i].mFrames, gStacks[i].mDepth, STDERR_FILENO);
    }
}

void BM_SampleTalk(benchmark::State& state)
{
    const bool gl = state.range(0) != 0;
    RenderDevice::SetForceRecordingDevice(!gl);
    FixedFrameClock clock;
    if (!GameEngine::Initialize(nullptr)) {
        state.SkipWithError("the start-up failed");
        GameEngine::Shutdown();
        return;
    }
    GameEngine::GetFrameTimer().SetUseMillisecondTimer(false);
    CpuClock::Initialize();
    ScriptRuntimeSeam::Get().RequestLoad(StartupNames::kBootScript, false);
    const auto frame = [&] {
        clock.Advance();
        GameEngine::Loop();
    };
    // Until the talks wanted are over; false when the game stopped talking.
    const auto playUntil = [&](int talks, int& frames) {
        frames = 0;
        while (Talks() < talks)
            if (++frames > kFramesPerTalkLimit * (talks + 1))
                return false;
            else
                frame();
        return true;
    };
    int frames = 0;
    if (!playUntil(kWarmUpTalks, frames)) {
        state.SkipWithError("the keeper does not talk");
        GameEngine::Shutdown();
        return;
    }
    const bool trace = std::getenv("VELMORA_ALLOC_TRACE") != nullptr;
    if (trace) {
        void* warm[1];
        backtrace(warm, 1);
        gTracedThread = long(::gettid());
        gMallocHook.store(&TraceAllocation);
    }
    uint64_t counted = 0, mallocs = 0, fileCalls = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const uint64_t mallocsBefore = gMallocs.load();
        const uint64_t filesBefore = file_call_counter::gMainFileCalls.load();
        const double before = ThreadSeconds();
        const bool talked = playUntil(Talks() + kCountedTalks, frames);
        seconds += ThreadSeconds() - before;
        mallocs += gMallocs.load() - mallocsBefore;
        fileCalls += file_call_counter::gMainFileCalls.load() - filesBefore;
        counted += uint64_t(frames);
        if (!talked) {
            state.SkipWithError("the keeper stopped talking");
            break;
        }
    }
    gMallocHook.store(nullptr);
    const double perFrame = counted ? 1.0 / double(counted) : 0.0;
    state.counters["frames"] = double(counted) / double(state.iterations());
    state.counters["allocs_per_frame"] = kCountsMallocs ? double(mallocs) * perFrame : -1.0;
    state.counters["file_calls_per_frame"] = kCountsFileCalls ? double(fileCalls) * perFrame : -1.0;
    state.counters["main_cpu_ms_per_frame"] = seconds * 1e3 * perFrame;
    GameEngine::Shutdown();
    RenderDevice::SetForceRecordingDevice(false);
    if (trace)
        PrintTraces();
}
BENCHMARK(BM_SampleTalk)->ArgName("gl")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    const SampleGameHome<> sampleGame("velmora-sampletalk-bench");
    file_call_counter::RecordMainThread();
    const std::string& home = sampleGame.GetFolder();
    const std::string game = home + "/game";
    if (home.empty() || !MakeTalkingGame(game)) {
        std::perror("SampleTalkBench: a temporary home and game");
        return 1;
    }
    UseGameFolder(game);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
