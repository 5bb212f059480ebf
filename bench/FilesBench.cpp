// Cipher throughput beside libcrypto's Blowfish ECB on the same bytes, and the
// cost of opening a file by name in a large folder.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <benchmark/benchmark.h>
#include <openssl/blowfish.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "core/codec/Blowfish.h"
#include "core/codec/EngineKey.h"
#include "core/thread/Thread.h"
#include "filesys/DirectoryPosix.h"
#include "filesys/FileInterface.h"
#include "filesys/FileSysBase.h"
#include "Platform/os/PosixFileSystem.h"

namespace {

// 64 MiB is 67,108,864 bytes: a multiple of the cipher's 8-byte block, so the OpenSSL loop ends
// exactly on a block edge, and small enough for the uint32_t length the engine's routines take.
constexpr size_t kBytes = 64u << 20;

std::vector<unsigned char>& Buffer()
{
    // Filled once, on first use, from a fixed seed, so every run starts from the same bytes. The
    // cipher benchmarks share this buffer and work in place, so each begins with what the one
    // before left.
    static std::vector<unsigned char> data = [] {
        std::vector<unsigned char> d(kBytes);
        uint32_t x = 12345;
        for (auto& b : d) {
            x = x * 1664525u + 1013904223u;
            // The top byte is taken because the low bits of such a generator repeat after short
            // periods.
            b = static_cast<unsigned char>(x >> 24);
        }
        return d;
    }();
    return data;
}

const char* Key()
{
    // The final 0 keeps a value already set in the environment, so a caller can supply another key
    // file.
    setenv("VELMORA_KEY_FILE", VELMORA_SOURCE_DIR "/tests/data/test.key", 0);
    return EngineKey::Get();
}

// Times either direction through a member pointer; the indirect call happens once per 64 MiB, so
// it adds nothing measurable. This function doesn't call Key() itself: main has done so before any
// benchmark runs.
void EngineCipher(benchmark::State& state, void (Blowfish::*routine)(void*, uint32_t) const)
{
    Blowfish bf;
    if (!bf.Initialize()) {
        state.SkipWithError("no engine key");
        return;
    }
    auto& data = Buffer();
    for (auto _ : state) {
        (bf.*routine)(data.data(), uint32_t(data.size()));
        // Makes the compiler treat the buffer as read here, so the writes can't be dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
    // The library multiplies this by the iterations and divides by the time. A megabyte is 1e6
    // bytes: an iteration of 0.5 s shows about 134 MB/s.
    state.counters["MB/s"] = benchmark::Counter(double(kBytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_EncryptBuffer(benchmark::State& state)
{
    EngineCipher(state, &Blowfish::EncryptBuffer);
}

void BM_DecryptBuffer(benchmark::State& state)
{
    EngineCipher(state, &Blowfish::DecryptBuffer);
}

void OpenSsl(benchmark::State& state, int direction)
{
    const char* key = Key();
    if (!key) {
        state.SkipWithError("no engine key");
        return;
    }
    BF_KEY bfKey;
    BF_set_key(&bfKey, int(std::string(key).size()), reinterpret_cast<const unsigned char*>(key));
    auto& data = Buffer();
    for (auto _ : state) {
        // The library call handles one block, so an iteration makes 8,388,608 calls where the
        // engine gets the whole buffer in one.
        for (size_t i = 0; i < data.size(); i += 8)
            BF_ecb_encrypt(data.data() + i, data.data() + i, &bfKey, direction);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
    state.counters["MB/s"] = benchmark::Counter(double(kBytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_OpenSSL_BF_ecb_encrypt(benchmark::State& state)
{
    OpenSsl(state, BF_ENCRYPT);
}

void BM_OpenSSL_BF_ecb_decrypt(benchmark::State& state)
{
    OpenSsl(state, BF_DECRYPT);
}

// A mounted folder of 10 000 small files, made once and removed at exit.
struct BigFolder {
    std::string posix;
    FileSysBase fs;
    // Owned here: made in the constructor, deleted in the destructor.
    DirectoryPosix* directory = nullptr;

    BigFolder()
    {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/velmora-bench-XXXXXX";
        posix = ::mkdtemp(pattern);
        // Names run from File_00000.dat to File_09999.dat, so the File_05000.dat the benchmarks
        // ask for lies in the middle.
        for (int i = 0; i < 10000; ++i) {
            char name[64];
            std::snprintf(name, sizeof(name), "/File_%05d.dat", i);
            int fd = ::open((posix + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd >= 0) {
                (void)!::write(fd, "data", 4);
                ::close(fd);
            }
        }
        // The directory is set up only after all the files are written.
        directory = new DirectoryPosix;
        directory->Init(PosixFileSystem::ToEngineFolder(posix), false, 0);
        fs.AddDirectory(directory, false);
    }
    ~BigFolder()
    {
        delete directory;
        PosixFileSystem::RemoveTree(posix);
    }
};

BigFolder& Folder()
{
    // Built on the first call, so a run filtered to the ciphers never creates the files.
    static BigFolder folder;
    return folder;
}

void OpenByName(benchmark::State& state, const char* name)
{
    // Fetched before the loop, which keeps building the folder out of the measured time.
    BigFolder& folder = Folder();
    for (auto _ : state) {
        FileInterface* f = folder.fs.OpenFile(name, 2);
        if (!f) {
            state.SkipWithError("open failed");
            return;
        }
        folder.fs.CloseFile(f);
    }
}

// The exact on-disk spelling, and a lower-cased one that goes through the listing.
void BM_OpenFile_10000_ExactCase(benchmark::State& state)
{
    OpenByName(state, "File_05000.dat");
}

void BM_OpenFile_10000_OtherCase(benchmark::State& state)
{
    OpenByName(state, "file_05000.dat");
}

} // namespace

BENCHMARK(BM_OpenFile_10000_ExactCase)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenFile_10000_OtherCase)->Unit(benchmark::kMicrosecond);
// Each cipher runs for at least a second, and each engine routine is followed by its OpenSSL
// counterpart.
BENCHMARK(BM_EncryptBuffer)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_OpenSSL_BF_ecb_encrypt)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DecryptBuffer)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_OpenSSL_BF_ecb_decrypt)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Prints the engine/OpenSSL throughput ratio after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // Wall-clock rate: 10 iterations in 2 s give 67,108,864 * 10 / 2 / 1e6, about 335.5
            // MB/s.
            const double rate =
                run.iterations ? double(kBytes) * double(run.iterations) / run.real_accumulated_time / 1e6 : 0;
            // The full name can carry suffixes such as the minimum time, so the tests below match
            // only its start. If a name is reported more than once, the last rate stays.
            const std::string name = run.benchmark_name();
            if (name.find("BM_EncryptBuffer") == 0)
                mEngine[0] = rate;
            if (name.find("BM_DecryptBuffer") == 0)
                mEngine[1] = rate;
            if (name.find("BM_OpenSSL_BF_ecb_encrypt") == 0)
                mOpenSsl[0] = rate;
            if (name.find("BM_OpenSSL_BF_ecb_decrypt") == 0)
                mOpenSsl[1] = rate;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const char* what[2] = {"encrypt", "decrypt"};
        // Rates start at 0, so a pair with one half filtered out prints no line and nothing is
        // divided by zero.
        for (int i = 0; i < 2; ++i)
            if (mEngine[i] > 0 && mOpenSsl[i] > 0)
                std::printf("Blowfish %s: engine %.1f MB/s, OpenSSL %.1f MB/s, ratio %.2f\n", what[i], mEngine[i],
                            mOpenSsl[i], mEngine[i] / mOpenSsl[i]);
    }

private:
    // Index 0 is encrypt and 1 is decrypt, in the order of the labels in Finalize.
    double mEngine[2] = {0, 0};
    double mOpenSsl[2] = {0, 0};
};

int main(int argc, char** argv)
{
    Thread::RecordMainThread();
    // Called for its effect on the environment; the result is not needed here.
    Key();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
