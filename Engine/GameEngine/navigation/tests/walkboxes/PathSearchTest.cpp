/*
 * Tests the path search over walk boxes, from floors written as text to the finished path. Grid
 * and WindingCorridors write vertices and triangles, MakeBoxes turns the text into walk boxes,
 * FindPath fills a Path, and Segments lists its pieces for the geometric checks. A plain search
 * that follows each crossing it takes serves as the measure for the real one. The searches also
 * share state: closed bits stay on the triangles until the next search, and the number of
 * crossings can be asked for afterwards.
 */
#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "navigation/paths/Path.h"
#include "WalkBoxesTestSupport.h"

namespace walkboxes_test {
namespace {

// A floor of columns x rows unit cells from (x0, 0, 0), two triangles a cell:
// cell (x, z) holds triangles 2 (z columns + x) (its corner at the origin
// side) and the one after it. `first` is the number of vertices before it.
std::string Grid(int columns, int rows, float x0 = 0.0f, int first = 0)
{
    std::string text;
    for (int z = 0; z <= rows; ++z)
        for (int x = 0; x <= columns; ++x)
            text += "v " + std::to_string(x0 + float(x)) + " 0 " + std::to_string(z) + "\n";
    for (int z = 0; z < rows; ++z)
        for (int x = 0; x < columns; ++x) {
            // The corners of the cell: a on the origin side, b next to it along x, c next to it
            // along z, d opposite. In a grid of 8 columns the first cell has 0, 1, 9 and 10.
            // Adding `first` lets the text follow that of another floor without mixing up their
            // vertices.
            const int a = first + z * (columns + 1) + x, b = a + 1, c = a + columns + 1, d = c + 1;
            text += "tri " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + "\n";
            // Both triangles hold the diagonal b-c, in opposite directions, so they have the same
            // winding and meet along it.
            text += "tri " + std::to_string(d) + " " + std::to_string(c) + " " + std::to_string(b) + "\n";
        }
    return text;
}

// Lists the pieces in walking order. The pointers still belong to the path and go stale when it is
// cleared or searched into again. The cast is unchecked and relies on each piece being a
// PathSegment.
std::vector<PathSegment*> Segments(const Path& path)
{
    std::vector<PathSegment*> segments;
    for (PathBase* piece = path.mSegments.GetHead(); piece; piece = LinkedList<PathBase, 0>::Next(piece))
        segments.push_back(static_cast<PathSegment*>(piece));
    return segments;
}

// Projects p onto the line through a and b and holds the result between the ends. For p = (3, 0,
// 1) and the segment (0, 0, 0)-(2, 0, 0), t = 6 / 4 = 1.5 is held to 1, and the distance is the
// one to (2, 0, 0), about 1.41. Equal ends take t = 0, which avoids a division by zero.
float DistanceToSegment(const Vector3& p, const Vector3& a, const Vector3& b)
{
    const Vector3 ab = b - a;
    float t = ab.LengthSquared() > 0.0f ? (p - a).Dot(ab) / ab.LengthSquared() : 0.0f;
    t = std::fmin(1.0f, std::fmax(0.0f, t));
    return (a + ab * t - p).Length();
}

// The point of edge a-b nearest the segment from-to, by sampling the edge finely.
Vector3 NearestPointOfEdge(const Vector3& a, const Vector3& b, const Vector3& from, const Vector3& to)
{
    Vector3 best = a;
    float bestDistance = DistanceToSegment(a, from, to);
    for (int i = 1; i <= 100000; ++i) {
        const Vector3 p = a + (b - a) * (float(i) / 100000.0f);
        const float distance = DistanceToSegment(p, from, to);
        // Only a strictly smaller distance replaces the best, so among equal samples the one
        // nearest to a stays.
        if (distance < bestDistance) {
            best = p;
            bestDistance = distance;
        }
    }
    return best;
}

// Corridors `height` cells high and `columns` wide, one above the other,
// walled apart by a row of cells of which only one, at alternate ends, is
// left open: the way from the first corridor to the last winds through all.
std::string WindingCorridors(int columns, int height, int corridors)
{
    // Each corridor takes its height plus one wall row, except that the last has no wall after it:
    // 9 corridors of height 3 make 9 * 4 - 1 = 35 rows.
    const int rows = corridors * (height + 1) - 1;
    std::string text;
    for (int z = 0; z <= rows; ++z)
        for (int x = 0; x <= columns; ++x)
            text += "v " + std::to_string(x) + " 0 " + std::to_string(z) + "\n";
    for (int z = 0; z < rows; ++z)
        for (int x = 0; x < columns; ++x) {
            const int wall = z / (height + 1);
            // With height 3, rows 3, 7 and 11 are walls. Row 3 keeps only its last cell and row 7
            // only its first, so the opening changes sides. The vertices of the cells left out are
            // written all the same, which keeps the numbering that of a full grid.
            if (z % (height + 1) == height && x != (wall % 2 == 0 ? columns - 1 : 0))
                continue;
            const int a = z * (columns + 1) + x, b = a + 1, c = a + columns + 1, d = c + 1;
            text += "tri " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + "\n";
            text += "tri " + std::to_string(d) + " " + std::to_string(c) + " " + std::to_string(b) + "\n";
        }
    return text;
}

// The search as it runs without its record of the crossings taken, where
// every crossing taken is followed again: the crossings of the path it
// finds, in walking order (none when it finds none). Start and destination
// lie inside triangles; no fallback.
std::vector<Vector3> SearchFollowingEveryCrossing(WalkBoxes& boxes, const Vector3& s, const Vector3& d, float r)
{
    // One crossing on the way: the edge mEdge by which triangle mTri is left. mCost is the length
    // walked up to the crossing, mEstimate the straight distance from there to the destination.
    // mParent is the index of the crossing before it, or -1 when it comes straight from the start.
    struct Element {
        int mTri, mEdge, mParent;
        float mCost, mEstimate;
        Vector3 mCrossing;
    };
    // Elements refer to each other by index, not by pointer, because the vector moves them as it
    // grows.
    std::vector<Element> all;
    std::vector<int> open;
    // The closed marks are kept here instead of in the triangles' flags, so this search leaves the
    // boxes as FindPath will find them.
    std::vector<bool> closed(size_t(boxes.mTris.GetSize()), false);
    // The standard heap puts its largest element on top, so this answers whether a is to be taken
    // after b. The smallest sum of cost and estimate comes out first, and among equal sums the
    // crossing pushed earlier.
    auto later = [&all](int a, int b) {
        const float fa = all[size_t(a)].mCost + all[size_t(a)].mEstimate;
        const float fb = all[size_t(b)].mCost + all[size_t(b)].mEstimate;
        return fa != fb ? fa > fb : a > b;
    };
    // The triangle beyond edge k of t, or -1 when the edge has no neighbour or the neighbour is
    // not walkable or already closed.
    auto across = [&boxes, &closed](int t, int k) {
        const auto& edge = boxes.mTris[t].mEdgeInfo[k];
        if (!(edge.mEdgeFlags & WalkBoxes::eEdgeHasNeighbour) || edge.mEdgeDest < 0)
            return -1;
        const int v = edge.mEdgeDest;
        return boxes.mTris[v].mFlags.Test(WalkBoxes::eTriNotWalkable) || closed[size_t(v)] ? -1 : v;
    };
    auto push = [&](int t, int k, int parent, const Vector3& from, float cost) {
        // The crossing depends on the point it is approached from, so one edge can yield different
        // points and costs when reached by different ways.
        Element e{t, k, parent, 0.0f, 0.0f, boxes.GetEdgeCrossing(t, k, r, from, d)};
        e.mCost = cost + (e.mCrossing - from).Length();
        e.mEstimate = (e.mCrossing - d).Length();
        all.push_back(e);
        open.push_back(int(all.size()) - 1);
        std::push_heap(open.begin(), open.end(), later);
    };
    const int startTri = boxes.FindNearestTri(s), destTri = boxes.FindNearestTri(d);
    // The start triangle has no element of its own; its open edges are the first candidates. If it
    // were also the destination's triangle, this search would not notice, so the caller has to
    // rule that case out.
    for (int k = 0; k < 3; ++k)
        if (across(startTri, k) >= 0)
            push(startTri, k, -1, s, 0.0f);
    while (!open.empty()) {
        std::pop_heap(open.begin(), open.end(), later);
        const int n = open.back();
        open.pop_back();
        // Taken as a copy: the pushes below grow the vector, which would leave a reference to the
        // element dangling.
        const Element taken = all[size_t(n)];
        // A triangle is closed when a crossing out of it is taken, not when one is pushed, so
        // until then its edges can be queued several times. Closing it before the loop over u's
        // edges also stops the search from stepping straight back.
        closed[size_t(taken.mTri)] = true;
        const int u = boxes.mTris[taken.mTri].mEdgeInfo[taken.mEdge].mEdgeDest;
        // The destination counts as reached when the crossing into it comes off the heap, not when
        // it is pushed, so candidates with a smaller sum are followed first.
        if (u == destTri) {
            std::vector<Vector3> crossings;
            // Follows the parents back to the start, putting each crossing in front of the ones
            // found before, which leaves them in walking order.
            for (int c = n; c >= 0; c = all[size_t(c)].mParent)
                crossings.insert(crossings.begin(), all[size_t(c)].mCrossing);
            return crossings;
        }
        for (int k = 0; k < 3; ++k)
            if (across(u, k) >= 0)
                push(u, k, n, taken.mCrossing, taken.mCost);
    }
    return {};
}

// Adds two geometric checks to the walk box fixture: whether a crossing keeps its distance from
// the ends of a shared edge, and whether a point lies on the triangles that a path names.
class PathSearchTest : public WalkBoxesTest {
protected:
    // Whether p lies on a shared edge, at least r from both of its ends.
    static bool OnPulledInSharedEdge(const WalkBoxes& boxes, const Vector3& p, float r)
    {
        for (int t = 0; t < boxes.mTris.GetSize(); ++t)
            for (int k = 0; k < 3; ++k) {
                // A negative neighbour marks an outer edge, which no path may cross.
                if (boxes.mTris[t].mEdgeInfo[k].mEdgeDest < 0)
                    continue;
                const Vector3& a = boxes.mVerts[boxes.mTris[t].mVerts[k]].mPos;
                const Vector3& b = boxes.mVerts[boxes.mTris[t].mVerts[(k + 1) % 3]].mPos;
                // The tolerance of 1e-4 applies both to lying on the edge and to the distance from
                // its ends. With r = 0 the whole edge is accepted, ends included.
                if (DistanceToSegment(p, a, b) < 1e-4f && (p - a).Length() > r - 1e-4f && (p - b).Length() > r - 1e-4f)
                    return true;
            }
        return false;
    }

