#include <cmath>
#include <string>
#include <vector>

#include "WalkBoxesTestSupport.h"

namespace walkboxes_test {
namespace {

// The test's own geometry, not the build's.
float DistanceToLine(const Vector3& p, const Vector3& a, const Vector3& b)
{
    const Vector3 d = b - a;
    return (p - a).Cross(d).Length() / d.Length();
}

// Whether p (in the floor plane) lies inside the triangle abc, with a margin.
bool InsideOnFloor(float x, float z, const Vector3& a, const Vector3& b, const Vector3& c, float margin)
{
    const auto side = [&](const Vector3& p, const Vector3& q) {
        return (q.x - p.x) * (z - p.z) - (q.z - p.z) * (x - p.x);
    };
    const float s0 = side(a, b), s1 = side(b, c), s2 = side(c, a);
    return (s0 >= -margin && s1 >= -margin && s2 >= -margin) || (s0 <= margin && s1 <= margin && s2 <= margin);
}

WalkBoxes Build(const std::string& text)
{
    WalkBoxes boxes;
    std::string error;
    EXPECT_TRUE(BuildWalkBoxesFromText(text, boxes, error)) << error;
    return boxes;
}

TEST_F(WalkBoxesTest, TwoTrianglesSharingAnEdgeAreLinkedThroughIt)
{
    const WalkBoxes boxes = Build("v 0 0 0\nv 1 0 0\nv 0 0 1\nv 1 0 1\ntri 0 1 2\ntri 2 1 3\n");
    const WalkBoxes::Edge& shared0 = boxes.mTris[0].mEdgeInfo[1];
    EXPECT_EQ(shared0.mEdgeFlags, uint32_t(WalkBoxes::eEdgeHasNeighbour));
    EXPECT_EQ(shared0.mEdgeDest, 1);
    EXPECT_EQ(shared0.mEdgeDestEdge, 0);
    const WalkBoxes::Edge& shared1 = boxes.mTris[1].mEdgeInfo[0];
    EXPECT_EQ(shared1.mEdgeFlags, uint32_t(WalkBoxes::eEdgeHasNeighbour));
    EXPECT_EQ(shared1.mEdgeDest, 0);
    EXPECT_EQ(shared1.mEdgeDestEdge, 1);
    for (const auto& [t, k] : {std::pair{0, 0}, {0, 2}, {1, 1}, {1, 2}}) {
        SCOPED_TRACE(testing::Message() << "triangle " << t << " edge " << k);
        EXPECT_EQ(boxes.mTris[t].mEdgeInfo[k].mEdgeFlags, 0u);
        EXPECT_EQ(boxes.mTris[t].mEdgeInfo[k].mEdgeDest, -1);
        // A new edge without a neighbour holds no stale index.
        EXPECT_EQ(boxes.mTris[t].mEdgeInfo[k].mEdgeDestEdge, -1);
    }
    for (int t = 0; t < 2; ++t)
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(boxes.mTris[t].mEdgeInfo[k].mV1, boxes.mTris[t].mVerts[k]);
            EXPECT_EQ(boxes.mTris[t].mEdgeInfo[k].mV2, boxes.mTris[t].mVerts[(k + 1) % 3]);
        }
    EXPECT_EQ(boxes.mTris[0].mMaxRadius, 100000.0f);
}

// Every direction the build stores is there once, and each index the
// triangles hold is the first entry within the tolerance of the direction the
// test computes itself.
TEST_F(WalkBoxesTest, CoplanarTrianglesShareOneNormalAndEveryDirectionIsStoredOnce)
{
    const WalkBoxes boxes = Build(std::string(kSquare) + "v 0 1 0\nv 1 1 0\ntri 0 4 1\ntri 1 4 5\n");
    EXPECT_EQ(boxes.mTris[0].mNormal, boxes.mTris[1].mNormal);
    EXPECT_EQ(boxes.mTris[2].mNormal, boxes.mTris[3].mNormal);
    EXPECT_NE(boxes.mTris[0].mNormal, boxes.mTris[2].mNormal);
    const DCArray<Vector3>& normals = boxes.mNormals;
    for (int i = 0; i < normals.GetSize(); ++i)
        for (int j = i + 1; j < normals.GetSize(); ++j)
            EXPECT_GE((normals[i] - normals[j]).LengthSquared(), WalkBoxes::kNormalTolerance) << i << " " << j;
    const auto firstWithin = [&](const Vector3& d) {
        for (int i = 0; i < normals.GetSize(); ++i)
            if ((normals[i] - d).LengthSquared() < 1e-6f)
                return i;
        return -1;
    };
    for (int t = 0; t < boxes.mTris.GetSize(); ++t) {
        const WalkBoxes::Tri& tri = boxes.mTris[t];
        const Vector3 c0 = boxes.mVerts[tri.mVerts[0]].mPos;
        const Vector3 c1 = boxes.mVerts[tri.mVerts[1]].mPos;
        const Vector3 c2 = boxes.mVerts[tri.mVerts[2]].mPos;
        const Vector3 n = (c1 - c0).Cross(c2 - c0);
        EXPECT_EQ(tri.mNormal, firstWithin(n / n.Length()));
        for (int k = 0; k < 3; ++k) {
            const Vector3 d = boxes.mVerts[tri.mVerts[(k + 1) % 3]].mPos - boxes.mVerts[tri.mVerts[k]].mPos;
            EXPECT_EQ(tri.mEdgeInfo[k].mEdgeDir, firstWithin(d / d.Length()));
        }
    }
}

TEST_F(WalkBoxesTest, OnlyTwoEdgesLeavingCornerZeroTheSameWayMakeATriangleDegenerate)
{
    struct Case {
        const char* corners;
        bool degenerate;
    };
    const Case cases[] = {
        {"v 0.5 0 0\nv 0 0 0\nv 1 0 0\n", false},     // corner 0 between the others
        {"v 0 0 0\nv 1 0 0\nv 2 0 0\n", true},        // both others on one side of it
        {"v 0 0 0\nv 2 0 0\nv 1 0 0.000001\n", true}, // thin, the same way
        {"v 0 0 0\nv 0 0 0\nv 1 0 0\n", false},       // an empty edge
        {"v 0 0 0\nv 1 0 0\nv 1 0 0.1\n", false},     // thin, but open enough
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.corners);
        mCapture.Clear();
        WalkBoxes boxes = Build(std::string(c.corners) + "tri 0 1 2\n");
        EXPECT_EQ(boxes.mTris[0].mFlags.Test(WalkBoxes::eTriDegenerate), c.degenerate);
        const Lines expected = c.degenerate ? Lines{{0, "", "Walkboxes have bad triangle (#0)"}} : Lines{};
        EXPECT_EQ(mCapture.Lines(), expected);
        // Nothing derived is left undefined or infinite.
        for (int k = 0; k < 3; ++k) {
            EXPECT_TRUE(std::isfinite(boxes.mTris[0].mVertScales[k]));
            EXPECT_GE(boxes.mTris[0].mVertOffsets[k], 0);
        }
    }
    // A stored degenerate bit is recomputed; the other stored bits stay.
    WalkBoxes boxes = Build("v 0 0 0\nv 1 0 0\nv 0 0 1\ntri 0 1 2\nflags 0x861\n");
    EXPECT_EQ(boxes.mTris[0].mFlags.mFlags, 0x821u);
}

