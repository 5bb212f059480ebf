// The walk-box queries a game asks every frame or click, on floor grids of
// 10, 100, 1 000 and 10 000 triangles: the triangle under a position
// (FindNearestTri), a position snapped onto the floor (SnapToWalkBoxes, no
// height window, radius 0.3) and the ray test of a click (IntersectRay,
// rays slanting down from above). Each iteration is one query; the positions
// cycle through 64 spread over the floor and a little beyond it, most
// over the floor (where snapping and the ray test stop at the first
// triangle that holds them) and some beside it (where they look at all).
// Counters: the heap allocations per query (-1 where the sanitizers keep the
// allocator). After the table: the time per query at each size over that at
// the size before, divided by 10 (about 1 per decade is linear, which is
// what a scan of every triangle gives).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Install/EngineInstall.h"
#include "MallocCounter.h"
#include "navigation/walkboxes/WalkBoxes.h"
#include "TimeRecordingReporter.h"

namespace {

constexpr int kSizes[] = {10, 100, 1000, 10000};
constexpr int kPositions = 64;

void Install()
{
    static bool sDone = (RegisterEngineTypes<EngineLibrary::eNavigation>(), true);
    (void)sDone;
}

// A floor of columns x rows cells of two triangles each, gently rolling so
// that normals differ; its width and depth.
struct Floor {
    WalkBoxes mBoxes;
    float mWidth = 0.0f;
    float mDepth = 0.0f;
};

void BuildFloor(int triangles, Floor& floor)
{
    const int cells = triangles / 2;
    int columns = int(std::sqrt(double(cells)));
    while (cells % columns)
        --columns;
    const int rows = cells / columns;
    WalkBoxes& boxes = floor.mBoxes;
    for (int z = 0; z <= rows; ++z)
        for (int x = 0; x <= columns; ++x)
            boxes.mVerts.AddDefault()->mPos = Vector3(float(x), 0.1f * std::sin(float(x * 7 + z * 3)), float(z));
    for (int z = 0; z < rows; ++z)
        for (int x = 0; x < columns; ++x) {
            const int32_t a = z * (columns + 1) + x, b = a + 1, c = a + columns + 1, d = c + 1;
            boxes.mTris.AddDefault()->mVerts = {{a, b, c}};
            boxes.mTris.AddDefault()->mVerts = {{d, c, b}};
        }
    boxes.UpdateTopology();
    floor.mWidth = float(columns);
    floor.mDepth = float(rows);
}

// Spread over the floor and a tenth beyond each side, 2 above it.
std::vector<Vector3> Positions(const Floor& floor)
{
    std::vector<Vector3> positions;
    for (int i = 0; i < kPositions; ++i) {
        const float u = -0.1f + 1.2f * float((i * 37) % kPositions) / float(kPositions - 1);
        const float v = -0.1f + 1.2f * float((i * 11) % kPositions) / float(kPositions - 1);
        positions.emplace_back(u * floor.mWidth, 2.0f, v * floor.mDepth);
    }
    return positions;
}

enum Query { eFindNearestTri, eSnapToWalkBoxes, eIntersectRay };

void BM_Query(benchmark::State& state, Query query)
{
    Install();
    Floor floor;
    BuildFloor(int(state.range(0)), floor);
    const std::vector<Vector3> positions = Positions(floor);
    const Vector3 slant(0.2f, -1.0f, 0.1f);
    const WalkBoxes& boxes = floor.mBoxes;
    uint64_t mallocs = 0;
    size_t next = 0;
    for (auto _ : state) {
        const Vector3& p = positions[next];
        next = (next + 1) % positions.size();
        Vector3 out;
        const uint64_t before = gMallocs.load();
        switch (query) {
        case eFindNearestTri: benchmark::DoNotOptimize(boxes.FindNearestTri(p)); break;
        case eSnapToWalkBoxes: benchmark::DoNotOptimize(boxes.SnapToWalkBoxes(p, 0.3f, &out, false, -1.0f)); break;
        case eIntersectRay: benchmark::DoNotOptimize(boxes.IntersectRay(p, slant, 0.0f, &out, false, -1.0f)); break;
        }
        mallocs += gMallocs.load() - before;
        benchmark::DoNotOptimize(out);
    }
    state.counters["allocs_per_query"] = kCountsMallocs ? double(mallocs) / double(state.iterations()) : -1.0;
}

void BM_FindNearestTri(benchmark::State& state)
{
    BM_Query(state, eFindNearestTri);
}
void BM_SnapToWalkBoxes(benchmark::State& state)
{
    BM_Query(state, eSnapToWalkBoxes);
}
void BM_IntersectRay(benchmark::State& state)
{
    BM_Query(state, eIntersectRay);
}

} // namespace

BENCHMARK(BM_FindNearestTri)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_SnapToWalkBoxes)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_IntersectRay)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // CPU time: the machine is shared.
    TimeRecordingReporter reporter(true, true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* name : {"BM_FindNearestTri", "BM_SnapToWalkBoxes", "BM_IntersectRay"}) {
        std::printf("\n%s: time per query at each size over the size before, / 10 (about 1 is linear):\n", name);
        for (size_t i = 1; i < std::size(kSizes); ++i) {
            const double ratio = reporter.Ratio(std::string(name) + "/" + std::to_string(kSizes[i]),
                                                std::string(name) + "/" + std::to_string(kSizes[i - 1]));
            if (ratio >= 0)
                std::printf("  %d->%d: %.2f\n", kSizes[i - 1], kSizes[i], ratio * kSizes[i - 1] / kSizes[i]);
        }
    }
    benchmark::Shutdown();
    return 0;
}