    // Whether p lies on one of the path's triangles.
    static bool OnPathTris(const WalkBoxes& boxes, const Path& path, const Vector3& p)
    {
        for (const int t : path.mPathTris) {
            Vector3 q;
            // A point lies on a triangle when the triangle's closest point to it is, within 1e-4,
            // the point itself.
            if (boxes.ClosestPointOnTri(t, p, 0.0f, &q, false) && (q - p).Length() < 1e-4f)
                return true;
        }
        return false;
    }
};

TEST_F(PathSearchTest, StartAndDestinationInOneTriangleMakeOneSegment)
{
    WalkBoxes boxes = MakeBoxes(kSquare);
    Path path;
    const Vector3 start(0.8f, 0, 0.1f), dest(0.9f, 0, 0.6f);
    ASSERT_TRUE(boxes.FindPath(start, dest, 0.0f, path, true));
    const std::vector<PathSegment*> segments = Segments(path);
    // Asserted rather than expected, since the lines below index into the list.
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0]->mStart, start);
    EXPECT_EQ(segments[0]->mEnd, dest);
    EXPECT_EQ(path.mPathTris, Set<int>({0}));
    EXPECT_FLOAT_EQ(path.GetLength(), (dest - start).Length());
    EXPECT_TRUE(path.DoesPathReachDestination());
}

