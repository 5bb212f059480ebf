/*
 * Checks what the culling modes answer and which shape, placement and scale they hand to a camera.
 * A probe camera keeps the arguments of its latest query and returns a preset answer, so a test
 * sets the answer, asks the mode and then reads back what arrived. A stub object supplies the box
 * and scales for the plain cases, while the mesh cases need real agents and bones because the
 * placement is worked out from them. The shadow cases pass no camera: the lights' own cameras are
 * asked, and the result is read from validity flags that have to be cleared first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/shadows/ShadowManager.h"
#include "renderobjects/culling/RenderObjectPart.h"
#include "renderobjects/culling/Z6CullingModes.h"
#include "renderobjects/tests/meshobject/MeshObjectTestSupport.h"
#include "scene/lights/LightInstance.h"
#include "scene/lights/LightType.h"
#include "scene/tests/ModuleTestSupport.h"

namespace {

// Remembers what it was asked to test and answers mbVisible.
class ProbeCamera : public scene_test::NeutralCamera {
public:
    Ptr<Agent> GetAgent() const override { return Ptr<Agent>(); }
    Vector2 WindowToViewport(float x, float y) override { return Vector2(x, y); }
    Vector3 ScreenToWorld(float, float) override { return Vector3(); }
    void SetFOV(float) override {}
    void SetOrthographic(bool) override {}
    bool IsBoundingBoxVisible(const BoundingBox& box, const Transform& place, const Vector3& scale) override
    {
        mBox = box;
        mPlace = place;
        mScale = scale;
        ++mCalls;
        return mbVisible;
    }
    bool IsSphereVisible(const Sphere& sphere, const Transform& place, const Vector3& scale) override
    {
        mSphere = sphere;
        mPlace = place;
        mScale = scale;
        ++mCalls;
        return mbVisible;
    }

    bool mbVisible = true;
    // Counts box and sphere queries together, so zero proves that a mode decided without asking
    // the camera at all.
    int mCalls = 0;
    BoundingBox mBox;
    Sphere mSphere;
    Transform mPlace;
    Vector3 mScale;
};

// An object with the box, uniform scale and axis scale the test gives it.
class ScaledObject : public RenderObjectInterface {
public:
    void SubmitToRenderLists(const RenderSubmitContext&) override {}
    const BoundingBox* GetLocalBoundingBox() override { return mbHasBox ? &mBox : nullptr; }
    float GetScale() override { return mScale; }
    void GetAxisScale(Vector3& out) override { out = mAxisScale; }

    // When false, the object reports a null box, which is a separate case from a box that exists
    // but has no size.
    bool mbHasBox = true;
    BoundingBox mBox{Vector3(-1.0f, -1.0f, -1.0f), Vector3(1.0f, 1.0f, 1.0f)};
    float mScale = 1.0f;
    Vector3 mAxisScale{1.0f, 1.0f, 1.0f};
};

TEST(Z6CullingModesTest, OneSharedModePerKind)
{
    // The cast gives null for a mode of another class, so these lines pin the number of each kind:
    // 0 default, 1 none, 2 shadows.
    EXPECT_NE(dynamic_cast<Z6CullingModeDefault*>(Z6CullingModeInterface::GetCullingMode(0)), nullptr);
    EXPECT_NE(dynamic_cast<Z6CullingModeNone*>(Z6CullingModeInterface::GetCullingMode(1)), nullptr);
    EXPECT_NE(dynamic_cast<Z6CullingModeShadows*>(Z6CullingModeInterface::GetCullingMode(2)), nullptr);
    // Equal pointers mean that callers share one instance, so state kept in a mode would leak from
    // one object's query to the next.
    EXPECT_EQ(Z6CullingModeInterface::GetCullingMode(0), Z6CullingModeInterface::GetCullingMode(0));
    // Numbers just outside the range on either side give null, so a caller with an unchecked
    // number must test the result before using it.
    EXPECT_EQ(Z6CullingModeInterface::GetCullingMode(3), nullptr);
    EXPECT_EQ(Z6CullingModeInterface::GetCullingMode(-1), nullptr);
}

TEST(Z6CullingModesTest, DefaultObjectTestsTheScaledBoxAndRefusesAnEmptyOne)
{
    Z6CullingModeInterface& mode = *Z6CullingModeInterface::GetCullingMode(0);
    ProbeCamera camera;
    ScaledObject object;
    object.mScale = 2.0f;
    object.mAxisScale = Vector3(1.0f, 1.0f, 0.5f);
    EXPECT_TRUE(mode.IsObjectVisible(object, &camera));
    // Uniform and axis scale are multiplied per axis: 2 * (1, 1, 0.5) = (2, 2, 1). The box itself
    // arrives unscaled, with its maximum still at 1, because the camera gets the scale as its own
    // argument; scaling the box as well would apply it twice.
    EXPECT_EQ(camera.mScale, Vector3(2.0f, 2.0f, 1.0f));
    EXPECT_EQ(camera.mBox.mMax, Vector3(1.0f, 1.0f, 1.0f));
    camera.mbVisible = false;
    EXPECT_FALSE(mode.IsObjectVisible(object, &camera));

    // No camera sees everything; a box without size is never visible.
    EXPECT_TRUE(mode.IsObjectVisible(object, nullptr));
    camera.mbVisible = true;
    // The earlier queries did reach the camera, so the count restarts here to cover just the two
    // refusals below.
    camera.mCalls = 0;
    // Not exactly empty: z spans 0.00005 while x and y span nothing. An extent this small must
    // still count as no size, so a plain comparison with zero would not do.
    object.mBox = BoundingBox{Vector3(3.0f, 3.0f, 3.0f), Vector3(3.0f, 3.0f, 3.00005f)};
    EXPECT_FALSE(mode.IsObjectVisible(object, &camera));
    object.mbHasBox = false;
    EXPECT_FALSE(mode.IsObjectVisible(object, &camera));
    EXPECT_EQ(camera.mCalls, 0);

    // The object still has no box here, yet mode 1 answers visible, so that answer does not depend
    // on having bounds.
    EXPECT_TRUE(Z6CullingModeInterface::GetCullingMode(1)->IsObjectVisible(object, &camera));
}

TEST(Z6CullingModesTest, DefaultPartCentresOnTheScaledBoxOnlyWhenTheScaleIsNotUnit)
{
    struct Case {
        Vector3 axisScale;
        Vector3 centre;
    };
    // Box (0,0,0)-(2,2,2), sphere centred at (5,5,5): the sphere's own centre
    // under unit scale, the scaled box's centre otherwise.
    const Case cases[] = {
        {{1.0f, 1.0f, 1.001f}, {1.0f, 1.0f, 1.001f}},
        {{1.0f, 1.0f, 1.00001f}, {5.0f, 5.0f, 5.0f}},
        {{1.0f, 1.0f, 1.0f}, {5.0f, 5.0f, 5.0f}},
    };
    RenderObjectPart part;
    part.mBoundingBox = BoundingBox{Vector3(0.0f, 0.0f, 0.0f), Vector3(2.0f, 2.0f, 2.0f)};
    part.mBoundingSphere = Sphere(Vector3(5.0f, 5.0f, 5.0f), 3.0f);
    Z6CullingModeInterface& mode = *Z6CullingModeInterface::GetCullingMode(0);
    for (const Case& c : cases) {
        // A new camera for each case keeps an old sphere from passing as a new one, which matters
        // because the last two cases expect the same centre.
        ProbeCamera camera;
        ScaledObject object;
        object.mAxisScale = c.axisScale;
        EXPECT_TRUE(mode.IsPartVisible(object, part, &camera));
        EXPECT_EQ(camera.mSphere.mCenter, c.centre) << c.axisScale.z;
        // Only the centre is replaced. The radius stays 3 in each case, and the scale travels to
        // the camera separately.
        EXPECT_EQ(camera.mSphere.mRadius, 3.0f);
    }

    // A part placed on its own is placed inside the agent's frame.
    part.mbHasLocalTransform = true;
    part.mLocalTransform = Transform(Quaternion(), Vector3(0.0f, 4.0f, 0.0f));
    ProbeCamera camera;
    ScaledObject object;
    EXPECT_TRUE(mode.IsPartVisible(object, part, &camera));
    // The object has no agent to move it, so the part's own offset of 4 in y is the whole
    // placement.
    EXPECT_EQ(camera.mPlace.mTrans, Vector3(0.0f, 4.0f, 0.0f));
    EXPECT_TRUE(mode.IsPartVisible(object, part, nullptr));
}

// The default mode places a mesh's box by the skeleton-bounds rule: a mesh
// with blend indices on an agent whose skeleton has a "root" bone follows
// the root's displacement from its rest; anything else sits on the agent.
class SkeletonBoundsTest : public meshobject_test::MeshObjectTest {};

TEST_F(SkeletonBoundsTest, ASkinnedMeshBoxFollowsTheRootBoneFromItsRest)
{
    const std::string rigid = "v 0 0 0\nv 1 0 0\nv 0 1 0\ntri 0 1 2\n";
    const std::string skinned = "palette root\nv 0 0 0\nskin 0 1\nv 1 0 0\nskin 0 1\nv 0 1 0\nskin 0 1\n"
                                "tri 0 1 2\n";
    struct Case {
        const char* mLabel;
        const std::string& mMesh;
        const char* mBone;
        Vector3 mPlace;
    };
    // The agent stands at (5, 0, 0); its bone sits 4 in front of it and
    // rests 1 in front of the agent.
    const Case cases[] = {
        {"skinned, with a root bone", skinned, "root", Vector3(5.0f, 0.0f, 3.0f)},
        {"rigid", rigid, "root", Vector3(5.0f, 0.0f, 0.0f)},
        {"skinned, its bone not the root", skinned, "hip", Vector3(5.0f, 0.0f, 0.0f)},
    };
    Scene& scene = NewScene("Room.scene");
    // Declared outside the loop because the maps in mUpper hold raw node pointers; these
    // references keep the nodes alive through the later cases.
    std::vector<Ptr<Node>> bones;
    for (const Case& c : cases) {
        Ptr<Agent> agent = MakeModuleAgent(scene, c.mLabel, {AgentModules::eRenderable});
        RenderObject_Mesh::AttachToAgent(agent, ModuleFile(AgentModules::eRenderable));
        RenderObject_Mesh* object = ModuleOf<RenderObject_Mesh>(*agent);
        ASSERT_NE(object, nullptr) << c.mLabel;
        // The running bone count goes into the file name, giving root0, root1 and hip2, so the two
        // cases with a "root" bone do not share one mesh file.
        SetKey(*agent, "D3D Mesh",
               AddMesh(c.mMesh, (std::string(c.mBone) + std::to_string(bones.size()) + ".d3dmesh").c_str()));
        object->PrepareInstances();
        agent->GetNode()->SetWorldPosition(Vector3(5.0f, 0.0f, 0.0f));
        bones.push_back(Node::Create());
        ASSERT_TRUE(bones.back()->AttachToParent(agent->GetNode(), false));
        bones.back()->SetLocalPosition(Vector3(0.0f, 0.0f, 4.0f));
        // The bone is looked up by agent and by the hash of its name, so the "hip" case registers
        // a bone that a search for "root" cannot find.
        mUpper.mBones[{agent.get(), Symbol(c.mBone).mCrc64}] = bones.back().get();
        mUpper.mBoneTransforms[bones.back().get()] = Transform(Quaternion(), Vector3(0.0f, 0.0f, 1.0f));

        ProbeCamera camera;
        EXPECT_TRUE(Z6CullingModeInterface::GetCullingMode(0)->IsObjectVisible(*object, &camera)) << c.mLabel;
        // For the skinned root case the bone is at z 4 and rests at z 1, so the box moves by 4 - 1
        // = 3 from the agent's (5, 0, 0) to (5, 0, 3).
        EXPECT_EQ(camera.mPlace.mTrans, c.mPlace) << c.mLabel;
        // The displacement shows up in the placement alone; the box stays in the mesh's local
        // space.
        EXPECT_EQ(camera.mBox.mMax, Vector3(1.0f, 1.0f, 0.0f)) << c.mLabel;
    }
}

// Shadow-casting lights with their shadow cameras, in a live scene.
class ShadowCullingTest : public scene_test::ModuleAgentTest {
protected:
    // Dereferences without a check, so the agent passed in must carry a light module.
    static LightInstance& LightOf(Agent& agent) { return *ModuleOf<LightInstance>(agent); }
};

TEST_F(ShadowCullingTest, EveryShadowCameraOfEveryShadowLightIsTestedAndFlagged)
{
    Scene& scene = NewScene("A.scene");
    scene.Initialize();
    ScaledObject object;
    object.mpScene = &scene;
    RenderObjectPart part;
    part.mBoundingSphere = Sphere(Vector3(), 1.0f);
    Z6CullingModeInterface& shadows = *Z6CullingModeInterface::GetCullingMode(2);
    // With no lights made yet, a null camera gives false here, whereas the default mode takes a
    // null camera as seeing everything.
    EXPECT_FALSE(shadows.IsPartVisible(object, part, nullptr));
    EXPECT_FALSE(shadows.IsObjectVisible(object, nullptr));

    LightInstance& first = LightOf(*MakeLightAgent(scene, "Sun", LightType::eDirectionalShadows));
    LightInstance& second = LightOf(*MakeLightAgent(scene, "Lamp", LightType::ePointShadows));
    LightInstance& idle = LightOf(*MakeLightAgent(scene, "Idle", LightType::ePointShadows));
    for (LightInstance* light : {&first, &second, &idle}) {
        // Each light gets three shadow cameras, and their flags are then cleared, so a flag found
        // set later must come from the culling query.
        ASSERT_TRUE(light->UpdateShadowCameras(3));
        for (uint32_t i = 0; i < 3; ++i)
            light->SetShadowCameraValid(i, false);
    }
    // The shadow manager's lights are asked; one it holds none for is not.
    ShadowManager manager(&scene);
    scene.mpShadowManager = &manager;
    for (LightInstance* light : {&first, &second}) {
        manager.shadowLights.emplace_back();
        manager.shadowLights.back().light = light;
    }
    // One camera that sees the sphere would be enough for the answer, but all 2 * 3 = 6 flags are
    // expected. The query therefore may not stop at the first hit, or the remaining cameras would
    // stay unflagged.
    EXPECT_TRUE(shadows.IsPartVisible(object, part, nullptr));
    for (LightInstance* light : {&first, &second})
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_TRUE(light->IsShadowCameraValid(i)) << i;
    // This light has cameras too but was not added to the manager's list, so its flags must remain
    // as cleared.
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_FALSE(idle.IsShadowCameraValid(i)) << i;
    EXPECT_TRUE(shadows.IsObjectVisible(object, nullptr));
    // The manager is a local that dies at the end of this body while the scene lives on, so the
    // scene must let go of the pointer first.
    scene.mpShadowManager = nullptr;
}

} // namespace
