/*
 * Reads and writes one drawable piece of a mesh and describes its stored members to the meta
 * system. DescribeMetaClass builds the member table and installs MetaOperation_Serialize, which
 * leads a set reached through its description into Serialize. Serialize runs the generic member
 * pass first, then the parts the table does not cover: the legacy strings and the optional octree.
 * The flags deciding on those parts are members themselves, so on reading they must arrive before
 * the tail is handled.
 */
#include "renderobjects/mesh/D3DMeshTriangleSet.h"

#include <iterator>

#include "core/console/ConsoleBase.h"
#include "meta/ContainerDescriptions.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "render/textures/Z6Texture.h"

// The member pass is called with a leading :: because the class has a static of the same name that
// calls back into this method; unqualified, the two would recurse without end.
bool D3DMeshTriangleSet::Serialize(MetaStream& stream)
{
    ::MetaOperation_Serialize(this, GetMetaClassDescription<D3DMeshTriangleSet>(), nullptr, &stream);
    // The result of the member pass is dropped, so the stream's state is what keeps half-read
    // flags from steering the code below.
    if (stream.HasFailed())
        return false;
    // Legacy shader texts: written empty, read and dropped.
    String legacy;
    stream.SerializeString(legacy);
    if (mbHasPixelShader_RemoveMe) {
        // After a read this still holds the first text; emptying it starts the second call from
        // the same state as the first.
        legacy.clear();
        stream.SerializeString(legacy);
    }
    if (stream.HasFailed())
        return false;
    if (stream.IsReading()) {
        // Reset before the flag is tested, so that a set read without an octree does not keep the
        // one from its earlier contents. Copies sharing the old octree hold their own reference to
        // it.
        mpOctree.reset();
        if (!mbHasOctree)
            return true;
        mpOctree = std::make_shared<Octree_Triangles>();
        return mpOctree->Serialize(stream);
    }
    if (!mbHasOctree)
        return true;
    // By now the flag is already written with the members, and a reader would expect octree data
    // to follow, so the stream itself is marked failed too.
    if (!mpOctree) {
        ConsolePrintf(0, "Render", "Mesh file \"%s\": a triangle set says it has an octree but holds none.\n",
                      stream.GetFileName().c_str());
        stream.SetFailed();
        return false;
    }
    return mpOctree->Serialize(stream);
}

// Adapter between the meta system's untyped call and Serialize: pObj is the set and pUserData the
// stream. A null in either fails before anything is read or written.
MetaOpResult D3DMeshTriangleSet::MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                         void* pUserData)
{
    auto* set = static_cast<D3DMeshTriangleSet*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!set || !stream)
        return eMetaOp_Fail;
    return set->Serialize(*stream) ? eMetaOp_Succeed : eMetaOp_Fail;
}