TEST_F(WalkBoxesTest, AnEquilateralTriangleShrinksByTheRadiusOnEverySide)
{
    const float h = std::sqrt(3.0f) / 2.0f;
    WalkBoxes boxes = Build("v 0 0 0\nv 1 0 0\nv 0.5 0 " + std::to_string(h) + "\ntri 0 1 2\n");
    const float r = 0.1f;
    const Vector3 centre = (boxes.mVerts[0].mPos + boxes.mVerts[1].mPos + boxes.mVerts[2].mPos) / 3.0f;
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(boxes.mTris[0].mVertScales[k], 2.0f, 1e-4f);
        const Vector3 at = boxes.mVerts[k].mPos;
        const Vector3 bisector = (centre - at) / (centre - at).Length();
        const Vector3 stored = boxes.mNormals[boxes.mTris[0].mVertOffsets[k]];
        EXPECT_NEAR((stored - bisector).Length(), 0.0f, 1e-3f);
        // At r from both edges through the corner, inside.
        const Vector3 pulled = boxes.GetCornerPos(0, k, r);
        EXPECT_NEAR(DistanceToLine(pulled, at, boxes.mVerts[(k + 1) % 3].mPos), r, 1e-3f);
        EXPECT_NEAR(DistanceToLine(pulled, at, boxes.mVerts[(k + 2) % 3].mPos), r, 1e-3f);
        EXPECT_EQ(boxes.GetCornerPos(0, k, 0.0f), at);
    }
}

