// Inflating 64 MB of 64 KB raw-deflate chunks: the job manager's workers
// against one thread running zlib inflate on the same chunks.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>
#include <zlib.h>

#include "core/thread/JobManager_Async.h"

namespace {

constexpr uint32_t kChunkSize = 64 * 1024;
constexpr int kChunkCount = 1024; // 64 MB

// Both roads read mPacked and write into the same mOut buffers, which are allocated once here so
// that no timed run pays for them. Chunk c always unpacks into mOut[c], so jobs on different
// chunks never share output. mFirstPlain keeps chunk 0 as it was before packing, for the
// comparison in main.
struct Corpus {
    std::vector<std::vector<uint8_t>> mPacked;
    std::vector<std::vector<uint8_t>> mOut;
    std::vector<uint8_t> mFirstPlain;

    Corpus()
    {
        // The fixed seed gives the same chunks on each run, so timings of separate runs stay
        // comparable.
        std::mt19937 random(1234);
        std::vector<uint8_t> plain(kChunkSize);
        for (int c = 0; c < kChunkCount; ++c) {
            // Text-like data: words from a small alphabet, compressing about 3:1.
            for (uint32_t i = 0; i < kChunkSize; ++i)
                plain[i] = (random() % 7 == 0) ? ' ' : static_cast<uint8_t>('a' + random() % 16);
            if (c == 0)
                mFirstPlain = plain;
            mPacked.push_back(Deflate(plain));
            mOut.emplace_back(kChunkSize);
        }
    }

    static std::vector<uint8_t> Deflate(const std::vector<uint8_t>& data)
    {
        z_stream stream{};
        // Negative window bits select raw deflate with a 32 KB window and no zlib header or
        // checksum. The inflating side has to pass -15 as well, or it would look for a header that
        // is not there.
        deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        // deflateBound needs the initialized stream, as the bound depends on its settings. A
        // buffer of that size lets one deflate call with Z_FINISH take the whole chunk, so no loop
        // is needed.
        std::vector<uint8_t> out(deflateBound(&stream, data.size()));
        stream.next_in = const_cast<Bytef*>(data.data());
        stream.avail_in = static_cast<uInt>(data.size());
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        deflate(&stream, Z_FINISH);
        out.resize(stream.total_out);
        deflateEnd(&stream);
        return out;
    }
};

// Built on the first call and then shared. Each benchmark calls this before its timed loop, which
// keeps the packing out of the measurement.
Corpus& GetCorpus()
{
    static Corpus corpus;
    return corpus;
}

bool InflateOneThread(Corpus& corpus)
{
    bool ok = true;
    for (int c = 0; c < kChunkCount; ++c) {
        z_stream stream{};
        inflateInit2(&stream, -15);
        stream.next_in = corpus.mPacked[c].data();
        stream.avail_in = static_cast<uInt>(corpus.mPacked[c].size());
        stream.next_out = corpus.mOut[c].data();
        stream.avail_out = kChunkSize;
        // A chunk counts only if its stream ended and filled exactly kChunkSize bytes. &= lets the
        // loop go on after a bad chunk, so the amount of work stays the same.
        ok &= inflate(&stream, Z_FINISH) == Z_STREAM_END && stream.total_out == kChunkSize;
        inflateEnd(&stream);
    }
    return ok;
}

// Queues one job per chunk, as many as Begin was told, then blocks in Wait for the combined
// result. The jobs work directly on the corpus buffers, so those must not be resized or freed
// before Wait returns.
bool InflateThroughJobs(Corpus& corpus, JobSet& set)
{
    set.Begin(kChunkCount);
    for (int c = 0; c < kChunkCount; ++c)
        set.AddInflateJob(corpus.mPacked[c].data(), static_cast<uint32_t>(corpus.mPacked[c].size()),
                          corpus.mOut[c].data(), kChunkSize);
    return set.Wait();
}

void BM_InflateOneThread(benchmark::State& state)
{
    Corpus& corpus = GetCorpus();
    for (auto _ : state)
        benchmark::DoNotOptimize(InflateOneThread(corpus));
    state.SetBytesProcessed(state.iterations() * int64_t(kChunkCount) * kChunkSize);
}
BENCHMARK(BM_InflateOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InflateJobManager(benchmark::State& state)
{
    Corpus& corpus = GetCorpus();
    // Declared before the set so that it is destroyed after it. The set is made once and reused by
    // each iteration.
    JobManager_Async manager;
    std::unique_ptr<JobSet> set(manager.CreateJobSet());
    for (auto _ : state)
        benchmark::DoNotOptimize(InflateThroughJobs(corpus, *set));
    state.SetBytesProcessed(state.iterations() * int64_t(kChunkCount) * kChunkSize);
    state.counters["workers"] = manager.GetWorkerCount();
}
// Wall time is what counts here: the inflating happens on the workers, and the calling thread's
// CPU time would leave it out.
BENCHMARK(BM_InflateJobManager)->Unit(benchmark::kMillisecond)->UseRealTime();

// Returns the fastest of five runs, since other load on the machine can only make a run slower.
// The start value of 1e9 seconds just has to exceed any real run.
template <class F>
double BestSeconds(F&& run)
{
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        auto start = std::chrono::steady_clock::now();
        run();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = seconds < best ? seconds : best;
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    // The headline figure, from one run of both on the same chunks.
    Corpus& corpus = GetCorpus();
    JobManager_Async manager;
    std::unique_ptr<JobSet> set(manager.CreateJobSet());
    bool jobsOk = true;
    double single = BestSeconds([&] { InflateOneThread(corpus); });
    // Has to come before the parallel runs, which write into the same mOut buffers.
    bool singleOk = std::memcmp(corpus.mOut[0].data(), corpus.mFirstPlain.data(), kChunkSize) == 0;
    double parallel = BestSeconds([&] { jobsOk &= InflateThroughJobs(corpus, *set); });
    jobsOk &= std::memcmp(corpus.mOut[0].data(), corpus.mFirstPlain.data(), kChunkSize) == 0;
    const double megabytes = double(kChunkCount) * kChunkSize / (1024.0 * 1024.0);
    const int cores = JobManager_Async::GetProcessorCount();
    std::printf("cores: %d  workers: %d\n", cores, manager.GetWorkerCount());
    std::printf("one thread:  %.1f ms  %.0f MB/s%s\n", single * 1e3, megabytes / single, singleOk ? "" : "  (FAILED)");
    std::printf("job manager: %.1f ms  %.0f MB/s%s\n", parallel * 1e3, megabytes / parallel,
                jobsOk ? "" : "  (FAILED)");
    // The aim grows with the cores up to eight: 4 cores give 0.7 x 4 = 2.8, while 8 or 16 give
    // 5.6.
    std::printf("speed-up: %.2fx  (%.2f per core, aim 0.7 x min(cores, 8) = %.1fx)\n", single / parallel,
                single / parallel / cores, 0.7 * (cores < 8 ? cores : 8));
    benchmark::Shutdown();
    return jobsOk && singleOk ? 0 : 1;
}
