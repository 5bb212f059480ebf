// Loading a raw mesh of 100 000 vertices (positions, normals and texture
// coordinates, 32-bit indices, one triangle set) on the recording device,
// beside copying the file's bytes and filling the same device buffers from
// them. After the timed loads, BM_MeshLoadScratch checks over 1000 loads that
// the temp heap's mark and the mesh-load pages come back where they started
// (counters "markDrift" and "pagesLeft", both 0 when they do).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "core/memory/TempHeap.h"
#include "core/thread/Thread.h"
#include "Install/EngineInstall.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaStreamMemory.h"
#include "Platform/gfx/recording/RecordingDevice.h"
#include "render/device/RenderDevice.h"
#include "renderobjects/mesh/D3DMesh.h"
#include "renderobjects/mesh/MeshLoadAlloc.h"
#include "resource/ObjCacheMgr.h"
#include "TimeRecordingReporter.h"

namespace {

// The last, partial row has 144 vertices. They are loaded like the rest, but no triangle uses
// them.
constexpr int kSide = 316; // 316 x 316 = 99 856, plus a last row to 100 000
constexpr int kVertices = 100000;

// Makes one vertex buffer of the mesh and copies data into it. `floats` is the size of a vertex in
// floats and sets the stride, so data must hold exactly kVertices * floats values: more would run
// past the buffer, fewer would leave its end unfilled.
void Fill(D3DMesh& mesh, D3DMesh::VertexBufferSlot slot, const std::vector<float>& data, int floats)
{
    const D3DMesh::SlotInfo& info = D3DMesh::kSlots[slot];
    Z6VertexBuffer& buffer = mesh.CreateVertexBuffer(slot);
    buffer.Create(kVertices, floats * 4, info.mKind, 0);
    buffer.SetVertexComponent(info.mComponent, 0, info.mCount, info.mType);
    buffer.Lock();
    std::memcpy(buffer.GetLockedData(), data.data(), data.size() * 4);
    buffer.Unlock();
}

struct Fixture {
    GfxRef<RecordingDevice> mDevice = RecordingDevice::Create(16, 16);
    ObjCacheMgr* mpCache = nullptr;
    std::vector<float> mPositions, mNormals, mTexCoords;
    std::vector<uint32_t> mIndices;
    std::vector<uint8_t> mFile;

