/*
 * Runs the geometric queries of WalkBoxes on small meshes built from text and compares the answers
 * with coordinates worked out by hand. The floors are horizontal, so an expected point shows its
 * triangle by its height, while x and z tell whether it was projected straight down or moved to an
 * edge. Outputs are often prefilled with a value that no row expects, which separates a query that
 * wrote nothing from one that wrote the origin. The last test changes triangle flags through an
 * agent's box instead, and follows them through a topology rebuild.
 */
#include <cmath>
#include <optional>
#include <string>

#include "core/math/BoundingBox.h"
#include "core/math/Transform.h"
#include "WalkBoxesTestSupport.h"

namespace walkboxes_test {
namespace {

// A right triangle on the floor with legs of 4 along x and z; with radius
// 0.5 its pulled-in form is bounded by x = 0.5, z = 0.5 and x + z = 4 - 0.5√2.
const char* const kFloor = "v 0 0 0\nv 4 0 0\nv 0 0 4\ntri 0 1 2\n";

// Floors above each other at heights 0, 2 and 5, then a degenerate
// triangle at height 3 (its corners on one line).
const char* const kStacked = "v 0 0 0\nv 4 0 0\nv 0 0 4\ntri 0 1 2\n"
                             "v 0 2 0\nv 4 2 0\nv 0 2 4\ntri 3 4 5\n"
                             "v 0 5 0\nv 4 5 0\nv 0 5 4\ntri 6 7 8\n"
                             "v 0 3 0\nv 1 3 0\nv 2 3 0\ntri 9 10 11\n";

// Triangle 0 on the floor; 1 and 2 far off; 3 a smaller floor at height 2
// over the corner of triangle 0.
const char* const kRayFloors = "v 0 0 0\nv 4 0 0\nv 0 0 4\ntri 0 1 2\n"
                               "v 20 0 0\nv 24 0 0\nv 20 0 4\ntri 3 4 5\n"
                               "v 40 0 0\nv 44 0 0\nv 40 0 4\ntri 6 7 8\n"
                               "v 0 2 0\nv 2 2 0\nv 0 2 2\ntri 9 10 11\n";

// Moving the long edge inward by 0.5 lowers x + z by 0.5√2, from 4 to about 3.293. The point of
// that edge nearest to anything on the line x = z therefore has x = z = kPulledIn / 2, about
// 1.646.
constexpr float kPulledIn = 4.0f - 0.5f * 1.41421356f;

using WalkBoxesQueriesTest = WalkBoxesTest;

TEST_F(WalkBoxesQueriesTest, ClosestPointOnTriInsideOutsideWithAndWithoutRadius)
{
    const WalkBoxes boxes = MakeBoxes(kFloor);
    const Vector3 untouched(-9.0f, -9.0f, -9.0f);
    const struct {
        const char* what;
        Vector3 p;
        float r;
        // With projectOnly the output is the plain projection onto the triangle's plane and the
        // result tells whether it lies inside, so {6, 1, 6} yields {6, 0, 6} with false. Otherwise
        // an outside point is moved to the border and the result is true.
        bool projectOnly;
        bool result;
        Vector3 out;
    } cases[] = {
        {"above the inside, projected", {1, 3, 1}, 0.0f, true, true, {1, 0, 1}},
        {"above the inside, nearest", {1, 3, 1}, 0.0f, false, true, {1, 0, 1}},
        {"below the inside", {1, -2, 1}, 0.5f, false, true, {1, 0, 1}},
        {"on an edge counts as inside", {2, 1, 0}, 0.0f, true, true, {2, 0, 0}},
        {"inside the triangle, outside the pulled-in one, projected",
         {0.2f, 3, 0.2f},
         0.5f,
         true,
         false,
         {0.2f, 0, 0.2f}},
        {"inside the triangle, outside the pulled-in one, nearest",
         {0.2f, 3, 0.2f},
         0.5f,
         false,
         true,
         {0.5f, 0, 0.5f}},
        {"beside the long edge, projected", {6, 1, 6}, 0.0f, true, false, {6, 0, 6}},
        {"beside the long edge, nearest", {6, 1, 6}, 0.0f, false, true, {2, 0, 2}},
        {"beside the long edge, pulled in", {6, 1, 6}, 0.5f, false, true, {kPulledIn / 2, 0, kPulledIn / 2}},
        {"beyond a corner, nearest", {-3, 0, -1}, 0.0f, false, true, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Vector3 out = untouched;
        EXPECT_EQ(boxes.ClosestPointOnTri(0, c.p, c.r, &out, c.projectOnly), c.result);
        ExpectNear(out, c.out);
        // Without an output only the inside test answers.
        const bool inside = c.projectOnly ? c.result : (c.out - c.p).Cross(Vector3(0, 1, 0)).Length() < 1e-4f;
        // The rows that ask for the nearest point return true either way, so the inside answer is
        // derived from the expected output. Crossing with the up axis drops the height difference
        // and leaves the length of the sideways shift: {0.2, 3, 0.2} moved to {0.5, 0, 0.5} shifts
        // by about 0.42, hence outside. Projected rows never shift sideways, so they use their own
        // result.
        EXPECT_EQ(boxes.ClosestPointOnTri(0, c.p, c.r, nullptr, false), inside);
    }
}

TEST_F(WalkBoxesQueriesTest, ADegenerateTriangleHasNoPointAndIsNeverTheNearest)
{
    const WalkBoxes boxes = MakeBoxes(kStacked);
    // The corners at x = 0, 1 and 2 make both edges leaving corner 0 point the same way. Without
    // the flag set, the refusals below would not show how degenerate triangles are treated.
    ASSERT_TRUE(boxes.mTris[3].mFlags.Test(WalkBoxes::eTriDegenerate));
    Vector3 out(7, 7, 7);
    EXPECT_FALSE(boxes.ClosestPointOnTri(3, Vector3(1, 3, 0), 0.0f, &out, false));
    // A degenerate triangle leaves the output untouched, unlike a projection that misses, which
    // returns false but still writes its point.
    EXPECT_EQ(out, Vector3(7, 7, 7));
    EXPECT_FALSE(boxes.ClosestPointOnTri(3, Vector3(1, 3, 0), 0.0f, nullptr, false));
    // Right on the degenerate triangle, the floors below and above still answer.
    EXPECT_EQ(boxes.FindNearestTri(Vector3(1, 3, 0)), 1);
}

// Only triangles that the point is vertically above or below compete, and the distance to their
// planes decides. From height 4.5 the floors at 0, 2 and 5 are 4.5, 2.5 and 0.5 away, so index 2
// wins. From height 1 the first two tie and the lower index stays.
TEST_F(WalkBoxesQueriesTest, FindNearestTriTakesTheNearerPlaneWhateverItsIndex)
{
    WalkBoxes boxes = MakeBoxes(kStacked);
    const struct {
        const char* what;
        Vector3 p;
        int tri;
    } cases[] = {
        {"just above the middle floor", {1, 2.5f, 1}, 1},
        {"just below the top floor", {1, 4.5f, 1}, 2},
        {"under every floor", {1, -1, 1}, 0},
        {"halfway between two floors: the lower index", {1, 1, 1}, 0},
        {"beside every triangle", {5, 1, 5}, -1},
        {"far off", {-3, 0, 1}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(boxes.FindNearestTri(c.p), c.tri);
    }
    // Disabled triangles take part.
    boxes.mTris[2].mFlags.Set(WalkBoxes::eTriDisabled);
    EXPECT_EQ(boxes.FindNearestTri(Vector3(1, 4.5f, 1)), 2);
    EXPECT_EQ(WalkBoxes().FindNearestTri(Vector3(0, 0, 0)), -1);
}

TEST_F(WalkBoxesQueriesTest, IsPointInTriUsesTheStoredEdges)
{
    const WalkBoxes boxes = MakeBoxes(kFloor);
    // Height plays no part in this test. The border counts as inside: x + z = 4 is accepted and
    // 4.1 is refused.
    EXPECT_TRUE(boxes.IsPointInTri(0, Vector3(0.1f, 7, 0.1f)));
    EXPECT_TRUE(boxes.IsPointInTri(0, Vector3(2, 0, 2)));
    EXPECT_FALSE(boxes.IsPointInTri(0, Vector3(2.1f, 0, 2)));
    EXPECT_FALSE(boxes.IsPointInTri(0, Vector3(-0.1f, 0, 1)));
}

TEST_F(WalkBoxesQueriesTest, SnapFromAboveTheInsideFromBesideAndThroughAHeightWindow)
{
    const WalkBoxes floor = MakeBoxes(kFloor);
    const WalkBoxes stacked = MakeBoxes(kRayFloors);
    const struct {
        const char* what;
        const WalkBoxes& boxes;
        Vector3 p;
        float r;
        // A negative h leaves the height unlimited; a positive one admits only floors within that
        // vertical distance of p. From y = 2.5 with h = 1, the floor at 2 is 0.5 away and the one
        // at 0 is 2.5 away, so only the upper one remains.
        float h;
        bool result;
        Vector3 out;
    } cases[] = {
        {"above the inside", floor, {1, 5, 1}, 0.0f, -1.0f, true, {1, 0, 1}},
        {"above the inside of the pulled-in triangle", floor, {1, 5, 1}, 0.5f, -1.0f, true, {1, 0, 1}},
        {"beside: onto the pulled-in edge", floor, {6, 0, 6}, 0.5f, -1.0f, false, {kPulledIn / 2, 0, kPulledIn / 2}},
        {"above two floors: the lower index", stacked, {1, 5, 1}, 0.0f, -1.0f, true, {1, 0, 1}},
        {"window reaching the upper floor only", stacked, {1, 2.5f, 1}, 0.0f, 1.0f, true, {1, 2, 1}},
        {"window reaching the lower floor only", stacked, {1, 0.5f, 1}, 0.0f, 1.0f, true, {1, 0, 1}},
        {"window the radius does not change", stacked, {1, 0.5f, 1}, 3.0f, 1.0f, true, {1, 0, 1}},
        {"window reaching no floor", stacked, {1, 1, 1}, 0.0f, 0.5f, false, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Vector3 out(9, 9, 9);
        EXPECT_EQ(c.boxes.SnapToWalkBoxes(c.p, c.r, &out, false, c.h), c.result);
        ExpectNear(out, c.out);
    }
    Vector3 out(9, 9, 9);
    EXPECT_FALSE(WalkBoxes().SnapToWalkBoxes(Vector3(1, 1, 1), 0.0f, &out, false, -1.0f));
    // An empty mesh leaves the output alone, whereas a mesh whose floors all fall outside the
    // window writes the origin, as the last row expects.
    EXPECT_EQ(out, Vector3(9, 9, 9));
}

TEST_F(WalkBoxesQueriesTest, SnapSkipsDisabledTrianglesUnlessIncluded)
{
    WalkBoxes boxes = MakeBoxes(kRayFloors);
    boxes.mTris[0].mFlags.Set(WalkBoxes::eTriDisabled);
    Vector3 out;
    EXPECT_TRUE(boxes.SnapToWalkBoxes(Vector3(1, 5, 1), 0.0f, &out, false, -1.0f));
    // (1, 1) lies exactly on triangle 3's long edge, x + z = 2, so this answer also depends on the
    // border counting as inside.
    ExpectNear(out, Vector3(1, 2, 1));
    EXPECT_TRUE(boxes.SnapToWalkBoxes(Vector3(1, 5, 1), 0.0f, &out, true, -1.0f));
    ExpectNear(out, Vector3(1, 0, 1));
}

// Index order beats distance along the ray: from y = 10 the floor at 2 is met first, yet the point
// on triangle 0 at y = 0 is expected.
TEST_F(WalkBoxesQueriesTest, IntersectRayAcceptsTheLowestIndexHitTriangleZeroIncluded)
{
    WalkBoxes boxes = MakeBoxes(kRayFloors);
    const Vector3 down(0, -1, 0);
    const struct {
        const char* what;
        bool disableFirst;
        Vector3 origin;
        bool result;
        // A miss still reports the closest point on a candidate. The ray at (3, 0.5) meets
        // triangle 3's plane at {3, 2, 0.5}, outside its legs of 2, and the nearest point of the
        // triangle is its corner {2, 2, 0}.
        Vector3 out;
    } cases[] = {
        {"hits triangles 0 and 3", false, {1, 10, 1}, true, {1, 0, 1}},
        {"hits only triangle 0", false, {3, 10, 0.5f}, true, {3, 0, 0.5f}},
        {"triangle 0 disabled: skipped", true, {1, 10, 1}, true, {1, 2, 1}},
        {"triangle 0 disabled, nothing else under the ray", true, {3, 10, 0.5f}, false, {2, 2, 0}},
        {"the line counts behind the origin", false, {1, -10, 1}, true, {1, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The flag is written in both directions, so a row that disables triangle 0 does not
        // affect the next one.
        boxes.mTris[0].mFlags.Set(WalkBoxes::eTriDisabled, c.disableFirst);
        Vector3 out(9, 9, 9);
        EXPECT_EQ(boxes.IntersectRay(c.origin, down, 0.0f, &out, false, -1.0f), c.result);
        ExpectNear(out, c.out);
        Vector3 included;
        EXPECT_TRUE(boxes.IntersectRay(c.origin, down, 0.0f, &included, true, -1.0f));
        // Each origin lies over or under triangle 0, so once disabled triangles are included it
        // wins by index in all rows.
        ExpectNear(included, Vector3(c.origin.x, 0, c.origin.z));
    }
    // Parallel to every floor: no candidate at all.
    Vector3 out(9, 9, 9);
    EXPECT_FALSE(boxes.IntersectRay(Vector3(1, 1, 1), Vector3(1, 0, 0), 0.0f, &out, true, -1.0f));
    // Without a candidate the origin replaces the prefilled value.
    EXPECT_EQ(out, Vector3(0, 0, 0));
    EXPECT_FALSE(WalkBoxes().IntersectRay(Vector3(1, 1, 1), down, 0.0f, &out, true, -1.0f));
}

TEST_F(WalkBoxesQueriesTest, TurnedAgentDisablesWhatItsTurnedBoxCoversAndEnableAllClearsIt)
{
    // Small floor triangles around (2, 0, 0) on the x axis and (0, 0, 2) on the z axis.
    WalkBoxes boxes = MakeBoxes("v 1.8 0 -0.2\nv 2.2 0 -0.2\nv 2 0 0.2\ntri 0 1 2\n"
                                "v -0.2 0 1.8\nv 0.2 0 1.8\nv 0 0 2.2\ntri 3 4 5\n");
    // Long along the agent's own x axis, thin along its z.
    const BoundingBox box(Vector3(-3, -1, -0.5f), Vector3(3, 1, 0.5f));
    // Sine and cosine of 45 degrees, which as y and w of the quaternion make a quarter turn about
    // the vertical axis. The box's long side then runs along world z and reaches triangle 1, while
    // its half width of 0.5 along x stops short of triangle 0 at 1.8.
    const float half = std::sqrt(0.5f);
    const Transform turned(Quaternion(0, half, 0, half), Vector3(0, 0, 0));
    boxes.SetAreaAroundAgentEnabled(box, turned, false);
    EXPECT_FALSE(boxes.mTris[0].mFlags.Test(WalkBoxes::eTriDisabled));
    EXPECT_TRUE(boxes.mTris[1].mFlags.Test(WalkBoxes::eTriDisabled));

    boxes.SetAreaAroundAgentEnabled(box, Transform(Quaternion(0, 0, 0, 1), Vector3(0, 0, 0)), false);
    EXPECT_TRUE(boxes.mTris[0].mFlags.Test(WalkBoxes::eTriDisabled));
    // Enabling clears only what the box touches.
    boxes.SetAreaAroundAgentEnabled(box, Transform(Quaternion(0, 0, 0, 1), Vector3(0, 0, 0.1f)), true);
    // The shifted box spans z from -0.4 to 0.6, which still covers triangle 0 but ends before
    // triangle 1 at 1.8.
    EXPECT_FALSE(boxes.mTris[0].mFlags.Test(WalkBoxes::eTriDisabled));
    EXPECT_TRUE(boxes.mTris[1].mFlags.Test(WalkBoxes::eTriDisabled));
    // The bits survive a rebuild; EnableAll clears them.
    boxes.UpdateTopology();
    EXPECT_TRUE(boxes.mTris[1].mFlags.Test(WalkBoxes::eTriDisabled));
    boxes.EnableAll();
    EXPECT_FALSE(boxes.mTris[1].mFlags.Test(WalkBoxes::eTriDisabled));
}

} // namespace
} // namespace walkboxes_test
