/*
 * Describes the mesh object and its nested records to the meta system: lifecycle tables, member
 * rows with offsets and types, and a preload operation. Each DescribeMetaClass fills the
 * description it is given and returns the same pointer. The triangle set, texture and vertex
 * animation records get a lifecycle alone, while MeshInstance and the object itself also list
 * members. Rows are built in a local array and passed to AddMembers along with static storage of
 * matching size.
 */
#include <cstdint>
#include <iterator>

#include "meta/MathTypeDescriptions.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "renderobjects/meshobject/RenderObject_Mesh.h"
#include "resource/HandleObjectInfo.h"

namespace {

// The # operator turns the field's identifier into its described name, so renaming a field also
// renames the described member. A type containing a comma would split into two macro arguments,
// which is why the light group map gets an alias before its row.
#define VELMORA_ROW(T, member, type, flags) \
    { \
#member, MetaMemberOffset(&T::member), flags, &GetMetaClassDescription < type> \
    }

// Operation 54: asks the cache to preload every mesh of the object by the
// time the user data points to.
MetaOpResult PreloadMeshes(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* object = static_cast<RenderObject_Mesh*>(pObj);
    // Without user data the meshes are requested for time 0.
    const float time = pUserData ? *static_cast<const float*>(pUserData) : 0.0f;
    // The null test on the object sits in the loop condition, so a null object skips the loop.
    // Instances whose handle has no record are passed over.
    for (int i = 0; object && i < object->GetMeshInstanceCount(); ++i)
        if (HandleObjectInfo* record = object->GetMeshInstance(i).mhD3DMesh.GetHandleObjectInfo())
            record->PreloadAsync(time);
    // Success is reported even when nothing was requested; the preload is asynchronous, so this
    // does not mean that the meshes are loaded.
    return eMetaOp_Succeed;
}

// An element record described by its size and lifecycle only.
template <class T>
MetaClassDescription* DescribeRecord(MetaClassDescription* d)
{
    // Sets no member rows, so the fields of these records are not listed individually.
    d->mLifecycle = &MetaLifecycle<T>::kTable;
    return d;
}

} // namespace

MetaClassDescription* RenderObject_Mesh::TriangleSetInstance::DescribeMetaClass(MetaClassDescription* d)
{
    return DescribeRecord<TriangleSetInstance>(d);
}

MetaClassDescription* RenderObject_Mesh::TextureInstance::DescribeMetaClass(MetaClassDescription* d)
{
    return DescribeRecord<TextureInstance>(d);
}

MetaClassDescription* RenderObject_Mesh::VertexAnimationInstance::DescribeMetaClass(MetaClassDescription* d)
{
    return DescribeRecord<VertexAnimationInstance>(d);
}

// Lists a selection of the fields, not all of them: mbSetUp, the vertex arrays and the animated
// flags, for example, have no row here. A new field stays undescribed until it gets one.
MetaClassDescription* RenderObject_Mesh::MeshInstance::DescribeMetaClass(MetaClassDescription* d)
{
    using T = MeshInstance;
    using Textures = DCArray<TextureInstance>;
    const MetaMemberRow members[] = {
        VELMORA_ROW(T, mhD3DMesh, Handle<D3DMesh>, 0),
        VELMORA_ROW(T, mhSceneProperties, HandleLock<PropertySet>, 0),
        VELMORA_ROW(T, mBoundingSphere, Sphere, 0),
        VELMORA_ROW(T, mBoundingBox, BoundingBox, 0),
        VELMORA_ROW(T, mTriangleSets, DCArray<TriangleSetInstance>, 0),
        VELMORA_ROW(T, mTextureInstances, Textures, 0),
        VELMORA_ROW(T, mLightMapTextureInstances, Textures, 0),
        VELMORA_ROW(T, mDetailTextureInstances, Textures, 0),
        VELMORA_ROW(T, mDetailBumpTextureInstances, Textures, 0),
        VELMORA_ROW(T, mNormalTextureInstances, Textures, 0),
        VELMORA_ROW(T, mSpecularTextureInstances, Textures, 0),
        VELMORA_ROW(T, mEnvTextureInstances, Textures, 0),
        VELMORA_ROW(T, mSSSTextureInstances, Textures, 0),
        VELMORA_ROW(T, mVertexAnimationInstances, DCArray<VertexAnimationInstance>, 0),
        VELMORA_ROW(T, mbDeformable, bool, 0),
        VELMORA_ROW(T, mbTriangleSetSkinning, bool, 0),
        VELMORA_ROW(T, mbVisible, bool, 0),
    };
    // Static, so the member descriptions outlive this call. The size follows the row count, so a
    // new row needs no second edit.
    static MetaMemberDescription sMembers[std::size(members)];
    d->mLifecycle = &MetaLifecycle<T>::kTable;
    d->AddMembers(sMembers, members);
    return d;
}