    // Builds the mesh once and keeps its serialized bytes in mFile, which the loads read. The
    // types are registered and the device lent before the first mesh or buffer is made; mDevice
    // already exists here, since members are initialized before the body runs.
    Fixture()
    {
        Thread::RecordMainThread();
        RegisterEngineTypes<EngineLibrary::eRenderObjects>();
        mpCache = new ObjCacheMgr;
        // With the trace off, the timed loads do not also pay for recording device calls.
        mDevice->GetTrace().SetEnabled(false);
        RenderDevice::LendDevice(mDevice.Get());
        for (int i = 0; i < kVertices; ++i) {
            const float x = float(i % kSide), z = float(i / kSide);
            mPositions.insert(mPositions.end(), {x, std::sin(x * 0.1f) * std::cos(z * 0.1f), z});
            mNormals.insert(mNormals.end(), {0.0f, 1.0f, 0.0f});
            mTexCoords.insert(mTexCoords.end(), {x / kSide, z / kSide});
        }
        // Only the 316 full rows are joined: 315 x 315 squares of two triangles, which makes 198
        // 450 triangles and 595 350 indices. The highest index is 99 855, too large for 16 bits.
        for (int row = 0; row + 1 < kVertices / kSide; ++row)
            for (int column = 0; column + 1 < kSide; ++column) {
                // Corners of one square: for row 0, column 0 they are 0, 1, 316 and 317, giving
                // the triangles (0, 316, 1) and (1, 316, 317), which share the edge b-c.
                const uint32_t a = uint32_t(row * kSide + column), b = a + 1, c = a + kSide, d = c + 1;
                mIndices.insert(mIndices.end(), {a, c, b, b, c, d});
            }
        D3DMesh mesh;
        mesh.mName = "bench.d3dmesh";
        Fill(mesh, D3DMesh::ePosition, mPositions, 3);
        Fill(mesh, D3DMesh::eNormal, mNormals, 3);
        Fill(mesh, D3DMesh::eUV0, mTexCoords, 2);
        Z6IndexBuffer& indices = mesh.CreateIndexBuffer();
        indices.Create(int32_t(mIndices.size()), Z6IndexBuffer::kFormat32, 0);
        indices.Lock();
        for (size_t i = 0; i < mIndices.size(); ++i)
            indices.SetIndex(int(i), mIndices[i]);
        indices.Unlock();
        D3DMesh::TriangleSet set;
        set.mNumPrimitives = int32_t(mIndices.size() / 3);
        mesh.mTriangleSets.Add(set);
        // A stream made without bytes is written to; LoadOnce makes one over mFile and passes it
        // to the same function to read.
        MetaStreamMemory stream;
        D3DMesh::MetaOperation_Serialize(&mesh, GetMetaClassDescription<D3DMesh>(), nullptr, &stream);
        mFile = stream.GetBytes();
    }
};

// Built on the first call. The benchmarks call this ahead of their timed loop, so the set-up is
// never measured, whichever of them runs first.
Fixture& Get()
{
    static Fixture fixture;
    return fixture;
}

// What a load cannot do with less: the file's bytes copied once, then the
// buffers made and filled from them.
void BM_MeshFileCopyPlusBuffers(benchmark::State& state)
{
    Fixture& f = Get();
    for (auto _ : state) {
        std::vector<uint8_t> bytes(f.mFile);
        benchmark::DoNotOptimize(bytes.data());
        // Reading starts at the file's first byte, not at the vertex arrays, so the buffers
        // receive arbitrary values; only the amount copied matters here.
        const uint8_t* at = bytes.data();
        auto fill = [&](int size) {
            Z6VertexBuffer buffer;
            buffer.Create(kVertices, size, 1, 0);
            buffer.Lock();
            std::memcpy(buffer.GetLockedData(), at, size_t(kVertices) * size_t(size));
            buffer.Unlock();
            at += size_t(kVertices) * size_t(size);
        };
        // Strides of positions, normals and texture coordinates: 32 bytes a vertex, 3 200 000 in
        // all, which the file must at least hold.
        fill(12);
        fill(12);
        fill(8);
        Z6IndexBuffer indices;
        indices.Create(int32_t(f.mIndices.size()), Z6IndexBuffer::kFormat32, 0);
        indices.Lock();
        // Indices come from the fixture's list, not from the copied bytes, and are set one at a
        // time as they were when the mesh was built.
        for (size_t i = 0; i < f.mIndices.size(); ++i)
            indices.SetIndex(int(i), f.mIndices[i]);
        indices.Unlock();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.mFile.size()));
}
BENCHMARK(BM_MeshFileCopyPlusBuffers)->Unit(benchmark::kMillisecond);

// The mesh is local, so a load's time includes its destruction. The vertex count is checked as
// well, because a success code alone would not show that the vertices arrived.
bool LoadOnce(const Fixture& f)
{
    MetaStreamMemory stream(f.mFile.data(), f.mFile.size());
    D3DMesh mesh;
    return D3DMesh::MetaOperation_Serialize(&mesh, GetMetaClassDescription<D3DMesh>(), nullptr, &stream) ==
               eMetaOp_Succeed &&
           mesh.GetVertexCount() == kVertices;
}

void BM_MeshLoad(benchmark::State& state)
{
    Fixture& f = Get();
    for (auto _ : state)
        if (!LoadOnce(f))
            state.SkipWithError("the mesh did not load");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.mFile.size()));
}
BENCHMARK(BM_MeshLoad)->Unit(benchmark::kMillisecond);

void BM_MeshLoadScratch(benchmark::State& state)
{
    Fixture& f = Get();
    for (auto _ : state) {
        // Taken after Get(), so that whatever building the fixture does to the temp heap is not
        // counted as drift.
        const uint32_t mark = TempHeap::GetMark();
        for (int i = 0; i < 1000; ++i)
            if (!LoadOnce(f))
                state.SkipWithError("the mesh did not load");
        // Converted to double before subtracting: a mark that ended lower, say 32 after 64, shows
        // as -32 instead of wrapping round as an unsigned number.
        state.counters["markDrift"] = double(TempHeap::GetMark()) - double(mark);
        state.counters["pagesLeft"] = MeshLoadPageCount();
    }
}
// One iteration already makes 1000 loads, so the reported time is that of all 1000.
BENCHMARK(BM_MeshLoadScratch)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names must match the registered benchmarks exactly; giving one an argument would add a
    // suffix to its name. A result of 1.50 means that a load takes half as long again as the bare
    // copying and filling.
    const double load = reporter.Ratio("BM_MeshLoad", "BM_MeshFileCopyPlusBuffers");
    if (load >= 0)
        std::printf("load / (file copy + buffers): %.2f\n", load);
    benchmark::Shutdown();
    return 0;
}
