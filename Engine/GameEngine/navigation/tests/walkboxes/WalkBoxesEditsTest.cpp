/*
 * Exercises the editing side of the walk boxes: selecting, picking along a ray, moving, dragging,
 * splitting, merging and removing. Most tests start from the same small mesh, a quad made of two
 * buddy triangles with a lone triangle beside it, which the fixture builds anew for each test.
 * Since edits renumber vertices and triangles, the expected indices depend on the order in which
 * the mesh text lists them.
 */
#include <cmath>
#include <string>
#include <vector>

#include "WalkBoxesTestSupport.h"

namespace walkboxes_test {
namespace {

using Indices = std::vector<int>;

// A quad A(0) B(1) C(2) D(3) of side 2 as triangles 0 (A, B, C) and 1 (D, C,
// B), each the other's buddy, and a lone triangle 2 (E, F, G) beside it.
const char* const kQuadAndTri = "v 0 0 0\nv 2 0 0\nv 0 0 2\nv 2 0 2\n"
                                "v 4 0 0\nv 6 0 0\nv 4 0 2\n"
                                "tri 0 1 2\nbuddy 1\ntri 3 2 1\nbuddy 0\ntri 4 5 6\n";

Indices ToIndices(const Set<int>& set)
{
    return Indices(set.begin(), set.end());
}

// Keeps the corners in stored order, so a change of winding shows as well as a change of vertices.
Indices Corners(const WalkBoxes& boxes, int t)
{
    return Indices(boxes.mTris[t].mVerts.begin(), boxes.mTris[t].mVerts.end());
}

class WalkBoxesEditsTest : public WalkBoxesTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, before the mesh is built from text.
        WalkBoxesTest::SetUp();
        FromText(kQuadAndTri, mBoxes);
    }

    WalkBoxes mBoxes;
};

TEST_F(WalkBoxesEditsTest, SelectingAQuadsTriangleSelectsItsBuddyAndTheBuddysVertices)
{
    // The second argument true starts a new selection. Vertex 0 belongs to triangle 0 alone, so it
    // is missing from the selected vertices, which come from the buddy's corners 3, 2, 1; the
    // corners of both selected triangles together do include it.
    mBoxes.SelectTri(0, true);
    EXPECT_EQ(ToIndices(mBoxes.GetSelectedTris()), (Indices{0, 1}));
    EXPECT_EQ(ToIndices(mBoxes.GetSelectedVerts()), (Indices{1, 2, 3}));
    EXPECT_EQ(ToIndices(mBoxes.GetVertsOfSelectedTris()), (Indices{0, 1, 2, 3}));

    // A lone triangle: only itself; earlier vertex bits stay.
    mBoxes.SelectTri(2, true);
    EXPECT_EQ(ToIndices(mBoxes.GetSelectedTris()), (Indices{2}));
    EXPECT_EQ(ToIndices(mBoxes.GetSelectedVerts()), (Indices{1, 2, 3}));
    // Index -1 selects nothing, but the clearing still takes place.
    mBoxes.SelectTri(-1, true);
    EXPECT_TRUE(mBoxes.GetSelectedTris().empty());

    // Clears vertices 1, 2 and 3 from before. A triangle is selected once all its corners are: 4
    // and 5 are not enough for triangle 2, and adding 6 completes it. The -1 added afterwards
    // changes nothing.
    mBoxes.SelectVert(4, true);
    mBoxes.SelectVert(5, false);
    mBoxes.SelectTrisOfSelectedVerts();
    EXPECT_TRUE(mBoxes.GetSelectedTris().empty());
    mBoxes.SelectVert(6, false);
    mBoxes.SelectVert(-1, false);
    mBoxes.SelectTrisOfSelectedVerts();
    EXPECT_EQ(ToIndices(mBoxes.GetSelectedTris()), (Indices{2}));
    EXPECT_EQ(ToIndices(mBoxes.GetSelectedVerts()), (Indices{4, 5, 6}));
    EXPECT_EQ(ToIndices(mBoxes.GetTrisUsingVert(1)), (Indices{0, 1}));
    // The mesh has vertices 0 to 6, so 7 is one past the end and gives an empty set.
    EXPECT_EQ(ToIndices(mBoxes.GetTrisUsingVert(7)), Indices{});
}

