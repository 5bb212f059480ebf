#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

// Console output as usual, and each benchmark's time per iteration kept by
// name so a program can print engine/standard ratios after the table. With
// keepFastest, repeated runs of a benchmark keep their shortest time (on a
// busy machine the least disturbed one).
class TimeRecordingReporter : public benchmark::ConsoleReporter {
public:
    explicit TimeRecordingReporter(bool cpuTime = false, bool keepFastest = false)
        : mbCpuTime(cpuTime), mbKeepFastest(keepFastest)
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations <= 0)
                continue;
            const double time = mbCpuTime ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime();
            const auto [it, added] = mTimes.emplace(run.benchmark_name(), time);
            if (!added && (!mbKeepFastest || time < it->second))
                it->second = time;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // ours / theirs, or a negative value when either did not run.
    double Ratio(const std::string& ours, const std::string& theirs) const
    {
        const auto a = mTimes.find(ours);
        const auto b = mTimes.find(theirs);
        if (a == mTimes.end() || b == mTimes.end() || b->second <= 0)
            return -1.0;
        return a->second / b->second;
    }

    const std::map<std::string, double>& Times() const { return mTimes; }

    struct RatioRow {
        const char* mpOurs;
        const char* mpTheirs;
        const char* mpLabel;
    };
    // One line "label: ours / theirs" for each row whose two benchmarks ran.
    void PrintRatios(std::initializer_list<RatioRow> rows) const
    {
        for (const RatioRow& row : rows) {
            const double ratio = Ratio(row.mpOurs, row.mpTheirs);
            if (ratio >= 0)
                std::printf("%s: %.2f\n", row.mpLabel, ratio);
        }
    }

    // The whole main of a benchmark that only reports its ratios.
    static int RunAndPrintRatios(int argc, char** argv, std::initializer_list<RatioRow> rows)
    {
        benchmark::Initialize(&argc, argv);
        TimeRecordingReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.PrintRatios(rows);
        benchmark::Shutdown();
        return 0;
    }

    // The whole main of a benchmark run at 10, 100, 1 000 and 10 000 agents
    // (arguments of `name`), on CPU time (the machine is shared): after the
    // table, the cost per agent of each decade over the one below.
    static int RunAndPrintDecadeCosts(int argc, char** argv, const std::string& name)
    {
        benchmark::Initialize(&argc, argv);
        TimeRecordingReporter reporter(true, true);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        std::printf("\n");
        const int counts[] = {10, 100, 1000, 10000};
        for (int i = 1; i < 4; ++i) {
            const double ratio =
                reporter.Ratio(name + "/" + std::to_string(counts[i]), name + "/" + std::to_string(counts[i - 1]));
            if (ratio >= 0)
                std::printf("cost per agent, %d agents over %d: %.2f\n", counts[i], counts[i - 1], ratio / 10.0);
        }
        benchmark::Shutdown();
        return 0;
    }

private:
    bool mbCpuTime;
    bool mbKeepFastest;
    std::map<std::string, double> mTimes;
};
