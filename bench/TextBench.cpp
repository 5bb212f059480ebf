/*
 * Times name hashing, bulk checksums and short-lived strings, setting the engine's String and
 * checksums beside std::string and zlib. The runs over a megabyte share one buffer, built once by
 * whichever of them comes first and before its timed loop, so their byte rates compare directly.
 * The loops written here hand each result to DoNotOptimize; otherwise the compiler could drop the
 * work.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <zlib.h>

#include "core/checksum/CRC32.h"
#include "core/checksum/CRC64.h"
#include "core/checksum/MD5.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "TextChurn.h"

namespace {

// 1 MB of text-like bytes, the same for every hashing benchmark.
const std::vector<unsigned char>& Text1MB()
{
    static const std::vector<unsigned char> data = [] {
        std::vector<unsigned char> v(1 << 20);
        const char words[] = "scene agent chore dialog Mesh Texture walkbox ";
        uint32_t x = 1;
        for (size_t i = 0; i < v.size(); ++i) {
            x = x * 1664525u + 1013904223u;
            // The top byte picks the letter, since the low bits of such a generator repeat after
            // short cycles. The first x is 1015568748, its top byte 60, and 60 % 46 = 14 picks the
            // 'o' of "chore". The 1 taken from sizeof leaves out the terminator, so no zero byte
            // gets into the text.
            v[i] = static_cast<unsigned char>(words[(x >> 24) % (sizeof(words) - 1)]);
        }
        return v;
    }();
    return data;
}

void BM_Symbol32ByteName(benchmark::State& state)
{
    const char* name = "Adv_HarborDock_Sailor_Idle_Loop1"; // 32 bytes
    for (auto _ : state) {
        // Hides the pointer's value from the compiler, so the hash cannot be worked out at compile
        // time.
        benchmark::DoNotOptimize(name);
        Symbol s(name);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_Symbol32ByteName);

void BM_SymbolNameLength(benchmark::State& state)
{
    std::string name(static_cast<size_t>(state.range(0)), 'x');
    // The literal has 17 characters, so the modulus never reaches its terminator; length 40 takes
    // it twice and then its first 6.
    for (size_t i = 0; i < name.size(); ++i)
        name[i] = "AbCdEfGh_0123.lua"[i % 17];
    for (auto _ : state) {
        Symbol s(name.c_str());
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_SymbolNameLength)->Arg(10)->Arg(20)->Arg(40)->Arg(60);

void BM_CRC32_1MB(benchmark::State& state)
{
    const auto& d = Text1MB();
    for (auto _ : state)
        benchmark::DoNotOptimize(CRC32(0, d.data(), d.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.size()));
}
BENCHMARK(BM_CRC32_1MB);

void BM_ZlibCrc32_1MB(benchmark::State& state)
{
    const auto& d = Text1MB();
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0, d.data(), static_cast<uInt>(d.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.size()));
}
BENCHMARK(BM_ZlibCrc32_1MB);

void BM_StringHashNoCase_1MB(benchmark::State& state)
{
    const auto& d = Text1MB();
    // Built before the loop, so that only Hash is timed.
    String text(reinterpret_cast<const char*>(d.data()), d.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(text.Hash(false));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.size()));
}
BENCHMARK(BM_StringHashNoCase_1MB);

void BM_SymbolHash_1MB(benchmark::State& state)
{
    const auto& d = Text1MB();
    for (auto _ : state)
        benchmark::DoNotOptimize(CRC64Lowered(0, d.data(), d.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.size()));
}
BENCHMARK(BM_SymbolHash_1MB);

void BM_MD5_1MB(benchmark::State& state)
{
    const auto& d = Text1MB();
    unsigned char digest[16];
    for (auto _ : state) {
        MD5Digest(d.data(), d.size(), digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.size()));
}
BENCHMARK(BM_MD5_1MB);

void BM_StringChurn(benchmark::State& state)
{
    TextChurn<String>(state);
}
BENCHMARK(BM_StringChurn);

void BM_StdStringChurn(benchmark::State& state)
{
    TextChurn<std::string>(state);
}
BENCHMARK(BM_StdStringChurn);

} // namespace