// Starts with the base class row and then lists the object's own fields. The light group map is
// described as a whole, like the mesh instance list.
MetaClassDescription* RenderObject_Mesh::DescribeMetaClass(MetaClassDescription* d)
{
    using T = RenderObject_Mesh;
    using LightGroupMap = Map<Symbol, Symbol>;
    // The base part's place in the object (not at its start when a base comes first).
    const T probe;
    // The cast to the base moves the pointer to the base part, and the byte difference from the
    // start of the probe is the offset. It would be 0 if the base came first. A real object is
    // constructed for this, so the class has to stay default constructible.
    const auto baseOffset = uint32_t(reinterpret_cast<const char*>(static_cast<const RenderObjectInterface*>(&probe)) -
                                     reinterpret_cast<const char*>(&probe));
    const MetaMemberRow members[] = {
        {"Baseclass_RenderObjectInterface", baseOffset, eMetaMember_BaseClass,
         &GetMetaClassDescription<RenderObjectInterface>},
        VELMORA_ROW(T, mBaseMeshInstance, MeshInstance, 0),
        VELMORA_ROW(T, mMeshInstanceList, DCArray<MeshInstance>, 0),
        VELMORA_ROW(T, mbDraw, bool, 0),
        VELMORA_ROW(T, mbCameraFacing, bool, 0),
        VELMORA_ROW(T, mCamFacingType, CameraFacingTypes, 0),
        VELMORA_ROW(T, mbZTest, bool, 0),
        VELMORA_ROW(T, mbZWrite, bool, 0),
        VELMORA_ROW(T, mbZWriteAlpha, bool, 0),
        VELMORA_ROW(T, mbZ3DAlpha, bool, 0),
        VELMORA_ROW(T, mZFunc, ZTestFunction, 0),
        VELMORA_ROW(T, mbColorWrite, bool, 0),
        VELMORA_ROW(T, mbCulling, bool, 0),
        VELMORA_ROW(T, mbShowNormals, bool, 0),
        VELMORA_ROW(T, mbShowTangents, bool, 0),
        VELMORA_ROW(T, mbShowBounds, bool, 0),
        VELMORA_ROW(T, mObjectScale, float, 0),
        VELMORA_ROW(T, mAxisScale, Vector3, 0),
        VELMORA_ROW(T, mSharedSkeletonAgentName, String, 0),
        VELMORA_ROW(T, mbShareSkeleton, bool, 0),
        VELMORA_ROW(T, mbPreparedToDraw, bool, 0),
        VELMORA_ROW(T, mbCastShadows, bool, 0),
        VELMORA_ROW(T, mbReceiveShadowsNew, bool, 0),
        VELMORA_ROW(T, mbCast2DShadows, bool, 0),
        VELMORA_ROW(T, mRecShadowsIntensity, float, 0),
        VELMORA_ROW(T, mbConstantAlpha, bool, 0),
        VELMORA_ROW(T, mAlphaStreamValue, float, 0),
        VELMORA_ROW(T, mAlphaMultiply, float, 0),
        VELMORA_ROW(T, mbForceAsAlpha, bool, 0),
        VELMORA_ROW(T, mbHasGlow, bool, 0),
        VELMORA_ROW(T, mbHasAlpha, bool, 0),
        VELMORA_ROW(T, mSpecularFresnel, float, 0),
        VELMORA_ROW(T, mbFXColorActive, bool, 0),
        VELMORA_ROW(T, mConstantEmission, Color, 0),
        VELMORA_ROW(T, mDiffuseColor, Color, 0),
        VELMORA_ROW(T, mLightGroupInstances, DCArray<LightGroupInstance>, 0),
        VELMORA_ROW(T, mLightGroups, LightGroupMap, 0),
    };
    static MetaMemberDescription sMembers[std::size(members)];
    // The operation record is static for the same reason as the member storage: the description
    // goes on being used after this function returns.
    static MetaOperationDescription sPreload;
    d->mLifecycle = &MetaLifecycleAbstract<T>::kTable;
    d->AddMembers(sMembers, members);
    // Registers PreloadMeshes under the preload-at-time operation, so a caller can preload the
    // object's meshes through its description without knowing its class.
    d->InstallSpecializedOperation(&sPreload, eMetaOpPreloadAtTime, &PreloadMeshes);
    return d;
}
