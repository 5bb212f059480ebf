// Loading vertex data: the compressed texture-coordinate, normal and position
// streams of 100 000 vertices decoded into a buffer (vertices per second),
// beside a plain copy of the same number of decoded bytes; and a raw block
// read into a buffer through the meta stream, beside memcpy of its bytes.
// On the recording device with its trace off, so only the CPU is measured.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "meta/MetaStreamMemory.h"
#include "Platform/gfx/recording/RecordingDevice.h"
#include "render/buffers/VertexDeltaStream.h"
#include "render/buffers/Z6VertexBuffer.h"
#include "render/device/RenderDevice.h"
#include "render/tests/buffers/support/VertexStreamEncoder.h"
#include "TimeRecordingReporter.h"

using namespace render_test;

namespace {

// Builds each input in memory as a vertex buffer header followed by an encoded stream or raw
// bytes, then times Z6VertexBuffer reading it back. A decoding benchmark hands Decode its file and
// a lambda with the reading call; Decode lends a device, then reads the header and runs the lambda
// in each iteration. Copy supplies the memcpy baselines, and main pairs the benchmarks by name for
// the printed ratios. All of them count kVertices items per iteration, so their rates compare
// directly.
constexpr int kVertices = 100000;

// Lends the recording device for the length of a scope. The destructor body runs before mDevice is
// released, so the loan is withdrawn while this object still holds its reference.
class DeviceScope {
public:
    DeviceScope()
    {
        mDevice->GetTrace().SetEnabled(false);
        RenderDevice::LendDevice(mDevice.Get());
    }
    ~DeviceScope() { RenderDevice::LendDevice(nullptr); }

private:
    GfxRef<RecordingDevice> mDevice = RecordingDevice::Create();
};

// Describes just one component, in slot 0. The callers pass flags 1 for the compressed streams and
// 0 for the raw block.
std::vector<uint8_t> Header(int32_t size, uint32_t flags, Z6VertexComponent first)
{
    return VertexBufferHeader(kVertices, size, flags, {{0, first}});
}

// Runs of 255 entries with 10-bit fields and varying values.
std::vector<uint8_t> DeltaFile(DeltaKind kind, int32_t size)
{
    DeltaStreamHeader header;
    std::vector<DeltaRun> runs;
    // Starts at 1, so the runs hold 99 999 entries: 392 full runs and a last one of 39.
    for (int vertex = 1; vertex < kVertices;) {
        // Runs start at vertex 1, 256, 511 and so on, so vertex % 255 is 1 in each of them.
        DeltaRun run{true, uint32_t(vertex % 255), 0.0f, 10, 10, {}};
        // The remainders by 1024 keep both values within the ten bits declared above; vertex 200
        // gives 376 and 552.
        for (int i = 0; i < 255 && vertex < kVertices; ++i, ++vertex)
            run.mEntries.push_back({uint32_t(i % 3 == 0), uint32_t(vertex * 7 % 1024), uint32_t(vertex * 13 % 1024)});
        runs.push_back(run);
    }
    std::vector<uint8_t> file = Header(size, 1, {0, uint32_t(size / 4), eVTypeFloat});
    const std::vector<uint8_t> block = DeltaBlock(header, DeltaBits(kind, header, runs));
    file.insert(file.end(), block.begin(), block.end());
    return file;
}

std::vector<uint8_t> PositionFile()
{
    PositionHeader header;
    header.mWidthBits[0] = header.mWidthBits[1] = header.mWidthBits[2] = 4;
    std::vector<PositionRun> runs;
    // Unlike the delta runs, these cover vertex 0 too, which makes the last run 40 long.
    for (int vertex = 0; vertex < kVertices;) {
        // The second field does vary here: runs starting at 0, 255 and 510 get 0, 15 and 14. The
        // coordinates below stay under 4096 to fit 12 bits.
        PositionRun run{true, uint32_t(vertex % 16), 0.0f, {12, 12, 12}, {}};
        for (int i = 0; i < 255 && vertex < kVertices; ++i, ++vertex)
            run.mVertices.push_back({i % 5 == 0, {uint32_t(vertex % 4096), uint32_t(vertex * 3 % 4096), 2048}});
        runs.push_back(run);
    }
    std::vector<uint8_t> file = Header(12, 1, {0, 3, eVTypeFloat});
    ByteWriter block;
    block.PutBlock(PositionBits(header, runs));
    file.insert(file.end(), block.mBytes.begin(), block.mBytes.end());
    return file;
}

// The device is declared before the buffer, so it is still lent when the buffer is destroyed. One
// buffer serves all iterations.
template <class Read>
void Decode(benchmark::State& state, const std::vector<uint8_t>& file, Read read)
{
    DeviceScope device;
    Z6VertexBuffer buffer;
    for (auto _ : state) {
        // A new stream puts reading back at byte 0. SerializeMembers has to come first because the
        // header leads the file, so its cost is part of the measured time.
        MetaStreamMemory stream(file.data(), file.size());
        if (!buffer.SerializeMembers(stream) || !read(buffer, stream))
            state.SkipWithError("the stream did not decode");
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

void BM_DecodeTexCoords(benchmark::State& state)
{
    static const std::vector<uint8_t> file = DeltaFile(DeltaKind::eTexCoords, 8);
    Decode(state, file, [](Z6VertexBuffer& b, MetaStream& s) { return b.SerializeTexCoordData(s, 0, nullptr); });
}

void BM_DecodeNormals(benchmark::State& state)
{
    static const std::vector<uint8_t> file = DeltaFile(DeltaKind::eNormals, 12);
    // One pair of angles per vertex, built once and outside the timed loop.
    static const std::vector<Vector2> angles(kVertices, Vector2(0.25f, 1.0f));
    Decode(state, file,
           [](Z6VertexBuffer& b, MetaStream& s) { return b.SerializeNormalData(s, nullptr, angles, nullptr); });
}

void BM_DecodePositions(benchmark::State& state)
{
    static const std::vector<uint8_t> file = PositionFile();
    Decode(state, file, [](Z6VertexBuffer& b, MetaStream& s) {
        std::vector<Vector3> unused;
        return b.SerializePositionData(s, nullptr, unused);
    });
}

// memcpy of `bytes` per vertex, for the vertices of one stream.
void Copy(benchmark::State& state, size_t bytes)
{
    // Filling both vectors here touches their memory before timing starts.
    std::vector<uint8_t> source(size_t(kVertices) * bytes, 0x3F), target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
    state.SetBytesProcessed(state.iterations() * kVertices * int64_t(bytes));
}

// What the texture-coordinate stream writes, as a plain copy.
void BM_CopyDecodedTexCoordBytes(benchmark::State& state)
{
    Copy(state, 8);
}

// 100 000 vertices of 32 bytes (floats only: no conversion) read into a buffer.
void BM_ReadRawBlock(benchmark::State& state)
{
    // The header is followed by 3 200 000 payload bytes, 32 for each vertex.
    static const std::vector<uint8_t> file = [] {
        std::vector<uint8_t> bytes = Header(32, 0, {0, 3, eVTypeFloat});
        bytes.resize(bytes.size() + size_t(kVertices) * 32, 0x3F);
        return bytes;
    }();
    Decode(state, file, [](Z6VertexBuffer& b, MetaStream& s) { return b.SerializeData(s); });
    state.SetBytesProcessed(state.iterations() * kVertices * 32);
}

void BM_MemcpyRawBlock(benchmark::State& state)
{
    Copy(state, 32);
}

} // namespace

BENCHMARK(BM_DecodeTexCoords)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeNormals)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodePositions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyDecodedTexCoordBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadRawBlock)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyRawBlock)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // Both streams are set against the same 800 000-byte copy, although the position header
    // declares 12 bytes a vertex. Normals appear in the table but have no ratio.
    return TimeRecordingReporter::RunAndPrintRatios(
        argc, argv,
        {
            {"BM_DecodeTexCoords", "BM_CopyDecodedTexCoordBytes", "texture-coordinate stream / memcpy of its output"},
            {"BM_DecodePositions", "BM_CopyDecodedTexCoordBytes", "position stream / memcpy of 8 bytes a vertex"},
            {"BM_ReadRawBlock", "BM_MemcpyRawBlock", "raw block through the meta stream / memcpy (want within 5-10)"},
        });
}
