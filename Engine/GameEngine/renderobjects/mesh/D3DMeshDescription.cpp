// The type descriptions of the mesh, its records and their containers, in
// stored order, and the mesh's operations.
#include <cstddef>
#include <iterator>

#include "meta/ContainerDescriptions.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "render/textures/Z6Texture.h"
#include "renderobjects/mesh/BlendMode.h"
#include "renderobjects/mesh/D3DMesh.h"
#include "resource/HandleLock.h"
#include "resource/HandleObjectInfo.h"

// Builds the type descriptions that let the generic stream code read and write a mesh and its
// records member by member. Each description lists its members as rows, and the macro turns a row
// into a name, an offset, flags and a getter for the member's own description, so nested records
// and containers are reached through those getters. Types that need more than their rows install
// operations of their own beside them. Template types with two arguments go through a local alias,
// because the preprocessor would split them at the comma.
#define VELMORA_ROW(T, member, type, flags) \
    { \
#member, MetaMemberOffset(&T::member), flags, &GetMetaClassDescription < type> \
    }

namespace {

using TextureHandle = Handle<Z6Texture>;

// Runs the generic serializer over the texture's rows, then derives the base name symbol, which
// has no row of its own. D3DMeshTexture::MakeKey starts its property keys from that symbol, so it
// has to be set before the mesh creates its properties. A null object or stream fails the
// operation.
MetaOpResult SerializeTexture(void* pObj, MetaClassDescription* d, MetaMemberDescription*, void* pUserData)
{
    auto* texture = static_cast<D3DMeshTexture*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!texture || !stream)
        return eMetaOp_Fail;
    const MetaOpResult result = ::MetaOperation_Serialize(texture, d, nullptr, stream);
    // Writing leaves the handle as it was, so the symbol needs no refresh then.
    if (stream->IsReading()) {
        // The extension is dropped from a local copy: a texture named "brick.tex" gets the symbol
        // of "brick". This runs whatever the result was, and the result is still returned
        // unchanged.
        String name = texture->mName.GetObjectName();
        texture->mBaseNameSymbol = Symbol(name.RemoveExtension());
    }
    return result;
}

// The per-handle step of the walk: nothing is preloaded here.
void VisitHandle(const HandleBase&) {}

} // namespace

// The base name symbol is left out of the rows on purpose: SerializeTexture computes it from the
// handle's name, so a stored copy could only disagree.
MetaClassDescription* D3DMeshTexture::DescribeMetaClass(MetaClassDescription* d)
{
    using T = D3DMeshTexture;
    const MetaMemberRow members[] = {
        VELMORA_ROW(T, mName, TextureHandle, 0),    VELMORA_ROW(T, mBoundingBox, BoundingBox, 0),
        VELMORA_ROW(T, mBoundingSphere, Sphere, 0), VELMORA_ROW(T, mMaxObjAreaPerUVArea, float, 0),
        VELMORA_ROW(T, mbHasLightmap, bool, 0),     VELMORA_ROW(T, mbHasNonLightmap, bool, 0),
    };
    // The size comes from the rows, so a new row grows the storage with it. The storage is static
    // and outlives the call, while the rows are locals.
    static MetaMemberDescription sMembers[std::size(members)];
    static MetaOperationDescription sSerialize;
    d->mLifecycle = &MetaLifecycle<T>::kTable;
    d->AddMembers(sMembers, members);
    d->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize, &SerializeTexture);
    return d;
}

// The skeleton index is described but flagged as not serialized, so it takes no place in the
// stream.
MetaClassDescription* D3DMeshBoneEntry::DescribeMetaClass(MetaClassDescription* d)
{
    using T = D3DMeshBoneEntry;
    const MetaMemberRow members[] = {
        VELMORA_ROW(T, mBoneName, Symbol, 0),
        VELMORA_ROW(T, mTextureIndex, unsigned int, 0),
        VELMORA_ROW(T, mSkeletonIndex, unsigned int, eMetaMember_NotSerialized),
    };
    static MetaMemberDescription sMembers[std::size(members)];
    // The plain lifecycle table goes with records of symbols, numbers and fixed arrays. The
    // records below that hold maps or growing arrays use MetaLifecycle, so a row of that kind
    // added here calls for the other table too.
    d->mLifecycle = &MetaLifecyclePlain<T>::kTable;
    d->AddMembers(sMembers, members);
    return d;
}

