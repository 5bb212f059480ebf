/*
 * Checks how the triangle octree of a mesh is built, stored and queried, mostly on the cube seed,
 * whose eight side triangles give counts that can be worked out by hand. The fixture builds the
 * mesh and keeps it alive while a test looks at its first set's octree. Round trips compare bytes,
 * queries run against a camera that sees half of space, and hand-made byte streams check that
 * damaged files are refused with a single console message.
 */
#include <gtest/gtest.h>

#include <vector>

#include "meta/MetaStreamMemory.h"
#include "renderobjects/mesh/Octree_Triangles.h"
#include "renderobjects/tests/mesh/MeshTestSupport.h"
#include "scene/tests/NeutralCamera.h"

namespace {

using mesh_test::MeshTest;
using mesh_test::SeedText;

class Octree_TrianglesTest : public MeshTest {
protected:
    // The reference points into mCube, so it is valid until the next call replaces the mesh or the
    // fixture ends.
    const Octree_Triangles& CubeOctree()
    {
        mCube = FromText(SeedText("cube.txt"));
        return *mCube->mTriangleSets[0].mpOctree;
    }
    static std::vector<uint8_t> BytesOf(Octree_Triangles& octree)
    {
        MetaStreamMemory out;
        EXPECT_TRUE(octree.Serialize(out));
        return out.GetBytes();
    }
    std::unique_ptr<D3DMesh> mCube;
};

// Sees what lies at x > 0: boxes wholly at x >= 0 are inside.
class HalfSpaceCamera : public scene_test::NeutralCamera {
public:
    // The comparison is strict, so a box that only touches the plane, such as one from -0.5 to 0,
    // is not visible. The scale is recorded to show what the query passed on.
    bool IsLocalBoxVisible(const BoundingBox& box, const Vector3& scale) override
    {
        mScale = scale;
        return box.mMax.x > 0.0f;
    }
    // Includes the plane itself, so an octant from 0 to 0.5 counts as wholly inside and need not
    // be split further.
    bool IsLocalBoxInside(const BoundingBox& box, const Vector3&) override { return box.mMin.x >= 0.0f; }
    Ptr<Agent> GetAgent() const override { return Ptr<Agent>(); }
    Vector2 WindowToViewport(float x, float y) override { return Vector2(x, y); }
    Vector3 ScreenToWorld(float, float) override { return Vector3(0.0f, 0.0f, 1.0f); }
    void SetFOV(float) override {}
    void SetOrthographic(bool) override {}
    bool IsBoundingBoxVisible(const BoundingBox&, const Transform&, const Vector3&) override { return true; }
    Vector3 mScale;
};

// The order of the children is fixed. From child 0 to child 4 only x moves, from 0..0.5 to
// -0.5..0, and child 7 has the lower half on all three axes.
TEST_F(Octree_TrianglesTest, ChildrenRunFromTheMaximumCornerToTheMinimum)
{
    const Octree_Triangles::OTNode* root = CubeOctree().GetRoot();
    ASSERT_TRUE(root && root->mbHasChildren);
    const BoundingBox& first = root->mChildren[0]->mBoundingBox;
    const BoundingBox& fifth = root->mChildren[4]->mBoundingBox;
    const BoundingBox& last = root->mChildren[7]->mBoundingBox;
    EXPECT_EQ(first.mMin, Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(first.mMax, Vector3(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(fifth.mMin, Vector3(-0.5f, 0.0f, 0.0f));
    EXPECT_EQ(fifth.mMax, Vector3(0.0f, 0.5f, 0.5f));
    EXPECT_EQ(last.mMin, Vector3(-0.5f, -0.5f, -0.5f));
    EXPECT_EQ(last.mMax, Vector3(0.0f, 0.0f, 0.0f));
}

// The eight side triangles each touch four octants (every side lies on the
// octants' outer faces and crosses their middle planes).
TEST_F(Octree_TrianglesTest, TrianglesCrossingAPlaneAreCountedInEveryChild)
{
    const Octree_Triangles& octree = CubeOctree();
    const Octree_Triangles::OTNode* root = octree.GetRoot();
    int children = 0;
    // Eight triangles in four octants each make 32 entries, four per child. The root's eight are
    // taken off, which leaves 24 duplicates.
    for (const auto& child : root->mChildren)
        children += child->mNumPrimitives;
    EXPECT_EQ(root->mNumDuplicatedTrianges, children - 8);
    EXPECT_EQ(root->mNumDuplicatedTrianges, 24);
    EXPECT_FALSE(root->mbHasIndexBuffer);
    EXPECT_EQ(octree.mNumIndexBuffers, 1);
    // Every node below the root holds its whole range.
    const Octree_Triangles::OTNode& child = *root->mChildren[0];
    EXPECT_TRUE(child.mbHasIndexBuffer);
    EXPECT_EQ(child.mNumPrimitives, 4);
}

TEST_F(Octree_TrianglesTest, TheFileFormReadsBackExactly)
{
    // Called for its effect of filling mCube. The octree is then fetched from there because
    // Serialize needs a non-const object.
    CubeOctree();
    Octree_Triangles& built = *mCube->mTriangleSets[0].mpOctree;
    const std::vector<uint8_t> bytes = BytesOf(built);
    Octree_Triangles read;
    MetaStreamMemory in(bytes.data(), bytes.size());
    ASSERT_TRUE(read.Serialize(in)) << mCapture.Text();
    EXPECT_EQ(in.GetRemaining(), 0u);
    // Writing the read tree again and comparing the bytes covers every stored field without naming
    // them.
    EXPECT_EQ(BytesOf(read), bytes);
    EXPECT_EQ(read.GetRoot()->CountNodes(), built.GetRoot()->CountNodes());
}

TEST_F(Octree_TrianglesTest, AnEmptyOrFlatSourceBuildsASmallTree)
{
    Octree_Triangles empty;
    // No indices and no vertices: Build must succeed with a lone root and make no index buffer.
    empty.SetSource(nullptr, 0, 0, nullptr, 0);
    ASSERT_TRUE(empty.Build());
    EXPECT_FALSE(empty.GetRoot()->mbHasChildren);
    EXPECT_EQ(empty.mNumIndexBuffers, 0);

    // Every vertex at one point: no extent to stop the splits but the depth.
    const std::vector<Vector3> point(3, Vector3(1.0f, 1.0f, 1.0f));
    const std::vector<uint16_t> indices = {0, 1, 2};
    Octree_Triangles flat;
    flat.SetSource(indices.data(), 0, 3, point.data(), 3);
    ASSERT_TRUE(flat.Build());
    // A shared point may fall into every child, so each split can multiply the nodes by eight. Two
    // full levels make 1 + 8 + 64 = 73 nodes, a third would make 585, so the bound catches one
    // level too many.
    EXPECT_LT(flat.GetRoot()->CountNodes(), 100);
}

TEST_F(Octree_TrianglesTest, QueriesCollectWhatTheCameraSees)
{
    const Octree_Triangles& octree = CubeOctree();
    HalfSpaceCamera camera;
    std::vector<Octree_Triangles::DrawRange> ranges;
    std::vector<BoundingBox> boxes;
    int culledNodes = 0, culledTriangles = 0;
    octree.Query(camera, ranges, boxes, culledNodes, culledTriangles, Transform(), Vector3(1.0f, 1.0f, 1.0f));
    // The four octants at x >= 0 are inside and drawn whole; the other four
    // are culled with their nine nodes each.
    ASSERT_EQ(ranges.size(), 4u);
    EXPECT_EQ(boxes.size(), 4u);
    for (size_t i = 0; i < ranges.size(); ++i) {
        // All ranges point into the one shared index buffer and differ only in the part they draw.
        EXPECT_EQ(ranges[i].mpIndexBuffer, octree.GetIndexBuffer(0));
        EXPECT_EQ(ranges[i].mNumPrimitives, 4);
        EXPECT_GE(boxes[i].mMin.x, 0.0f);
    }
    // A culled octant counts itself and its eight children, though the query need not visit them.
    EXPECT_EQ(culledNodes, 4 * 9);
    // Triangles are counted per octant, duplicates included: four octants of four make 16, twice
    // what the mesh has.
    EXPECT_EQ(culledTriangles, 16);
    EXPECT_EQ(camera.mScale, Vector3(1.0f, 1.0f, 1.0f));
    // A second query into the same containers; only the scale the camera received is looked at, to
    // show it is passed on and not fixed at one.
    octree.Query(camera, ranges, boxes, culledNodes, culledTriangles, Transform(), Vector3(2.0f, 1.0f, 1.0f));
    EXPECT_EQ(camera.mScale, Vector3(2.0f, 1.0f, 1.0f));
}

// Each stream is damaged in one way, and each must fail both the call and the stream and print one
// line. The layout is a count of index buffers, the nodes, then for each buffer its number of
// indices and the indices.
TEST_F(Octree_TrianglesTest, BadFilesAreRefused)
{
    // Appends one node of 46 bytes: 24 for the box, two flags stored as the characters '1' and
    // '0', and five four-byte values.
    const auto node = [](std::vector<uint8_t>& out, bool children, int buffer, int begin, int count) {
        const float box[6] = {0, 0, 0, 1, 1, 1};
        const uint8_t* b = reinterpret_cast<const uint8_t*>(box);
        out.insert(out.end(), b, b + 24);
        out.push_back('1');
        out.push_back(children ? '1' : '0');
        // The percentage is a float among integers; this works because a zero integer and 0.0f
        // have the same bytes.
        const int32_t rest[5] = {0, 0, begin, count, buffer};
        const uint8_t* r = reinterpret_cast<const uint8_t*>(rest);
        // duplicated (int), percentage (float), begin, count, id
        out.insert(out.end(), r, r + 20);
    };
    const auto count = [](std::vector<uint8_t>& out, int32_t value) {
        const uint8_t* v = reinterpret_cast<const uint8_t*>(&value);
        out.insert(out.end(), v, v + 4);
    };
    std::vector<uint8_t> tooMany;
    count(tooMany, 11);
    std::vector<uint8_t> deep;
    count(deep, 0);
    // Every node claims children, so each one is read as the first child of the one before: a
    // chain 40 levels deep, which the reader has to stop.
    for (int i = 0; i < 40; ++i)
        node(deep, true, 0, 0, 0);
    std::vector<uint8_t> outside;
    count(outside, 1);
    node(outside, false, 0, 3, 2); // 3 + 6 indices in a buffer of 3
    count(outside, 3);
    outside.insert(outside.end(), 6, 0);
    std::vector<uint8_t> wrongBuffer;
    count(wrongBuffer, 1);
    // The range of one triangle would fit the three indices, but the node names buffer 4 when only
    // one exists.
    node(wrongBuffer, false, 4, 0, 1);
    count(wrongBuffer, 3);
    wrongBuffer.insert(wrongBuffer.end(), 6, 0);
    std::vector<uint8_t> hugeBuffer;
    count(hugeBuffer, 1);
    node(hugeBuffer, false, 0, 0, 1);
    // Promises 60000 indices, or 120000 bytes, and then ends, so the reader must not rely on the
    // count alone.
    count(hugeBuffer, 60000);
    for (const auto* bytes : {&tooMany, &deep, &outside, &wrongBuffer, &hugeBuffer}) {
        mCapture.Clear();
        Octree_Triangles octree;
        MetaStreamMemory in(bytes->data(), bytes->size());
        EXPECT_FALSE(octree.Serialize(in));
        EXPECT_TRUE(in.HasFailed());
        EXPECT_EQ(mCapture.Lines().size(), 1u) << mCapture.Text();
    }
}

} // namespace
