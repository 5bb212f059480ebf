// The subtitles' frame update: 10 to 10 000 live subtitles, each on its own
// controller, half of them shown (contribution 1) and half hidden
// (contribution 0), updated once a frame by the periodic pass. Nothing
// crosses zero, so no event is sent: the cost is the pass itself. Counters:
// ns per subtitle per frame (a flat ratio per decade means the pass costs
// the same per subtitle), heap allocations per frame after a warm-up (0
// wanted; -1 where the sanitizers keep the allocator).
// After the table: the ns per subtitle at each decade over the one below.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "animation/controllers/PlaybackController.h"
#include "core/thread/Thread.h"
#include "Install/EngineInstall.h"
#include "localization/subtitles/Subtitle.h"
#include "MallocCounter.h"
#include "shell/Periodic.h"
#include "TimeRecordingReporter.h"

namespace {

void Install()
{
    static bool sDone = (Thread::RecordMainThread(), RegisterEngineTypes<EngineLibrary::eLocalization>(), true);
    (void)sDone;
}

struct Subtitles {
    explicit Subtitles(int count)
    {
        Install();
        for (int i = 0; i < count; ++i) {
            Ptr<PlaybackController> controller(PlaybackController::Create());
            controller->SetLength(10.0f);
            controller->SetContribution(i % 2 == 0 ? 1.0f : 0.0f);
            auto subtitle = std::make_unique<Subtitle>();
            subtitle->DisplayCommon(controller);
            mControllers.push_back(controller);
            mSubtitles.push_back(std::move(subtitle));
        }
    }
    ~Subtitles()
    {
        mSubtitles.clear();
        mControllers.clear();
        PlaybackController::DeleteUnreferenced();
    }

    std::vector<Ptr<PlaybackController>> mControllers;
    std::vector<std::unique_ptr<Subtitle>> mSubtitles;
};

void BM_SubtitleUpdate(benchmark::State& state)
{
    const int count = int(state.range(0));
    Subtitles subtitles(count);
    for (int i = 0; i < 10; ++i)
        Periodic::UpdateAll();
    MeasureFrames(state, [] { Periodic::UpdateAll(); });
    state.counters["subtitles"] = double(count);
    state.counters["ns_per_subtitle"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_SubtitleUpdate)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // CPU time: the machine is shared.
    TimeRecordingReporter reporter(true, true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int below = 10; below < 10000; below *= 10) {
        const std::string upper = std::to_string(below * 10);
        // Per subtitle: the time ratio over the count ratio of 10.
        const double ratio = reporter.Ratio("BM_SubtitleUpdate/" + upper, "BM_SubtitleUpdate/" + std::to_string(below));
        if (ratio >= 0)
            std::printf("ns per subtitle at %s / at %d: %.2f\n", upper.c_str(), below, ratio / 10.0);
    }
    benchmark::Shutdown();
    return 0;
}
