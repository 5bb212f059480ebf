// Reads every entry of a 64 MB zip through the engine (a mounted folder, its
// zip directory, FileZip) beside minizip used directly on the same file, and
// prints the engine / direct time ratio after the table.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unzip.h>
#include <zip.h>

#include "core/thread/Thread.h"
#include "filesys/DirectoryPosix.h"
#include "filesys/DirectoryZip.h"
#include "filesys/FileInterface.h"
#include "filesys/FileSysBase.h"

namespace {

// Generates a zip of mixed stored and deflated entries, then times two ways of reading all of it
// into memory. Both benchmarks share the one archive from Zip(), open it before their clock starts
// and reuse a buffer sized for its largest entry, so a pass covers opening, reading and closing
// the entries. Each leaves its seconds per pass in a global, and main divides the two once the
// benchmarks have run. Uncompressed, the entries come to 95 131 648 bytes.
constexpr int kStoredEntries = 32;
constexpr int kStoredBytes = 1400000; // noise, stored
constexpr int kDeflatedEntries = 48;
constexpr int kDeflatedBytes = 1 << 20; // words, deflated about 3:1

std::string MakeTempDir()
{
    // mkdtemp overwrites the X's in place, so this must be a writable array and not a pointer to a
    // literal.
    char path[] = "/tmp/zip-bench-XXXXXX";
    const char* made = ::mkdtemp(path);
    return made ? made : "/tmp";
}

// The zip, made once in a temporary folder that goes with it.
struct BenchZip {
    // Members are initialised in the order declared, so dir must stay ahead of path, which is
    // built from it.
    std::string dir = MakeTempDir();
    std::string path = dir + "/bench.zip";
    int64_t uncompressedBytes = 0;
    int largestEntry = 0;

