// Path searches over walk boxes of about 10, 100, 1 000 and 10 000 triangles,
// on three floors: an open grid of square cells (each search a nearly straight
// line), a maze of one-cell corridors (a perfect maze: one way between any
// two cells, and the search wanders through much of it) and corridors three
// cells wide joined at alternate ends (the straight line leads the wrong way,
// and each crossing is reached many ways). Each iteration is
// one FindPath (agent radius 0, fallback allowed) between two random points
// on the floor; 256 pairs are drawn per floor and cycled. Before each search
// the iteration places its start and destination as the search does
// (FindNearestTri for each, through the walk boxes' triangle tree), timed
// apart: what a search costs beyond that is the A* itself. The table's time
// is the lookups and the search together; the summary after it reads the
// counters.
// Beside it, Detour (librecast, only linked here) on the same triangles as
// one-tile navigation mesh polygons, the same pairs: findNearestPoly for
// each end, findPath, and findStraightPath for the points.
// Counters: the triangles; the microseconds of a search, of its two lookups
// and the difference, all from the thread's processor clock; the heap
// allocations per search once every pair has been searched once (-1 where
// the sanitizers keep the allocator) beside the segments per search (the
// path's own segments are what a search must allocate); the triangles the
// search left and the crossings it made per search.
// After the table: each time at each size over that at the size before (a
// ratio per decade: about 10 is linear in the triangles, about 3.2 grows
// with their square root), and ours over Detour's at each size.
#include <benchmark/benchmark.h>

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "BenchRandom.h"
#include "Install/EngineInstall.h"
#include "MallocCounter.h"
#include "navigation/paths/Path.h"
#include "navigation/paths/PathSegment.h"
#include "navigation/walkboxes/WalkBoxes.h"
#include "TimeRecordingReporter.h"

