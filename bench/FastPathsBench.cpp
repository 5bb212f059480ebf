// The allocation and hashing fast paths beside the best general allocators,
// in one run: a size-class pool ("Block40") and the string allocator against
// glibc, mimalloc and jemalloc on 1, 2, 4 and 8 threads, as alloc/free pairs
// and as producer-consumer pairs whose blocks are freed on the other thread;
// String churn against std::string; Symbol of 8, 32 and 256 bytes against the
// bytes per cycle of its method on a long text. A table of the figures side
// by side follows the usual output. Each benchmark runs five times (unless
// --benchmark_repetitions says otherwise) and the table keeps the fastest.
//
// mimalloc and jemalloc are opened with dlopen, privately, so glibc stays the
// process allocator (std::string and the engine heap keep using it); glibc is
// called through __libc_malloc. jemalloc needs more static TLS than a dlopen
// gets by default, so the program restarts itself once with the glibc tunable
// that provides it.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/memory/BlockPool.h"
#include "core/memory/StringAllocator.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "core/thread/CpuRelax.h"
#include "TextChurn.h"
#include "TimeRecordingReporter.h"

extern "C" void* __libc_malloc(size_t size);
extern "C" void __libc_free(void* p);

namespace {

char** gArgv;

using AllocFn = void* (*)(size_t);
using FreeFn = void (*)(void*);

struct Allocator {
    const char* mName;
    AllocFn mAlloc;
    FreeFn mFree;
};

BlockPool* Pool40()
{
    static BlockPool* const pool = BlockPool::GetPoolForSize(40);
    return pool;
}

void* PoolAlloc(size_t)
{
    return Pool40()->Alloc(40);
}
void PoolFree(void* p)
{
    Pool40()->Free(p);
}
void* StringBufferAlloc(size_t n)
{
    return StringAllocator::Alloc(n);
}
void StringBufferFree(void* p)
{
    StringAllocator::Free(p);
}

// Null entries when the library is not installed.
Allocator gMimalloc{"mimalloc", nullptr, nullptr};
Allocator gJemalloc{"jemalloc", nullptr, nullptr};

void OpenAllocators()
{
    if (void* mi = dlopen("libmimalloc.so.2", RTLD_NOW | RTLD_LOCAL)) {
        gMimalloc.mAlloc = reinterpret_cast<AllocFn>(dlsym(mi, "mi_malloc"));
        gMimalloc.mFree = reinterpret_cast<FreeFn>(dlsym(mi, "mi_free"));
    }
    if (void* je = dlopen("libjemalloc.so.2", RTLD_NOW | RTLD_LOCAL)) {
        gJemalloc.mAlloc = reinterpret_cast<AllocFn>(dlsym(je, "malloc"));
        gJemalloc.mFree = reinterpret_cast<FreeFn>(dlsym(je, "free"));
    } else if (!std::getenv("VELMORA_BENCH_RESTARTED") && std::strstr(dlerror(), "static TLS")) {
        // Restart with room for jemalloc's thread-local block.
        std::string tunables = "glibc.rtld.optional_static_tls=16384";
        if (const char* old = std::getenv("GLIBC_TUNABLES"))
            tunables = std::string(old) + ":" + tunables;
        setenv("GLIBC_TUNABLES", tunables.c_str(), 1);
        setenv("VELMORA_BENCH_RESTARTED", "1", 1);
        static char self[] = "/proc/self/exe";
        std::vector<char*> args;
        args.push_back(self);
        for (char** a = gArgv + 1; *a; ++a)
            args.push_back(*a);
        args.push_back(nullptr);
        execve(self, args.data(), environ);
    }
}

// Sizes of string buffers: 17 to 200 bytes, as texts of 16 to 199 characters.
inline size_t TextSize(uint32_t i)
{
    return 17 + (i * 37) % 184;
}

// Each thread allocates a block and frees it at once.
void Pairs(benchmark::State& state, Allocator a, bool strings)
{
    uint32_t i = static_cast<uint32_t>(state.thread_index()) * 7919;
    for (auto _ : state) {
        void* p = a.mAlloc(strings ? TextSize(++i) : 40);
        benchmark::DoNotOptimize(p);
        a.mFree(p);
    }
}

// Single-producer single-consumer rings, one per pair of threads.
struct alignas(64) Ring {
    static constexpr uint32_t kSize = 1024;
    alignas(64) std::atomic<uint32_t> mHead{0};
    alignas(64) std::atomic<uint32_t> mTail{0};
    alignas(64) void* mSlots[kSize];
};
Ring gRings[4];

inline void Wait(int& spins)
{
    if (++spins < 64)
        CpuRelax();
    else
        std::this_thread::yield();
}

// Even threads allocate and hand the block over; odd threads free what their
// partner handed over. The time is per block, as each thread sees it.
void ProducerConsumer(benchmark::State& state, Allocator a, bool strings)
{
    Ring& ring = gRings[state.thread_index() / 2];
    const bool producer = state.thread_index() % 2 == 0;
    uint32_t i = static_cast<uint32_t>(state.thread_index()) * 7919;
    for (auto _ : state) {
        int spins = 0;
        if (producer) {
            void* p = a.mAlloc(strings ? TextSize(++i) : 40);
            std::memset(p, 1, 16);
            const uint32_t head = ring.mHead.load(std::memory_order_relaxed);
            while (head - ring.mTail.load(std::memory_order_acquire) == Ring::kSize)
                Wait(spins);
            ring.mSlots[head % Ring::kSize] = p;
            ring.mHead.store(head + 1, std::memory_order_release);
        } else {
            const uint32_t tail = ring.mTail.load(std::memory_order_relaxed);
            while (ring.mHead.load(std::memory_order_acquire) == tail)
                Wait(spins);
            void* p = ring.mSlots[tail % Ring::kSize];
            ring.mTail.store(tail + 1, std::memory_order_release);
            a.mFree(p);
        }
    }
}

// A minimal standard allocator over one of the allocators, for the strings.
template <Allocator* A>
struct Adapter {
    using value_type = char;
    template <class U>
    struct rebind {
        using other = Adapter;
    };
    char* allocate(size_t n) { return static_cast<char*>(A->mAlloc(n)); }
    void deallocate(char* p, size_t) { A->mFree(p); }
    friend bool operator==(const Adapter&, const Adapter&) { return true; }
};
using MiString = std::basic_string<char, std::char_traits<char>, Adapter<&gMimalloc>>;
using JeString = std::basic_string<char, std::char_traits<char>, Adapter<&gJemalloc>>;

const char* const kNames[] = {
    "Adv_Dock",                                                                                       // 8
    "Adv_HarborDock_Sailor_Idle_Loop1",                                                               // 32
    "Adv_HarborDock_Sailor_Idle_Loop1_Adv_HarborDock_Sailor_Idle_Loop1_Adv_HarborDock_Sailor_Idle_Lo" // 256
    "op1_Adv_HarborDock_Sailor_Idle_Loop1_Adv_HarborDock_Sailor_Idle_Loop1_Adv_HarborDock_Sailor_Idle_"
    "Loop1_Adv_HarborDock_Sailor_Idle_Loop1_Adv_HarborDock_Sailor_Idl",
};

void SymbolOf(benchmark::State& state)
{
    const char* name = kNames[state.range(0)];
    for (auto _ : state) {
        benchmark::DoNotOptimize(name);
        Symbol s(name);
        benchmark::DoNotOptimize(s);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::strlen(name)));
}

