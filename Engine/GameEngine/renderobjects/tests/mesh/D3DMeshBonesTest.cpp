/*
 * Checks how a mesh turns the bone names in its palettes into skeleton indices, and how rigid
 * triangle sets then trade a palette entry number for the bone itself. A fake lookup is installed
 * as the type description seam while a test runs, so the bone numbers are known and the lookups
 * can be counted. The tests fill a mesh by hand, bind it and read the indices back from the same
 * fields. The last one goes through the SkinningMesh view, which gets the skeleton handle from an
 * instance.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/seams/Seam.h"
#include "render/effects/params/SkinningSource.h"
#include "renderobjects/mesh/D3DMesh.h"
#include "renderobjects/seams/TypeDescSeam.h"
#include "renderobjects/tests/mesh/MeshTestSupport.h"
#include "resource/HandleBase.h"

namespace {

class D3DMeshBonesTest : public mesh_test::MeshTest {};

// A skeleton of named bones, or none at all.
class FakeSkeletons : public TypeDescSeam {
public:
    bool SkeletonFindEntries(const HandleBase&, std::span<const Symbol> names, std::span<int32_t> indices) override
    {
        // Counted before the skeleton check, so a lookup that fails counts as well.
        ++mCalls;
        if (!mbHasSkeleton)
            return false;
        for (size_t i = 0; i < names.size(); ++i) {
            // The result runs parallel to the names: each index is written at its name's position,
            // and a name without a bone gives -1 instead of failing the whole call.
            const auto found = mBones.find(names[i]);
            indices[i] = found == mBones.end() ? -1 : found->second;
        }
        return true;
    }

    // A test turns this on between two binds to let the later one succeed.
    bool mbHasSkeleton = true;
    std::map<Symbol, int32_t> mBones{{Symbol("root"), 0}, {Symbol("spine"), 1}, {Symbol("hand"), 2}};
    int mCalls = 0;
};

D3DMesh::PaletteEntry Entry(const char* bone)
{
    D3DMesh::PaletteEntry entry;
    entry.mBoneName = Symbol(bone);
    return entry;
}

// Two palettes: {hand, tail, root} and {spine, hand, hand}; "tail" is no bone.
void AddPalettes(D3DMesh& mesh)
{
    mesh.mBonePalettes.AddDefault();
    mesh.mBonePalettes.AddDefault();
    for (const char* bone : {"hand", "tail", "root"})
        mesh.mBonePalettes[0].Add(Entry(bone));
    for (const char* bone : {"spine", "hand", "hand"})
        mesh.mBonePalettes[1].Add(Entry(bone));
}

// Gathers the skeleton indices palette by palette, so that one comparison covers both the values
// and the shape.
std::vector<std::vector<int32_t>> Bound(const D3DMesh& mesh)
{
    std::vector<std::vector<int32_t>> result;
    for (const DCArray<D3DMesh::PaletteEntry>& palette : mesh.mBonePalettes) {
        result.emplace_back();
        for (const D3DMesh::PaletteEntry& entry : palette)
            result.back().push_back(entry.mSkeletonIndex);
    }
    return result;
}

TEST_F(D3DMeshBonesTest, PaletteEntriesBindByNameOnce)
{
    FakeSkeletons skeletons;
    ScopedSeam<TypeDescSeam> installed(&skeletons);
    D3DMesh mesh;
    AddPalettes(mesh);
    mesh.BindBonePalettes(HandleBase());
    // By the fake's map, hand is 2 and root is 0, while "tail" gets -1; the repeated "hand" in the
    // second palette gets its index at both places.
    EXPECT_EQ(Bound(mesh), (std::vector<std::vector<int32_t>>{{2, -1, 0}, {1, 2, 2}}));
    EXPECT_TRUE(mesh.mbPalettesBound);

    // Bound meshes do not look again, even when the skeleton changes.
    skeletons.mBones[Symbol("tail")] = 3;
    mesh.BindBonePalettes(HandleBase());
    // Two palettes and two binds make a single lookup: the names of both palettes go out together,
    // and the second bind stops before asking.
    EXPECT_EQ(skeletons.mCalls, 1);
    EXPECT_EQ(mesh.mBonePalettes[0][1].mSkeletonIndex, -1);
}

TEST_F(D3DMeshBonesTest, WithoutASkeletonNothingIsBoundAndALaterCallBinds)
{
    FakeSkeletons skeletons;
    skeletons.mbHasSkeleton = false;
    ScopedSeam<TypeDescSeam> installed(&skeletons);
    D3DMesh mesh;
    AddPalettes(mesh);
    mesh.mFlags.Set(D3DMesh::eFlagRigidSkinning);
    mesh.mTriangleSets.AddDefault();
    // Palette 1, entry 0 is "spine", bone 1. Entry and bone numbers differ here, so the value
    // shows whether the bind has replaced it.
    mesh.mTriangleSets[0].mBonePaletteIndex = 1;
    mesh.mTriangleSets[0].mBoneMatrixIndex = 0;

    mesh.BindBonePalettes(HandleBase());
    EXPECT_FALSE(mesh.mbPalettesBound);
    // An unbound entry holds 0, which is also the index of "root"; only mbPalettesBound tells the
    // two apart.
    EXPECT_EQ(Bound(mesh), (std::vector<std::vector<int32_t>>{{0, 0, 0}, {0, 0, 0}}));
    EXPECT_EQ(mesh.mTriangleSets[0].mBoneMatrixIndex, 0);

    skeletons.mbHasSkeleton = true;
    mesh.BindBonePalettes(HandleBase());
    EXPECT_TRUE(mesh.mbPalettesBound);
    // The bone number overwrites the entry number in the same field. A second pass would take the
    // bone for an entry, which is why a bound mesh must not be bound again.
    EXPECT_EQ(mesh.mTriangleSets[0].mBoneMatrixIndex, 1);
}

TEST_F(D3DMeshBonesTest, TheStandInKnowsNoSkeleton)
{
    ASSERT_TRUE(TypeDescSeam::IsStandIn());
    D3DMesh mesh;
    AddPalettes(mesh);
    mesh.BindBonePalettes(HandleBase());
    EXPECT_FALSE(mesh.mbPalettesBound);
}

TEST_F(D3DMeshBonesTest, RigidSkinningTakesTheBoneOfEachSetsPaletteEntry)
{
    const struct {
        int32_t mPalette;
        int32_t mEntry;
        int32_t mBone;
    } cases[] = {
        {0, 0, 2},                            // hand
        {0, 1, -1},                           // a name the skeleton lacks
        {0, 2, 0},   {1, 2, 2},   {1, 3, -1}, // an entry beyond its palette
        {2, 0, -1},                           // a palette the mesh lacks
        {-1, 0, -1}, {0, -1, -1},
    };
    // The second round runs the same sets on a mesh that is not rigid, where the field must keep
    // its entry number, even one that is out of range.
    for (bool rigid : {true, false}) {
        FakeSkeletons skeletons;
        ScopedSeam<TypeDescSeam> installed(&skeletons);
        D3DMesh mesh;
        AddPalettes(mesh);
        if (rigid)
            mesh.mFlags.Set(D3DMesh::eFlagRigidSkinning);
        for (const auto& c : cases) {
            // The pointer is used up before the next AddDefault, which may move the array's
            // elements.
            D3DMesh::TriangleSet* set = mesh.mTriangleSets.AddDefault();
            set->mBonePaletteIndex = c.mPalette;
            set->mBoneMatrixIndex = c.mEntry;
        }
        mesh.BindBonePalettes(HandleBase());
        for (size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ(mesh.mTriangleSets[int(i)].mBoneMatrixIndex, rigid ? cases[i].mBone : cases[i].mEntry)
                << "rigid " << rigid << ", case " << i;
    }
}

// An agent's skeleton instance, counting how often its skeleton is asked for.
class Instance : public SkinningSkeleton {
public:
    void Update() override {}
    int GetBoneCount() const override { return 3; }
    Transform GetAgentWorldTransform() override { return Transform(); }
    Transform GetBoneWorldTransform(int) override { return Transform(); }
    Transform GetBoneReferenceTransform(int) override { return Transform(); }
    HandleBase GetSkeletonHandle() override
    {
        ++mAsked;
        return HandleBase();
    }
    int mAsked = 0;
};

TEST_F(D3DMeshBonesTest, TheSkinningViewBindsThroughTheInstancesSkeleton)
{
    FakeSkeletons skeletons;
    ScopedSeam<TypeDescSeam> installed(&skeletons);
    D3DMesh mesh;
    AddPalettes(mesh);
    SkinningMesh& view = mesh;
    Instance instance;
    view.BindBonePalettes(instance);
    view.BindBonePalettes(instance);
    EXPECT_TRUE(mesh.mbPalettesBound);
    // Asked once for two binds: the view checks whether the mesh is bound before it fetches the
    // skeleton handle.
    EXPECT_EQ(instance.mAsked, 1);

    // A palette number outside the mesh's two, on either side, counts as an empty palette.
    for (const auto& [palette, count] : {std::pair{0, 3}, {1, 3}, {2, 0}, {-1, 0}})
        EXPECT_EQ(view.GetPaletteEntryCount(palette), count) << palette;
    const struct {
        int mPalette;
        int mEntry;
        int mBone;
    } bones[] = {{1, 0, 1}, {0, 0, 2}, {0, 1, -1}, {0, 3, -1}, {0, -1, -1}, {2, 0, -1}, {-1, 0, -1}};
    // -1 stands both for a name the skeleton lacks, as at palette 0, entry 1, and for a palette or
    // entry out of range, so a caller cannot tell them apart by the result.
    for (const auto& b : bones)
        EXPECT_EQ(view.GetPaletteBone(b.mPalette, b.mEntry), b.mBone) << b.mPalette << ", " << b.mEntry;
}

} // namespace
