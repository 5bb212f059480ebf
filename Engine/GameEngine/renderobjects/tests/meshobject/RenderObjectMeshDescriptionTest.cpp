/*
 * Checks what the reflection data says about mesh objects and their records: which members are
 * listed and in what order, which types can be created through their description, and how an
 * object is found on its node or preloaded. The descriptions come from GetMetaClassDescription,
 * and their members form a linked list that the tests walk. Records such as triangle-set, mesh and
 * light group instances are made by New and given back to Delete of the same description. The
 * render object itself cannot be made this way; it comes from NewMeshObject.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "renderobjects/tests/meshobject/MeshObjectTestSupport.h"
#include "scene/nodes/Node.h"
#include "scene/tests/NeutralCamera.h"

namespace {

using meshobject_test::MeshObjectTest;

class RenderObjectMeshDescriptionTest : public MeshObjectTest {};

// Follows the list from mFirstMember through mNext and keeps its order, so comparing the result
// with an expected vector checks spelling, count and order at once. A description without members
// gives an empty vector.
std::vector<std::string> MemberNames(MetaClassDescription* d)
{
    std::vector<std::string> names;
    for (MetaMemberDescription* member = d->mFirstMember; member; member = member->mNext)
        names.emplace_back(member->mName);
    return names;
}

TEST_F(RenderObjectMeshDescriptionTest, MembersInDescriptionOrder)
{
    // Adding, renaming or moving a described member of the object means changing this list too.
    // The base class comes first, as a member of its own, and its flag is checked further down.
    const std::vector<std::string> object = {"Baseclass_RenderObjectInterface",
                                             "mBaseMeshInstance",
                                             "mMeshInstanceList",
                                             "mbDraw",
                                             "mbCameraFacing",
                                             "mCamFacingType",
                                             "mbZTest",
                                             "mbZWrite",
                                             "mbZWriteAlpha",
                                             "mbZ3DAlpha",
                                             "mZFunc",
                                             "mbColorWrite",
                                             "mbCulling",
                                             "mbShowNormals",
                                             "mbShowTangents",
                                             "mbShowBounds",
                                             "mObjectScale",
                                             "mAxisScale",
                                             "mSharedSkeletonAgentName",
                                             "mbShareSkeleton",
                                             "mbPreparedToDraw",
                                             "mbCastShadows",
                                             "mbReceiveShadowsNew",
                                             "mbCast2DShadows",
                                             "mRecShadowsIntensity",
                                             "mbConstantAlpha",
                                             "mAlphaStreamValue",
                                             "mAlphaMultiply",
                                             "mbForceAsAlpha",
                                             "mbHasGlow",
                                             "mbHasAlpha",
                                             "mSpecularFresnel",
                                             "mbFXColorActive",
                                             "mConstantEmission",
                                             "mDiffuseColor",
                                             "mLightGroupInstances",
                                             "mLightGroups"};
    EXPECT_EQ(MemberNames(GetMetaClassDescription<RenderObject_Mesh>()), object);
    const std::vector<std::string> instance = {"mhD3DMesh",
                                               "mhSceneProperties",
                                               "mBoundingSphere",
                                               "mBoundingBox",
                                               "mTriangleSets",
                                               "mTextureInstances",
                                               "mLightMapTextureInstances",
                                               "mDetailTextureInstances",
                                               "mDetailBumpTextureInstances",
                                               "mNormalTextureInstances",
                                               "mSpecularTextureInstances",
                                               "mEnvTextureInstances",
                                               "mSSSTextureInstances",
                                               "mVertexAnimationInstances",
                                               "mbDeformable",
                                               "mbTriangleSetSkinning",
                                               "mbVisible"};
    EXPECT_EQ(MemberNames(GetMetaClassDescription<RenderObject_Mesh::MeshInstance>()), instance);
    // The base's own members are listed only here; in the object's list they are represented by
    // the single Baseclass entry.
    const std::vector<std::string> base = {"mpScene", "mpAgent", "mRenderLayer", "mRenderDirty"};
    EXPECT_EQ(MemberNames(GetMetaClassDescription<RenderObjectInterface>()), base);
    // The flags are compared as a whole, so the base class entry must carry this flag and no
    // other.
    EXPECT_EQ(GetMetaClassDescription<RenderObject_Mesh>()->mFirstMember->mFlags, uint32_t(eMetaMember_BaseClass));
    EXPECT_EQ(MemberNames(GetMetaClassDescription<CameraFacingTypes>()), std::vector<std::string>{"mCameraFacingType"});
    EXPECT_EQ(MemberNames(GetMetaClassDescription<ZTestFunction>()), std::vector<std::string>{"mZTestType"});
    // The two enum wrappers have one member each, and besides that their descriptions must offer
    // these operations; a null result would mean the operation is not registered.
    EXPECT_NE(GetMetaClassDescription<ZTestFunction>()->GetOperation(eMetaOpThirtyFour), nullptr);
    EXPECT_NE(GetMetaClassDescription<CameraFacingTypes>()->GetOperation(eMetaOpFour), nullptr);
}

TEST_F(RenderObjectMeshDescriptionTest, TheDescriptionMakesNoObjectButRecordsAreMadeAndCopied)
{
    // For both the mesh object and its interface, New gives null instead of an object, so a caller
    // that creates by description has to be ready for null.
    EXPECT_EQ(GetMetaClassDescription<RenderObject_Mesh>()->New(), nullptr);
    EXPECT_EQ(GetMetaClassDescription<RenderObjectInterface>()->New(), nullptr);
    MetaClassDescription* sets = GetMetaClassDescription<RenderObject_Mesh::TriangleSetInstance>();
    auto* set = static_cast<RenderObject_Mesh::TriangleSetInstance*>(sets->New());
    ASSERT_NE(set, nullptr);
    // An index of -1 means no entry. Zero would be wrong as a default, since 0 is a valid index
    // into the arrays.
    EXPECT_EQ(set->mDiffuseTextureIndex, -1);
    EXPECT_EQ(set->mLightGroupIndex, -1);
    // A new record starts with its three lowest dirty bits set, so nothing in it counts as up to
    // date before the first draw.
    EXPECT_EQ(set->mDirty, 7u);
    // New returned an untyped pointer, so the record goes back through the description that made
    // it, which knows the type to destroy.
    sets->Delete(set);
    MetaClassDescription* instances = GetMetaClassDescription<RenderObject_Mesh::MeshInstance>();
    auto* instance = static_cast<RenderObject_Mesh::MeshInstance*>(instances->New());
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(instance->mbVisible);
    EXPECT_EQ(instance->mBoundingSphere.mRadius, 0.0f);
    instances->Delete(instance);
    MetaClassDescription* lit = GetMetaClassDescription<LightGroupInstance>();
    auto* binding = static_cast<LightGroupInstance*>(lit->New());
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(binding->GetBoundingSphereRadius(), 0.0f);
    EXPECT_EQ(binding->GetBoundingSphereCenter(), Vector3(0.0f, 0.0f, 0.0f));
    // A minimum above the maximum marks a box that contains no point yet. A box from zero to zero
    // would instead claim the origin.
    EXPECT_GT(binding->box.mMin.x, binding->box.mMax.x);
    EXPECT_EQ(binding->group, nullptr);
    // Starts as changed although no group is joined yet, so a new binding is not taken for one
    // whose lights are already handled.
    EXPECT_EQ(binding->lightsChanged, 1);
    lit->Delete(binding);
    // The object's array is described as one of these instances.
    MetaMemberDescription* member = GetMetaClassDescription<RenderObject_Mesh>()->mFirstMember;
    // Names are compared as strings because comparing two char pointers would only compare
    // addresses. The test for null comes first and ends the walk when the name is absent, which
    // the assertion below then reports.
    while (member && std::string(member->mName) != "mLightGroupInstances")
        member = member->mNext;
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->GetMemberTypeDescription(), GetMetaClassDescription<DCArray<LightGroupInstance>>());
}

TEST_F(RenderObjectMeshDescriptionTest, ObjectDataIsFoundByTypeAndNameAndNeverMade)
{
    RenderObject_Mesh& object = NewMeshObject();
    Node& node = *mAgent->GetNode();
    // A second piece of data with the same empty name but another type. The lookup below must tell
    // the two apart by type.
    node.AddObjData<Camera>(Symbol(), new scene_test::NeutralCamera);
    EXPECT_EQ(node.GetObjData<RenderObject_Mesh>(Symbol(), false), &object);
    // No data is named "other", and even with true as the second argument the answer is null, not
    // a new object. This agrees with the description's New, which makes none.
    EXPECT_EQ(node.GetObjData<RenderObject_Mesh>(Symbol("other"), true), nullptr);
}

TEST_F(RenderObjectMeshDescriptionTest, PreloadVisitsEveryMeshAndSucceeds)
{
    Handle<D3DMesh> mesh = AddMesh(Triangles({"red"}), "a.d3dmesh");
    RenderObject_Mesh& object = NewMeshObject();
    float time = 2.0f;
    MetaClassDescription* d = GetMetaClassDescription<RenderObject_Mesh>();
    MetaOperation preload = d->GetOperation(eMetaOpPreloadAtTime);
    ASSERT_NE(preload, nullptr);
    // The object has neither a mesh nor a list at this point, and having nothing to preload still
    // counts as success. The time travels as an untyped pointer, so the operation gets the address
    // of a float.
    EXPECT_EQ(preload(&object, d, nullptr, &time), eMetaOp_Succeed);
    SetKey(*mAgent, "D3D Mesh", mesh);
    DCArray<Handle<D3DMesh>> list;
    list.Add(mesh);
    SetKey(*mAgent, "D3D Mesh List", list);
    // Now the same mesh is present twice, as the base mesh and as an entry of the list; the
    // duplicate must not make the operation fail.
    EXPECT_EQ(preload(&object, d, nullptr, &time), eMetaOp_Succeed);
}

} // namespace