// The two pulled-in triangles of the square cover the square shrunk by r,
// and nothing else: the corners on the diagonal move along it to the
// corners of the shrunk square.
TEST_F(WalkBoxesTest, TheUnitSquarePulledInCoversExactlyTheShrunkSquare)
{
    WalkBoxes boxes = Build(kSquare);
    const float r = 0.1f;
    const float s = std::sqrt(2.0f);
    const Vector3 a(0, 0, 0), c(1, 0, 1);
    for (const auto& [t, k, corner] : {std::tuple{0, 0, a}, {0, 2, c}, {1, 0, a}, {1, 1, c}}) {
        SCOPED_TRACE(testing::Message() << "triangle " << t << " corner " << k);
        EXPECT_NEAR(boxes.mTris[t].mVertScales[k], s, 1e-3f);
        const Vector3 diagonal = (Vector3(0.5f, 0, 0.5f) - corner) * s;
        EXPECT_NEAR((boxes.mNormals[boxes.mTris[t].mVertOffsets[k]] - diagonal).Length(), 0.0f, 1e-3f);
    }
    EXPECT_NEAR(boxes.mTris[0].mVertScales[1], s, 1e-3f);
    EXPECT_NEAR(boxes.mTris[1].mVertScales[2], s, 1e-3f);
    const Vector3 atA = boxes.GetCornerPos(0, 0, r);
    EXPECT_NEAR(atA.x, r, 1e-4f);
    EXPECT_NEAR(atA.z, r, 1e-4f);

    Vector3 pulled[2][3];
    for (int t = 0; t < 2; ++t)
        for (int k = 0; k < 3; ++k)
            pulled[t][k] = boxes.GetCornerPos(t, k, r);
    int mismatches = 0;
    for (int i = 0; i <= 100; ++i)
        for (int j = 0; j <= 100; ++j) {
            const float x = i / 100.0f, z = j / 100.0f;
            // Points within a hair of the shrunk square's border could go either way.
            const float border =
                std::min({std::fabs(x - r), std::fabs(x - (1 - r)), std::fabs(z - r), std::fabs(z - (1 - r))});
            if (border < 1e-3f)
                continue;
            const bool inSquare = x > r && x < 1 - r && z > r && z < 1 - r;
            const bool covered = InsideOnFloor(x, z, pulled[0][0], pulled[0][1], pulled[0][2], 1e-6f) ||
                                 InsideOnFloor(x, z, pulled[1][0], pulled[1][1], pulled[1][2], 1e-6f);
            mismatches += inSquare != covered;
        }
    EXPECT_EQ(mismatches, 0);

    // The boundary edges met at A through the shared edge: triangle 0's own
    // edge first, then the other triangle's.
    WalkBoxes::CornerEdges found;
    ASSERT_TRUE(boxes.GetCornerEdgesAtSecondVert(0, 2, 0.01f, found));
    EXPECT_EQ(found.mTri[0], 0);
    EXPECT_EQ(found.mEdge[0], 0);
    EXPECT_EQ(found.mTri[1], 1);
    EXPECT_EQ(found.mEdge[1], 2);
    EXPECT_FALSE(boxes.GetCornerEdgesAtFirstVert(0, 0, 0.01f, found)); // edge 0 has no neighbour
}