namespace {

constexpr int kSizes[] = {10, 100, 1000, 10000};
constexpr int kPairs = 256;

void Install()
{
    static bool sDone = (RegisterEngineTypes<EngineLibrary::eNavigation>(), true);
    (void)sDone;
}

struct Pair {
    Vector3 mStart;
    Vector3 mDest;
};

// The cells of a columns x rows lattice that are floor, as two triangles
// each over a shared vertex lattice, so that neighbouring cells join.
void BuildCells(int columns, int rows, const std::vector<bool>& floor, WalkBoxes& boxes)
{
    for (int z = 0; z <= rows; ++z)
        for (int x = 0; x <= columns; ++x)
            boxes.mVerts.AddDefault()->mPos = Vector3(float(x), 0.0f, float(z));
    for (int z = 0; z < rows; ++z)
        for (int x = 0; x < columns; ++x) {
            if (!floor[size_t(z * columns + x)])
                continue;
            const int32_t a = z * (columns + 1) + x, b = a + 1, c = a + columns + 1, d = c + 1;
            boxes.mTris.AddDefault()->mVerts = {{a, b, c}};
            boxes.mTris.AddDefault()->mVerts = {{d, c, b}};
        }
    boxes.UpdateTopology();
}

// An open grid of triangles / 2 cells, as near square as the count allows.
void BuildGrid(int triangles, WalkBoxes& boxes)
{
    const int cells = triangles / 2;
    int columns = int(std::sqrt(double(cells)));
    while (cells % columns)
        --columns;
    const int rows = cells / columns;
    BuildCells(columns, rows, std::vector<bool>(size_t(cells), true), boxes);
}

// A perfect maze of w x h rooms on a (2w + 1) x (2h + 1) lattice: rooms at
// odd places, a passage cell between two rooms the carving joined, walls
// elsewhere; 2 (2wh - 1) triangles.
void BuildMaze(int triangles, WalkBoxes& boxes)
{
    const int rooms = (triangles + 2) / 4;
    int w = int(std::sqrt(double(rooms)));
    while (rooms % w)
        --w;
    const int h = rooms / w;
    const int columns = 2 * w + 1, rows = 2 * h + 1;
    std::vector<bool> floor(size_t(columns * rows), false);
    std::vector<bool> visited(size_t(rooms), false);
    std::vector<int> stack{0};
    visited[0] = true;
    floor[size_t(1 * columns + 1)] = true;
    uint32_t state = 134;
    while (!stack.empty()) {
        const int room = stack.back();
        const int rx = room % w, rz = room / w;
        int next[4], count = 0;
        const int dx[4] = {1, -1, 0, 0}, dz[4] = {0, 0, 1, -1};
        for (int i = 0; i < 4; ++i) {
            const int nx = rx + dx[i], nz = rz + dz[i];
            if (nx >= 0 && nx < w && nz >= 0 && nz < h && !visited[size_t(nz * w + nx)])
                next[count++] = i;
        }
        if (count == 0) {
            stack.pop_back();
            continue;
        }
        const int i = next[bench_random::NextRandom(state) % uint32_t(count)];
        const int nx = rx + dx[i], nz = rz + dz[i];
        visited[size_t(nz * w + nx)] = true;
        floor[size_t((2 * nz + 1) * columns + 2 * nx + 1)] = true;
        floor[size_t((2 * rz + 1 + dz[i]) * columns + 2 * rx + 1 + dx[i])] = true;
        stack.push_back(nz * w + nx);
    }
    BuildCells(columns, rows, floor, boxes);
}

// Corridors three cells high, side by side in rows, each walled from the
// next but for one cell at alternate ends.
void BuildWinding(int triangles, WalkBoxes& boxes)
{
    const int columns = std::max(2, int(std::sqrt(double(triangles) / 6.0)));
    const int corridors = std::max(1, triangles / (6 * columns + 2));
    const int rows = corridors * 4 - 1;
    std::vector<bool> floor(size_t(columns * rows), true);
    for (int wall = 0; wall + 1 < corridors; ++wall)
        for (int x = 0; x < columns; ++x)
            floor[size_t((wall * 4 + 3) * columns + x)] = x == (wall % 2 == 0 ? columns - 1 : 0);
    BuildCells(columns, rows, floor, boxes);
}

// A random point inside a random triangle.
Vector3 RandomPoint(const WalkBoxes& boxes, uint32_t& state)
{
    const WalkBoxes::Tri& tri = boxes.mTris[int(bench_random::NextRandom(state) % uint32_t(boxes.mTris.GetSize()))];
    float u = bench_random::RandomFloat(state, 0.05f, 0.95f);
    float v = bench_random::RandomFloat(state, 0.05f, 0.95f);
    if (u + v > 0.95f) {
        u = 0.95f - u;
        v = 0.95f - v;
    }
    const Vector3& a = boxes.mVerts[tri.mVerts[0]].mPos;
    const Vector3& b = boxes.mVerts[tri.mVerts[1]].mPos;
    const Vector3& c = boxes.mVerts[tri.mVerts[2]].mPos;
    return a + (b - a) * u + (c - a) * v;
}

struct Floor {
    WalkBoxes mBoxes;
    std::vector<Pair> mPairs;
};

enum Kind { eGrid, eMaze, eWinding };

void BuildFloor(Kind kind, int triangles, Floor& floor)
{
    if (kind == eGrid)
        BuildGrid(triangles, floor.mBoxes);
    else if (kind == eMaze)
        BuildMaze(triangles, floor.mBoxes);
    else
        BuildWinding(triangles, floor.mBoxes);
    uint32_t state = uint32_t(triangles) * 7919u + uint32_t(kind);
    for (int i = 0; i < kPairs; ++i)
        floor.mPairs.push_back({RandomPoint(floor.mBoxes, state), RandomPoint(floor.mBoxes, state)});
}

int ClosedTris(const WalkBoxes& boxes)
{
    int closed = 0;
    for (int t = 0; t < boxes.mTris.GetSize(); ++t)
        closed += boxes.mTris[t].mFlags.Test(WalkBoxes::eTriClosed) ? 1 : 0;
    return closed;
}

// The calling thread's processor time: a wall clock counts the time other
// work on a shared machine took the processor away.
double ThreadMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

// Each iteration places the pair's start and destination as a search does
// (timed apart), then searches; the table's time is the two together.
void BM_FindPath(benchmark::State& state, Kind kind)
{
    Install();
    Floor floor;
    BuildFloor(kind, int(state.range(0)), floor);
    WalkBoxes& boxes = floor.mBoxes;
    Path path;
    // Warm-up: every pair once, so the search's own storage has grown.
    for (const Pair& pair : floor.mPairs)
        if (!boxes.FindPath(pair.mStart, pair.mDest, 0.0f, path, true))
            state.SkipWithError("a search found no path");
    uint64_t mallocs = 0;
    double lookups = 0.0, searches = 0.0;
    size_t next = 0;
    for (auto _ : state) {
        const Pair& pair = floor.mPairs[next];
        next = (next + 1) % floor.mPairs.size();
        const double t0 = ThreadMicroseconds();
        benchmark::DoNotOptimize(boxes.FindNearestTri(pair.mStart));
        benchmark::DoNotOptimize(boxes.FindNearestTri(pair.mDest));
        const double t1 = ThreadMicroseconds();
        const uint64_t before = gMallocs.load();
        benchmark::DoNotOptimize(boxes.FindPath(pair.mStart, pair.mDest, 0.0f, path, true));
        mallocs += gMallocs.load() - before;
        const double t2 = ThreadMicroseconds();
        lookups += t1 - t0;
        searches += t2 - t1;
    }
    // The same searches once more, untimed, for what they found, and a
    // digest of every path's points and triangles (FNV-1a over their bits):
    // two builds that find the same paths print the same digest.
    uint64_t segments = 0, closed = 0, crossings = 0;
    uint32_t digest = 2166136261u;
    const auto mix = [&digest](const void* bytes, size_t size) {
        for (size_t i = 0; i < size; ++i)
            digest = (digest ^ static_cast<const uint8_t*>(bytes)[i]) * 16777619u;
    };
    for (const Pair& pair : floor.mPairs) {
        boxes.FindPath(pair.mStart, pair.mDest, 0.0f, path, true);
        segments += uint64_t(path.mSegments.GetCount());
        closed += uint64_t(ClosedTris(boxes));
        crossings += uint64_t(WalkBoxes::GetLastSearchCrossings());
        for (PathBase* piece = path.mSegments.GetHead(); piece; piece = LinkedList<PathBase, 0>::Next(piece)) {
            const auto* segment = static_cast<const PathSegment*>(piece);
            Vector3 ends[2];
            segment->GetStart(ends[0]);
            segment->GetEnd(ends[1]);
            mix(ends, sizeof ends);
        }
        for (const int t : path.mPathTris)
            mix(&t, sizeof t);
    }
    const double n = double(state.iterations());
    state.counters["tris"] = double(boxes.mTris.GetSize());
    state.counters["search_us"] = searches / n;
    state.counters["lookups_us"] = lookups / n;
    state.counters["astar_us"] = (searches - lookups) / n;
    state.counters["allocs_per_search"] = kCountsMallocs ? double(mallocs) / n : -1.0;
    state.counters["segments_per_search"] = double(segments) / double(floor.mPairs.size());
    state.counters["closed_per_search"] = double(closed) / double(floor.mPairs.size());
    state.counters["crossings_per_search"] = double(crossings) / double(floor.mPairs.size());
    state.counters["digest"] = double(digest);
}

// The floor's triangles as a one-tile Detour mesh of 3-sided polygons,
// edge k of polygon t joined where edge k of triangle t is. Vertices sit on
// whole and half units, which the 0.5 cells hold exactly.
struct DetourFloor {
    explicit DetourFloor(const WalkBoxes& boxes)
    {
        constexpr float kCell = 0.5f;
        float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
        for (int v = 0; v < boxes.mVerts.GetSize(); ++v) {
            const Vector3& p = boxes.mVerts[v].mPos;
            const float at[3] = {p.x, p.y, p.z};
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], at[a]);
                hi[a] = std::max(hi[a], at[a]);
            }
        }
        for (int v = 0; v < boxes.mVerts.GetSize(); ++v) {
            const Vector3& p = boxes.mVerts[v].mPos;
            mVerts.push_back((unsigned short)std::lround((p.x - lo[0]) / kCell));
            mVerts.push_back((unsigned short)std::lround((p.y - lo[1]) / kCell));
            mVerts.push_back((unsigned short)std::lround((p.z - lo[2]) / kCell));
        }
        const int count = boxes.mTris.GetSize();
        for (int t = 0; t < count; ++t) {
            const WalkBoxes::Tri& tri = boxes.mTris[t];
            // Detour walks its polygons the other way round.
            const int order[3] = {2, 1, 0};
            for (const int k : order)
                mPolys.push_back((unsigned short)tri.mVerts[k]);
            // Reversed, edge j runs from corner order[j] to order[j + 1]:
            // the stored edge order[j + 1] backwards.
            for (int j = 0; j < 3; ++j) {
                const int edge = order[(j + 1) % 3];
                const int32_t dest = tri.mEdgeInfo[edge].mEdgeDest;
                mPolys.push_back(dest >= 0 ? (unsigned short)dest : (unsigned short)0xffff);
            }
        }
        mFlags.assign(size_t(count), 1);
        mAreas.assign(size_t(count), 0);
        dtNavMeshCreateParams params{};
        params.verts = mVerts.data();
        params.vertCount = boxes.mVerts.GetSize();
        params.polys = mPolys.data();
        params.polyFlags = mFlags.data();
        params.polyAreas = mAreas.data();
        params.polyCount = count;
        params.nvp = 3;
        for (int a = 0; a < 3; ++a) {
            params.bmin[a] = lo[a];
            params.bmax[a] = hi[a] + 1.0f;
        }
        params.walkableHeight = 2.0f;
        params.walkableRadius = 0.0f;
        params.walkableClimb = 0.5f;
        params.cs = kCell;
        params.ch = kCell;
        params.buildBvTree = true;
        unsigned char* data = nullptr;
        int size = 0;
        mbReady = dtCreateNavMeshData(&params, &data, &size) &&
                  dtStatusSucceed(mMesh.init(data, size, DT_TILE_FREE_DATA)) &&
                  dtStatusSucceed(mQuery.init(&mMesh, 65535));
    }

    bool mbReady = false;
    std::vector<unsigned short> mVerts, mPolys, mFlags;
    std::vector<unsigned char> mAreas;
    dtNavMesh mMesh;
    dtNavMeshQuery mQuery;
};

