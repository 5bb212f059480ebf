/*
 * Checks the layout fingerprints that the type descriptions give for the mesh types against values
 * worked out by hand. Layout builds a fingerprint from member names and type codes, the constants
 * do so for the plain types from the bottom up, and Code fetches the engine's own value to
 * compare. A member's type goes in as its own fingerprint, so a change in a small type also
 * changes the types that hold it. For strings, symbols, handles and containers the code is fetched
 * and not worked out, so the tests of larger types take those as given.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/checksum/CRC32.h"
#include "meta/ContainerDescriptions.h"
#include "meta/Flags.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/SerializedVersionInfo.h"
#include "meta/ToolProps.h"
#include "render/textures/Z6Texture.h"
#include "renderobjects/tests/mesh/MeshTestSupport.h"
#include "resource/Handle.h"

namespace {

using mesh_test::MeshTest;

// A layout fingerprint spelled out: the framing marker, then per stored
// member its name and its type's fingerprint (four bytes, low first).
class Layout {
public:
    // The marker is always four bytes, all 0xFF for a framed type and all zero for one without a
    // block, so the same members give different fingerprints in the two cases.
    explicit Layout(bool framed) : mBytes(framed ? std::string(4, '\xFF') : std::string(4, '\0')) {}
    // Members must be added in their stored order, since the checksum runs over the bytes as they
    // come.
    Layout& Member(const char* name, uint32_t fingerprint)
    {
        // Adds the letters alone, with no terminating zero and no length. Member("x", kScalar)
        // therefore adds five bytes: 'x', then 1C DF 44 21 for 0x2144DF1C.
        mBytes += name;
        for (int i = 0; i < 4; ++i)
            mBytes += char(fingerprint >> (8 * i));
        return *this;
    }
    // One checksum from a start value of 0 over the marker and the members added so far.
    uint32_t Crc() const { return CRC32(0, mBytes.data(), mBytes.size()); }

private:
    std::string mBytes;
};

template <class T>
uint32_t Code()
{
    // The result is read straight through the pointer, so the type must have version information.
    return MetaClassDescription::GetSerializedVersionInfo(GetMetaClassDescription<T>())->mVersionCrc;
}

// The plain values, worked out from their members alone: int, bool, float
// and the other scalars are no-block types without members.
const uint32_t kScalar = Layout(false).Crc();
// Fourteen bytes in all: the four of the marker and five for each of the two members. The
// constants of this file are initialized from top to bottom, so each must stand below those it
// uses.
const uint32_t kVector2 = Layout(false).Member("x", kScalar).Member("y", kScalar).Crc();
const uint32_t kVector3 = Layout(false).Member("x", kScalar).Member("y", kScalar).Member("z", kScalar).Crc();
// The member w comes last; with w first the same four names would give another value.
const uint32_t kQuaternion =
    Layout(false).Member("x", kScalar).Member("y", kScalar).Member("z", kScalar).Member("w", kScalar).Crc();
const uint32_t kColor =
    Layout(false).Member("r", kScalar).Member("g", kScalar).Member("b", kScalar).Member("a", kScalar).Crc();
// A box is not framed, a sphere and a transform are.
const uint32_t kBoundingBox = Layout(false).Member("mMin", kVector3).Member("mMax", kVector3).Crc();
const uint32_t kSphere = Layout(true).Member("mCenter", kVector3).Member("mRadius", kScalar).Crc();
// The rotation comes before the translation, and each goes in by its own fingerprint and not by
// its members.
const uint32_t kTransform = Layout(true).Member("mRot", kQuaternion).Member("mTrans", kVector3).Crc();
const uint32_t kToolProps = Layout(false).Member("mbHasProps", kScalar).Crc();

class D3DMeshFingerprintTest : public MeshTest {};

} // namespace

TEST_F(D3DMeshFingerprintTest, TheBoundingVolumes)
{
    // The one fixed number in these tests. The other expected values are built with CRC32 and
    // Layout alone or with fetched codes, so this is what ties the hand-made values to something
    // outside both.
    EXPECT_EQ(kScalar, 0x2144DF1Cu);
    EXPECT_EQ(Code<float>(), kScalar);
    EXPECT_EQ(Code<Vector3>(), kVector3);
    EXPECT_EQ(Code<BoundingBox>(), kBoundingBox);
    EXPECT_EQ(Code<Sphere>(), kSphere);
    // The initialized bit is masked out because it tells the state of the description and not the
    // kind of type. What is left differs between the box, which has no frame, and the sphere,
    // which has one.
    EXPECT_EQ(GetMetaClassDescription<BoundingBox>()->mFlags & ~eMetaClass_Initialized, 0x6u);
    EXPECT_EQ(GetMetaClassDescription<Sphere>()->mFlags & ~eMetaClass_Initialized, 0x0u);
}

TEST_F(D3DMeshFingerprintTest, TheTextureRecord)
{
    // The two flags and the area ratio all go in as kScalar, so only their names and places tell
    // them apart.
    const uint32_t expected = Layout(true)
                                  .Member("mName", Code<Handle<Z6Texture>>())
                                  .Member("mBoundingBox", kBoundingBox)
                                  .Member("mBoundingSphere", kSphere)
                                  .Member("mMaxObjAreaPerUVArea", kScalar)
                                  .Member("mbHasLightmap", kScalar)
                                  .Member("mbHasNonLightmap", kScalar)
                                  .Crc();
    EXPECT_EQ(Code<D3DMesh::Texture>(), expected);
}

TEST_F(D3DMeshFingerprintTest, TheTriangleSet)
{
    const uint32_t symbol = Code<Symbol>();
    const uint32_t texture = Code<Handle<Z6Texture>>();
    // The loops below only shorten runs of members with the same type; the names still follow one
    // another in stored order. To add a member, put it at its place in that order, splitting a run
    // if needed.
    Layout layout(true);
    layout.Member("mVertexShaderName", symbol).Member("mPixelShaderName", symbol);
    // Integers, floats and flags share one code, so changing a member from one of these to another
    // would not show here, while renaming or moving it would.
    for (const char* m : {"mBonePaletteIndex", "mBoneMatrixIndex", "mGeometryFormat", "mMinVertIndex", "mMaxVertIndex",
                          "mStartIndex", "mNumPrimitives"})
        layout.Member(m, kScalar);
    layout.Member("mLightingGroup", symbol).Member("mBoundingBox", kBoundingBox).Member("mBoundingSphere", kSphere);
    for (const char* m :
         {"mDiffuseTextureIndex", "mLightMapTextureIndex", "mDetailTextureIndex", "mDetailBumpTextureIndex",
          "mNormalTextureIndex", "mEnvTextureIndex", "mSpecularTextureIndex", "mSSSTextureIndex"})
        layout.Member(m, kScalar);
    for (const char* m : {"mhDiffuseMap", "mhSpecularColorMap", "mhDetailMap", "mhDetailBumpMap", "mhLightMap",
                          "mhBumpMap", "mhAmbientMap", "mhOutlineDiscontinuityMap", "mhToonLightQuantized"})
        layout.Member(m, texture);
    // Names go in letter by letter, so even a suffix such as the one here is part of the stored
    // format, and tidying it up would change the fingerprint.
    layout.Member("mbHasPixelShader_RemoveMe", kScalar)
        .Member("mTriStrips", Code<DCArray<unsigned short>>())
        .Member("mNumTotalIndices", kScalar);
    for (const char* m : {"mbDoubleSided", "mbBumpEffectsSpecular", "mfBumpHeight", "mfDetailBumpHeight",
                          "mbBumpAsNormalMap", "mbDetailBumpAsNormalMap"})
        layout.Member(m, kScalar);
    // This handle stands apart from the other maps above because that is its place in the stored
    // order.
    layout.Member("mhEnvMap", texture)
        .Member("mfEccentricity", kScalar)
        .Member("mSpecularColor", kColor)
        .Member("mAmbientColor", kColor)
        .Member("mbSelfIlluminated", kScalar)
        .Member("mToonMaterialColor", kColor)
        .Member("mToonOutlineColor", kColor)
        .Member("mToonOutlineSize", kScalar)
        .Member("mToonOffset", kVector2);
    for (const char* m : {"mToonEnvLighting",
                          "mToonNoNormalDeform",
                          "mNeedSWSkinning",
                          "mNeedComputeOutline",
                          "mNeedRenderOutline",
                          "mToonMaxZConstOutlineSize",
                          "mToonMinZConstOutlineSize",
                          "mGlowIntensity",
                          "mReceiveShadowIntensity",
                          "mReceiveShadows",
                          "mCastShadows",
                          "mAlphaMode",
                          "mfReflectivity",
                          "mToonNumShades",
                          "mbToonRendering",
                          "mbVertexAnimation",
                          "mUVGenMode",
                          "mUVScreenSpaceScaling",
                          "mUVScreenSpaceZoom",
                          "mbHasOctree",
                          "mSpecularOnAlpha",
                          "mToonSphericalNormals"})
        layout.Member(m, kScalar);
    // The spelling of the subsurface names matters as well: it has to match the member names in
    // the type's description exactly.
    layout.Member("mToonSphericalNormalBoneName", Code<String>())
        .Member("mbVertexAlpha", kScalar)
        .Member("mbCameraFacing", kScalar)
        .Member("mCameraFacingType", kScalar)
        .Member("mLocalTransform", kTransform)
        .Member("mbHasLocalTransform", kScalar)
        .Member("mSubsurfaceScateringRadius", kScalar)
        .Member("mhSubsurfaceScateringMap", texture)
        .Member("mOverride3DAlpha", kScalar)
        .Member("mDiffuseColor", kColor);
    EXPECT_EQ(Code<D3DMesh::TriangleSet>(), layout.Crc());
}

TEST_F(D3DMeshFingerprintTest, TheMesh)
{
    // The eight texture tables have the same type, so one code serves them all.
    const uint32_t textures = Code<DCArray<D3DMesh::Texture>>();
    Layout layout(true);
    // The name and the version come first. Triangle sets, palettes and the other arrays go in by
    // the fetched code of the whole array type, so a change in the set's members is best looked
    // for in the triangle set test.
    layout.Member("mName", Code<String>())
        .Member("mVersion", kScalar)
        .Member("mbDeformable", kScalar)
        .Member("mbManualSort", kScalar)
        .Member("mBoundingBox", kBoundingBox)
        .Member("mBoundingSphere", kSphere)
        .Member("mTriangleSets", Code<DCArray<D3DMesh::TriangleSet>>())
        .Member("mVertexAnimations", Code<DCArray<D3DMesh::VertexAnimation>>())
        .Member("mBonePalettes", Code<DCArray<DCArray<D3DMesh::PaletteEntry>>>())
        .Member("mSkinningData", Code<DCArray<D3DMesh::SkinningEntry>>())
        .Member("mBoneData", Code<DCArray<D3DMesh::BoneEntry>>());
    for (const char* m : {"mbLightmaps", "mbLowQualityRender", "mbVertexAlphaSupport", "mbMeshHasVertexAlpha",
                          "mTriangleStripState", "mbMeshHasSmoothNormalsSupport", "mAnimatedVertexCount"})
        layout.Member(m, kScalar);
    // mFlags is a described type with a code of its own and is not counted among the scalars
    // around it.
    layout.Member("mFlags", Code<Flags>());
    for (const char* m : {"mDiffuseTextures", "mDetailTextures", "mDetailBumpTextures", "mLightmapTextures",
                          "mBumpmapTextures", "mEnvironmentTextures", "mSpecularTextures", "mSSSTextures"})
        layout.Member(m, textures);
    for (const char* m : {"mbToonRendering", "mbToonLighting", "mToonOutlineSize", "mToonMaxZConstOutlineSize",
                          "mToonMinZConstOutlineSize"})
        layout.Member(m, kScalar);
    for (const char* m : {"mDiffuseScale", "mLightMapScale", "mDetailScale"})
        layout.Member(m, kVector2);
    layout.Member("mToolAnimatedVertexEntries", Code<DCArray<D3DMesh::AnimatedVertexEntry>>())
        .Member("mToolAnimatedVertexGroupEntries", Code<Map<Symbol, D3DMesh::AnimatedVertexGroupEntry>>())
        .Member("mToolProps", kToolProps);
    // Checks the last member's hand-made value by itself, so that a mismatch there is not taken
    // for one in the mesh's own members.
    EXPECT_EQ(Code<ToolProps>(), kToolProps);
    EXPECT_EQ(Code<D3DMesh>(), layout.Crc());
}
