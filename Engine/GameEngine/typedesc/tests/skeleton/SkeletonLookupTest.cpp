/*
 * Tests the lookup that lets a mesh find a skeleton's joints by name without knowing the Skeleton
 * type. The fixture puts a SkeletonLookup into TypeDescSeam, and BindBonePalettes reaches it from
 * there, while the failure cases call it directly. The rigs are written as files first, because
 * the lookup takes a handle and gets the skeleton through the cache.
 */
#include <iterator>
#include <vector>

#include "core/seams/Seam.h"
#include "Install/EngineInstall.h"
#include "propertyset/PropertySet.h"
#include "renderobjects/mesh/D3DMesh.h"
#include "resource/Handle.h"
#include "SkeletonTestSupport.h"
#include "typedesc/skeleton/SkeletonLookup.h"

namespace skeleton_test {
namespace {

// "hand" appears twice: the first entry is the one found.
const char* const kRig = "joint root\n"
                         "joint spine root\n"
                         "joint hand spine\n"
                         "joint hand spine\n";

class SkeletonLookupTest : public SkeletonTest {
protected:
    // Declared before the seam that points to it: members are destroyed in reverse order, so the
    // seam lets go before the lookup is gone.
    SkeletonLookup mLookup;
    ScopedSeam<TypeDescSeam> mInstalled{&mLookup};
};

TEST_F(SkeletonLookupTest, AMeshBindsItsPalettesToTheSkeletonsBonesByName)
{
    Skeleton rig = FromText(kRig);
    WriteFile("Rig.skl", rig);

    D3DMesh mesh;
    const std::vector<std::vector<const char*>> palettes = {{"hand", "tail", "root"}, {"spine", "hand", "spine"}};
    for (const auto& bones : palettes) {
        DCArray<D3DMesh::PaletteEntry>* palette = mesh.mBonePalettes.AddDefault();
        for (const char* bone : bones)
            palette->AddDefault()->mBoneName = Symbol(bone);
    }
    mesh.mFlags.Set(D3DMesh::eFlagRigidSkinning);
    // mEntry is an index into the palette and mBone the joint expected in its place after binding.
    // Entry 0 of palette 0 is "hand", which is joint 2; entry 1 is "tail", which the rig lacks, so
    // -1; entry 5 lies past the three entries of palette 1, so -1 as well.
    const struct {
        int32_t mPalette;
        int32_t mEntry;
        int32_t mBone;
    } sets[] = {{0, 0, 2}, {0, 1, -1}, {1, 2, 1}, {1, 5, -1}};
    for (const auto& s : sets) {
        D3DMesh::TriangleSet* set = mesh.mTriangleSets.AddDefault();
        set->mBonePaletteIndex = s.mPalette;
        set->mBoneMatrixIndex = s.mEntry;
    }

    mesh.BindBonePalettes(Handle<Skeleton>(String("Rig.skl")));
    ASSERT_TRUE(mesh.mbPalettesBound);
    // A name that is missing from the skeleton gives -1 and does not stop the other names from
    // being bound.
    const int32_t expected[2][3] = {{2, -1, 0}, {1, 2, 1}};
    for (int p = 0; p < 2; ++p)
        for (int e = 0; e < 3; ++e)
            EXPECT_EQ(mesh.mBonePalettes[p][e].mSkeletonIndex, expected[p][e]) << p << ", " << e;
    for (int i = 0; i < int(std::size(sets)); ++i)
        EXPECT_EQ(mesh.mTriangleSets[i].mBoneMatrixIndex, sets[i].mBone) << i;
}

TEST_F(SkeletonLookupTest, HandlesThatYieldNoSkeletonFindNothing)
{
    Skeleton rig = FromText(kRig);
    WriteFile("Rig.skl", rig);
    const Symbol names[] = {Symbol("root")};
    // 7 is no index in this rig, so it shows whether a failed call has written to the output.
    int32_t indices[] = {7};

    EXPECT_FALSE(mLookup.SkeletonFindEntries(HandleBase(), names, indices));
    mCapture.Clear();
    EXPECT_FALSE(mLookup.SkeletonFindEntries(Handle<Skeleton>(String("Missing.skl")), names, indices));
    // A handle of another type is not read as a skeleton.
    EXPECT_FALSE(mLookup.SkeletonFindEntries(Handle<PropertySet>(String("Rig.prop")), names, indices));
    EXPECT_EQ(indices[0], 7);
    EXPECT_TRUE(mLookup.SkeletonFindEntries(Handle<Skeleton>(String("Rig.skl")), names, indices));
    EXPECT_EQ(indices[0], 0);
}

TEST_F(SkeletonLookupTest, TheLibraryInstallsTheLookup)
{
    ScopedSeam<TypeDescSeam> none(nullptr);
    EXPECT_TRUE(TypeDescSeam::IsStandIn());
    InstallTypeDesc();
    EXPECT_FALSE(TypeDescSeam::IsStandIn());
    UninstallTypeDesc();
    EXPECT_TRUE(TypeDescSeam::IsStandIn());
}

} // namespace
} // namespace skeleton_test