MetaClassDescription* D3DMeshTriangleSet::DescribeMetaClass(MetaClassDescription* d)
{
    using T = D3DMeshTriangleSet;
    using TextureHandle = Handle<Z6Texture>;
// The preprocessor takes the row's name from the identifier, so renaming a member also changes the
// name the meta system is given.
#define VELMORA_ROW(member, type, flags) \
    { \
#member, MetaMemberOffset(&T::member), flags, &GetMetaClassDescription < type> \
    }
    // Row order matters: the enum names below are attached by index, counted from 0, with
    // mAlphaMode at 58, mToonNumShades at 60 and mUVGenMode at 63. Adding or removing a row before
    // these means changing the indices too.
    const MetaMemberRow members[] = {
        VELMORA_ROW(mVertexShaderName, Symbol, 0),
        VELMORA_ROW(mPixelShaderName, Symbol, 0),
        VELMORA_ROW(mBonePaletteIndex, int, 0),
        VELMORA_ROW(mBoneMatrixIndex, int, 0),
        VELMORA_ROW(mGeometryFormat, int, 0),
        VELMORA_ROW(mMinVertIndex, int, 0),
        VELMORA_ROW(mMaxVertIndex, int, 0),
        VELMORA_ROW(mStartIndex, int, 0),
        VELMORA_ROW(mNumPrimitives, int, 0),
        VELMORA_ROW(mLightingGroup, Symbol, 0),
        VELMORA_ROW(mBoundingBox, BoundingBox, 0),
        VELMORA_ROW(mBoundingSphere, Sphere, 0),
        VELMORA_ROW(mDiffuseTextureIndex, int, 0),
        VELMORA_ROW(mLightMapTextureIndex, int, 0),
        VELMORA_ROW(mDetailTextureIndex, int, 0),
        VELMORA_ROW(mDetailBumpTextureIndex, int, 0),
        VELMORA_ROW(mNormalTextureIndex, int, 0),
        VELMORA_ROW(mEnvTextureIndex, int, 0),
        VELMORA_ROW(mSpecularTextureIndex, int, 0),
        VELMORA_ROW(mSSSTextureIndex, int, 0),
        VELMORA_ROW(mhDiffuseMap, TextureHandle, 0),
        VELMORA_ROW(mhSpecularColorMap, TextureHandle, 0),
        VELMORA_ROW(mhDetailMap, TextureHandle, 0),
        VELMORA_ROW(mhDetailBumpMap, TextureHandle, 0),
        VELMORA_ROW(mhLightMap, TextureHandle, 0),
        VELMORA_ROW(mhBumpMap, TextureHandle, 0),
        VELMORA_ROW(mhAmbientMap, TextureHandle, 0),
        VELMORA_ROW(mhOutlineDiscontinuityMap, TextureHandle, 0),
        VELMORA_ROW(mhToonLightQuantized, TextureHandle, 0),
        VELMORA_ROW(mbHasPixelShader_RemoveMe, bool, 0),
        VELMORA_ROW(mTriStrips, DCArray<uint16_t>, 0),
        VELMORA_ROW(mNumTotalIndices, int, 0),
        VELMORA_ROW(mbDoubleSided, bool, 0),
        VELMORA_ROW(mbBumpEffectsSpecular, bool, 0),
        VELMORA_ROW(mfBumpHeight, float, 0),
        VELMORA_ROW(mfDetailBumpHeight, float, 0),
        VELMORA_ROW(mbBumpAsNormalMap, bool, 0),
        VELMORA_ROW(mbDetailBumpAsNormalMap, bool, 0),
        VELMORA_ROW(mhEnvMap, TextureHandle, 0),
        VELMORA_ROW(mfEccentricity, float, 0),
        VELMORA_ROW(mSpecularColor, Color, 0),
        VELMORA_ROW(mAmbientColor, Color, 0),
        VELMORA_ROW(mbSelfIlluminated, bool, 0),
        VELMORA_ROW(mToonMaterialColor, Color, 0),
        VELMORA_ROW(mToonOutlineColor, Color, 0),
        VELMORA_ROW(mToonOutlineSize, float, 0),
        VELMORA_ROW(mToonOffset, Vector2, 0),
        VELMORA_ROW(mToonEnvLighting, bool, 0),
        VELMORA_ROW(mToonNoNormalDeform, bool, 0),
        VELMORA_ROW(mNeedSWSkinning, bool, 0),
        VELMORA_ROW(mNeedComputeOutline, bool, 0),
        VELMORA_ROW(mNeedRenderOutline, bool, 0),
        VELMORA_ROW(mToonMaxZConstOutlineSize, float, 0),
        VELMORA_ROW(mToonMinZConstOutlineSize, float, 0),
        VELMORA_ROW(mGlowIntensity, float, 0),
        VELMORA_ROW(mReceiveShadowIntensity, float, 0),
        VELMORA_ROW(mReceiveShadows, bool, 0),
        VELMORA_ROW(mCastShadows, bool, 0),
        VELMORA_ROW(mAlphaMode, int, eMetaMember_EnumValues),
        VELMORA_ROW(mfReflectivity, float, 0),
        VELMORA_ROW(mToonNumShades, int, eMetaMember_EnumValues),
        VELMORA_ROW(mbToonRendering, bool, 0),
        VELMORA_ROW(mbVertexAnimation, bool, 0),
        VELMORA_ROW(mUVGenMode, int, eMetaMember_EnumValues),
        VELMORA_ROW(mUVScreenSpaceScaling, float, 0),
        VELMORA_ROW(mUVScreenSpaceZoom, bool, 0),
        VELMORA_ROW(mbHasOctree, bool, 0),
        VELMORA_ROW(mSpecularOnAlpha, float, 0),
        VELMORA_ROW(mToonSphericalNormals, bool, 0),
        VELMORA_ROW(mToonSphericalNormalBoneName, String, 0),
        VELMORA_ROW(mbVertexAlpha, bool, 0),
        VELMORA_ROW(mbCameraFacing, bool, 0),
        VELMORA_ROW(mCameraFacingType, int, 0),
        VELMORA_ROW(mLocalTransform, Transform, 0),
        VELMORA_ROW(mbHasLocalTransform, bool, 0),
        VELMORA_ROW(mSubsurfaceScateringRadius, float, 0),
        VELMORA_ROW(mhSubsurfaceScateringMap, TextureHandle, 0),
        VELMORA_ROW(mOverride3DAlpha, bool, 0),
        VELMORA_ROW(mDiffuseColor, Color, 0),
    };
#undef VELMORA_ROW
    // Static, so the descriptions outlive this call; the row table above is a local that merely
    // feeds AddMembers.
    static MetaMemberDescription sMembers[std::size(members)];
    d->mLifecycle = &MetaLifecycle<T>::kTable;
    d->AddMembers(sMembers, members);

    // A name's position is the number the member stores: the default mAlphaMode of 3 is
    // kBlendAlphaTest. Inserting a name in the middle would shift the meaning of the values after
    // it.
    static const char* const kAlphaModes[] = {
        "RenderDevice::kBlendNormal",       "RenderDevice::kBlendAlpha",        "RenderDevice::kBlendAlphaAlphaTest",
        "RenderDevice::kBlendAlphaTest",    "RenderDevice::kBlendInvAlphaTest", "RenderDevice::kBlendAdd",
        "RenderDevice::kBlendMultiply",     "RenderDevice::kBlendInvMultiply",  "RenderDevice::kBlendAlphaAdd",
        "RenderDevice::kBlendAlphaSubtract"};
    // The stored number is not the shade count: 0 is named for seven shades, the default 3 for
    // four, and 6 for using a texture.
    static const char* const kToonShades[] = {"TriangleSet::kNumToonShades7",         "TriangleSet::kNumToonShades6",
                                              "TriangleSet::kNumToonShades5",         "TriangleSet::kNumToonShades4",
                                              "TriangleSet::kNumToonShades3",         "TriangleSet::kNumToonShades2",
                                              "TriangleSet::kNumToonShadesUseTexture"};
    static const char* const kUVGenModes[] = {"TriangleSet::eUVGENDefault", "TriangleSet::eUVGENPositionCameraSpace"};
    static MetaEnumDescription sAlphaModes[std::size(kAlphaModes)];
    static MetaEnumDescription sToonShades[std::size(kToonShades)];
    static MetaEnumDescription sUVGenModes[std::size(kUVGenModes)];
    for (size_t i = 0; i < std::size(kAlphaModes); ++i)
        sMembers[58].AddEnumValue(&sAlphaModes[i], kAlphaModes[i], int32_t(i));
    for (size_t i = 0; i < std::size(kToonShades); ++i)
        sMembers[60].AddEnumValue(&sToonShades[i], kToonShades[i], int32_t(i));
    for (size_t i = 0; i < std::size(kUVGenModes); ++i)
        sMembers[63].AddEnumValue(&sUVGenModes[i], kUVGenModes[i], int32_t(i));

    static MetaOperationDescription sSerialize;
    // Without this the generic pass would handle a set alone, and the strings and octree behind
    // the members would be left out.
    d->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize, &T::MetaOperation_Serialize);
    return d;
}