// Only the bone's name is stored. The index depends on the skeleton the mesh is drawn with, and
// D3DMesh::BindBonePalettes fills it in by looking the name up there.
MetaClassDescription* D3DMeshPaletteEntry::DescribeMetaClass(MetaClassDescription* d)
{
    using T = D3DMeshPaletteEntry;
    const MetaMemberRow members[] = {
        VELMORA_ROW(T, mBoneName, Symbol, 0),
        VELMORA_ROW(T, mSkeletonIndex, int, eMetaMember_NotSerialized),
    };
    static MetaMemberDescription sMembers[std::size(members)];
    d->mLifecycle = &MetaLifecyclePlain<T>::kTable;
    d->AddMembers(sMembers, members);
    return d;
}

// The three bone indices are a fixed array inside the record, so the plain lifecycle table still
// fits.
MetaClassDescription* D3DMeshSkinningEntry::DescribeMetaClass(MetaClassDescription* d)
{
    using T = D3DMeshSkinningEntry;
    using BoneIndex = SArray<uint16_t, 3>;
    const MetaMemberRow members[] = {
        VELMORA_ROW(T, mNumVerts, unsigned int, 0),
        VELMORA_ROW(T, mBoneCount, unsigned int, 0),
        VELMORA_ROW(T, mTextureIndex, unsigned int, 0),
        VELMORA_ROW(T, mBoneIndex, BoneIndex, 0),
    };
    static MetaMemberDescription sMembers[std::size(members)];
    d->mLifecycle = &MetaLifecyclePlain<T>::kTable;
    d->AddMembers(sMembers, members);
    return d;
}

// Describes a named run of vertices. D3DMesh::CheckLoaded later refuses a run with a negative
// start or count, or one that ends past the mesh's vertices; nothing is checked while the rows are
// read.
MetaClassDescription* D3DMeshVertexAnimation::DescribeMetaClass(MetaClassDescription* d)
{
    using T = D3DMeshVertexAnimation;
    using Membership = Map<Symbol, float>;
    const MetaMemberRow members[] = {
        VELMORA_ROW(T, mName, Symbol, 0),
        VELMORA_ROW(T, mResourceGroupMembership, Membership, 0),
        VELMORA_ROW(T, mStartIndex, int, 0),
        VELMORA_ROW(T, mNumVertices, int, 0),
    };
    static MetaMemberDescription sMembers[std::size(members)];
    d->mLifecycle = &MetaLifecycle<T>::kTable;
    d->AddMembers(sMembers, members);
    return d;
}

MetaClassDescription* D3DMeshAnimatedVertexEntry::DescribeMetaClass(MetaClassDescription* d)
{
    using T = D3DMeshAnimatedVertexEntry;
    using Membership = Map<Symbol, float>;
    const MetaMemberRow members[] = {
        VELMORA_ROW(T, mGroupName, Symbol, 0),          VELMORA_ROW(T, mSubGroupName, Symbol, 0),
        VELMORA_ROW(T, mBufferIndices, DArray<int>, 0), VELMORA_ROW(T, mResourceGroupMembership, Membership, 0),
        VELMORA_ROW(T, mBufferOffset, int, 0),
    };
    static MetaMemberDescription sMembers[std::size(members)];
    d->mLifecycle = &MetaLifecycle<T>::kTable;
    d->AddMembers(sMembers, members);
    return d;
}

// The group entry below holds these by value in a map keyed by symbol, so this description is
// reached through the map's.
MetaClassDescription* D3DMeshAnimatedVertexSubGroupEntry::DescribeMetaClass(MetaClassDescription* d)
{
    using T = D3DMeshAnimatedVertexSubGroupEntry;
    using Membership = Map<Symbol, float>;
    const MetaMemberRow members[] = {
        VELMORA_ROW(T, mName, Symbol, 0),
        VELMORA_ROW(T, mResourceGroupMembership, Membership, 0),
        VELMORA_ROW(T, mVertexIndices, DArray<int>, 0),
        VELMORA_ROW(T, mVertexOffset, int, 0),
        VELMORA_ROW(T, mNumVertices, int, 0),
    };
    static MetaMemberDescription sMembers[std::size(members)];
    d->mLifecycle = &MetaLifecycle<T>::kTable;
    d->AddMembers(sMembers, members);
    return d;
}

// The sub-entries map is nested in the mesh's own map of groups, which makes two levels of symbol
// keys in the stream.
MetaClassDescription* D3DMeshAnimatedVertexGroupEntry::DescribeMetaClass(MetaClassDescription* d)
{
    using T = D3DMeshAnimatedVertexGroupEntry;
    using SubEntries = Map<Symbol, D3DMeshAnimatedVertexSubGroupEntry>;
    const MetaMemberRow members[] = {
        VELMORA_ROW(T, mName, Symbol, 0),
        VELMORA_ROW(T, mSubEntries, SubEntries, 0),
        VELMORA_ROW(T, mVertexOffset, int, 0),
    };
    static MetaMemberDescription sMembers[std::size(members)];
    d->mLifecycle = &MetaLifecycle<T>::kTable;
    d->AddMembers(sMembers, members);
    return d;
}

