// Archive reads: sequential and random reads of a 64 MB chunked member beside single-threaded
// zlib inflate of the same chunks, and name lookup among 50 000 entries.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/thread/Thread.h"
#include "filesys/DirectoryPosix.h"
#include "filesys/FileInterface.h"
#include "filesys/FilePosix.h"
#include "filesys/FileSysBase.h"
#include "filesys/KVArchive.h"
#include "Platform/PosixFileSystem.h"

namespace {

// 64 << 20 is 67,108,864 bytes, which still fits the int that Seek and Read take.
constexpr int kMemberBytes = 64 << 20;

// Folders made by the run, removed when it ends.
std::vector<std::string>& TempDirs()
{
    // Allocated once and not deleted, so the list outlives static destruction and is usable at any
    // point of the run.
    static auto* dirs = new std::vector<std::string>();
    return *dirs;
}

std::string MakeTempDir()
{
    // mkdtemp writes the folder's real name over the six X characters, so this has to be a
    // writable array and not a pointer to a literal.
    char path[] = "/tmp/archive-bench-XXXXXX";
    const char* made = ::mkdtemp(path);
    // Null means that no folder was made. Every archive here needs one, so the run ends at once
    // with a failure code.
    if (!made) {
        std::perror("ArchiveBench: a temporary folder");
        std::exit(1);
    }
    // made points into the local array; the list and the returned string each take their own copy
    // before it goes away.
    TempDirs().push_back(made);
    return made;
}

// The error_code overload reports a failed removal instead of throwing, so one stubborn folder
// does not keep the rest from being tried. Clearing the list makes a second call do nothing.
void RemoveTempDirs()
{
    for (const std::string& dir : TempDirs()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    TempDirs().clear();
}

// Compressible bytes: words from a small vocabulary with random numbers.
void WriteSource(const std::string& path, int bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    // A fixed seed gives the same text in every run, so timings of different runs compare the same
    // data.
    std::mt19937 rng(1);
    static const char* words[] = {"actor ", "walk ", "talk ", "chore ", "scene ", "light ", "mesh ", "\n"};
    std::string text;
    // The last word may carry the text past the wanted length; the write below takes exactly that
    // many bytes, which the loop guarantees are there.
    while (int(text.size()) < bytes) {
        text += words[rng() % 8];
        if (rng() % 4 == 0)
            text += std::to_string(rng() % 100000) + " ";
    }
    std::fwrite(text.data(), 1, size_t(bytes), f);
    std::fclose(f);
}

// The writer opens queued files through the mounted directory of their folder.
void MountForQueueing(const std::string& dir)
{
    // One file system serves all calls, and each call adds one more directory to it. Neither
    // object is deleted here, so the mounts last until the process ends.
    static FileSysBase* fileSys = new FileSysBase;
    auto* directory = new DirectoryPosix;
    directory->Init(String(PosixFileSystem::ToEngineFolder(dir)), false, 0);
    fileSys->AddDirectory(directory, false);
}

// The order of the steps matters: the source is written and its folder mounted before queueing,
// and the archive is built before it is opened for reading. dir is set by its initializer, so the
// constructor body can already use it.
struct BigArchive {
    std::string dir = MakeTempDir();
    KVArchive archive;
    FileInterface* member = nullptr;
    BigArchive()
    {
        WriteSource(dir + "/big.bin", kMemberBytes);
        MountForQueueing(dir);
        KVArchive writer;
        writer.SetName(String(dir + "/big.kvarch"));
        writer.SetDataMode(2);
        // The second argument is the folder part of the path, and the member is later opened by
        // what remains of it, big.bin.
        writer.QueueFile(String(dir + "/big.bin"), String(dir + "/"), false);
        writer.BuildFromQueue(nullptr);
        archive.Open(String(dir + "/big.kvarch"));
        member = archive.OpenFile("big.bin", FileInterface::eModeRead);
    }
};

// The first caller pays for writing and building the archive. The benchmarks call this ahead of
// their timed loops, so that cost stays out of the results.
BigArchive& Big()
{
    static BigArchive* big = new BigArchive;
    return *big;
}

void BM_ChunkedSequentialRead(benchmark::State& state)
{
    BigArchive& big = Big();
    std::vector<char> buffer(kMemberBytes);
    for (auto _ : state) {
        // The read leaves the position at the end, so each iteration must rewind to read the whole
        // member again.
        big.member->Seek(0, 0);
        benchmark::DoNotOptimize(big.member->Read(buffer.data(), kMemberBytes));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kMemberBytes);
    state.counters["cores"] = double(std::thread::hardware_concurrency());
}
// Wall time is the measure, since CPU time of the calling thread would leave out work done on
// other threads.
BENCHMARK(BM_ChunkedSequentialRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same chunks inflated one after another on this thread: the baseline for the ratio.
void BM_SingleThreadInflate(benchmark::State& state)
{
    BigArchive& big = Big();
    const int chunk = big.archive.GetChunkSizeKB() * 1024;
    std::vector<std::vector<unsigned char>> stored;
    FilePosix file;
    // The compressed chunks are loaded into memory before timing starts, so the loop measures
    // inflate without file reads. They lie back to back from the data base, so one seek and the
    // list of sizes are enough to find them all.
    file.Open(String(big.dir + "/big.kvarch"), FileInterface::eModeRead, 0);
    file.Seek(big.archive.GetDataBase(), 0);
    for (uint32_t size : big.archive.GetChunkSizes()) {
        stored.emplace_back(size);
        file.Read(stored.back().data(), int(size));
    }
    file.Close();
    std::vector<unsigned char> out(static_cast<size_t>(chunk));
    for (auto _ : state) {
        for (const auto& s : stored) {
            // Zeroed allocator fields make zlib use its default allocation functions.
            z_stream z{};
            // Negative window bits select raw deflate with a 32 KB window: no zlib header or
            // checksum is expected around a chunk.
            inflateInit2(&z, -15);
            z.next_in = const_cast<unsigned char*>(s.data());
            z.avail_in = uInt(s.size());
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            // The whole input is present and the output holds a full chunk, so a single Z_FINISH
            // call can complete it. The next chunk overwrites the same buffer.
            benchmark::DoNotOptimize(inflate(&z, Z_FINISH));
            inflateEnd(&z);
        }
    }
    // Counts inflated bytes, not stored ones, so the rate can be set beside that of the sequential
    // read.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stored.size()) * chunk);
}
BENCHMARK(BM_SingleThreadInflate)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ChunkedRandom4K(benchmark::State& state)
{
    BigArchive& big = Big();
    std::mt19937 rng(9);
    // state.range(0): the span the reads fall in; a small span stays in the chunk cache.
    const int span = int(state.range(0));
    char buffer[4096];
    for (auto _ : state) {
        // Subtracting the read size keeps each read inside the span: for 61,440 bytes the offsets
        // run from 0 to 57,343, and the last read ends just short of the span.
        big.member->Seek(int(rng() % uint32_t(span - 4096)), 0);
        benchmark::DoNotOptimize(big.member->Read(buffer, 4096));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 4096);
}
BENCHMARK(BM_ChunkedRandom4K)->Arg(60 << 10)->Arg(kMemberBytes);

// The floor for a 4 KB read: a plain copy from memory at random offsets, with the cost of drawing
// the offset included as above.
void BM_Memcpy4K(benchmark::State& state)
{
    std::vector<char> from(64 << 10), to(4096);
    std::mt19937 rng(9);
    for (auto _ : state) {
        // The largest offset is 59,999, and 59,999 + 4,096 = 64,095 stays within the 65,536 source
        // bytes.
        std::memcpy(to.data(), from.data() + rng() % 60000, 4096);
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 4096);
}
BENCHMARK(BM_Memcpy4K);

void BM_LookupAmong50000(benchmark::State& state)
{
    // The library may call this function several times while it settles on an iteration count; the
    // static keeps the 50 000 files from being made again each time.
    static KVArchive* archive = [] {
        const std::string dir = MakeTempDir();
        MountForQueueing(dir);
        auto* a = new KVArchive;
        a->SetName(String(dir + "/names.kvarch"));
        for (int i = 0; i < 50000; ++i) {
            const std::string path = dir + "/file_" + std::to_string(i) + ".prop";
            // Opened and closed without a write: the members are empty, since only their names
            // matter here.
            FILE* f = std::fopen(path.c_str(), "wb");
            std::fclose(f);
            a->QueueFile(String(path), String(dir + "/"), false);
        }
        a->BuildFromQueue(nullptr);
        return a;
    }();
    std::mt19937 rng(3);
    for (auto _ : state) {
        // Files are queued in lower case and asked for in upper case, so the lookup has to ignore
        // case. The index is below 50 000, so each name drawn has a queued counterpart. Building
        // the name is part of the measured time.
        const String name("FILE_" + std::to_string(rng() % 50000) + ".PROP");
        FileInterface* file = archive->OpenFile(name, FileInterface::eModeRead);
        benchmark::DoNotOptimize(file);
        file->Close();
    }
}
BENCHMARK(BM_LookupAmong50000)->Unit(benchmark::kMicrosecond);

} // namespace

// The archive writes its notes on the console, which only the main thread may use.
int main(int argc, char** argv)
{
    // Must come before the benchmarks, which build the archives and so cause console output.
    Thread::RecordMainThread();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The archives stay open; their files go with the folders all the same.
    RemoveTempDirs();
    return 0;
}
