// Member-wise writing and reading of a record array through a meta stream in
// memory, beside memcpy of the same bytes and a hand-written reader.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "filesys/FileInterface_MemBuffer.h"
#include "filesys/FileMemory.h"
#include "Install/EngineInstall.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"

namespace {

// Measures what describing a record's members at run time costs, by moving the same 64 MiB payload
// four ways. The two plain benchmarks work on filler bytes and need no engine. The two stream ones
// call EnsureKey first, then pass each record to MetaOperation_Serialize, where the stream's open
// mode alone decides between writing and reading. Test records and the encoded stream are
// function-local statics, built on first use and kept for the process.
struct BenchRecord {
    int mId = 0;
    float mWeight = 0.0f;
    int mFlags = 0;
    float mScale = 0.0f;

    static const char* GetMetaTypeName() { return "BenchStreamRecord"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        // Static because AddMember is handed their addresses, which must not dangle once this
        // function returns.
        static MetaMemberDescription sId, sWeight, sFlags, sScale;
        d->AddMember(&sId, "mId", offsetof(BenchRecord, mId), 0, &GetMetaClassDescription<int>);
        d->AddMember(&sWeight, "mWeight", offsetof(BenchRecord, mWeight), 0, &GetMetaClassDescription<float>);
        d->AddMember(&sFlags, "mFlags", offsetof(BenchRecord, mFlags), 0, &GetMetaClassDescription<int>);
        d->AddMember(&sScale, "mScale", offsetof(BenchRecord, mScale), 0, &GetMetaClassDescription<float>);
        return d;
    }
};

constexpr size_t kRecordBytes = 16; // four unwrapped 4-byte members
constexpr size_t kTotalBytes = size_t(64) << 20;
// 67108864 / 16 = 4194304 records, so the largest mFlags, 3 * 4194303 = 12582909, still fits an
// int.
constexpr size_t kCount = kTotalBytes / kRecordBytes;

void EnsureKey()
{
    // A key file already named in the environment wins. The variable has to be set before the
    // static below constructs the engine, which happens on the first call only.
    if (!std::getenv("VELMORA_KEY_FILE"))
        setenv("VELMORA_KEY_FILE", VELMORA_SOURCE_DIR "/tests/data/test.key", 0);
    static EngineInstallWithTypes<EngineLibrary::eMeta> sEngine;
}

std::vector<BenchRecord>& Records()
{
    static std::vector<BenchRecord> records = [] {
        std::vector<BenchRecord> r(kCount);
        for (size_t i = 0; i < kCount; ++i)
            r[i] = BenchRecord{int(i), float(i) * 0.5f, int(i * 3), 1.0f / float(i + 1)};
        return r;
    }();
    return records;
}

std::vector<uint8_t> WriteStream()
{
    // Declared outside the inner scope so that it outlives the stream writing into it.
    FileMemory target;
    {
        MetaStream stream;
        stream.Open(&target, MetaStream::eMetaStream_Write);
        MetaClassDescription* type = GetMetaClassDescription<BenchRecord>();
        for (BenchRecord& r : Records())
            MetaOperation_Serialize(&r, type, nullptr, &stream);
        // Closing comes before the size is taken, so the copy below sees the finished stream.
        stream.Close();
    }
    std::vector<uint8_t> bytes(size_t(target.GetSize()));
    // Writing left the position past the data, so rewind before reading it back.
    target.Seek(0, 0);
    target.Read(bytes.data(), int(bytes.size()));
    return bytes;
}

const std::vector<uint8_t>& StreamBytes()
{
    static const std::vector<uint8_t> bytes = WriteStream();
    return bytes;
}

void BM_Memcpy(benchmark::State& state)
{
    std::vector<uint8_t> source(kTotalBytes, 1), dest(kTotalBytes);
    for (auto _ : state) {
        std::memcpy(dest.data(), source.data(), kTotalBytes);
        benchmark::DoNotOptimize(dest.data());
        // Makes the compiler treat the copied bytes as observed, so the memcpy can't be dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTotalBytes));
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

// The same layout read field by field from plain bytes.
void BM_HandWrittenReader(benchmark::State& state)
{
    std::vector<uint8_t> source(kTotalBytes, 1);
    std::vector<BenchRecord> out(kCount);
    for (auto _ : state) {
        const uint8_t* p = source.data();
        for (BenchRecord& r : out) {
            // Copying through memcpy avoids alignment and aliasing trouble. The offsets 0, 4, 8
            // and 12 must stay in step with kRecordBytes.
            std::memcpy(&r.mId, p, 4);
            std::memcpy(&r.mWeight, p + 4, 4);
            std::memcpy(&r.mFlags, p + 8, 4);
            std::memcpy(&r.mScale, p + 12, 4);
            p += kRecordBytes;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTotalBytes));
}
BENCHMARK(BM_HandWrittenReader)->Unit(benchmark::kMillisecond);

void BM_MetaStreamWrite(benchmark::State& state)
{
    EnsureKey();
    // Builds the records now, otherwise the first timed iteration would pay for it.
    Records();
    for (auto _ : state) {
        // The time includes copying the finished stream out into the vector.
        std::vector<uint8_t> bytes = WriteStream();
        benchmark::DoNotOptimize(bytes.data());
    }
    // Counts payload only, not the stream's own extra bytes, so throughput compares directly with
    // the plain benchmarks.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTotalBytes));
}
BENCHMARK(BM_MetaStreamWrite)->Unit(benchmark::kMillisecond);

void BM_MetaStreamRead(benchmark::State& state)
{
    EnsureKey();
    // Encoded before the loop, so no write is timed here.
    const std::vector<uint8_t>& bytes = StreamBytes();
    std::vector<BenchRecord> out(kCount);
    MetaClassDescription* type = GetMetaClassDescription<BenchRecord>();
    for (auto _ : state) {
        // A fresh file and stream each iteration, so every pass starts at the beginning.
        FileInterface_MemBuffer file;
        file.SetBuffer(const_cast<uint8_t*>(bytes.data()), int(bytes.size()), 0, false);
        MetaStream stream;
        if (!stream.Open(&file, MetaStream::eMetaStream_Read)) {
            state.SkipWithError("stream did not open");
            // SkipWithError doesn't leave the loop by itself.
            break;
        }
        for (BenchRecord& r : out)
            MetaOperation_Serialize(&r, type, nullptr, &stream);
        // Tested once after the whole array, which keeps the check out of the per-record cost.
        if (stream.HasFailed())
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTotalBytes));
}
BENCHMARK(BM_MetaStreamRead)->Unit(benchmark::kMillisecond);

} // namespace