// Only the count has a row. The type installs its own serialize operation, which therefore decides
// what else goes through the stream.
MetaClassDescription* Octree_Triangles::DescribeMetaClass(MetaClassDescription* d)
{
    static MetaMemberDescription sCount;
    static MetaOperationDescription sSerialize;
    d->AddMember(&sCount, "mNumIndexBuffers", MetaMemberOffset(&Octree_Triangles::mNumIndexBuffers), 0,
                 &GetMetaClassDescription<int>);
    d->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize, &Octree_Triangles::MetaOperation_Serialize);
    return d;
}

// Adds up the mesh's memory and its video memory from the buffers it holds now, and stores both in
// the cache record. Sums are kept in 64 bits and capped at the 32-bit maximum, so a huge total
// cannot wrap round to a small one. Of the arrays, only triangle sets and vertex animations are
// counted.
void D3DMesh::RecordSizes(HandleObjectInfo& record) const
{
    uint64_t memory = sizeof(D3DMesh) + uint64_t(mTriangleSets.GetSize()) * sizeof(TriangleSet) +
                      uint64_t(mVertexAnimations.GetSize()) * sizeof(VertexAnimation);
    uint64_t video = 0;
    if (mpIndexBuffer) {
        memory += sizeof(Z6IndexBuffer);
        // A negative size is raised to zero first, since turned into an unsigned 64-bit number it
        // would swamp the sum.
        video += uint64_t(std::max(mpIndexBuffer->GetVramSize(), 0));
    }
    for (int slot = 0; slot < eVertexBufferSlots; ++slot) {
        const Z6VertexBuffer* buffer = mpVertexBuffers[slot].get();
        if (!buffer)
            continue;
        memory += sizeof(Z6VertexBuffer);
        // This slot's data is counted as system memory, vertex size times count: 1000 vertices of
        // 32 bytes add 32000. The other slots add to video memory instead.
        if (slot == eCombinedSys)
            memory += uint64_t(std::max(buffer->mVertSize, 0)) * uint64_t(std::max(buffer->mNumVerts, 0));
        else
            video += uint64_t(std::max(buffer->GetVramSize(), 0));
    }
    // With no video memory in use the record keeps the sizes it had, so a mesh whose buffers are
    // not there yet does not overwrite them.
    if (video == 0)
        return;
    record.SetVramSizeKB(uint32_t(std::min<uint64_t>(video, UINT32_MAX)));
    record.SetMemorySizeKB(uint32_t(std::min<uint64_t>(memory, UINT32_MAX)));
}

// A missing mesh or record is not an error: nothing is recorded and the operation still succeeds.
MetaOpResult D3DMesh::MetaOperation_SetHandleObjectInfo(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                        void* pUserData)
{
    if (pObj && pUserData)
        static_cast<const D3DMesh*>(pObj)->RecordSizes(*static_cast<HandleObjectInfo*>(pUserData));
    return eMetaOp_Succeed;
}

