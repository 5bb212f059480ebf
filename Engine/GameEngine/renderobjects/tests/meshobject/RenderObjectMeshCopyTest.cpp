/*
 * Checks that copies of a mesh object's records share or count what they hold, and give it back
 * when destroyed. The first two tests copy plain records, grow arrays past their capacity, and
 * compare lock and reference counts with the starting numbers. The last one copies records of an
 * object that is fully set up and then shows that the originals still receive keys, listen to
 * their texture and sit in their light group. Inner scopes matter throughout: the closing checks
 * count only after the copies in them are gone.
 */
#include <gtest/gtest.h>

#include "renderobjects/tests/meshobject/MeshObjectTestSupport.h"
#include "resource/HandleObjectInfo.h"
#include "scene/lights/LightGroup.h"

namespace {

using meshobject_test::MeshObjectTest;
using meshobject_test::TestMixer;

class RenderObjectMeshCopyTest : public MeshObjectTest {};

TEST_F(RenderObjectMeshCopyTest, MeshInstanceCopiesLockAndReleaseTheirSets)
{
    PropertySet& first = NewSet("first.prop");
    PropertySet& second = NewSet("second.prop");
    HandleObjectInfo* firstRecord = first.GetHandle().GetHandleObjectInfo();
    HandleObjectInfo* secondRecord = second.GetHandle().GetHandleObjectInfo();
    // Locks may already exist from creating the sets, so later checks are relative to these two
    // starting counts.
    const int32_t firstLocks = firstRecord->mLockCount;
    const int32_t secondLocks = secondRecord->mLockCount;
    {
        RenderObject_Mesh::MeshInstance a;
        a.mhSceneProperties = HandleLock<PropertySet>(first.GetHandle());
        EXPECT_EQ(firstRecord->mLockCount, firstLocks + 1);
        RenderObject_Mesh::MeshInstance copy(a);
        EXPECT_EQ(firstRecord->mLockCount, firstLocks + 2);
        RenderObject_Mesh::MeshInstance b;
        b.mhSceneProperties = HandleLock<PropertySet>(second.GetHandle());
        // Assignment must release the old set as well as lock the new one: first drops from +2 to
        // +1, and second rises from b's own lock to +2.
        copy = b;
        EXPECT_EQ(firstRecord->mLockCount, firstLocks + 1);
        EXPECT_EQ(secondRecord->mLockCount, secondLocks + 2);
        // An array that grows copies and destroys: the counts stay balanced.
        DCArray<RenderObject_Mesh::MeshInstance> list;
        for (int i = 0; i < 25; ++i)
            list.Add(i % 2 ? a : b);
        // Of the indices 0 to 24, the 12 odd ones add a, so first has a's own lock plus 12.
        // Copying the list below adds 12 more.
        EXPECT_EQ(firstRecord->mLockCount, firstLocks + 1 + 12);
        DCArray<RenderObject_Mesh::MeshInstance> listCopy(list);
        EXPECT_EQ(firstRecord->mLockCount, firstLocks + 1 + 24);
    }
    // The scope has ended, so a lock leaked or released twice by any copy above would show as a
    // difference here.
    EXPECT_EQ(firstRecord->mLockCount, firstLocks);
    EXPECT_EQ(secondRecord->mLockCount, secondLocks);
}

TEST_F(RenderObjectMeshCopyTest, VertexAnimationAndTextureMixersAreSharedByCount)
{
    Ptr<MeshAnimationMixer> positions(new TestMixer);
    Ptr<MeshAnimationMixer> normals(new TestMixer);
    {
        DCArray<RenderObject_Mesh::VertexAnimationInstance> animations;
        for (int i = 0; i < 30; ++i) {
            RenderObject_Mesh::VertexAnimationInstance* added = animations.AddDefault();
            ASSERT_NE(added, nullptr);
            // Only element 0 holds the mixers, so the 29 others add nothing to the counts; they
            // are there to make the array grow.
            if (i == 0) {
                added->mpPositionMixer = positions;
                added->mpNormalMixer = normals;
            }
        }
        // One reference is the local pointer, the other is element 0. References held by storage
        // left behind during growth would make this larger.
        EXPECT_EQ(positions->GetRefCount(), 2);
        DCArray<RenderObject_Mesh::VertexAnimationInstance> copy(animations);
        // Assigning over an equal array must release the old references as it takes the new ones,
        // so the count stays at 3: local, animations and copy.
        copy = animations;
        EXPECT_EQ(positions->GetRefCount(), 3);
        EXPECT_EQ(normals->GetRefCount(), 3);
        animations.RemoveElement(0);
        EXPECT_EQ(positions->GetRefCount(), 2);

        DCArray<RenderObject_Mesh::TextureInstance> textures;
        RenderObject_Mesh::TextureInstance rotating;
        rotating.mAnimated[RenderObject_Mesh::eSlotRotate] = positions;
        for (int i = 0; i < 20; ++i)
            textures.Add(rotating);
        // The 2 are the local pointer and the copied array; the 21 are rotating itself and its 20
        // copies.
        EXPECT_EQ(positions->GetRefCount(), 2 + 21);
    }
    EXPECT_EQ(positions->GetRefCount(), 1);
    EXPECT_EQ(normals->GetRefCount(), 1);
}

TEST_F(RenderObjectMeshCopyTest, CopiesOfSetUpInstancesLeaveTheOriginalsBound)
{
    AddTexture("red.d3dtx");
    Handle<D3DMesh> mesh = AddMesh(Triangles({"red", "blue"}), "sign.d3dmesh");
    RenderObject_Mesh& object = NewMeshObject();
    SetKey(*mAgent, "D3D Mesh", mesh);
    DCArray<Handle<D3DMesh>> list;
    list.Add(mesh);
    SetKey(*mAgent, "D3D Mesh List", list);
    // Two texture instances for the base mesh and two for the same mesh in the list. Indices 0 and
    // 2 are therefore both "red", which the last checks rely on.
    ASSERT_EQ(object.GetTextureInstanceCount(), 4);
    ASSERT_NE(object.GetTextureInstanceAt(0)->GetTextureObject(), nullptr);
    // Set on the base instance only, after the list was built, so use_count follows copies of the
    // base instance alone.
    object.mBaseMeshInstance.mpAlphaBuffer = std::make_shared<Z6VertexBuffer>();
    {
        RenderObject_Mesh::MeshInstance copy(object.mBaseMeshInstance);
        DCArray<RenderObject_Mesh::MeshInstance> lists(object.mMeshInstanceList);
        for (int i = 0; i < 15; ++i)
            lists.Add(object.mBaseMeshInstance);
        // Copies of the light group instances join the group beside their
        // source and leave it when destroyed.
        DCArray<LightGroupInstance> groups(object.mLightGroupInstances);
        const LightGroupInstance binding = object.mLightGroupInstances[0];
        for (int i = 0; i < 15; ++i)
            groups.Add(binding);
        ASSERT_NE(binding.group, nullptr);
        EXPECT_EQ(groups[15].group, binding.group);
        EXPECT_EQ(groups[15].groupName, binding.groupName);
        // The object's own instance, the local binding, and 16 in groups: the one copied with the
        // array plus 15 added.
        EXPECT_EQ(binding.group->GetInstances().GetCount(), 1 + 1 + 16);
        groups = DCArray<LightGroupInstance>();
        EXPECT_EQ(binding.group->GetInstances().GetCount(), 1 + 1);
        EXPECT_EQ(copy.mTextureInstances.GetSize(), 2);
        // A copy does not register with the texture, so destroying it cannot take away the
        // original's listener.
        EXPECT_FALSE(copy.mTextureInstances[0].HasTextureListener());
        // The original, copy, and the 15 base instances added to lists make 17.
        EXPECT_EQ(object.mBaseMeshInstance.mpAlphaBuffer.use_count(), 17);
    }
    EXPECT_EQ(object.mBaseMeshInstance.mpAlphaBuffer.use_count(), 1);
    const LightGroup* group = object.mLightGroupInstances[0].group;
    ASSERT_EQ(group->GetInstances().GetCount(), 1);
    // Comparing addresses proves that the remaining member is the original itself and not a copy
    // that outlived its array.
    EXPECT_EQ(group->GetInstances().GetHead(), &object.mLightGroupInstances[0]);
    // The originals still take their keys and listen to their texture.
    EXPECT_TRUE(object.GetTextureInstanceAt(0)->HasTextureListener());
    SetKey(*mAgent, "red - Rotate", 0.5f);
    EXPECT_EQ(object.GetTextureInstanceAt(0)->mRotate, 0.5f);
    EXPECT_EQ(object.GetTextureInstanceAt(2)->mRotate, 0.5f);
    // Both instances draw the mesh "sign", so the one key hides both.
    SetKey(*mAgent, "Mesh sign - Visible", false);
    EXPECT_FALSE(object.mBaseMeshInstance.mbVisible);
    EXPECT_FALSE(object.mMeshInstanceList[0].mbVisible);
}

} // namespace
