/*
 * Checks the tree-backed nearest-triangle lookup against a plain scan of the triangles, which
 * serves as the reference. Generators write floors as text, MakeBoxes turns the text into walk
 * boxes, and probe points derived from the resulting vertices and triangles go through both
 * lookups. The comparison is repeated on copies, after vertices move without a rebuild, and after
 * rebuilds and edits, so a tree left over from older geometry shows up as a difference. Extreme
 * and non-finite points are compared separately.
 */
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>

#include "WalkBoxesTestSupport.h"

namespace walkboxes_test {
namespace {

// Cells of a lattice as two triangles each, heights from `height`.
template <class Height>
std::string Lattice(int columns, int rows, float cell, const Vector3& origin, int firstVert, Height height)
{
    std::ostringstream text;
    for (int z = 0; z <= rows; ++z)
        for (int x = 0; x <= columns; ++x)
            text << "v " << origin.x + float(x) * cell << ' ' << origin.y + height(x, z) << ' '
                 << origin.z + float(z) * cell << '\n';
    for (int z = 0; z < rows; ++z)
        for (int x = 0; x < columns; ++x) {
            // Vertices are numbered row by row, columns + 1 to a row. With 12 columns and
            // firstVert 0, the cell x = 0, z = 1 gets a = 13, b = 14, c = 26, d = 27. Both
            // triangles share the diagonal b-c and wind the same way, so their normals agree on a
            // flat floor.
            const int a = firstVert + z * (columns + 1) + x, b = a + 1, c = a + columns + 1, d = c + 1;
            text << "tri " << a << ' ' << b << ' ' << c << "\ntri " << d << ' ' << c << ' ' << b << '\n';
        }
    return text.str();
}

std::string Flat(int columns, int rows, float cell, const Vector3& origin, int firstVert)
{
    return Lattice(columns, rows, cell, origin, firstVert, [](int, int) { return 0.0f; });
}

// Walls: upright quads around a square, then a fan of slivers on the floor.
std::string WallsAndSlivers()
{
    std::ostringstream text;
    int v = 0;
    for (int side = 0; side < 4; ++side)
        for (int i = 0; i < 4; ++i) {
            const float a = float(i), b = float(i + 1);
            // Odd sides run along x at z = 0 or 4, even sides along z at x = 0 or 4. Side 2 with i
            // = 1 goes from (4, 1) to (4, 2) in x and z.
            const float x0 = side % 2 ? a : (side == 0 ? 0.0f : 4.0f), z0 = side % 2 ? (side == 1 ? 0.0f : 4.0f) : a;
            const float x1 = side % 2 ? b : x0, z1 = side % 2 ? z0 : b;
            text << "v " << x0 << " 0 " << z0 << "\nv " << x1 << " 0 " << z1 << "\nv " << x0 << " 3 " << z0 << "\nv "
                 << x1 << " 3 " << z1 << '\n';
            text << "tri " << v << ' ' << v + 1 << ' ' << v + 2 << "\ntri " << v + 3 << ' ' << v + 2 << ' ' << v + 1
                 << '\n';
            // Quads share no vertices, so the 16 of them use indices 0 to 63 and the fan's centre
            // becomes 64.
            v += 4;
        }
    const int centre = v++;
    text << "v 2 0.5 2\n";
    for (int i = 0; i <= 64; ++i) {
        // Steps of 0.02 radians at radius 3 give rim edges about 0.06 long against sides of 3; 64
        // steps cover 1.28 radians, not a full circle.
        const double angle = 0.02 * double(i);
        text << "v " << 2.0 + 3.0 * std::cos(angle) << " 0.5 " << 2.0 + 3.0 * std::sin(angle) << '\n';
        // The first rim point has no predecessor to form a triangle with.
        if (i > 0)
            text << "tri " << centre << ' ' << v << ' ' << v - 1 << '\n';
        ++v;
    }
    return text.str();
}

struct FloorCase {
    const char* mpWhat;
    std::string mText;
};

FloorCase Floors(int which)
{
    switch (which) {
    case 0: return {"a flat grid", Flat(12, 9, 1.0f, Vector3(0, 0, 0), 0)};
    case 1:
        return {"a slope with bumps", Lattice(10, 10, 0.7f, Vector3(-3, 1, 2), 0, [](int x, int z) {
                    return 0.3f * float(x) + 0.1f * float((x * 7 + z * 3) % 4);
                })};
    case 2:
        // The upper floor's indices start at 81 because the lower one has 9 * 9 vertices; a change
        // to its size must change this number too.
        return {"two floors, one above the other, offset by half a cell",
                Flat(8, 8, 1.0f, Vector3(0, 0, 0), 0) + Flat(8, 8, 1.0f, Vector3(0.5f, 1.5f, 0.5f), 81)};
    case 3: return {"walls and slivers", WallsAndSlivers()};
    case 4: return {"tiny cells", Flat(6, 6, 0.001f, Vector3(0, 0, 0), 0)};
    // The stream prints six significant digits, enough for whole coordinates such as 100006. A
    // cell of 0.5 here would be rounded and merge neighbouring positions.
    default: return {"far from the origin", Flat(6, 6, 1.0f, Vector3(100000.0f, 50.0f, -100000.0f), 0)};
    }
}

// Points in and around the floor's box, on its vertices and on its edges'
// middles (where neighbours tie).
std::vector<Vector3> Probes(const WalkBoxes& boxes, uint32_t seed)
{
    Vector3 lo = boxes.mVerts[0].mPos, hi = lo;
    for (int v = 0; v < boxes.mVerts.GetSize(); ++v) {
        const Vector3& p = boxes.mVerts[v].mPos;
        lo = Vector3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = Vector3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    // The second term gives a flat floor some height to probe: the 12 by 9 grid gets a margin of
    // (3.5, 0.5, 2.75). Capping it by the diagonal keeps probes close to the tiny cells.
    const Vector3 margin = (hi - lo) * 0.25f + Vector3(0.5f, 0.5f, 0.5f) * std::min(1.0f, (hi - lo).Length());
    lo = lo - margin;
    hi = hi + margin;
    std::vector<Vector3> probes;
    uint32_t state = seed;
    auto next = [&state] {
        // Unsigned arithmetic wraps, and the upper 24 bits fit a float exactly, so the result lies
        // in [0, 1) and the draws repeat for a given seed.
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    };
    for (int i = 0; i < 1500; ++i)
        probes.emplace_back(lo.x + (hi.x - lo.x) * next(), lo.y + (hi.y - lo.y) * next(),
                            lo.z + (hi.z - lo.z) * next());
    for (int v = 0; v < boxes.mVerts.GetSize(); ++v)
        probes.push_back(boxes.mVerts[v].mPos + Vector3(0.0f, 0.25f, 0.0f));
    for (int t = 0; t < boxes.mTris.GetSize(); ++t)
        for (int k = 0; k < 3; ++k)
            probes.push_back(
                (boxes.mVerts[boxes.mTris[t].mVerts[k]].mPos + boxes.mVerts[boxes.mTris[t].mVerts[(k + 1) % 3]].mPos) *
                    0.5f +
                Vector3(0.0f, -0.125f, 0.0f));
    return probes;
}

void ExpectAsTheScan(const WalkBoxes& boxes, uint32_t seed)
{
    int differences = 0, found = 0;
    const std::vector<Vector3> probes = Probes(boxes, seed);
    for (const Vector3& p : probes) {
        const int expected = boxes.ScanNearestTri(p);
        found += expected >= 0 ? 1 : 0;
        // Every mismatch is counted, but only the first five are printed.
        if (boxes.FindNearestTri(p) != expected && ++differences <= 5)
            ADD_FAILURE() << "at " << p.x << ", " << p.y << ", " << p.z << ": " << boxes.FindNearestTri(p)
                          << " where the scan finds " << expected;
    }
    EXPECT_EQ(differences, 0);
    // The probes mean something only if many land on the floor.
    EXPECT_GT(found, int(probes.size()) / 10);
}

using WalkBoxesTriIndexTest = WalkBoxesTest;

TEST_F(WalkBoxesTriIndexTest, FindNearestTriAnswersAsTheScanOnEveryKindOfFloor)
{
    // The bound must match the cases in Floors, here and in the next test; a larger index would
    // just repeat the default floor.
    for (int which = 0; which < 6; ++which) {
        const FloorCase floor = Floors(which);
        SCOPED_TRACE(floor.mpWhat);
        const WalkBoxes boxes = MakeBoxes(floor.mText);
        ExpectAsTheScan(boxes, uint32_t(which) + 1);
        // A copy answers from its own tree.
        const WalkBoxes copy = boxes;
        ExpectAsTheScan(copy, uint32_t(which) + 11);
    }
}

TEST_F(WalkBoxesTriIndexTest, FindNearestTriFollowsMovedVerticesAndRebuilds)
{
    for (int which = 0; which < 6; ++which) {
        const FloorCase floor = Floors(which);
        SCOPED_TRACE(floor.mpWhat);
        WalkBoxes boxes = MakeBoxes(floor.mText);
        // This lookup builds the tree before anything moves. Without it the moves below would have
        // no old tree to invalidate.
        ASSERT_GE(boxes.FindNearestTri(boxes.mVerts[0].mPos), 0);
        // Moved in place: the planes are the old ones (some now stale,
        // some corners off their plane), the positions new.
        const float scale = (boxes.mVerts[1].mPos - boxes.mVerts[0].mPos).Length();
        // Offsets scale with the first two vertices' distance, so tiny cells are bent in
        // proportion. Odd indices also rise: vertex 3 does, vertex 6 does not.
        for (int v = 0; v < boxes.mVerts.GetSize(); v += 3)
            boxes.MoveVert(v, boxes.mVerts[v].mPos + Vector3(0.3f, 0.6f * float(v % 2), -0.2f) * scale);
        ExpectAsTheScan(boxes, 21);
        // A triangle turned over by its moved corner.
        boxes.MoveVert(boxes.mTris[0].mVerts[0], boxes.mVerts[boxes.mTris[0].mVerts[1]].mPos * 2.0f -
                                                     boxes.mVerts[boxes.mTris[0].mVerts[0]].mPos);
        // Corner 0 was mirrored through corner 1, which reverses the winding while the stored
        // normal is still the old one.
        ExpectAsTheScan(boxes, 22);
        boxes.UpdateTopology();
        mCapture.Clear();
        ExpectAsTheScan(boxes, 23);
        // Triangles removed and added, each edit followed by its rebuild.
        boxes.RemoveTri(boxes.mTris.GetSize() / 2);
        // RemoveTri leaves the rebuild to its caller, whereas AddTri below does its own.
        boxes.UpdateTopology();
        ExpectAsTheScan(boxes, 24);
        boxes.AddTri(Vector3(-5, 0, -5), Vector3(-4, 0, -5), Vector3(-5, 0, -4), true);
        ExpectAsTheScan(boxes, 25);
        // The point lies 0.2 along both legs of the added triangle, and 0.2 + 0.2 < 1 puts it
        // inside; AddTri appends, hence the last index.
        EXPECT_EQ(boxes.FindNearestTri(Vector3(-4.8f, 1, -4.8f)), boxes.mTris.GetSize() - 1);
        mCapture.Clear();
    }
}

TEST_F(WalkBoxesTriIndexTest, APointOutsideTheTreesReachIsStillAnswered)
{
    const WalkBoxes boxes = MakeBoxes(Flat(3, 3, 1.0f, Vector3(0, 0, 0), 0));
    const float nan = std::nanf("");
    const float inf = HUGE_VALF;
    // Squaring 3e38 or 1e20 overflows a float to infinity. Only agreement with the scan is
    // required, not a particular index.
    const Vector3 cases[] = {{1.5f, 1e13f, 1.5f}, {1.5f, -3e38f, 1.5f}, {nan, 0, 1}, {1, inf, 1}, {1e20f, 0, 0}};
    for (const Vector3& p : cases)
        EXPECT_EQ(boxes.FindNearestTri(p), boxes.ScanNearestTri(p)) << p.x << ", " << p.y << ", " << p.z;
}

} // namespace
} // namespace walkboxes_test