// The same pairs through Detour: both ends placed, the polygons found, the
// points of the straight path.
void BM_Detour(benchmark::State& state, Kind kind)
{
    Install();
    Floor floor;
    BuildFloor(kind, int(state.range(0)), floor);
    DetourFloor detour(floor.mBoxes);
    if (!detour.mbReady) {
        state.SkipWithError("Detour refused the mesh");
        return;
    }
    dtQueryFilter filter;
    const float extents[3] = {0.5f, 1.0f, 0.5f};
    constexpr int kMaxPolys = 20000;
    std::vector<dtPolyRef> corridor(kMaxPolys), refs(kMaxPolys);
    std::vector<float> points(size_t(kMaxPolys) * 3);
    std::vector<unsigned char> flags(kMaxPolys);
    double lookups = 0.0, searches = 0.0;
    uint64_t polys = 0, failures = 0, corners = 0;
    size_t next = 0;
    for (auto _ : state) {
        const Pair& pair = floor.mPairs[next];
        next = (next + 1) % floor.mPairs.size();
        const float s[3] = {pair.mStart.x, pair.mStart.y, pair.mStart.z};
        const float d[3] = {pair.mDest.x, pair.mDest.y, pair.mDest.z};
        const double t0 = ThreadMicroseconds();
        dtPolyRef startRef = 0, destRef = 0;
        float sOn[3], dOn[3];
        detour.mQuery.findNearestPoly(s, extents, &filter, &startRef, sOn);
        detour.mQuery.findNearestPoly(d, extents, &filter, &destRef, dOn);
        const double t1 = ThreadMicroseconds();
        int count = 0, straight = 0;
        detour.mQuery.findPath(startRef, destRef, sOn, dOn, &filter, corridor.data(), &count, kMaxPolys);
        detour.mQuery.findStraightPath(sOn, dOn, corridor.data(), count, points.data(), flags.data(), refs.data(),
                                       &straight, kMaxPolys);
        const double t2 = ThreadMicroseconds();
        lookups += t1 - t0;
        searches += t2 - t0;
        polys += uint64_t(count);
        corners += uint64_t(straight);
        failures += (!startRef || !destRef || count == 0 || corridor[size_t(count - 1)] != destRef) ? 1 : 0;
    }
    const double n = double(state.iterations());
    state.counters["tris"] = double(floor.mBoxes.mTris.GetSize());
    state.counters["search_us"] = searches / n;
    state.counters["lookups_us"] = lookups / n;
    state.counters["astar_us"] = (searches - lookups) / n;
    state.counters["corridor_polys"] = double(polys) / n;
    state.counters["unreached"] = double(failures) / n;
    state.counters["straight_points"] = double(corners) / n;
}

