/*
 * Builds meshes from short text descriptions and from OBJ text, then checks their buffers,
 * triangle sets and handles. Most tests go through the fixture's FromText, while the failure cases
 * call the builders directly to look at the error string. Skinned meshes are also written to a
 * file image and read back, with the same expected values used on both sides. Buffer contents can
 * be reached only between Lock and Unlock, so the tests that look at raw vertices keep to that
 * order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "renderobjects/tests/mesh/MeshTestSupport.h"

namespace {

using mesh_test::MeshTest;
using mesh_test::SeedText;

class D3DMeshTest : public MeshTest {};

TEST_F(D3DMeshTest, CopiesShareTheBuffersAndTheLastReleasesThem)
{
    auto cube = FromText(SeedText("cube.txt"));
    // Weak pointers watch the buffers without keeping them alive, so their expiry shows the moment
    // the last mesh lets go.
    std::weak_ptr<Z6VertexBuffer> positions = cube->mpVertexBuffers[D3DMesh::ePosition];
    std::weak_ptr<Z6IndexBuffer> indices = cube->mpIndexBuffer;
    {
        // The inner scope destroys the copy while the cube lives on; the buffers must outlast the
        // first of the two owners and go with the second.
        D3DMesh copy(*cube);
        EXPECT_EQ(copy.GetVertexBuffer(D3DMesh::ePosition), cube->GetVertexBuffer(D3DMesh::ePosition));
        EXPECT_EQ(copy.mTriangleSets[0].mpOctree, cube->mTriangleSets[0].mpOctree);
    }
    EXPECT_FALSE(positions.expired());
    cube.reset();
    EXPECT_TRUE(positions.expired());
    EXPECT_TRUE(indices.expired());
}

TEST_F(D3DMeshTest, VertexComponentsAreFoundInTheirBuffers)
{
    auto cube = FromText(SeedText("cube.txt"));
    // Pairs each component number with the slot that holds it when every component has a buffer of
    // its own.
    const struct {
        int mComponent;
        D3DMesh::VertexBufferSlot mSlot;
    } present[] = {{0, D3DMesh::ePosition}, {1, D3DMesh::eUV0}, {2, D3DMesh::eNormal}};
    for (const auto& c : present) {
        EXPECT_TRUE(cube->HasVertexComponent(c.mComponent));
        EXPECT_EQ(cube->GetVertexComponentBuffer(c.mComponent), cube->GetVertexBuffer(c.mSlot));
    }
    // -1 is no component at all and must be answered with false like the unused numbers.
    for (int absent : {3, 4, 5, 6, 7, 8, 9, 10, 11, -1})
        EXPECT_FALSE(cube->HasVertexComponent(absent)) << absent;
    EXPECT_EQ(cube->GetTexCoordBuffer(0), cube->GetVertexBuffer(D3DMesh::eUV0));
    EXPECT_EQ(cube->GetTexCoordBuffer(1), nullptr);

    // A combined buffer answers first, and gives the vertex count.
    Z6VertexBuffer& combined = cube->CreateVertexBuffer(D3DMesh::eCombined);
    // Three vertices of 20 bytes: three position floats at offset 0 take 12, and two floats of
    // component 9, the second texture coordinates, take the 8 from offset 12.
    combined.Create(3, 20, 0, 0);
    combined.SetVertexComponent(0, 0, 3, eVTypeFloat);
    combined.SetVertexComponent(9, 12, 2, eVTypeFloat);
    // The cube's own position buffer has 24 vertices, so 3 can only come from the combined one.
    EXPECT_EQ(cube->GetVertexCount(), 3);
    EXPECT_EQ(cube->GetVertexComponentBuffer(0), &combined);
    EXPECT_EQ(cube->GetTexCoordBuffer(1), &combined);

    D3DMesh empty;
    EXPECT_EQ(empty.GetVertexCount(), 0);
}

TEST_F(D3DMeshTest, VertexAlphaStartsAtOneAndFallsOffAroundAPoint)
{
    auto mesh = FromText(SeedText("cube.txt"));
    EXPECT_EQ(mesh->GetVertexAlpha(0), 1.0f);
    EXPECT_EQ(mesh->GetAverageVertexAlpha(), 1.0f);
    EXPECT_TRUE(mesh->mbVertexAlphaSupport);
    // Vertex 0 is at (0.5, -0.5, -0.5): at distance 0.5 of (0.5, 0, -0.5).
    mesh->AdjustVertexAlpha(Vector3(0.5f, 0.0f, -0.5f), 1.0f, -2.0f);
    // At half the radius, a quarter of the strength of -2 is applied: 1 - 0.5 = 0.5.
    EXPECT_FLOAT_EQ(mesh->GetVertexAlpha(0), 0.5f);
    mesh->AdjustVertexAlpha(Vector3(0.5f, 0.0f, -0.5f), 1.0f, -10.0f);
    // The same quarter of -10 would take 2.5 from the 0.5 that is left; the result stops at 0 and
    // does not go negative.
    EXPECT_EQ(mesh->GetVertexAlpha(0), 0.0f);
    // Vertices at the radius or beyond keep their alpha.
    mesh->AdjustVertexAlpha(Vector3(0.5f, 0.0f, -0.5f), 0.5f, -10.0f);
    // Holds after all three calls, so the two with the larger radius of 1 did not reach this
    // vertex either.
    EXPECT_EQ(mesh->GetVertexAlpha(20), 1.0f);
}

TEST_F(D3DMeshTest, SmoothNormalsWeldTheCornersOfTheCube)
{
    auto cube = FromText(SeedText("cube.txt") + "smooth\n");
    Z6VertexBuffer* smooth = cube->GetVertexBuffer(D3DMesh::eSmoothNormal);
    Z6VertexBuffer* positions = cube->GetVertexBuffer(D3DMesh::ePosition);
    ASSERT_NE(smooth, nullptr);
    EXPECT_TRUE(cube->mbMeshHasSmoothNormalsSupport);
    // Both buffers stay locked while the pointers below are in use; the pointers must not be used
    // after the Unlock calls at the end.
    ASSERT_TRUE(smooth->Lock(true));
    ASSERT_TRUE(positions->Lock(true));
    const auto* n = reinterpret_cast<const float*>(smooth->GetLockedData());
    const auto* p = reinterpret_cast<const float*>(positions->GetLockedData());
    // Vertex 0, at (0.5, -0.5, -0.5), is in both triangles of its side and in
    // one of each other face's at that corner: the sum weighs its side twice
    // (the fixture's faces turn their normals inwards).
    EXPECT_NEAR(n[0], -2.0f / 3.0f, 1e-5f);
    // A sum in the ratio (-2, 2, 1) has length 3, hence the thirds. The signs are opposite to
    // those of the corner's position, as inward normals require.
    EXPECT_NEAR(n[1], 2.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(n[2], 1.0f / 3.0f, 1e-5f);
    // Every vertex at a corner gets the corner's one normal.
    for (int i = 0; i < 24; ++i)
        for (int j = 0; j < 24; ++j) {
            // 12 bytes are one vertex's three floats. Positions that are equal bit for bit count
            // as one corner, and their normals must then be equal bit for bit as well, not merely
            // close.
            if (std::memcmp(p + 3 * i, p + 3 * j, 12) == 0) {
                EXPECT_EQ(std::memcmp(n + 3 * i, n + 3 * j, 12), 0) << i << " " << j;
            }
        }
    smooth->Unlock();
    positions->Unlock();
}

// The reference angles of a flat square: every vertex's averaged face normal
// points along +z; an unused vertex copies the one before it.
TEST_F(D3DMeshTest, NormalFramesAverageTheFacesAroundEachVertex)
{
    auto mesh = FromText("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 5 5 5\ntri 0 1 2\ntri 0 2 3\n");
    const float positions[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 5, 5, 5};
    const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    Vector2 angles[5];
    // The positions come as raw bytes with a stride, here 12 for three packed floats, and the 6
    // counts indices, not triangles. The output array needs room for each of the mesh's five
    // vertices, the unused one included.
    mesh->ComputeNormalFrames(reinterpret_cast<const uint8_t*>(positions), 12, indices, 6, angles);
    Vector2 expected;
    // The expected angles come from the same conversion, so no angle convention is written into
    // the test.
    NormalToSpherical(expected, Vector3(0.0f, 0.0f, 1.0f));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(angles[i], expected) << i;
    EXPECT_EQ(angles[4], angles[3]);
}

TEST_F(D3DMeshTest, DescriptionsFailWithTheLineThatCannotBeUsed)
{
    // The second field is a part of the message to look for. Mistakes tied to one line name that
    // line; those that show only once the whole text is read, such as a missing palette, name
    // their subject.
    const struct {
        const char* mText;
        const char* mError;
    } cases[] = {
        {"v 0 0 0\nv 1 0\n", "line 2"},
        {"v 0 0 0 0 0 1\nv 1 0 0\n", "line 2"},
        {"v 0 0 0\ntri 0 1 2\n", "line 2"},
        {"v 0 0 0\nanimated 2\n", "animated"},
        {"wobble\n", "line 1"},
        {"v 0 0 nan\n", "line 1"},
        {"skin 0 1\nv 0 0 0\n", "line 1"},
        {"palette a\nv 0 0 0\nskin 0 1\nskin 0 1\n", "line 4"},
        {"palette a\nv 0 0 0\nskin 0 0.5\n", "line 3"},
        {"palette a\nv 0 0 0\nskin 0 1.5 0 -0.5\n", "line 3"},
        {"palette a\nv 0 0 0\nskin 256 1\n", "line 3"},
        {"palette a\nv 0 0 0\nskin 0\n", "line 3"},
        {"palette a\nv 0 0 0\nskin 0 0.2 0 0.2 0 0.2 0 0.2 0 0.2\n", "line 3"},
        {"palette a\nv 0 0 0\nskin 0 1\nv 1 0 0\nv 0 1 0\n", "line 5"},
        {"palette a\nv 0 0 0\nv 1 0 0\nskin 0 1\n", "line 4"},
        {"palette a\nv 0 0 0\nskin 0 1\nv 1 0 0\n", "the last vertex has no skin line"},
        {"v 0 0 0\nskin 0 1\n", "need a palette"},
        {"palette\n", "line 1"},
        {"palette a\nv 0 0 0\nskin 1 1\nv 1 0 0\nskin 0 1\nv 0 1 0\nskin 0 1\ntri 0 1 2\n", "vertex 0"},
    };
    // Several cases isolate one rule. Weights 1.5 and -0.5 add up to 1, so only the negative one
    // is at fault; five weights of 0.2 also add up to 1, so their number is. Index 256 is the
    // first that a byte cannot hold. A vertex left without its skin line is noticed at the next
    // vertex, or at the end of the text if it is the last. In the final case, vertex 0 names entry
    // 1 of a palette with a single bone.
    for (const auto& c : cases) {
        D3DMesh mesh;
        std::string error;
        EXPECT_FALSE(BuildMeshFromText(c.mText, "m.d3dmesh", mesh, error)) << c.mText;
        EXPECT_NE(error.find(c.mError), std::string::npos) << error;
    }
}

// The bytes a vertex buffer of the mesh holds.
template <class T>
std::vector<T> BufferValues(D3DMesh& mesh, D3DMesh::VertexBufferSlot slot)
{
    std::vector<T> values;
    Z6VertexBuffer* buffer = mesh.GetVertexBuffer(slot);
    // A missing buffer or a failed lock gives an empty list, which then fails the comparison with
    // the expected values.
    if (!buffer || !buffer->Lock(true))
        return values;
    const auto* data = reinterpret_cast<const T*>(buffer->GetLockedData());
    // The buffer's size in bytes, divided by the size of T. The arm's six vertices at 12 bytes
    // give 18 floats of weights, and at 4 bytes give 24 palette indices.
    values.assign(data, data + size_t(buffer->mNumVerts) * size_t(buffer->mVertSize) / sizeof(T));
    buffer->Unlock();
    return values;
}

// Skin lines give the blend buffers the skinning shader reads (three
// weights, four palette entries a vertex); the run-time reader takes the
// written mesh back as a deformable one with its palette.
TEST_F(D3DMeshTest, SkinLinesMakeADeformableMeshThatReadsBack)
{
    auto arm = FromText(SeedText("skinned.txt"), "arm.d3dmesh");
    EXPECT_TRUE(arm->mbDeformable);
    ASSERT_EQ(arm->mBonePalettes.GetSize(), 1);
    ASSERT_EQ(arm->mBonePalettes[0].GetSize(), 2);
    EXPECT_EQ(arm->mBonePalettes[0][0].mBoneName, Symbol("shoulder"));
    EXPECT_EQ(arm->mBonePalettes[0][1].mBoneName, Symbol("forearm"));
    ASSERT_EQ(arm->mTriangleSets.GetSize(), 1);
    EXPECT_EQ(arm->mTriangleSets[0].mBonePaletteIndex, 0);
    EXPECT_TRUE(arm->HasVertexComponent(3));
    EXPECT_TRUE(arm->HasVertexComponent(4));

    // Three weights for each of six vertices: the first two follow the shoulder alone, the middle
    // two are split evenly, and the last two follow the forearm. Unused weights are 0, and so are
    // the unused palette entries in the list below.
    const std::vector<float> weights = {1, 0, 0, 1, 0, 0, 0.5f, 0.5f, 0, 0.5f, 0.5f, 0, 1, 0, 0, 1, 0, 0};
    const std::vector<uint8_t> bones = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(BufferValues<float>(*arm, D3DMesh::eBlendWeight), weights);
    EXPECT_EQ(BufferValues<uint8_t>(*arm, D3DMesh::eBlendIndex), bones);

    auto back = ReadFile(FileOf(*arm), "arm.d3dmesh");
    ASSERT_TRUE(back) << mCapture.Text();
    EXPECT_TRUE(back->mbDeformable);
    // Comparing the masked value with the mask demands both bits; a plain truth test would pass
    // with one of them.
    EXPECT_EQ(back->mFlags.mFlags & 0x30u, 0x30u);
    ASSERT_EQ(back->mBonePalettes.GetSize(), 1);
    EXPECT_EQ(back->mBonePalettes[0][1].mBoneName, Symbol("forearm"));
    EXPECT_EQ(back->mTriangleSets[0].mBonePaletteIndex, 0);
    EXPECT_EQ(BufferValues<float>(*back, D3DMesh::eBlendWeight), weights);
    EXPECT_EQ(BufferValues<uint8_t>(*back, D3DMesh::eBlendIndex), bones);
}

// Each set draws through the palette declared last before it; sets before
// the first palette through the first one. A mesh without skin lines has no
// blend buffers and is not deformable.
TEST_F(D3DMeshTest, SetsDrawThroughThePaletteBeforeThem)
{
    // The skin lines may come before any palette, as their indices are checked against the
    // palettes of the sets that draw the vertices. Vertex 2 uses entry 1, so it appears only in
    // triangles drawn through "hip knee"; the last set repeats vertex 1 instead, because "ankle"
    // has only entry 0. The palette "toe" comes after the last set, so it is kept without being
    // used.
    auto mesh = FromText("v 0 0 0\nskin 0 1\nv 1 0 0\nskin 0 1\nv 0 1 0\nskin 0 0.25 1 0.75\n"
                         "set\ntri 0 1 2\npalette hip knee\nset\ntri 0 2 1\npalette ankle\nset\ntri 0 1 1\n"
                         "palette toe\n");
    ASSERT_EQ(mesh->mBonePalettes.GetSize(), 3);
    ASSERT_EQ(mesh->mTriangleSets.GetSize(), 3);
    EXPECT_EQ(mesh->mTriangleSets[0].mBonePaletteIndex, 0);
    EXPECT_EQ(mesh->mTriangleSets[1].mBonePaletteIndex, 0);
    EXPECT_EQ(mesh->mTriangleSets[2].mBonePaletteIndex, 1);

    auto rigid = FromText(SeedText("plain.txt"));
    EXPECT_FALSE(rigid->mbDeformable);
    EXPECT_EQ(rigid->GetVertexBuffer(D3DMesh::eBlendWeight), nullptr);
    EXPECT_EQ(rigid->GetVertexBuffer(D3DMesh::eBlendIndex), nullptr);
    // -1 stands for no palette, as 0 would already mean the first one.
    EXPECT_EQ(rigid->mTriangleSets[0].mBonePaletteIndex, -1);
}

TEST_F(D3DMeshTest, ObjFilesMakeOneVertexPerCornerForm)
{
    D3DMesh mesh;
    std::string error;
    ASSERT_TRUE(BuildMeshFromObj(SeedText("quad.obj"), "quad.d3dmesh", mesh, error)) << error;
    EXPECT_EQ(mesh.GetVertexCount(), 5);
    ASSERT_EQ(mesh.mTriangleSets.GetSize(), 2);
    EXPECT_EQ(mesh.mTriangleSets[0].mNumPrimitives, 2);
    EXPECT_EQ(mesh.mTriangleSets[1].mhDiffuseMap.GetObjectName(), String("roof.d3dtx"));
    EXPECT_NE(mesh.GetVertexBuffer(D3DMesh::eNormal), nullptr);
    EXPECT_NE(mesh.GetVertexBuffer(D3DMesh::eUV0), nullptr);

    D3DMesh bad;
    // The face names vertices 2 and 3 when only one has been given, so the error belongs to the
    // face's line.
    EXPECT_FALSE(BuildMeshFromObj("v 0 0 0\nf 1 2 3\n", "bad.d3dmesh", bad, error));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
}

// The resource walk reaches the triangle sets' effects, set ones only, in
// set and slot order, and then every texture table in its fixed order.
TEST_F(D3DMeshTest, TheHandleWalkReachesTheEffectsThenTheTextures)
{
    D3DMesh mesh;
    mesh.mTriangleSets.Add(D3DMesh::TriangleSet());
    mesh.mTriangleSets.Add(D3DMesh::TriangleSet());
    // Slot 3 is filled before slot 1, so the expected order cannot come from the order of
    // assignment.
    mesh.mTriangleSets[0].mhEffects[3] = Handle<Z6EffectBinary>(String("set0_slot3.z6fxb"));
    mesh.mTriangleSets[0].mhEffects[1] = Handle<Z6EffectBinary>(String("set0_slot1.z6fxb"));
    mesh.mTriangleSets[1].mhEffects[26] = Handle<Z6EffectBinary>(String("set1_slot26.z6fxb"));
    auto texture = [](DCArray<D3DMesh::Texture>& table, const char* name) {
        D3DMesh::Texture entry;
        entry.mName = Handle<Z6Texture>(String(name));
        table.Add(entry);
    };
    // The tables are also filled out of order: the detail bump texture goes in first but must be
    // visited last.
    texture(mesh.mDetailBumpTextures, "detail_bump.d3dtx");
    texture(mesh.mDiffuseTextures, "diffuse_a.d3dtx");
    texture(mesh.mDiffuseTextures, "diffuse_b.d3dtx");
    texture(mesh.mLightmapTextures, "lightmap.d3dtx");
    texture(mesh.mBumpmapTextures, "bump.d3dtx");

    std::vector<std::string> visited;
    mesh.ForEachHandle([&](const HandleBase& handle) { visited.push_back(handle.GetObjectName().c_str()); });
    // The exact list also shows that the many unset effect slots are skipped rather than visited
    // with an empty name.
    EXPECT_EQ(visited,
              (std::vector<std::string>{"set0_slot1.z6fxb", "set0_slot3.z6fxb", "set1_slot26.z6fxb", "diffuse_a.d3dtx",
                                        "diffuse_b.d3dtx", "bump.d3dtx", "lightmap.d3dtx", "detail_bump.d3dtx"}));
    // Calls the mesh's registered preload operation directly, with neither member description nor
    // user data; it must still succeed on these handles.
    EXPECT_EQ(GetMetaClassDescription<D3DMesh>()->GetOperation(eMetaOpPreloadAtTime)(
                  &mesh, GetMetaClassDescription<D3DMesh>(), nullptr, nullptr),
              eMetaOp_Succeed);
}

} // namespace