    BenchZip()
    {
        // The fixed seed gives the same words and noise on each run, which keeps results
        // comparable between runs.
        std::mt19937 rng(7);
        std::vector<std::string> words;
        // 2000 words of 3 to 10 letters. Drawing the text from so small a vocabulary makes it
        // repeat, which is what lets deflate shrink it.
        for (int i = 0; i < 2000; ++i) {
            std::string w;
            for (int n = 3 + int(rng() % 8); n > 0; --n)
                w += char('a' + rng() % 26);
            words.push_back(w);
        }
        zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
        std::vector<char> data;
        for (int i = 0; i < kStoredEntries + kDeflatedEntries; ++i) {
            // Two of each five entries are stored, so the two kinds alternate through the archive
            // instead of forming two blocks.
            const bool stored = i % 5 < 2; // 32 of the 80
            data.clear();
            if (stored) {
                data.resize(kStoredBytes);
                for (char& c : data)
                    c = char(rng());
            } else {
                // The last word usually runs past the target, and the resize below cuts the text
                // to exactly kDeflatedBytes.
                while (int(data.size()) < kDeflatedBytes) {
                    const std::string& w = words[rng() % words.size()];
                    data.insert(data.end(), w.begin(), w.end());
                    data.push_back(' ');
                }
                data.resize(kDeflatedBytes);
            }
            const std::string name = "folder" + std::to_string(i % 4) + "/entry" + std::to_string(i) + ".bin";
            // Method 0 stores the bytes as they are. The final 0 leaves zip64 off, which entries
            // this far below 4 GB do not need.
            zipOpenNewFileInZip64(zip, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, stored ? 0 : Z_DEFLATED,
                                  stored ? 0 : Z_DEFAULT_COMPRESSION, 0);
            zipWriteInFileInZip(zip, data.data(), unsigned(data.size()));
            zipCloseFileInZip(zip);
            uncompressedBytes += int64_t(data.size());
            // Ends up as 1 400 000, the stored size, since a deflated entry holds only 1 048 576
            // bytes.
            largestEntry = std::max(largestEntry, int(data.size()));
        }
        // Closing writes the central directory, without which a reader could not list the entries.
        zipClose(zip, nullptr);
    }
    ~BenchZip()
    {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

// Seconds per pass of the last run of each benchmark, for the ratio.
double gEngineSeconds = 0;
// Either value stays 0 if its benchmark is filtered out or stops early, and main then prints no
// ratio.
double gDirectSeconds = 0;

// Wall-clock time since start, averaged over the iterations; gives 0 instead of dividing by zero
// when none ran.
double SecondsPerPass(std::chrono::steady_clock::time_point start, const benchmark::State& state)
{
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return state.iterations() ? elapsed.count() / double(state.iterations()) : 0;
}

// Built on the first call and destroyed at program exit. main makes that call, so generating the
// archive falls outside both benchmarks.
BenchZip& Zip()
{
    static BenchZip zip;
    return zip;
}

void BM_ZipReadAllThroughEngine(benchmark::State& state)
{
    BenchZip& z = Zip();
    FileSysBase fs;
    DirectoryPosix folder;
    String path(z.dir + "/");
    folder.Init(path, false, 0);
    fs.AddDirectory(&folder, false);
    folder.MountArchives();
    // The temporary folder holds only bench.zip, so the first child should be its directory; the
    // cast gives null for no child or another type.
    auto* zip = dynamic_cast<DirectoryZip*>(folder.GetChildren().empty() ? nullptr : folder.GetChildren()[0]);
    if (!zip || zip->GetEntries().empty()) {
        state.SkipWithError("the zip did not mount");
        return;
    }
    std::vector<char> buffer(size_t(z.largestEntry));
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        int64_t total = 0;
        for (const auto& entry : zip->GetEntries()) {
            FileInterface* file = zip->OpenFile(entry.first, FileInterface::eModeRead);
            total += file->Read(buffer.data(), file->GetSize());
            zip->CloseFile(file);
        }
        benchmark::DoNotOptimize(total);
    }
    gEngineSeconds = SecondsPerPass(start, state);
    state.SetBytesProcessed(int64_t(state.iterations()) * z.uncompressedBytes);
    // folder is declared after fs and therefore destroyed first, so it is taken out while both
    // still exist.
    fs.RemoveDirectory(&folder);
}
BENCHMARK(BM_ZipReadAllThroughEngine)->Unit(benchmark::kMillisecond);

void BM_ZipReadAllWithMinizip(benchmark::State& state)
{
    BenchZip& z = Zip();
    // Opened once outside the loop, matching the engine side, where mounting is not timed either.
    unzFile zip = unzOpen64(z.path.c_str());
    std::vector<char> buffer(size_t(z.largestEntry));
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        int64_t total = 0;
        // Leaves the loop on any result but UNZ_OK, which includes the normal end of the list.
        for (int r = unzGoToFirstFile(zip); r == UNZ_OK; r = unzGoToNextFile(zip)) {
            unz_file_info64 info;
            // Only the uncompressed size is wanted, so the name, extra field and comment buffers
            // are null.
            unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0);
            unzOpenCurrentFile(zip);
            total += unzReadCurrentFile(zip, buffer.data(), unsigned(info.uncompressed_size));
            unzCloseCurrentFile(zip);
        }
        benchmark::DoNotOptimize(total);
    }
    gDirectSeconds = SecondsPerPass(start, state);
    state.SetBytesProcessed(int64_t(state.iterations()) * z.uncompressedBytes);
    unzClose(zip);
}
BENCHMARK(BM_ZipReadAllWithMinizip)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Thread::RecordMainThread();
    std::error_code ignored;
    const double zipMegabytes = double(std::filesystem::file_size(Zip().path, ignored)) / 1e6;
    benchmark::RunSpecifiedBenchmarks();
    // Above 1 means the engine is slower: 2.00x is twice minizip's time per pass.
    if (gEngineSeconds > 0 && gDirectSeconds > 0)
        std::printf("\nzip of %.1f MB, %.1f MB inflated: engine / direct minizip %.2fx\n", zipMegabytes,
                    double(Zip().uncompressedBytes) / 1e6, gEngineSeconds / gDirectSeconds);
    benchmark::Shutdown();
    return 0;
}
