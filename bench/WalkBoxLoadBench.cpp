// Loading walk boxes (their Serialize on a read stream: the member-wise read,
// the quads turned into triangles and the topology build) for floor grids of
// 10, 100, 1 000 and 10 000 triangles, stored as triangles (range 1 = 0) and
// as quads (range 1 = 1, two triangles each). Counters: the time per
// triangle, and the heap allocations per load (-1 where the sanitizers keep
// the allocator). After the table: the time per triangle at each size over
// that at the size before (about 1 per decade is linear; a build that compared
// every pair of triangles would read about 10, and one per quad about 100).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Install/EngineInstall.h"
#include "MallocCounter.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStreamMemory.h"
#include "navigation/walkboxes/WalkBoxes.h"
#include "TimeRecordingReporter.h"

namespace {

constexpr int kSizes[] = {10, 100, 1000, 10000};

void Install()
{
    static bool sDone = (RegisterEngineTypes<EngineLibrary::eNavigation>(), true);
    (void)sDone;
}

MetaOpResult Serialize(WalkBoxes& boxes, MetaStream& stream)
{
    return PerformMetaOperation(&boxes, GetMetaClassDescription<WalkBoxes>(), nullptr, eMetaOpSerialize,
                                &MetaOperation_Serialize, &stream);
}

// A floor of columns x rows cells, each cell two triangles or one quad,
// gently rolling so that normals differ.
std::vector<uint8_t> GridPayload(int triangles, bool quads)
{
    const int cells = triangles / 2;
    int columns = int(std::sqrt(double(cells)));
    while (cells % columns)
        --columns;
    const int rows = cells / columns;
    WalkBoxes boxes;
    for (int z = 0; z <= rows; ++z)
        for (int x = 0; x <= columns; ++x) {
            WalkBoxes::Vert* vert = boxes.mVerts.AddDefault();
            vert->mPos = Vector3(float(x), 0.1f * std::sin(float(x * 7 + z * 3)), float(z));
        }
    for (int z = 0; z < rows; ++z)
        for (int x = 0; x < columns; ++x) {
            const int32_t a = z * (columns + 1) + x, b = a + 1, c = a + columns + 1, d = c + 1;
            if (quads) {
                boxes.mQuads.AddDefault()->mVerts = {{a, b, c, d}};
            } else {
                boxes.mTris.AddDefault()->mVerts = {{a, b, c}};
                boxes.mTris.AddDefault()->mVerts = {{d, c, b}};
            }
        }
    MetaStreamMemory out;
    Serialize(boxes, out);
    return out.GetBytes();
}

void BM_Load(benchmark::State& state)
{
    Install();
    const int triangles = int(state.range(0));
    const std::vector<uint8_t> payload = GridPayload(triangles, state.range(1) != 0);
    uint64_t mallocs = 0;
    for (auto _ : state) {
        WalkBoxes boxes;
        MetaStreamMemory in(payload.data(), payload.size());
        const uint64_t before = gMallocs.load();
        const bool ok = Serialize(boxes, in) == eMetaOp_Succeed && boxes.mTris.GetSize() == triangles;
        mallocs += gMallocs.load() - before;
        if (!ok)
            state.SkipWithError("the grid did not load");
        benchmark::DoNotOptimize(boxes.mTris.begin());
    }
    const double loads = double(state.iterations());
    state.counters["allocs_per_load"] = kCountsMallocs ? double(mallocs) / loads : -1.0;
    state.counters["per_triangle"] =
        benchmark::Counter(double(triangles) * loads, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

std::string NameOf(int size, int quads)
{
    return "BM_Load/" + std::to_string(size) + "/" + std::to_string(quads);
}

} // namespace

BENCHMARK(BM_Load)->ArgsProduct({{10, 100, 1000, 10000}, {0, 1}});

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // CPU time: the machine is shared.
    TimeRecordingReporter reporter(true, true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int quads = 0; quads < 2; ++quads) {
        std::printf("\ntime per triangle stored as %s, each size over the size before (about 1 per decade is "
                    "linear):\n",
                    quads ? "quads" : "triangles");
        for (size_t i = 1; i < std::size(kSizes); ++i) {
            const double ratio = reporter.Ratio(NameOf(kSizes[i], quads), NameOf(kSizes[i - 1], quads));
            if (ratio >= 0)
                std::printf("  %d->%d: %.2f\n", kSizes[i - 1], kSizes[i], ratio * kSizes[i - 1] / kSizes[i]);
        }
    }
    benchmark::Shutdown();
    return 0;
}