// The slicing tables on the same names, for the choice of method.
void SymbolByTables(benchmark::State& state)
{
    const char* name = kNames[state.range(0)];
    for (auto _ : state) {
        benchmark::DoNotOptimize(name);
        benchmark::DoNotOptimize(CRC64LoweredTextWith(CRC64Method::eTables, 0, name));
    }
}

// The same method on a long name: its rate once the per-name costs vanish.
void SymbolLimit(benchmark::State& state)
{
    static const std::string text = [] {
        std::string t;
        while (t.size() < 65536)
            t += kNames[1];
        return t;
    }();
    for (auto _ : state) {
        const char* p = text.c_str();
        benchmark::DoNotOptimize(p);
        benchmark::DoNotOptimize(Symbol(p));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

struct Row {
    const char* mWorkload;
    bool mbStrings;
    bool mbProducer;
};
const Row kRows[] = {
    {"pool40 pairs", false, false},
    {"pool40 producer-consumer", false, true},
    {"string buffers pairs", true, false},
    {"string buffers producer-consumer", true, true},
};

std::string Name(const Row& row, const char* allocator)
{
    return std::string(row.mWorkload) + "/" + allocator;
}

void Register()
{
    const Allocator pool{"engine", PoolAlloc, PoolFree};
    const Allocator strings{"engine", StringBufferAlloc, StringBufferFree};
    const Allocator glibc{"glibc", __libc_malloc, __libc_free};
    for (const Row& row : kRows) {
        for (const Allocator& a : {row.mbStrings ? strings : pool, glibc, gMimalloc, gJemalloc}) {
            if (!a.mAlloc)
                continue;
            auto* b = benchmark::RegisterBenchmark(Name(row, a.mName).c_str(),
                                                   row.mbProducer ? ProducerConsumer : Pairs, a, row.mbStrings);
            for (int threads : {1, 2, 4, 8}) {
                if (!row.mbProducer || threads > 1)
                    b->Threads(threads);
            }
            b->UseRealTime();
        }
    }
    benchmark::RegisterBenchmark("String churn/engine", TextChurn<String>);
    benchmark::RegisterBenchmark("String churn/glibc", TextChurn<std::string>);
    if (gMimalloc.mAlloc)
        benchmark::RegisterBenchmark("String churn/mimalloc", TextChurn<MiString>);
    if (gJemalloc.mAlloc)
        benchmark::RegisterBenchmark("String churn/jemalloc", TextChurn<JeString>);
    benchmark::RegisterBenchmark("Symbol", SymbolOf)->Arg(0)->Arg(1)->Arg(2);
    benchmark::RegisterBenchmark("Symbol tables", SymbolByTables)->Arg(0)->Arg(1)->Arg(2);
    benchmark::RegisterBenchmark("Symbol limit", SymbolLimit);
}

double Time(const TimeRecordingReporter& r, const std::string& name)
{
    const auto it = r.Times().find(name);
    return it == r.Times().end() ? -1.0 : it->second;
}

void PrintCell(double ns)
{
    if (ns < 0)
        std::printf(" %9s", "-");
    else
        std::printf(" %9.2f", ns);
}

void PrintRatio(double a, double b)
{
    if (a < 0 || b <= 0)
        std::printf(" %9s", "-");
    else
        std::printf(" %9.2f", a / b);
}

// The first line of /proc/loadavg without its newline; "?" when it cannot be opened.
std::string LoadAverage()
{
    char line[64] = "?";
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (!std::fgets(line, sizeof line, f))
            line[0] = 0;
        std::fclose(f);
    }
    if (char* end = std::strchr(line, '\n'))
        *end = 0;
    return line;
}

void PrintTables(const TimeRecordingReporter& r, const std::string& loadBefore)
{
    std::printf("\nLoad average before: %s  after: %s\n", loadBefore.c_str(), LoadAverage().c_str());
    std::printf("Fastest of the repetitions.");
    std::printf("\nNanoseconds per operation (alloc+free, or one block handed over), as each thread sees it:\n");
    std::printf("%-34s %3s %9s %9s %9s %9s %9s %9s\n", "workload", "thr", "engine", "glibc", "mimalloc", "jemalloc",
                "eng/mi", "eng/glibc");
    for (const Row& row : kRows) {
        for (int threads : {1, 2, 4, 8}) {
            if (row.mbProducer && threads == 1)
                continue;
            auto t = [&](const char* a) {
                return Time(r, Name(row, a) + "/real_time/threads:" + std::to_string(threads));
            };
            const double engine = t("engine");
            const double mi = t("mimalloc");
            const double glibc = t("glibc");
            std::printf("%-34s %3d", row.mWorkload, threads);
            PrintCell(engine);
            PrintCell(glibc);
            PrintCell(mi);
            PrintCell(t("jemalloc"));
            PrintRatio(engine, mi);
            PrintRatio(engine, glibc);
            std::printf("\n");
        }
    }
    std::printf("%-34s %3d", "String churn (String, std::string)", 1);
    PrintCell(Time(r, "String churn/engine"));
    PrintCell(Time(r, "String churn/glibc"));
    PrintCell(Time(r, "String churn/mimalloc"));
    PrintCell(Time(r, "String churn/jemalloc"));
    PrintRatio(Time(r, "String churn/engine"), Time(r, "String churn/mimalloc"));
    PrintRatio(Time(r, "String churn/engine"), Time(r, "String churn/glibc"));
    std::printf("\n");

    const double hz = benchmark::CPUInfo::Get().cycles_per_second;
    const double limitNs = Time(r, "Symbol limit");
    const double limit = limitNs > 0 ? 65536.0 / (limitNs * hz * 1e-9) : -1;
    std::printf("\nSymbol (cycles at the reported %.0f MHz; the limit is the same method over a 64 KiB name):\n",
                hz * 1e-6);
    std::printf("%6s %9s %11s %9s %10s\n", "bytes", "ns", "bytes/cycle", "of limit", "tables ns");
    for (int i = 0; i < 3; ++i) {
        const double ns = Time(r, "Symbol/" + std::to_string(i));
        const double bytes = static_cast<double>(std::strlen(kNames[i]));
        const double perCycle = ns > 0 ? bytes / (ns * hz * 1e-9) : -1;
        std::printf("%6.0f %9.2f %11.2f %8.0f%% %10.2f\n", bytes, ns, perCycle,
                    limit > 0 ? 100.0 * perCycle / limit : -1.0, Time(r, "Symbol tables/" + std::to_string(i)));
    }
    std::printf("%6s %9s %11.2f\n", "limit", "", limit);

    auto pair = [&](const char* a, int threads) {
        return Time(r, Name(kRows[0], a) + "/real_time/threads:" + std::to_string(threads));
    };
    // Aims not run (a filter, a missing library) read -1.
    auto ratio = [](double a, double b) { return a < 0 || b <= 0 ? -1.0 : a / b; };
    std::printf("\nAims: pool pair 1 thread / mimalloc %.2f (<= 1); 4 threads / mimalloc %.2f (<= 2); "
                "String churn / std::string %.2f (<= 1.2); Symbol of 32 bytes %.2f ns (< 8)\n",
                ratio(pair("engine", 1), pair("mimalloc", 1)), ratio(pair("engine", 4), pair("mimalloc", 4)),
                ratio(Time(r, "String churn/engine"), Time(r, "String churn/glibc")), Time(r, "Symbol/1"));
}

} // namespace

int main(int argc, char** argv)
{
    gArgv = argv;
    OpenAllocators();
    const std::string loadBefore = LoadAverage();
    Register();
    std::vector<char*> args(argv, argv + argc);
    static char repetitions[] = "--benchmark_repetitions=5";
    if (std::none_of(args.begin(), args.end(),
                     [](const char* a) { return std::strncmp(a, "--benchmark_repetitions", 23) == 0; }))
        args.insert(args.begin() + 1, repetitions);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    TimeRecordingReporter reporter(false, true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintTables(reporter, loadBefore);
    benchmark::Shutdown();
    return 0;
}