TEST_F(WalkBoxesEditsTest, PicksAlongARay)
{
    const Vector3 down(0, -1, 0);
    float distance = 0.0f;
    EXPECT_EQ(mBoxes.PickTri(Vector3(0.5f, 10, 0.5f), down, distance), 0);
    // From the centroid (2/3, 0, 2/3) across to the ray.
    EXPECT_NEAR(distance, std::sqrt(2.0f) / 6.0f, 1e-5f);
    EXPECT_EQ(mBoxes.PickTri(Vector3(1.5f, 10, 1.5f), down, distance), 1);
    EXPECT_EQ(mBoxes.PickTri(Vector3(10, 10, 10), down, distance), -1);
    // A miss leaves the search's starting distance in the output, not the value of the previous
    // hit.
    EXPECT_EQ(distance, 10000000.0f);
    mBoxes.mTris[0].mFlags.Set(WalkBoxes::eTriNoPicking);
    EXPECT_EQ(mBoxes.PickTri(Vector3(0.5f, 10, 0.5f), down, distance), -1);

    // The ray passes 0.1 from vertex 1 in both x and z, hence the square root of 0.02. At (3, 3)
    // the nearest vertices are about 1.41 away, which is too far.
    EXPECT_EQ(mBoxes.PickVert(Vector3(2.1f, 10, 0.1f), down, distance), 1);
    EXPECT_NEAR(distance, std::sqrt(0.02f), 1e-5f);
    EXPECT_EQ(mBoxes.PickVert(Vector3(3, 10, 3), down, distance), -1);
    EXPECT_EQ(distance, 111111112.0f);

    // The result packs triangle * 256 + edge, where edge k runs from corner k to the next one. The
    // second ray passes 0.1 from the side from vertex 6 to vertex 4, edge 2 of triangle 2, which
    // gives 514.
    EXPECT_EQ(mBoxes.PickEdge(Vector3(1, 10, -0.1f), down, distance), 0 * 256 + 0);
    EXPECT_NEAR(distance, 0.1f, 1e-5f);
    EXPECT_EQ(mBoxes.PickEdge(Vector3(4.1f, 10, 1), down, distance), 2 * 256 + 2);
    EXPECT_EQ(ToIndices(mBoxes.PickEdgeVerts(Vector3(1, 10, -0.1f), down, distance)), (Indices{0, 1}));
    // Over the quad's diagonal, 1 from every outer edge: nothing.
    EXPECT_EQ(mBoxes.PickEdge(Vector3(1, 10, 1), down, distance), -1);
    EXPECT_EQ(distance, 0.5f);
    EXPECT_TRUE(mBoxes.PickEdgeVerts(Vector3(1, 10, 1), down, distance).empty());

    // Empty walk boxes: nothing, and each pick's starting distance.
    const WalkBoxes empty;
    // The variable still holds 0.5 from the last pick, so the checks here also show that each pick
    // writes its own start value.
    EXPECT_EQ(empty.PickTri(Vector3(0, 1, 0), down, distance), -1);
    EXPECT_EQ(distance, 10000000.0f);
    EXPECT_EQ(empty.PickVert(Vector3(0, 1, 0), down, distance), -1);
    EXPECT_EQ(distance, 111111112.0f);
    EXPECT_EQ(empty.PickEdge(Vector3(0, 1, 0), down, distance), -1);
    EXPECT_EQ(distance, 0.5f);
}

TEST_F(WalkBoxesEditsTest, ATranslationMovesTheSelectedVerticesAndRebuildsTheTopology)
{
    // The bit is set by hand so that the test can see the move clear it.
    mBoxes.mVerts[3].mFlags.Set(WalkBoxes::eVertSplitCopy);
    mBoxes.SelectVert(3, true);
    mBoxes.TranslateSelectedVerts(Vector3(0, 2, 0));
    EXPECT_EQ(mBoxes.mVerts[3].mPos, Vector3(2, 2, 2));
    EXPECT_FALSE(mBoxes.mVerts[3].mFlags.Test(WalkBoxes::eVertSplitCopy));
    // Triangle 1 is now (2, 2, 2), (0, 0, 2), (2, 0, 0). Its sides from the first corner are (-2,
    // -2, 0) and (0, -2, -2), whose cross product (4, -4, 4) has the unit form (1, -1, 1) /
    // sqrt(3). Triangle 0 does not use vertex 3 and keeps its normal.
    const Vector3 raised = mBoxes.mNormals[mBoxes.mTris[1].mNormal];
    const float third = 1.0f / std::sqrt(3.0f);
    EXPECT_NEAR(raised.x, third, 1e-5f);
    EXPECT_NEAR(raised.y, -third, 1e-5f);
    EXPECT_NEAR(raised.z, third, 1e-5f);
    EXPECT_EQ(mBoxes.mNormals[mBoxes.mTris[0].mNormal], Vector3(0, -1, 0));
}