// Locking needs no work for a mesh, but the operation is installed so that it answers with
// success.
MetaOpResult D3DMesh::MetaOperation_Lock(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

MetaOpResult D3DMesh::MetaOperation_Unlock(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

// Installed for the preload operation. It passes the mesh's handles to VisitHandle, which does
// nothing with them, and succeeds for a null mesh too.
MetaOpResult D3DMesh::MetaOperation_WalkHandles(void* pObj, MetaClassDescription*, MetaMemberDescription*, void*)
{
    if (const auto* mesh = static_cast<const D3DMesh*>(pObj))
        mesh->ForEachHandle(VisitHandle);
    return eMetaOp_Succeed;
}

// The index and vertex buffers have no rows. Their presence travels in the flags member, and the
// mesh's own serialize operation handles their sections after the members have gone through.
MetaClassDescription* D3DMesh::DescribeMetaClass(MetaClassDescription* d)
{
    using T = D3DMesh;
    using Textures = DCArray<Texture>;
    using Palettes = DCArray<DCArray<PaletteEntry>>;
    using Groups = Map<Symbol, AnimatedVertexGroupEntry>;
    constexpr uint32_t kToolPropsFlag = 0x20;
    // The order of the rows is the order in the stream, so moving, adding or removing one changes
    // which files can be read.
    const MetaMemberRow members[] = {
        VELMORA_ROW(T, mName, String, 0),
        VELMORA_ROW(T, mVersion, int, 0),
        VELMORA_ROW(T, mbDeformable, bool, 0),
        VELMORA_ROW(T, mbManualSort, bool, 0),
        VELMORA_ROW(T, mBoundingBox, BoundingBox, 0),
        VELMORA_ROW(T, mBoundingSphere, Sphere, 0),
        VELMORA_ROW(T, mTriangleSets, DCArray<TriangleSet>, 0),
        VELMORA_ROW(T, mVertexAnimations, DCArray<VertexAnimation>, 0),
        VELMORA_ROW(T, mBonePalettes, Palettes, 0),
        VELMORA_ROW(T, mSkinningData, DCArray<SkinningEntry>, 0),
        VELMORA_ROW(T, mBoneData, DCArray<BoneEntry>, 0),
        VELMORA_ROW(T, mbLightmaps, bool, 0),
        VELMORA_ROW(T, mbLowQualityRender, bool, 0),
        VELMORA_ROW(T, mbVertexAlphaSupport, bool, 0),
        VELMORA_ROW(T, mbMeshHasVertexAlpha, bool, 0),
        VELMORA_ROW(T, mTriangleStripState, int, 0),
        VELMORA_ROW(T, mbMeshHasSmoothNormalsSupport, bool, 0),
        VELMORA_ROW(T, mAnimatedVertexCount, int, 0),
        VELMORA_ROW(T, mFlags, Flags, 0),
        VELMORA_ROW(T, mDiffuseTextures, Textures, 0),
        VELMORA_ROW(T, mDetailTextures, Textures, 0),
        VELMORA_ROW(T, mDetailBumpTextures, Textures, 0),
        VELMORA_ROW(T, mLightmapTextures, Textures, 0),
        VELMORA_ROW(T, mBumpmapTextures, Textures, 0),
        VELMORA_ROW(T, mEnvironmentTextures, Textures, 0),
        VELMORA_ROW(T, mSpecularTextures, Textures, 0),
        VELMORA_ROW(T, mSSSTextures, Textures, 0),
        VELMORA_ROW(T, mbToonRendering, bool, 0),
        VELMORA_ROW(T, mbToonLighting, bool, 0),
        VELMORA_ROW(T, mToonOutlineSize, float, 0),
        VELMORA_ROW(T, mToonMaxZConstOutlineSize, float, 0),
        VELMORA_ROW(T, mToonMinZConstOutlineSize, float, 0),
        VELMORA_ROW(T, mDiffuseScale, Vector2, 0),
        VELMORA_ROW(T, mLightMapScale, Vector2, 0),
        VELMORA_ROW(T, mDetailScale, Vector2, 0),
        VELMORA_ROW(T, mToolAnimatedVertexEntries, DCArray<AnimatedVertexEntry>, 0),
        VELMORA_ROW(T, mToolAnimatedVertexGroupEntries, Groups, 0),
        VELMORA_ROW(T, mToolProps, ToolProps, kToolPropsFlag),
    };
    static MetaMemberDescription sMembers[std::size(members)];
    // One entry for each operation installed below, because each install needs storage of its own.
    // A further operation needs a larger array.
    static MetaOperationDescription sOperations[5];
    // The class flag the texture, font and effect descriptions carry too.
    constexpr uint32_t kResourceClassFlag = 0x200000;
    d->mExtension = "d3dmesh";
    d->mFlags |= kResourceClassFlag;
    d->mLifecycle = &MetaLifecycle<T>::kTable;
    d->AddMembers(sMembers, members);
    d->InstallSpecializedOperation(&sOperations[0], eMetaOpLock, &T::MetaOperation_Lock);
    d->InstallSpecializedOperation(&sOperations[1], eMetaOpUnlock, &T::MetaOperation_Unlock);
    d->InstallSpecializedOperation(&sOperations[2], eMetaOpSetHandleObjectInfo, &T::MetaOperation_SetHandleObjectInfo);
    // Replaces the generic walk for whole meshes. D3DMesh::Serialize calls that walk itself for
    // the rows and then deals with the buffers.
    d->InstallSpecializedOperation(&sOperations[3], eMetaOpSerialize, &T::MetaOperation_Serialize);
    d->InstallSpecializedOperation(&sOperations[4], eMetaOpPreloadAtTime, &T::MetaOperation_WalkHandles);
    return d;
}