// Two triangles sharing the edge (0, 0, 0)-(0, 0, 1) that bend away from each
// other: a straight line between their far parts passes beyond the edge's end.
const char* const kBent = "v 0 0 0\nv 0 0 1\nv -1 0 3\nv 1 0 3\ntri 0 1 2\ntri 1 0 3\n";

TEST_F(PathSearchTest, TwoTrianglesSharingAnEdgeCrossItWhereItIsNearestTheStraightLine)
{
    // In the bent cases the straight line runs at a z of about 2.5, while the shared edge stops at
    // z = 1. The nearest point of the edge is then its end (0, 0, 1), which a radius of 0 lets the
    // path touch.
    const struct {
        const char* what;
        const char* text;
        Vector3 start, dest;
        int startTri, destTri;
    } cases[] = {
        {"the line crosses the edge", kSquare, {0.9f, 0, 0.1f}, {0.1f, 0, 0.8f}, 0, 1},
        {"the line passes beyond the edge's end", kBent, {-0.8f, 0, 2.5f}, {0.8f, 0, 2.5f}, 0, 1},
        {"the other way", kBent, {0.8f, 0, 2.6f}, {-0.8f, 0, 2.4f}, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WalkBoxes boxes = MakeBoxes(c.text);
        Path path;
        ASSERT_TRUE(boxes.FindPath(c.start, c.dest, 0.0f, path, false));
        const std::vector<PathSegment*> segments = Segments(path);
        ASSERT_EQ(segments.size(), 2u);
        // The shared edge, found from the start triangle's side.
        const WalkBoxes::Tri& tri = boxes.mTris[c.startTri];
        int k = 0;
        // Ends because the two triangles are neighbours; without a shared edge k would run past
        // the three edges.
        while (tri.mEdgeInfo[k].mEdgeDest != c.destTri)
            ++k;
        const Vector3 expected = NearestPointOfEdge(boxes.mVerts[tri.mVerts[k]].mPos,
                                                    boxes.mVerts[tri.mVerts[(k + 1) % 3]].mPos, c.start, c.dest);
        EXPECT_EQ(segments[0]->mStart, c.start);
        // Compared with a tolerance because the expected point comes from sampling the edge. The
        // start, the destination and the joint between the segments have to match exactly.
        ExpectNear(segments[0]->mEnd, expected, 1e-3f);
        EXPECT_EQ(segments[1]->mStart, segments[0]->mEnd);
        EXPECT_EQ(segments[1]->mEnd, c.dest);
        EXPECT_FLOAT_EQ(path.GetLength(), segments[0]->mLength + segments[1]->mLength);
        // The destination's triangle is in the set although the search
        // reached it straight from the start triangle.
        EXPECT_EQ(path.mPathTris, Set<int>({0, 1}));
    }
}

TEST_F(PathSearchTest, OnAGridEveryPathRunsFromStartToDestinationThroughPulledInCrossings)
{
    WalkBoxes boxes = MakeBoxes(Grid(8, 6));
    // The constant seed repeats the same searches on each run, and the trace below names the
    // radius and number of one that fails.
    std::mt19937 random(134);
    std::uniform_real_distribution<float> x(0.05f, 7.95f), z(0.05f, 5.95f);
    // One path serves all the searches, so anything left over from the one before would show up in
    // the checks.
    Path path;
    for (const float r : {0.0f, 0.2f}) {
        for (int i = 0; i < 60; ++i) {
            const Vector3 start(x(random), 0, z(random)), dest(x(random), 0, z(random));
            SCOPED_TRACE(testing::Message() << "r " << r << " search " << i);
            ASSERT_TRUE(boxes.FindPath(start, dest, r, path, true));
            const std::vector<PathSegment*> segments = Segments(path);
            ASSERT_FALSE(segments.empty());
            EXPECT_EQ(segments.front()->mStart, start);
            EXPECT_EQ(segments.back()->mEnd, dest);
            EXPECT_EQ(path.mPathStart, start);
            EXPECT_EQ(path.mPathEnd, dest);
            EXPECT_TRUE(path.DoesPathReachDestination());
            // No path can be shorter than the straight line; the small allowance covers rounding
            // when the lengths are added up.
            EXPECT_GE(path.GetLength(), (dest - start).Length() - 1e-4f);
            EXPECT_TRUE(path.mPathTris.Contains(boxes.FindNearestTri(start)));
            EXPECT_TRUE(path.mPathTris.Contains(boxes.FindNearestTri(dest)));
            for (size_t s = 0; s < segments.size(); ++s) {
                // The first segment starts at the start itself, so only the later ones begin at a
                // crossing.
                if (s > 0) {
                    EXPECT_EQ(segments[s]->mStart, segments[s - 1]->mEnd);
                    EXPECT_TRUE(OnPulledInSharedEdge(boxes, segments[s]->mStart, r)) << "crossing " << s;
                }
                // The middle of each segment has to lie on a triangle of the set; a segment
                // cutting across a triangle that the path does not name would fail here.
                EXPECT_TRUE(OnPathTris(boxes, path, (segments[s]->mStart + segments[s]->mEnd) * 0.5f))
                    << "segment " << s;
            }
        }
    }
    EXPECT_TRUE(mCapture.Lines().empty());
}

TEST_F(PathSearchTest, ADestinationBesideTheWalkBoxesIsSnappedAndReachedOnlyWhenItHardlyMoved)
{
    WalkBoxes boxes = MakeBoxes(kSquare);
    const Vector3 start(0.2f, 0, 0.8f);
    // The end is the nearest place on the square, and reaching is judged by how far that lies from
    // the requested point: 0.5 and 0.011 are over a hundredth, 0.005 is not. With a radius of 0.1
    // the end is also pulled in from the border, to x = 0.9.
    const struct {
        const char* what;
        Vector3 dest;
        float r;
        Vector3 end;
        bool reached;
    } cases[] = {
        {"half a unit beside", {1.5f, 0, 0.5f}, 0.0f, {1, 0, 0.5f}, false},
        {"a little over a hundredth beside", {1.011f, 0, 0.5f}, 0.0f, {1, 0, 0.5f}, false},
        {"less than a hundredth beside", {1.005f, 0, 0.5f}, 0.0f, {1, 0, 0.5f}, true},
        {"beside, with a radius", {1.5f, 0, 0.5f}, 0.1f, {0.9f, 0, 0.5f}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Path path;
        ASSERT_TRUE(boxes.FindPath(start, c.dest, c.r, path, true));
        ExpectNear(path.mPathEnd, c.end);
        EXPECT_EQ(Segments(path).back()->mEnd, path.mPathEnd);
        EXPECT_EQ(path.mRequestedDest, c.dest);
        EXPECT_EQ(path.DoesPathReachDestination(), c.reached);
    }
}

TEST_F(PathSearchTest, ADestinationOnAnotherIslandIsApproachedThroughTheFallback)
{
    // A strip of three cells, and one cell apart from it.
    WalkBoxes boxes = MakeBoxes(Grid(3, 1) + Grid(1, 1, 5.0f, 8));
    // The strip has (3 + 1) * (1 + 1) = 8 vertices, hence the 8 as the first number of the second
    // floor, which covers x from 5 to 6.
    const Vector3 start(0.2f, 0, 0.5f), dest(5.5f, 0, 0.5f);
    Path path;
    // Without the fallback an unreachable destination is a failure: no segments, but start and end
    // are still filled in.
    EXPECT_FALSE(boxes.FindPath(start, dest, 0.0f, path, false));
    EXPECT_TRUE(path.mSegments.IsEmpty());
    EXPECT_EQ(path.mPathStart, start);
    EXPECT_EQ(path.mPathEnd, dest);

    ASSERT_TRUE(boxes.FindPath(start, dest, 0.0f, path, true));
    EXPECT_EQ(path.mRequestedStart, start);
    // The fallback replaces the requested destination with the place it chose, so the path counts
    // as reaching it although x = 5.5 was never reached. A caller that needs to know about the
    // first destination has to keep it itself.
    EXPECT_EQ(path.mRequestedDest, path.mPathEnd);
    EXPECT_NEAR(path.mPathEnd.x, 3.0f, 1e-4f);
    EXPECT_TRUE(path.DoesPathReachDestination());
    for (const PathSegment* segment : Segments(path))
        EXPECT_LE(segment->mEnd.x, 3.0f + 1e-4f);
    EXPECT_TRUE(mCapture.Lines().empty());
}

TEST_F(PathSearchTest, ACorridorWithADisabledMiddleTriangleIsWalkedAround)
{
    WalkBoxes boxes = MakeBoxes(Grid(3, 3));
    const Vector3 start(0.5f, 0, 1.5f), dest(2.5f, 0, 1.5f);
    Path path;
    ASSERT_TRUE(boxes.FindPath(start, dest, 0.0f, path, false));
    // Makes sure that the undisturbed way uses triangle 8, the first one of cell (1, 1): 2 * (1 *
    // 3 + 1) = 8. Otherwise disabling it would prove nothing.
    ASSERT_TRUE(path.mPathTris.Contains(8));
    EXPECT_FLOAT_EQ(path.GetLength(), 2.0f);

    // Triangle 8: (1, 0, 1), (2, 0, 1), (1, 0, 2).
    boxes.mTris[8].mFlags.Set(WalkBoxes::eTriDisabled);
    ASSERT_TRUE(boxes.FindPath(start, dest, 0.0f, path, false));
    EXPECT_FALSE(path.mPathTris.Contains(8));
    EXPECT_GT(path.GetLength(), 2.0f);
    EXPECT_EQ(path.mPathEnd, dest);
    // Samples the way every 0.01 and asks that no point lie inside triangle 8, which is bounded by
    // x = 1, z = 1 and x + z = 3. The bounds are drawn in by 0.001 so that walking along its
    // border is allowed.
    for (float d = 0.0f; d <= path.GetLength(); d += 0.01f) {
        const Vector3 p = path.PointAtDistance(d);
        EXPECT_FALSE(p.x > 1.001f && p.z > 1.001f && p.x + p.z < 2.999f) << d;
    }
}

TEST_F(PathSearchTest, ADisabledDestinationTriangleFallsBackToItsNeighbour)
{
    // Two cells in a row; the destination's triangle 0 is disabled and comes
    // first, so the fallback target, a corner it shares with the start's
    // triangle, is also its own.
    WalkBoxes boxes = MakeBoxes("v 0 0 0\nv 1 0 0\nv 1 0 1\nv 0 0 1\nv 2 0 0\nv 2 0 1\n"
                                "tri 0 1 2\ntri 0 2 3\ntri 1 4 5\ntri 1 5 2\n");
    boxes.mTris[0].mFlags.Set(WalkBoxes::eTriDisabled);
    const Vector3 start(1.8f, 0, 0.5f), dest(0.7f, 0, 0.3f);
    Path path;
    ASSERT_TRUE(boxes.FindPath(start, dest, 0.0f, path, true));
    ExpectNear(path.mPathEnd, Vector3(1, 0, 0));
    EXPECT_EQ(path.mRequestedDest, path.mPathEnd);
    EXPECT_TRUE(path.DoesPathReachDestination());
    // The end is a corner of the disabled triangle too, but the path has to arrive there by way of
    // its neighbour.
    EXPECT_FALSE(path.mPathTris.Contains(0));
    // Without the fallback a destination on a disabled triangle cannot be reached.
    EXPECT_FALSE(boxes.FindPath(start, dest, 0.0f, path, false));
}

TEST_F(PathSearchTest, OfTwoTiedCrossingsTheLaterOneIsKept)
{
    // The start triangle 0 opens to triangles 1 (above) and 2 (below); the
    // straight line runs through their shared corner, so both crossings are
    // that corner. Above, the way on (triangle 4) is disabled; below it
    // leads to the destination on the edge between 3 and 4.
    WalkBoxes boxes = MakeBoxes("v 0 0 0\nv 1 0 1\nv 1 0 -1\nv -1 0 1\nv -1 0 -1\nv -2 0 0\n"
                                "tri 0 1 2\ntri 0 3 1\ntri 0 2 4\ntri 0 4 5\ntri 0 5 3\n");
    boxes.mTris[4].mFlags.Set(WalkBoxes::eTriDisabled);
    const Vector3 start(0.6f, 0, 0), dest(-1.5f, 0, 0);
    // Edge k runs from corner k to the next one: edge 0 is 0-1, shared with triangle 1, and edge 2
    // is 2-0, shared with triangle 2. The test relies on these numbers below.
    ASSERT_EQ(boxes.mTris[0].mEdgeInfo[0].mEdgeDest, 1);
    ASSERT_EQ(boxes.mTris[0].mEdgeInfo[2].mEdgeDest, 2);
    auto sum = [&](int k) {
        const Vector3 crossing = boxes.GetEdgeCrossing(0, k, 0.0f, start, dest);
        return (crossing - start).Length() + (crossing - dest).Length();
    };
    // Both sums have to be exactly equal, 0.6 to the corner and 1.5 on to the destination; a
    // difference in the last bit would make it no tie and leave the case untested.
    ASSERT_EQ(sum(0), sum(2));

    Path path;
    ASSERT_TRUE(boxes.FindPath(start, dest, 0.0f, path, false));
    // If the search dropped the second of the two tied crossings, it would be left with the way
    // through triangle 1, which ends at the disabled triangle 4.
    EXPECT_EQ(path.mPathTris, Set<int>({0, 2, 3}));
    EXPECT_EQ(path.mPathEnd, dest);
    EXPECT_TRUE(path.DoesPathReachDestination());
}

TEST_F(PathSearchTest, TheTrianglesASearchLeftStayClosedUntilTheNextSearch)
{
    WalkBoxes boxes = MakeBoxes(Grid(3, 3));
    boxes.mTris[12].mFlags.Set(WalkBoxes::eTriDisabled);
    Path path;
    ASSERT_TRUE(boxes.FindPath(Vector3(0.3f, 0, 0.5f), Vector3(2.7f, 0, 2.5f), 0.0f, path, false));
    const int destTri = boxes.FindNearestTri(Vector3(2.7f, 0, 2.5f));
    // The destination's triangle is entered but not left, so it alone of the path's triangles
    // stays open.
    for (const int t : path.mPathTris)
        EXPECT_EQ(boxes.mTris[t].mFlags.Test(WalkBoxes::eTriClosed), t != destTri) << t;

    // Start and destination share triangle 0, so this search crosses nothing and closes nothing.
    // What it shows is that the bits of the search before are cleared.
    ASSERT_TRUE(boxes.FindPath(Vector3(0.3f, 0, 0.5f), Vector3(0.4f, 0, 0.5f), 0.0f, path, false));
    for (int t = 0; t < boxes.mTris.GetSize(); ++t)
        EXPECT_FALSE(boxes.mTris[t].mFlags.Test(WalkBoxes::eTriClosed)) << t;
    // The clearing takes the closed bit alone and has to leave a disabled triangle disabled.
    EXPECT_TRUE(boxes.mTris[12].mFlags.Test(WalkBoxes::eTriDisabled));
}

TEST_F(PathSearchTest, AClosedBitTheSearchDidNotSetNeitherBlocksItNorOutlivesIt)
{
    WalkBoxes boxes = MakeBoxes(Grid(4, 1));
    // As a file or a tool may leave them: every middle triangle closed.
    for (int t = 2; t < 6; ++t)
        boxes.mTris[t].mFlags.Set(WalkBoxes::eTriClosed);
    Path path;
    // The corridor is one cell wide, so each way from end to end passes through the closed
    // triangles 2 to 5. The path exists only if the search ignores bits it did not set.
    ASSERT_TRUE(boxes.FindPath(Vector3(0.2f, 0, 0.5f), Vector3(3.8f, 0, 0.5f), 0.0f, path, false));
    for (int t = 2; t < 6; ++t)
        EXPECT_TRUE(path.mPathTris.Contains(t)) << t;
    // After a rebuild the first search clears every bit, whoever set it.
    boxes.mTris[7].mFlags.Set(WalkBoxes::eTriClosed);
    // The bit is set by hand on a triangle that the next search does not touch; after the rebuild
    // that search has to clear it all the same.
    boxes.UpdateTopology();
    ASSERT_TRUE(boxes.FindPath(Vector3(0.2f, 0, 0.5f), Vector3(0.4f, 0, 0.5f), 0.0f, path, false));
    for (int t = 0; t < boxes.mTris.GetSize(); ++t)
        EXPECT_FALSE(boxes.mTris[t].mFlags.Test(WalkBoxes::eTriClosed)) << t;
}

TEST_F(PathSearchTest, NoPathWithoutAPlaceOnTheWalkBoxes)
{
    WalkBoxes boxes = MakeBoxes(kSquare);
    WalkBoxes empty;
    Path path;
    // A leftover segment, so that the failed search has to empty the path and not merely leave it
    // alone.
    path.mSegments.PushBack(new PathSegment(Vector3(), Vector3(1, 0, 0)));
    EXPECT_FALSE(empty.FindPath(Vector3(0, 0, 0), Vector3(1, 0, 0), 0.0f, path, true));
    EXPECT_TRUE(path.mSegments.IsEmpty());
    EXPECT_EQ(path.mRequestedDest, Vector3(1, 0, 0));
    const float nan = std::nanf("");
    const float inf = INFINITY;
    // A coordinate that is NaN or infinite, in the start or in the destination, has to give no
    // path even with the fallback allowed.
    for (const Vector3& bad : {Vector3(nan, 0, 0), Vector3(0.5f, inf, 0.5f), Vector3(0.5f, 0, -inf)}) {
        EXPECT_FALSE(boxes.FindPath(bad, Vector3(0.5f, 0, 0.5f), 0.0f, path, true));
        EXPECT_FALSE(boxes.FindPath(Vector3(0.5f, 0, 0.5f), bad, 0.0f, path, true));
        EXPECT_TRUE(path.mSegments.IsEmpty());
    }
    // The places are good here; it is the radius that is not a number.
    EXPECT_FALSE(boxes.FindPath(Vector3(0.5f, 0, 0.5f), Vector3(0.6f, 0, 0.5f), nan, path, true));
    EXPECT_TRUE(mCapture.Lines().empty());
}

TEST_F(PathSearchTest, AWindingCorridorIsSearchedInTimeWithItsSize)
{
    // Eight corridors of 20 x 3 cells: 1 096 triangles. Following every
    // crossing each time it is reached, this search made 32 million.
    WalkBoxes boxes = MakeBoxes(WindingCorridors(20, 3, 9));
    // Both points are in the first column. The first wall opens at the far end and the eighth at
    // the near one, so the way runs the full length of eight corridors and enters the ninth close
    // to the destination, whose z of 32.5 lies in its first row.
    const Vector3 start(0.5f, 0, 0.5f), dest(0.5f, 0, 32.5f);
    Path path;
    ASSERT_TRUE(boxes.FindPath(start, dest, 0.1f, path, false));
    EXPECT_TRUE(path.DoesPathReachDestination());
    // Along every corridor and back: at least 8 lengths of 19 cells.
    EXPECT_GT(path.GetLength(), 8.0f * 19.0f);
    // The count is that of the last search, so it is read before another one runs. The limit grows
    // with the number of triangles: 4 * 1096 = 4384 crossings.
    EXPECT_LT(WalkBoxes::GetLastSearchCrossings(), size_t(4 * boxes.mTris.GetSize()));
}

TEST_F(PathSearchTest, PathsAreThoseOfTheSearchThatFollowsEveryCrossing)
{
    // Open floors and winding corridors, some triangles disabled, agents of
    // three sizes: the crossings left out never change what is found.
    std::mt19937 random(7);
    for (const std::string& text : {Grid(14, 8), WindingCorridors(10, 3, 3), WindingCorridors(12, 2, 3)}) {
        WalkBoxes boxes = MakeBoxes(text);
        // The last vertex written is the corner farthest from the origin, so its x and z are the
        // size of the floor.
        const float width = boxes.mVerts[boxes.mVerts.GetSize() - 1].mPos.x;
        const float depth = boxes.mVerts[boxes.mVerts.GetSize() - 1].mPos.z;
        std::uniform_real_distribution<float> x(0.05f, width - 0.05f), z(0.05f, depth - 0.05f);
        int compared = 0;
        for (int i = 0; i < 150; ++i) {
            // Every 50 searches the disabled triangles are drawn anew: none for the first 50, up
            // to 2 for the next and up to 4 for the last, as one triangle may be drawn twice.
            if (i % 50 == 0) {
                for (int t = 0; t < boxes.mTris.GetSize(); ++t)
                    boxes.mTris[t].mFlags.Clear(WalkBoxes::eTriDisabled);
                for (int j = 0; j < i / 25; ++j)
                    boxes.mTris[int(random() % unsigned(boxes.mTris.GetSize()))].mFlags.Set(WalkBoxes::eTriDisabled);
            }
            const Vector3 start(x(random), 0, z(random)), dest(x(random), 0, z(random));
            // The radius goes round 0, 0.15 and 0.3.
            const float r = float(i % 3) * 0.15f;
            const int startTri = boxes.FindNearestTri(start), destTri = boxes.FindNearestTri(dest);
            // Leaves out the cases that the plain search does not handle: a point without a
            // triangle, both points in one triangle, and a destination that cannot be walked on.
            if (startTri < 0 || destTri < 0 || startTri == destTri ||
                boxes.mTris[destTri].mFlags.Test(WalkBoxes::eTriNotWalkable))
                continue;
            const std::vector<Vector3> expected = SearchFollowingEveryCrossing(boxes, start, dest, r);
            Path path;
            const bool found = boxes.FindPath(start, dest, r, path, false);
            ASSERT_EQ(found, !expected.empty()) << i;
            if (!found)
                continue;
            const std::vector<PathSegment*> segments = Segments(path);
            // n crossings cut the way into n + 1 segments. The last one ends at the destination
            // and has no crossing to compare.
            ASSERT_EQ(segments.size(), expected.size() + 1) << i;
            for (size_t c = 0; c < expected.size(); ++c)
                EXPECT_EQ(segments[c]->mEnd, expected[c]) << i << " crossing " << c;
            ++compared;
        }
        // Guards against a run in which the skipped and pathless cases leave next to nothing
        // compared: more than 60 of the 150 searches have to count on each floor.
        EXPECT_GT(compared, 60);
    }
}

} // namespace
} // namespace walkboxes_test
