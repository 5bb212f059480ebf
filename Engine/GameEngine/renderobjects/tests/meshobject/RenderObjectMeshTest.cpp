/*
 * Checks how a mesh object turns its agent's mesh, mesh list and lighting group keys into texture
 * instances, light group instances and bounds. Setting a key that really changes something marks
 * the object as unprepared; PrepareInstances, or a query such as GetTextureInstanceCount, then
 * builds the instances again. Light group instances are also linked into the scene's light groups,
 * so the tests follow those links through a rebuild and through the release of the object. The
 * last test asks for a mesh's box through the installed render object seam.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Install/EngineInstall.h"
#include "renderobjects/tests/meshobject/MeshObjectTestSupport.h"
#include "resource/HandleObjectInfo.h"
#include "scene/lights/LightGroup.h"
#include "scene/lights/LightGroupInstance.h"
#include "scene/seams/RenderObjectsSeam.h"

namespace {

using meshobject_test::MeshObjectTest;

// Adds nothing to the shared fixture; it gives these tests a suite name of their own, as
// GoogleTest groups tests by the fixture class.
class RenderObjectMeshTest : public MeshObjectTest {};

TEST_F(RenderObjectMeshTest, AnAgentWithoutMeshesHasNoInstances)
{
    RenderObject_Mesh& object = NewMeshObject();
    // With no meshes there are no textures, so even index 0 is out of range, and lookups by
    // position, name or handle give null.
    EXPECT_EQ(object.GetTextureInstanceCount(), 0);
    EXPECT_EQ(object.GetTextureInstanceAt(0), nullptr);
    EXPECT_EQ(object.GetLightMapInstanceAt(0), nullptr);
    EXPECT_EQ(object.FindTextureInstanceByName(Symbol("crate.d3dtx")), nullptr);
    EXPECT_EQ(object.FindTextureInstance(Handle<Z6Texture>()), nullptr);
    EXPECT_TRUE(object.mLightGroupInstances.IsEmpty());
    EXPECT_TRUE(object.mbPreparedToDraw);
    // Nothing set up: the zero sphere and the empty box.
    EXPECT_EQ(object.mBoundingSphere.mRadius, 0.0f);
    // The empty box is inverted, with its minimum above its maximum, so it is told apart from a
    // box of zero size at the origin.
    EXPECT_GT(object.mBoundingBox.mMin.x, object.mBoundingBox.mMax.x);
    // Attaching again keeps the one object; the scene lists it.
    RenderObject_Mesh::AttachToAgent(mAgent, ModuleFile(AgentModules::eRenderable));
    EXPECT_EQ(ModuleOf<RenderObject_Mesh>(*mAgent), &object);
    EXPECT_EQ(object.mpScene, mAgent->GetScene());
}

TEST_F(RenderObjectMeshTest, TheSameMeshOrTheSameListChangesNothing)
{
    Handle<D3DMesh> a = AddMesh(Triangles({"red"}), "a.d3dmesh");
    Handle<D3DMesh> b = AddMesh(Triangles({"green"}), "b.d3dmesh");
    RenderObject_Mesh& object = NewMeshObject();
    SetKey(*mAgent, "D3D Mesh", a);
    DCArray<Handle<D3DMesh>> list;
    list.Add(a);
    list.Add(b);
    SetKey(*mAgent, "D3D Mesh List", list);
    // One texture from the base mesh and two from the list make three, although the first mesh
    // appears in both places. The query also prepares the object, which the next line relies on.
    ASSERT_EQ(object.GetTextureInstanceCount(), 3);
    ASSERT_TRUE(object.mbPreparedToDraw);
    RenderObject_Mesh::TextureInstance* first = object.GetTextureInstanceAt(0);

    SetKey(*mAgent, "D3D Mesh", a);
    // The list now holds the same meshes in the other order, and this still counts as the same
    // list.
    DCArray<Handle<D3DMesh>> reversed;
    reversed.Add(b);
    reversed.Add(a);
    SetKey(*mAgent, "D3D Mesh List", reversed);
    EXPECT_TRUE(object.mbPreparedToDraw);
    // The address is compared, not the contents: the texture instance was kept and not built anew.
    EXPECT_EQ(object.GetTextureInstanceAt(0), first);

    // Another mesh releases the old instance and prepares again.
    SetKey(*mAgent, "D3D Mesh", b);
    EXPECT_FALSE(object.mbPreparedToDraw);
    EXPECT_FALSE(object.mBaseMeshInstance.mbSetUp);
    // The instance was just released, so this count of three shows that the query prepares the
    // object again. The order is now green from the base mesh, then red and green from the list.
    EXPECT_EQ(object.GetTextureInstanceCount(), 3);
    EXPECT_EQ(object.GetTextureInstanceAt(0)->mName, Symbol("green.d3dtx"));
    // Index 0 of the whole object is the base mesh's first texture; the
    // count is one past the end.
    EXPECT_EQ(object.GetTextureInstanceAt(1)->mName, Symbol("red.d3dtx"));
    EXPECT_EQ(object.GetTextureInstanceAt(3), nullptr);
    EXPECT_EQ(object.FindTextureInstanceByName(Symbol("red.d3dtx")), object.GetTextureInstanceAt(1));
}

TEST_F(RenderObjectMeshTest, AListKeepsOnlyTheMeshesThatCanBeHad)
{
    Handle<D3DMesh> a = AddMesh(Triangles({"red"}), "a.d3dmesh");
    RenderObject_Mesh& object = NewMeshObject();
    DCArray<Handle<D3DMesh>> list;
    // A handle to a mesh that was never added. It is skipped when the key is applied, so the good
    // mesh behind it becomes entry 0 of the instance list.
    list.Add(Handle<D3DMesh>(String("missing.d3dmesh")));
    list.Add(a);
    SetKey(*mAgent, "D3D Mesh List", list);
    ASSERT_EQ(object.mMeshInstanceList.GetSize(), 1);
    EXPECT_EQ(object.mMeshInstanceList[0].mhD3DMesh, a);
    // Applying the key again at preparation keeps the instance it set up.
    EXPECT_EQ(object.GetTextureInstanceCount(), 1);
    EXPECT_TRUE(object.mMeshInstanceList[0].mbSetUp);
}

// The instances bound to a group, in binding order.
std::vector<const LightGroupInstance*> Bound(const LightGroup* group)
{
    std::vector<const LightGroupInstance*> bound;
    // A null group gives an empty result, so a group that was not found reads the same as one with
    // nothing bound to it. The walk follows the links inside the instances themselves and must not
    // run while they are being rebuilt.
    for (LightGroupInstance* i = group ? group->GetInstances().GetHead() : nullptr; i;
         i = LinkedList<LightGroupInstance, 0>::Next(i))
        bound.push_back(i);
    return bound;
}

TEST_F(RenderObjectMeshTest, TexturesMappedToOneGroupShareALightGroupInstanceInOrderOfFirstUse)
{
    Handle<D3DMesh> mesh = AddMesh(Triangles({"skin", "cloth", "hair"}), "hero.d3dmesh");
    // The bounds and the lightmap flag are written before the mesh is given to the agent, so that
    // preparation sees them.
    mesh->mDiffuseTextures[1].mBoundingBox = BoundingBox(Vector3(-1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 1.0f));
    mesh->mDiffuseTextures[1].mBoundingSphere = Sphere(Vector3(-2.0f, 0.0f, 0.0f), 1.0f);
    mesh->mDiffuseTextures[2].mBoundingBox = BoundingBox(Vector3(0.0f, -3.0f, 0.0f), Vector3(2.0f, 0.0f, 0.5f));
    mesh->mDiffuseTextures[2].mBoundingSphere = Sphere(Vector3(2.0f, 0.0f, 0.0f), 1.0f);
    mesh->mDiffuseTextures[2].mbHasLightmap = true;
    RenderObject_Mesh& object = NewMeshObject();
    // The skin texture is left out of the map and so falls to the group named default. It is used
    // first and takes index 0; cloth and hair then share index 1.
    Map<Symbol, Symbol> groups;
    groups[Symbol("cloth.d3dtx")] = Symbol("costume");
    groups[Symbol("hair.d3dtx")] = Symbol("costume");
    SetKey(*mAgent, "Render Lighting Groups", groups);
    SetKey(*mAgent, "D3D Mesh", mesh);
    // This query prepares the object. The light group instances are read as a plain field below,
    // which prepares nothing by itself.
    ASSERT_EQ(object.GetTextureInstanceCount(), 3);
    ASSERT_EQ(object.mLightGroupInstances.GetSize(), 2);
    Scene* scene = mAgent->GetScene();
    LightGroup* costume = scene->GetLightGroup(Symbol("costume"), false);
    LightGroup* fallback = scene->GetLightGroup(Symbol("default"), false);
    ASSERT_NE(costume, nullptr);
    const LightGroupInstance& first = object.mLightGroupInstances[0];
    const LightGroupInstance& second = object.mLightGroupInstances[1];
    EXPECT_EQ(first.groupName, Symbol("default"));
    EXPECT_EQ(second.groupName, Symbol("costume"));
    EXPECT_EQ(first.group, fallback);
    EXPECT_EQ(second.group, costume);
    // The group must hold the address of the object's own array element, and just once, although
    // two textures use it.
    EXPECT_EQ(Bound(costume), std::vector<const LightGroupInstance*>{&second});
    EXPECT_EQ(Bound(fallback), std::vector<const LightGroupInstance*>{&first});
    const int expected[] = {0, 1, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(object.GetTextureInstanceAt(i)->mLightGroupIndex, expected[i]) << i;
        EXPECT_EQ(object.mBaseMeshInstance.mTriangleSets[i].mLightGroupIndex, expected[i]) << i;
    }
    // The costume instance covers both of its textures, and only its
    // textures' flags are set.
    EXPECT_EQ(second.box.mMin, Vector3(-1.0f, -3.0f, 0.0f));
    EXPECT_EQ(second.box.mMax, Vector3(2.0f, 1.0f, 1.0f));
    // These are the outermost points on x of the two texture spheres, -2 - 1 and 2 + 1. Both must
    // lie within the combined sphere, with a small allowance for rounding.
    for (const Vector3& centre : {Vector3(-3.0f, 0.0f, 0.0f), Vector3(3.0f, 0.0f, 0.0f)})
        EXPECT_LE((centre - second.bounds.mCenter).Length(), second.bounds.mRadius * 1.0001f);
    // Hair alone has a lightmap, which is enough to set the flag of the instance it shares with
    // cloth.
    EXPECT_EQ(second.flags[0], 1);
    EXPECT_EQ(first.flags[0], 0);
    // The group's light changes reach the object's instance.
    object.mLightGroupInstances[1].lightsChanged = 0;
    // The mark is made on the scene's group and read from the object's instance, so it can arrive
    // only through the link between them.
    costume->MarkInstancesDirty(1);
    EXPECT_EQ(second.lightsChanged, 1);

    // The same map again prepares nothing; a new one prepares again and the
    // old instances leave their groups.
    SetKey(*mAgent, "Render Lighting Groups", groups);
    EXPECT_TRUE(object.mbPreparedToDraw);
    groups.clear();
    SetKey(*mAgent, "Render Lighting Groups", groups);
    EXPECT_FALSE(object.mbPreparedToDraw);
    // Rebuilding replaces the array, so the references first and second must not be used from here
    // on. With an empty map the three textures share the default group.
    object.PrepareInstances();
    ASSERT_EQ(object.mLightGroupInstances.GetSize(), 1);
    EXPECT_TRUE(Bound(costume).empty());
    EXPECT_EQ(Bound(fallback), std::vector<const LightGroupInstance*>{&object.mLightGroupInstances[0]});
}

// Group instances live inside the object while the groups belong to the scene, so an instance must
// unlink itself before its memory goes.
TEST_F(RenderObjectMeshTest, ReleasingTheObjectLeavesNoInstanceBoundToTheScenesGroups)
{
    Handle<D3DMesh> mesh = AddMesh(Triangles({"skin", "cloth"}), "hero.d3dmesh");
    RenderObject_Mesh& object = NewMeshObject();
    Map<Symbol, Symbol> groups;
    groups[Symbol("cloth.d3dtx")] = Symbol("costume");
    SetKey(*mAgent, "Render Lighting Groups", groups);
    SetKey(*mAgent, "D3D Mesh", mesh);
    object.PrepareInstances();
    ASSERT_EQ(object.mLightGroupInstances.GetSize(), 2);
    Scene* scene = mAgent->GetScene();
    LightGroup* costume = scene->GetLightGroup(Symbol("costume"), false);
    LightGroup* fallback = scene->GetLightGroup(Symbol("default"), false);
    // Both links are confirmed first; otherwise the empty results after the removal would prove
    // nothing.
    ASSERT_EQ(Bound(costume).size(), 1u);
    ASSERT_EQ(Bound(fallback).size(), 1u);
    // The object is destroyed here, so its reference is dead and the rest of the test looks at the
    // scene's groups alone.
    ASSERT_TRUE(mAgent->GetNode()->RemoveObjData<RenderObject_Mesh>(Symbol()));
    EXPECT_TRUE(Bound(costume).empty());
    EXPECT_TRUE(Bound(fallback).empty());
    // The scene keeps its groups; nothing points into the freed object.
    EXPECT_EQ(scene->GetLightGroup(Symbol("costume"), false), costume);
    // Marking walks the group's instances and writes to each, so a link left behind would make it
    // write into freed memory.
    costume->MarkInstancesDirty(2);
}

// The mesh lies wholly away from the origin. Its box is taken over as it is, while the sphere is
// enlarged to reach the origin.
TEST_F(RenderObjectMeshTest, TheSphereAlwaysHoldsTheAgentsOrigin)
{
    Handle<D3DMesh> mesh = AddMesh(Triangles({"red"}), "box.d3dmesh");
    mesh->mBoundingBox = BoundingBox(Vector3(1.0f, 1.0f, 1.0f), Vector3(2.0f, 2.0f, 2.0f));
    mesh->mBoundingSphere = Sphere(Vector3(1.5f, 1.5f, 1.5f), 0.9f);
    RenderObject_Mesh& object = NewMeshObject();
    SetKey(*mAgent, "D3D Mesh", mesh);
    object.PrepareInstances();
    EXPECT_EQ(object.mBoundingBox.mMin, Vector3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(object.mBoundingBox.mMax, Vector3(2.0f, 2.0f, 2.0f));
    const Sphere& sphere = object.mBoundingSphere;
    const float toOrigin = sphere.mCenter.Length();
    const float toFar = (Vector3(1.5f, 1.5f, 1.5f) - sphere.mCenter).Length() + 0.9f;
    EXPECT_LE(toOrigin, sphere.mRadius * 1.0001f);
    EXPECT_LE(toFar, sphere.mRadius * 1.0001f);
    // The smallest such sphere: the far side of the mesh's sphere and the origin.
    EXPECT_NEAR(sphere.mRadius, (Vector3(1.5f, 1.5f, 1.5f).Length() + 0.9f) * 0.5f, 1e-5f);
    // The object's own box is returned by address, so the caller sees later changes to it.
    EXPECT_EQ(object.GetLocalBoundingBox(), &object.mBoundingBox);
    EXPECT_EQ(object.mRenderDirty & RenderObject_Mesh::eDirtyAll, RenderObject_Mesh::eDirtyAll);
}

TEST_F(RenderObjectMeshTest, TheMeshesKeysReachTheirInstancesButNotTheLightMaps)
{
    Handle<D3DMesh> mesh = AddMesh(Triangles({"red"}), "panel.d3dmesh");
    RenderObject_Mesh& object = NewMeshObject();
    SetKey(*mAgent, "D3D Mesh", mesh);
    // Asking for the texture prepares the object, and that connects the keys used below to the
    // instance.
    RenderObject_Mesh::TextureInstance* red = object.GetTextureInstanceAt(0);
    ASSERT_NE(red, nullptr);
    // The mesh's property set supplies the defaults through the scene set.
    EXPECT_EQ(red->mScaleU, 1.0f);
    // Preparing leaves dirty bits set; they are cleared so that the bits read next come from the
    // one key that follows.
    object.ClearDirty();
    SetKey(*mAgent, "red - Move U", 0.25f);
    EXPECT_EQ(red->mMoveU, 0.25f);
    EXPECT_EQ(object.mRenderDirty, RenderObject_Mesh::eDirtyTextures);
    // The texture instance stores the opposite of its key, so false for visible becomes true for
    // hidden; the mesh instance stores its key directly.
    SetKey(*mAgent, "red - Visible", false);
    EXPECT_TRUE(red->mbHidden);
    SetKey(*mAgent, "Mesh panel - Visible", false);
    EXPECT_FALSE(object.mBaseMeshInstance.mbVisible);
    // Released with the mesh: the keys reach nothing.
    SetKey(*mAgent, "D3D Mesh", Handle<D3DMesh>());
    EXPECT_EQ(object.GetTextureInstanceCount(), 0);
    // The property set outlives the mesh instance, so a callback left under either name would
    // later reach freed instances.
    EXPECT_FALSE(mAgent->GetAgentProps()->HasKeyCallback(Symbol("Mesh panel - Visible"), nullptr));
    EXPECT_FALSE(mAgent->GetAgentProps()->HasKeyCallback(Symbol("red - Move U"), nullptr));
}

} // namespace

namespace {

TEST_F(RenderObjectMeshTest, TheInstalledSeamAnswersTheBoxOfTheAgentsMesh)
{
    Handle<D3DMesh> mesh = AddMesh(Triangles({"red"}), "box.d3dmesh");
    mesh->mBoundingBox = BoundingBox(Vector3(-1.0f, 0.0f, -2.0f), Vector3(1.0f, 3.0f, 2.0f));
    // The returned reference is not needed, as the seam finds the object through its agent.
    NewMeshObject();
    InstallRenderObjects();
    BoundingBox box;
    // An object without a mesh has no box to give, so the answer is false even though the seam is
    // installed.
    EXPECT_FALSE(RenderObjectsSeam::Get().RenderObject_MeshGetMeshBoundingBox(*mAgent, box));
    SetKey(*mAgent, "D3D Mesh", mesh);
    EXPECT_TRUE(RenderObjectsSeam::Get().RenderObject_MeshGetMeshBoundingBox(*mAgent, box));
    // The seam is global, so it is removed again before the test ends. The box was filled earlier
    // and can still be checked.
    UninstallRenderObjects();
    EXPECT_EQ(box.mMin, Vector3(-1.0f, 0.0f, -2.0f));
    EXPECT_EQ(box.mMax, Vector3(1.0f, 3.0f, 2.0f));
    // With the seam uninstalled the same question is answered with false, although the agent still
    // has its mesh.
    EXPECT_FALSE(RenderObjectsSeam::Get().RenderObject_MeshGetMeshBoundingBox(*mAgent, box));
}

} // namespace