// The neighbour links as the plain pairwise comparison makes them, also for
// an edge that three triangles share (the last match wins) and for
// triangles that meet at a corner only.
TEST_F(WalkBoxesTest, NeighboursAreThoseOfThePairwiseScan)
{
    WalkBoxes boxes = Build("v 0 0 0\nv 1 0 0\nv 0 0 1\nv 1 0 1\nv 0 1 0\nv 2 0 2\nv -1 0 0\n"
                            "tri 0 1 2\ntri 2 1 3\ntri 1 2 4\ntri 3 5 1\ntri 0 2 6\ntri 3 1 5\n");
    for (int t = 0; t < boxes.mTris.GetSize(); ++t)
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(testing::Message() << "triangle " << t << " edge " << k);
            int dest = -1, destEdge = -1;
            const int32_t a = boxes.mTris[t].mVerts[k], b = boxes.mTris[t].mVerts[(k + 1) % 3];
            for (int u = 0; u < boxes.mTris.GetSize(); ++u)
                for (int m = 0; m < 3 && u != t; ++m) {
                    const int32_t c = boxes.mTris[u].mVerts[m], d = boxes.mTris[u].mVerts[(m + 1) % 3];
                    if ((a == c && b == d) || (a == d && b == c)) {
                        dest = u;
                        destEdge = m;
                    }
                }
            const WalkBoxes::Edge& edge = boxes.mTris[t].mEdgeInfo[k];
            EXPECT_EQ(edge.mEdgeDest, dest);
            EXPECT_EQ(edge.mEdgeFlags, dest >= 0 ? uint32_t(WalkBoxes::eEdgeHasNeighbour) : 0u);
            if (dest >= 0) {
                EXPECT_EQ(edge.mEdgeDestEdge, destEdge);
            }
        }
    EXPECT_EQ(boxes.mTris[0].mEdgeInfo[1].mEdgeDest, 2); // shared by 0, 1 and 2
}

TEST_F(WalkBoxesTest, AddTriReusesCloseVerticesUnlessToldToAddAndRebuilds)
{
    WalkBoxes boxes = Build(kSquare);
    const int t = boxes.AddTri(Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(1.0000001f, 0, 1), false);
    EXPECT_EQ(t, 2);
    EXPECT_EQ(boxes.mVerts.GetSize(), 5);
    EXPECT_EQ(boxes.mTris[2].mVerts[0], 1);
    EXPECT_EQ(boxes.mTris[2].mVerts[2], 2);
    EXPECT_EQ(boxes.mTris[2].mQuadBuddy, -1);
    EXPECT_EQ(boxes.mTris[2].mEdgeInfo[2].mEdgeDest, 0); // through 1-2, rebuilt at once
    EXPECT_EQ(boxes.FindOrAddVert(Vector3(0, 0, 0.0000005f), false), 0);
    EXPECT_EQ(boxes.FindOrAddVert(Vector3(0, 0, 0), true), 5);
    EXPECT_EQ(boxes.FindOrAddVert(Vector3(0, 0, 0.00001f), false), 6);
    const int normals = boxes.mNormals.GetSize();
    EXPECT_EQ(boxes.FindOrAddNormal(boxes.mNormals[3] + Vector3(0.0009f, 0, 0)), 3);
    EXPECT_EQ(boxes.FindOrAddNormal(Vector3(0, 0.5f, 0)), normals);
}

} // namespace
} // namespace walkboxes_test
