/*
 * Checks the stored form of a mesh by writing meshes, reading them back and comparing the two.
 * Meshes come from seed texts or are built in place, are changed in one respect, and then go
 * through FileOf and ReadFile or through PayloadOf and ReadPayload. A write that is refused gives
 * no bytes and a read that fails gives no mesh, each with one console line on the "Render"
 * channel. The tests count those lines, so the capture has to be cleared wherever earlier output
 * could be mixed in.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "renderobjects/tests/mesh/MeshTestSupport.h"

namespace {

using mesh_test::MeshTest;
using mesh_test::SeedText;

class D3DMeshFileTest : public MeshTest {
protected:
    // A buffer of `count` vertices of `size` bytes in the slot, filled with `fill`.
    static void AddBuffer(D3DMesh& mesh, D3DMesh::VertexBufferSlot slot, int count, int size, float fill)
    {
        // The slot table supplies the buffer's kind and its component's number, count and type, so
        // the helper fits any slot. The caller picks the vertex size to match.
        const D3DMesh::SlotInfo& info = D3DMesh::kSlots[slot];
        Z6VertexBuffer& buffer = mesh.CreateVertexBuffer(slot);
        buffer.Create(count, size, info.mKind, 0);
        // A negative component number means that the slot has none to declare.
        if (info.mComponent >= 0)
            buffer.SetVertexComponent(info.mComponent, 0, info.mCount, info.mType);
        // A fatal failure here leaves only this helper, not the test that called it.
        ASSERT_TRUE(buffer.Lock());
        // Fills in steps of four bytes: 4 vertices of 12 bytes make 12 floats. The size should be
        // a multiple of four, or the last bytes may stay unset.
        for (int i = 0; i < count * size / 4; ++i)
            std::memcpy(buffer.GetLockedData() + 4 * i, &fill, 4);
        buffer.Unlock();
    }

    int RenderLines() const
    {
        int lines = 0;
        // The comparison adds 1 for a match and 0 otherwise, so output on other channels is left
        // out.
        for (const velmora_test::ConsoleLine& line : mCapture.Lines())
            lines += line.channel == "Render";
        return lines;
    }
};

TEST_F(D3DMeshFileTest, ACubeReadBackWritesTheSameBytes)
{
    auto cube = FromText(SeedText("cube.txt"));
    const std::vector<uint8_t> first = FileOf(*cube);
    ASSERT_FALSE(first.empty()) << mCapture.Text();
    auto again = ReadFile(first, "cube.d3dmesh");
    ASSERT_TRUE(again) << mCapture.Text();
    // Equal bytes show that nothing was lost between the two writes. The checks below look at the
    // content as well, since data missing from both files would not show here.
    EXPECT_EQ(FileOf(*again), first);
    EXPECT_EQ(again->GetVertexCount(), 24);
    ASSERT_EQ(again->mTriangleSets.GetSize(), 2);
    EXPECT_TRUE(again->mTriangleSets[0].mpOctree);
    EXPECT_EQ(again->mDiffuseTextures[1].mName.GetObjectName(), String("lid.d3dtx"));
}

// The version written is always 2, and the buffer bits follow the buffers
// present while the other bits are kept.
TEST_F(D3DMeshFileTest, WritingStoresVersionTwoAndRecomputesTheBufferBits)
{
    auto cube = FromText(SeedText("cube.txt"));
    cube->mVersion = 7;
    // Two of these bits, smooth normal and tangent, belong to buffers the cube does not have, and
    // rigid skinning is no buffer bit at all. The first two must vanish and the last must survive.
    cube->mFlags.mFlags = D3DMesh::eFlagRigidSkinning | D3DMesh::eFlagSmoothNormal | D3DMesh::eFlagTangent;
    // The reverse case: the buffer goes, so its bit must not be in the file.
    cube->mpVertexBuffers[D3DMesh::eNormal].reset();
    auto back = ReadPayload(PayloadOf(*cube));
    ASSERT_TRUE(back) << mCapture.Text();
    // Writing sets the version on the source mesh itself and not just in the bytes.
    EXPECT_EQ(cube->mVersion, 2);
    EXPECT_EQ(back->mVersion, 2);
    // Position, UV0 and the index buffer were not in the flags set above; they come back because
    // the buffers are there.
    const uint32_t expected =
        D3DMesh::eFlagRigidSkinning | D3DMesh::eFlagIndexBuffer | D3DMesh::eFlagPosition | D3DMesh::eFlagUV0;
    EXPECT_EQ(back->mFlags.mFlags, expected);
    EXPECT_EQ(back->GetVertexBuffer(D3DMesh::eNormal), nullptr);
}

TEST_F(D3DMeshFileTest, AMeshWithoutBuffersEndsAfterItsMembers)
{
    D3DMesh empty;
    empty.mName = "empty.d3dmesh";
    const std::vector<uint8_t> payload = PayloadOf(empty);
    ASSERT_FALSE(payload.empty());
    // The last member is the tool properties' one byte, written as '0'.
    EXPECT_EQ(payload.back(), '0');
    auto back = ReadPayload(payload);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->mFlags.mFlags & D3DMesh::eBufferFlags, 0u);
    EXPECT_EQ(back->GetVertexCount(), 0);
}

TEST_F(D3DMeshFileTest, TheExtentsCoverTheBoxAndAtLeastHalfAUnit)
{
    // There is one low and one high value for the three axes together. The first box reaches only
    // from -0.25 to 0.5, so the low end is widened to -0.5; the second takes -3 from x and 7 from
    // y.
    const struct {
        Vector3 mMin, mMax;
        float mLow, mHigh;
    } cases[] = {{Vector3(-0.25f, 0.0f, -0.1f), Vector3(0.1f, 0.25f, 0.5f), -0.5f, 0.5f},
                 {Vector3(-3.0f, 1.0f, 0.0f), Vector3(1.0f, 7.0f, 2.0f), -3.0f, 7.0f}};
    for (const auto& c : cases) {
        D3DMesh mesh;
        mesh.mBoundingBox = BoundingBox(c.mMin, c.mMax);
        auto back = ReadPayload(PayloadOf(mesh));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->mLowExtent, c.mLow);
        EXPECT_EQ(back->mHighExtent, c.mHigh);
    }
}

TEST_F(D3DMeshFileTest, BlendWeightsMakeTheMeshDeformable)
{
    auto mesh = FromText(SeedText("plain.txt"));
    // Twelve bytes a vertex are three float weights.
    AddBuffer(*mesh, D3DMesh::eBlendWeight, 4, 12, 0.25f);
    // Cleared before the write, so the true value read back can only come from the presence of the
    // weights.
    mesh->mbDeformable = false;
    auto back = ReadPayload(PayloadOf(*mesh));
    ASSERT_TRUE(back) << mCapture.Text();
    EXPECT_TRUE(back->mbDeformable);
    EXPECT_TRUE(back->mFlags.Test(D3DMesh::eFlagBlendWeight));
}

// A vertex-alpha or smooth-normal buffer whose support is off keeps its bit
// but has no section: the payload is that of the mesh without it.
TEST_F(D3DMeshFileTest, ASectionWhoseSupportIsOffIsNeitherWrittenNorRead)
{
    struct Case {
        D3DMesh::VertexBufferSlot mSlot;
        bool D3DMesh::*mSupport;
    };
    // Each slot is paired with a pointer to the mesh member that switches its support, so one loop
    // body can serve both.
    for (const Case& c : {Case{D3DMesh::eVertexAlpha, &D3DMesh::mbVertexAlphaSupport},
                          Case{D3DMesh::eSmoothNormal, &D3DMesh::mbMeshHasSmoothNormalsSupport}}) {
        SCOPED_TRACE(int(c.mSlot));
        auto without = FromText(SeedText("cube.txt"));
        auto with = FromText(SeedText("cube.txt"));
        AddBuffer(*with, c.mSlot, 24, D3DMesh::kSlots[c.mSlot].mCount * 4, 1.0f);
        (*with).*c.mSupport = false;
        const std::vector<uint8_t> withBytes = PayloadOf(*with), withoutBytes = PayloadOf(*without);
        // Only the sizes can be equal: the bytes still differ in the flags, where the buffer's bit
        // is set.
        ASSERT_EQ(withBytes.size(), withoutBytes.size());
        auto back = ReadPayload(withBytes);
        ASSERT_TRUE(back) << mCapture.Text();
        // After a read the bit alone does not prove that there is a buffer; code must look at
        // GetVertexBuffer too, which is null here.
        EXPECT_TRUE(back->mFlags.Test(D3DMesh::kSlots[c.mSlot].mFlag));
        EXPECT_EQ(back->GetVertexBuffer(c.mSlot), nullptr);

        (*with).*c.mSupport = true;
        // The first write left the buffer in the source mesh, so turning the support on is enough
        // for its section to be written and read.
        auto supported = ReadPayload(PayloadOf(*with));
        ASSERT_TRUE(supported) << mCapture.Text();
        ASSERT_NE(supported->GetVertexBuffer(c.mSlot), nullptr);
        EXPECT_TRUE(supported->HasVertexComponent(D3DMesh::kSlots[c.mSlot].mComponent));
    }
}

TEST_F(D3DMeshFileTest, AnimatedVerticesCopyExactlyTheirCount)
{
    auto mesh = FromText(SeedText("cube.txt"));
    // Covers no vertices, a single one, a part, and the cube's full 24; one more is refused, as
    // the test of bad files shows.
    for (int count : {0, 1, 5, 24}) {
        SCOPED_TRACE(count);
        mesh->mAnimatedVertexCount = count;
        auto back = ReadPayload(PayloadOf(*mesh));
        ASSERT_TRUE(back) << mCapture.Text();
        EXPECT_EQ(back->GetAnimatedPositions().GetVertexCount(), count);
        EXPECT_EQ(back->GetAnimatedNormals().GetVertexCount(), count);
        // With no animated vertices there is no data to compare.
        if (count == 0)
            continue;
        Z6VertexBuffer* positions = back->GetVertexBuffer(D3DMesh::ePosition);
        Z6VertexBuffer* normals = back->GetVertexBuffer(D3DMesh::eNormal);
        ASSERT_TRUE(positions->Lock(true));
        ASSERT_TRUE(normals->Lock(true));
        // Twelve bytes a vertex are the three floats of a position, and of a normal below. Only
        // the first `count` vertices are compared, since the copy ends there.
        EXPECT_EQ(std::memcmp(back->GetAnimatedPositions().GetData()->GetData(), positions->GetLockedData(),
                              size_t(count) * 12),
                  0);
        EXPECT_EQ(
            std::memcmp(back->GetAnimatedNormals().GetData()->GetData(), normals->GetLockedData(), size_t(count) * 12),
            0);
        positions->Unlock();
        normals->Unlock();
    }
}

// What a broken file gets: no mesh, one "Render" line naming the problem.
TEST_F(D3DMeshFileTest, BadFilesFailWithOneLine)
{
    struct Case {
        const char* mName;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        void (*mBreak)(D3DMesh&);
        const char* mReason;
    };
    // The values lie just outside what the cube allows where that can be done: with 24 vertices,
    // 25 is the first animated count too many and 24 the first index too high. The cube has no
    // bone palettes, so even palette 0 is past the table.
    const Case cases[] = {
        {"animated count past the vertices", [](D3DMesh& m) { m.mAnimatedVertexCount = 25; }, "animated-vertex count"},
        {"negative animated count", [](D3DMesh& m) { m.mAnimatedVertexCount = -1; }, "animated-vertex count"},
        {"unknown index format", [](D3DMesh& m) { m.mpIndexBuffer->mFormat = 103; }, "unknown format"},
        {"range past the indices", [](D3DMesh& m) { m.mTriangleSets[1].mNumPrimitives = 5; }, "range"},
        {"texture past its table", [](D3DMesh& m) { m.mTriangleSets[0].mDiffuseTextureIndex = 2; }, "texture"},
        {"palette past its table", [](D3DMesh& m) { m.mTriangleSets[0].mBonePaletteIndex = 0; }, "bone palette"},
        {"index past the vertices",
         [](D3DMesh& m) {
             m.mpIndexBuffer->Lock();
             m.mpIndexBuffer->SetIndex(3, 24);
             m.mpIndexBuffer->Unlock();
         },
         "index is past"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        auto mesh = FromText(SeedText("cube.txt"));
        c.mBreak(*mesh);
        // Drops whatever building the mesh printed, so that the count below covers only the write
        // and the read.
        mCapture.Clear();
        EXPECT_FALSE(ReadPayload(PayloadOf(*mesh)));
        ASSERT_EQ(RenderLines(), 1) << mCapture.Text();
        EXPECT_NE(mCapture.Text().find(c.mReason), std::string::npos) << mCapture.Text();
    }
}

TEST_F(D3DMeshFileTest, EveryTruncationFailsWithOneLine)
{
    auto cube = FromText(SeedText("cube.txt"));
    const std::vector<uint8_t> whole = PayloadOf(*cube);
    // A step of 7 is odd, so the cuts fall at every offset within a four-byte field: 0, 7, 14 and
    // 21 leave 0, 3, 2 and 1 over. It starts with an empty payload and stops short of the whole
    // one, which would load.
    for (size_t length = 0; length < whole.size(); length += 7) {
        SCOPED_TRACE(length);
        mCapture.Clear();
        EXPECT_FALSE(ReadPayload(std::vector<uint8_t>(whole.begin(), whole.begin() + long(length))));
        EXPECT_EQ(RenderLines(), 1) << mCapture.Text();
    }
}

TEST_F(D3DMeshFileTest, CompressedAndDynamicBuffersAreNotWritten)
{
    auto cube = FromText(SeedText("cube.txt"));
    cube->GetVertexBuffer(D3DMesh::eNormal)->mFlags.Set(Z6VertexBuffer::kFlagCompressed);
    EXPECT_TRUE(PayloadOf(*cube).empty());
    auto other = FromText(SeedText("cube.txt"));
    other->GetVertexBuffer(D3DMesh::eUV0)->mUsage = Z6VertexBuffer::kUsageDynamic;
    EXPECT_TRUE(PayloadOf(*other).empty());
    // One line for each refused write; the capture is not cleared between them.
    EXPECT_EQ(RenderLines(), 2) << mCapture.Text();
}

// The effects skin with 22 bones a palette: a longer palette still loads,
// with one line saying so; a rigid mesh takes one bone a set and says nothing.
TEST_F(D3DMeshFileTest, APaletteLongerThanSkinningTakesLoadsWithOneLine)
{
    for (bool rigid : {false, true}) {
        auto mesh = FromText(SeedText("plain.txt"));
        // An empty palette comes first, so that the long one has index 1 and the number in the
        // message can be told from a default 0.
        mesh->mBonePalettes.AddDefault();
        DCArray<D3DMesh::PaletteEntry>& palette = *mesh->mBonePalettes.AddDefault();
        // One bone more than the 22 that skinning takes, the smallest palette to bring up the
        // message.
        for (int i = 0; i < 23; ++i) {
            D3DMesh::PaletteEntry entry;
            entry.mBoneName = Symbol(("bone" + std::to_string(i)).c_str());
            palette.Add(entry);
        }
        if (rigid)
            mesh->mFlags.Set(D3DMesh::eFlagRigidSkinning);
        // Goes through the whole file and not just the payload, because the expected message
        // quotes the name given to ReadFile.
        const std::vector<uint8_t> file = FileOf(*mesh);
        ASSERT_FALSE(file.empty()) << mCapture.Text();
        mCapture.Clear();
        auto back = ReadFile(file, "long.d3dmesh");
        ASSERT_TRUE(back) << mCapture.Text();
        // The palette is not shortened on load: all 23 entries are there, whatever skinning uses.
        EXPECT_EQ(back->GetPaletteEntryCount(1), 23);
        std::vector<velmora_test::ConsoleLine> expected;
        if (!rigid)
            expected.push_back({0, "Render",
                                std::string("Mesh \"") + back->mName.c_str() +
                                    "\" in \"long.d3dmesh\": bone palette 1 has 23 bones; "
                                    "skinning takes its first 22."});
        std::vector<velmora_test::ConsoleLine> render;
        // Whole lines are compared and not just their number, with other channels left out. For
        // the rigid mesh the expected list is empty, so a single "Render" line would fail.
        for (const velmora_test::ConsoleLine& line : mCapture.Lines())
            if (line.channel == "Render")
                render.push_back(line);
        EXPECT_EQ(render, expected) << rigid;
    }
}

} // namespace