TEST_F(WalkBoxesEditsTest, DragsThatFoldGiveNoOffsetAndNearDragsSnap)
{
    // Vertex 0 starts at the origin, so its offset equals its new position. Vertex 4 starts at (4,
    // 0, 0): the last drag takes it to (2.03, 0, 1), and snapping onto the quad's side at x = 2
    // turns the offset into (-2, 0, 1).
    const struct {
        const char* what;
        int vert;
        Vector3 offset;
        bool snap;
        Vector3 adjusted;
    } cases[] = {
        {"a small drag", 0, {0.1f, 0, 0.1f}, true, {0.1f, 0, 0.1f}},
        {"across the diagonal folds triangle 0", 0, {3, 0, 3}, false, {0, 0, 0}},
        {"near another vertex: onto it", 0, {1.98f, 0, 0.01f}, true, {2, 0, 0}},
        {"near another vertex without snapping", 0, {1.98f, 0, 0.01f}, false, {1.98f, 0, 0.01f}},
        {"near another triangle's edge: onto it", 4, {-1.97f, 0, 1}, true, {-2, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mBoxes.SelectVert(c.vert, true);
        // DragSelectedVerts writes the adjusted offset back through its argument, so it gets a
        // copy of the table's value.
        Vector3 offset = c.offset;
        mBoxes.DragSelectedVerts(offset, c.snap);
        EXPECT_NEAR(offset.x, c.adjusted.x, 1e-5f);
        EXPECT_NEAR(offset.y, c.adjusted.y, 1e-5f);
        EXPECT_NEAR(offset.z, c.adjusted.z, 1e-5f);
    }
    // Nothing moved.
    EXPECT_EQ(mBoxes.mVerts[0].mPos, Vector3(0, 0, 0));
}

TEST_F(WalkBoxesEditsTest, SplitThenMergeRestoresTheCorners)
{
    const Indices before = Corners(mBoxes, 1);
    mBoxes.SelectVert(1, true);
    mBoxes.SelectVert(2, false);
    mBoxes.SplitSelectedVerts();
    // Triangle 0 keeps vertices 1 and 2, while triangle 1 gets copies appended as 7 and 8, so its
    // corners 3, 2, 1 become 3, 8, 7. Originals and copies alike carry the split bit.
    ASSERT_EQ(mBoxes.mVerts.GetSize(), 9);
    EXPECT_EQ(Corners(mBoxes, 0), (Indices{0, 1, 2}));
    EXPECT_EQ(Corners(mBoxes, 1), (Indices{3, 8, 7}));
    EXPECT_EQ(mBoxes.mVerts[7].mPos, mBoxes.mVerts[1].mPos);
    for (const int v : {1, 2, 7, 8})
        EXPECT_TRUE(mBoxes.mVerts[v].mFlags.Test(WalkBoxes::eVertSplitCopy)) << v;
    EXPECT_EQ(ToIndices(mBoxes.GetTrisUsingVert(1)), (Indices{0}));

    // Vertices 7 and 8 lie exactly on 1 and 2 and give way to these lower indices, which brings
    // back the seven vertices.
    mBoxes.MergeCloseVerts();
    EXPECT_EQ(mBoxes.mVerts.GetSize(), 7);
    EXPECT_EQ(Corners(mBoxes, 1), before);
}

TEST_F(WalkBoxesEditsTest, MergingVerticesAHairApartKeepsTheFirst)
{
    WalkBoxes boxes;
    // Vertex 3 is 1e-7 from vertex 1 and merges into it. Vertex 4 then moves down to index 3, so
    // the second triangle changes from 3, 4, 2 to 1, 3, 2.
    FromText("v 0 0 0\nv 1 0 0\nv 0 0 1\nv 1 0 1e-7\nv 2 0 0\ntri 0 1 2\ntri 3 4 2\n", boxes);
    boxes.MergeCloseVerts();
    ASSERT_EQ(boxes.mVerts.GetSize(), 4);
    EXPECT_EQ(Corners(boxes, 0), (Indices{0, 1, 2}));
    EXPECT_EQ(Corners(boxes, 1), (Indices{1, 3, 2}));
    EXPECT_EQ(boxes.mVerts[3].mPos, Vector3(2, 0, 0));
}

TEST_F(WalkBoxesEditsTest, RemovingATriangleDropsItsUnusedVerticesAndItsBuddysLink)
{
    // Vertex 0 goes with the triangle and every later vertex moves down by one: 3, 2, 1 becomes 2,
    // 1, 0 and 4, 5, 6 becomes 3, 4, 5. The old triangle 1 is now triangle 0.
    mBoxes.RemoveTri(0);
    ASSERT_EQ(mBoxes.mTris.GetSize(), 2);
    ASSERT_EQ(mBoxes.mVerts.GetSize(), 6);
    EXPECT_EQ(mBoxes.mVerts[0].mPos, Vector3(2, 0, 0));
    EXPECT_EQ(Corners(mBoxes, 0), (Indices{2, 1, 0}));
    EXPECT_EQ(Corners(mBoxes, 1), (Indices{3, 4, 5}));
    EXPECT_EQ(mBoxes.mTris[0].mQuadBuddy, -1);

    // The vertices only the removed triangle used go, the shared ones stay.
    mBoxes.RemoveTri(1);
    EXPECT_EQ(mBoxes.mVerts.GetSize(), 3);
    mBoxes.UpdateTopology();
    Vector3 out;
    // The point lies above the triangle that is left, so the snap has something to find.
    EXPECT_TRUE(mBoxes.SnapToWalkBoxes(Vector3(1.5f, 3, 1.5f), 0.0f, &out, false, -1.0f));
}

} // namespace
} // namespace walkboxes_test
