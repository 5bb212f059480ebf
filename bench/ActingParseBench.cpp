// Acting directions parsed for an actor of a 200-actor map (the parser's
// test stage, acting/tests/DirectionStage.h, with 200 more actors): 10 000
// directions of the shapes writers use (moods with and without a modifier
// and an actor word, looks at actors, agents and two-word names, stops,
// pauses, silent lines, aliases, and words that fit nowhere), each iteration
// one direction. One shape in 20 is not accepted: a mood for an actor of the
// map who has no style guide, which is not tried as a load ("accepted"
// counts the others). Beside it the tokenizer alone on the same directions,
// and after the table the parse's time over the tokenizer's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "acting/directions/ActingCommand.h"
#include "acting/directions/DirectionWords.h"
#include "acting/tests/DirectionStage.h"
#include "core/thread/Thread.h"
#include "Install/EngineInstall.h"
#include "TimeRecordingReporter.h"

namespace {

constexpr int kActors = 200;
constexpr int kDirections = 10000;

acting_test::DirectionStage& Stage()
{
    static acting_test::DirectionStage* sStage = [] {
        Thread::RecordMainThread();
        RegisterEngineTypes<EngineLibrary::eActing>();
        return new acting_test::DirectionStage(kActors);
    }();
    return *sStage;
}

const std::vector<String>& Directions()
{
    static const std::vector<String> sDirections = [] {
        static constexpr const char* kShapes[] = {
            "angry",
            "very angry",
            "slightly, quiet",
            "Actor%d angry",
            "look at Actor%d",
            "look at guard",
            "looking towards lantern",
            "look at big boss",
            "stop",
            "stop looking",
            "stop angry",
            "pause 1.%d",
            "immediately",
            "s %d",
            "alias %d",
            "um, well, very bitterly cold",
            "Actor%d look at keeper",
            "finale-grim",
            "look cam",
            "act sad",
        };
        std::vector<String> directions;
        for (int i = 0; i < kDirections; ++i) {
            char text[64];
            std::snprintf(text, sizeof(text), kShapes[i % std::size(kShapes)], (i * 7) % kActors);
            directions.emplace_back(text);
        }
        return directions;
    }();
    return sDirections;
}

void BM_Parse(benchmark::State& state)
{
    Stage();
    const std::vector<String>& directions = Directions();
    const String keeper("Keeper");
    size_t next = 0;
    int accepted = 0;
    for (auto _ : state) {
        ActingCommand command;
        accepted += command.Parse(directions[next], keeper);
        next = (next + 1) % directions.size();
        benchmark::DoNotOptimize(command);
    }
    state.counters["accepted"] = double(accepted) / double(state.iterations());
}

void BM_TokenizeOnly(benchmark::State& state)
{
    const std::vector<String>& directions = Directions();
    std::vector<std::string_view> words;
    size_t next = 0;
    for (auto _ : state) {
        const String& text = directions[next];
        DirectionWords::Split(std::string_view(text.data(), text.size()), words);
        next = (next + 1) % directions.size();
        benchmark::DoNotOptimize(words.data());
    }
}

} // namespace

BENCHMARK(BM_Parse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TokenizeOnly)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // CPU time: the machine is shared.
    TimeRecordingReporter reporter(true, true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ratio = reporter.Ratio("BM_Parse", "BM_TokenizeOnly");
    if (ratio >= 0)
        std::printf("\nparse / tokenizer alone: %.1f\n", ratio);
    benchmark::Shutdown();
    return 0;
}