// The counters of each run by name; repeated runs keep the fastest search.
class CounterReporter : public TimeRecordingReporter {
public:
    CounterReporter() : TimeRecordingReporter(true, true) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations <= 0)
                continue;
            auto& kept = mCounters[run.benchmark_name()];
            if (kept.empty() || run.counters.at("search_us").value < kept["search_us"])
                for (const auto& [name, counter] : run.counters)
                    kept[name] = counter.value;
        }
        TimeRecordingReporter::ReportRuns(runs);
    }
    // The counter, or -1 when the run is missing.
    double Get(const std::string& run, const char* counter) const
    {
        const auto it = mCounters.find(run);
        return it == mCounters.end() ? -1.0 : it->second.at(counter);
    }

private:
    std::map<std::string, std::map<std::string, double>> mCounters;
};

} // namespace

static void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_CAPTURE(BM_FindPath, Grid, eGrid)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_FindPath, Maze, eMaze)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_FindPath, Winding, eWinding)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Detour, Grid, eGrid)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Detour, Maze, eMaze)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Detour, Winding, eWinding)->Apply(Sizes);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    CounterReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* const columns[] = {"search_us", "lookups_us", "astar_us"};
    for (const char* kind : {"Grid", "Maze", "Winding"}) {
        std::printf("\n%s: us per search = lookups + A*; each over the size before it (a ratio per decade):\n", kind);
        double previous[3] = {-1, -1, -1};
        for (const int size : kSizes) {
            const std::string run = std::string("BM_FindPath/") + kind + "/" + std::to_string(size);
            double now[3];
            for (int i = 0; i < 3; ++i)
                now[i] = reporter.Get(run, columns[i]);
            if (now[0] < 0)
                continue;
            std::printf("  %5d: %9.2f = %9.2f + %9.2f", size, now[0], now[1], now[2]);
            if (previous[0] > 0)
                std::printf("   x %.2f, %.2f, %.2f", now[0] / previous[0], now[1] / previous[1], now[2] / previous[2]);
            std::printf("   allocations %.2f for %.2f segments, %.0f crossings, paths %08x\n",
                        reporter.Get(run, "allocs_per_search"), reporter.Get(run, "segments_per_search"),
                        reporter.Get(run, "crossings_per_search"), unsigned(reporter.Get(run, "digest")));
            const std::string detour = std::string("BM_Detour/") + kind + "/" + std::to_string(size);
            const double theirs = reporter.Get(detour, "search_us");
            const double theirsPath = theirs - reporter.Get(detour, "lookups_us");
            if (theirs > 0)
                std::printf("         Detour %9.2f = %9.2f + %9.2f (nearest polys + findPath and straight path)"
                            "   ours / Detour: %.2f whole, %.2f beyond the lookups; %.2f unreached\n",
                            theirs, theirs - theirsPath, theirsPath, now[0] / theirs, now[2] / theirsPath,
                            reporter.Get(detour, "unreached"));
            for (int i = 0; i < 3; ++i)
                previous[i] = now[i];
        }
    }
    benchmark::Shutdown();
    return 0;
}
