/*
 * Checks how a mesh object submits itself to a render list: when it files nothing, which lights,
 * skeletons and global outline values it refreshes on the way, and how it records camera history
 * for the motion layers. Tests go through the fixture, which builds an object with a one-triangle
 * mesh plus an eye camera and passes a layer mask and a camera to SubmitToRenderLists. The results
 * are read from the object's own fields, from the shared list or from global render values. State
 * carries over between submissions in one test, so the order of steps in the tables matters. The
 * first tests submit nothing and look only at the shadow caster interface and the choice of
 * skeleton.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include "core/math/Quaternion.h"
#include "core/memory/LinearHeap.h"
#include "render/effects/params/ScreenSpaceFrameValues.h"
#include "render/effects/params/Z6EffectMatricesInterface.h"
#include "render/instances/Z6RenderInst.h"
#include "render/shadows/ShadowCaster.h"
#include "renderobjects/culling/Z6CullingModeInterface.h"
#include "renderobjects/lists/RenderList.h"
#include "renderobjects/lists/RenderSubmitContext.h"
#include "renderobjects/tests/frame/FrameDriverTestSupport.h"
#include "renderobjects/tests/meshobject/MeshObjectTestSupport.h"
#include "scene/agents/Agent.h"
#include "scene/lights/LightGroup.h"
#include "scene/lights/LightGroupInstance.h"
#include "scene/lights/LightInstance.h"
#include "scene/nodes/Node.h"
#include "scene/Scene.h"
#include "shell/GameEngine.h"
#include "shell/tests/ShellTestSupport.h"

namespace {

using meshobject_test::MeshObjectTest;
using meshobject_test::TestMixers;
using meshobject_test::TestSkeleton;

// Sets one bit per layer number, so {3, 4} gives 8 | 16 = 24. Numbers must lie in 0 to 31, as a
// wider shift of a 32-bit value is undefined, and a repeated number changes nothing.
constexpr uint32_t Layers(std::initializer_list<int> layers)
{
    uint32_t mask = 0;
    for (int layer : layers)
        mask |= 1u << layer;
    return mask;
}

// The eye of the tests: on an agent, in view or not, with a pixel scale that
// grows with the distance from the x = 0 plane.
class EyeCamera : public frame_test::MotionCamera {
public:
    // Both visibility questions ignore the bounds they are given and answer with mbInView, so a
    // test decides the culling result without placing anything in a frustum.
    bool IsBoundingBoxVisible(const BoundingBox&, const Transform&, const Vector3&) override { return mbInView; }
    bool IsSphereVisible(const Sphere&, const Transform&, const Vector3&) override { return mbInView; }
    // An object at x = 0 gets 0.5 and one at x = 1.5 gets 2.0; the outline test tells its two
    // cartoon objects apart by these factors.
    float GetPixelScale(const Vector3& world) override { return 0.5f + std::fabs(world.x); }

    bool mbInView = true;
};

// Fixture for the submission tests. Crate() must run before Submit() in a test that expects
// something to be drawn, because it supplies the window, the mesh and the agent the camera sits
// on. Tests that need none of these call NewMeshObject() directly.
class RenderObjectMeshSubmitTest : public MeshObjectTest {
protected:
    // Fixture members live until after TearDown, so both references to the eye agent, the
    // fixture's and the camera's, are dropped by hand before the base fixture's teardown runs.
    // Clearing just one of them would still keep the agent referenced.
    void TearDown() override
    {
        mWindow.reset();
        mEye = Ptr<Agent>();
        mCamera.mpAgent = Ptr<Agent>();
        GameEngine::GetFrameHeap().Reset();
        MeshObjectTest::TearDown();
    }

    // An object drawing a one-triangle mesh, in a game window, seen by the
    // eye camera of its scene (at the origin, looking down +z).
    RenderObject_Mesh& Crate()
    {
        // Without a game window a submission returns early, so the stub has to exist before the
        // first Submit().
        mWindow = std::make_unique<shell_test::StubWindow>();
        Handle<D3DMesh> mesh = AddMesh("v 0 0 0\nv 1 0 0\nv 0 1 0\nset wood\ntri 0 1 2\n", "crate.d3dmesh");
        RenderObject_Mesh& object = NewMeshObject();
        SetKey(*mAgent, "D3D Mesh", mesh);
        mEye = MakeModuleAgent(*mAgent->GetScene(), "eye", {});
        mCamera.mpAgent = mEye;
        return object;
    }

    // Runs one submission with a context that lives only for this call; a null camera means the
    // fixture's eye camera. The list is not cleared here, so instances pile up over several calls
    // until a test calls mList.Clear().
    void Submit(RenderObject_Mesh& object, uint32_t mask, Camera* camera = nullptr)
    {
        RenderSubmitContext context;
        context.mpRenderList = &mList;
        context.mLayerMask = mask;
        context.mpCamera = camera ? camera : &mCamera;
        context.mpCullingMode = Z6CullingModeInterface::GetCullingMode(Z6CullingModeInterface::eDefault);
        object.SubmitToRenderLists(context);
    }

    std::unique_ptr<shell_test::StubWindow> mWindow;
    EyeCamera mCamera;
    Ptr<Agent> mEye;
    RenderList mList;
};

TEST_F(RenderObjectMeshSubmitTest, TheObjectIsItsOwnShadowCaster)
{
    RenderObject_Mesh& object = NewMeshObject();
    ShadowCaster* caster = static_cast<RenderObjectInterface&>(object).GetShadowCaster();
    // The cast matters: with several base classes the ShadowCaster part may sit at another address
    // than the object itself, and static_cast applies that offset before the pointers are
    // compared.
    ASSERT_EQ(caster, static_cast<ShadowCaster*>(&object));
    EXPECT_FALSE(caster->CastsShadows());
    // -1 is the answer while the agent sets no constant alpha; once the key is set, its value is
    // returned unchanged.
    EXPECT_EQ(caster->GetAlphaStreamValue(), -1.0f);
    SetKey(*mAgent, "Cast Shadow", true);
    SetKey(*mAgent, "Render Constant Alpha", 0.25f);
    EXPECT_TRUE(caster->CastsShadows());
    EXPECT_EQ(caster->GetAlphaStreamValue(), 0.25f);

    object.mBoundingSphere = Sphere(Vector3(1.0f, 2.0f, 3.0f), 4.0f);
    const Sphere sphere = caster->GetLocalBoundingSphere();
    EXPECT_EQ(sphere.mCenter, Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(sphere.mRadius, 4.0f);
}

// Names are fetched by position in the map, and positions outside 0 to count - 1 give an empty
// symbol instead of failing. With two entries, both 2 and -1 are out of range.
TEST_F(RenderObjectMeshSubmitTest, LightGroupNamesFollowTheMapOrder)
{
    RenderObject_Mesh& object = NewMeshObject();
    Map<Symbol, Symbol> groups;
    groups[Symbol("water")] = Symbol("pool");
    groups[Symbol("wall")] = Symbol("room");
    SetKey(*mAgent, "Render Lighting Groups", groups);
    ShadowCaster& caster = object;
    ASSERT_EQ(caster.GetLightGroupNameCount(), 2);
    int i = 0;
    // The expected order is taken from walking the same map, since symbols need not sort in the
    // order they were inserted or alphabetically.
    for (const auto& [texture, group] : groups)
        EXPECT_EQ(caster.GetLightGroupName(i++), group) << texture.mCrc64;
    EXPECT_EQ(caster.GetLightGroupName(2), Symbol());
    EXPECT_EQ(caster.GetLightGroupName(-1), Symbol());
}

TEST_F(RenderObjectMeshSubmitTest, TheSkeletonIsTheOwnOrTheSharedAgents)
{
    RenderObject_Mesh& object = NewMeshObject("hat");
    EXPECT_EQ(object.GetSkeletonInstance(), nullptr) << "the stand-in knows no skeleton";

    TestMixers playback;
    TestSkeleton own;
    TestSkeleton shared;
    Ptr<Agent> body = MakeModuleAgent(*mAgent->GetScene(), "body", {AgentModules::eRenderable});
    playback.mSkeletons[mAgent.get()] = &own;
    playback.mSkeletons[body.get()] = &shared;
    // An empty name selects the agent's own skeleton. A name that matches no agent gives null and
    // does not fall back to the own one. The last row repeats the first to show that an earlier
    // failed name leaves nothing behind.
    const struct {
        const char* mShare;
        SkinningSkeleton* mExpected;
    } cases[] = {
        {"", &own},
        {"body", &shared},
        {"nobody", nullptr},
        {"", &own},
    };
    for (const auto& c : cases) {
        SetKey(*mAgent, "Render Share Skeleton With Agent", String(c.mShare));
        EXPECT_EQ(object.GetSkeletonInstance(), c.mExpected) << '"' << c.mShare << '"';
    }
}

} // namespace

namespace {

// Whether the submission went past its early returns: it then builds the
// arrays and takes over the change bits (and files what the sets file).
TEST_F(RenderObjectMeshSubmitTest, AnObjectThatCannotBeSeenFilesNothing)
{
    RenderObject_Mesh& object = Crate();
    // Every layer but the caster's, which files nothing for a set that casts none.
    const uint32_t everything = RenderList::kAllLayers & ~Layers({10});
    // In the first three rows a single condition blocks the submission while the others would let
    // it through. The fourth has the camera report out of view with culling off, so the object is
    // still submitted.
    const struct {
        const char* mName;
        bool mDraw;
        bool mWindow;
        bool mCulling;
        bool mInView;
        bool mSubmitted;
    } cases[] = {
        {"drawing off (shadow layers too)", false, true, false, true, false},
        {"no game window", true, false, false, true, false},
        {"culled: out of view", true, true, true, false, false},
        {"culling off: never culled", true, true, false, false, true},
        {"culling on, in view", true, true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        object.mbDraw = c.mDraw;
        object.SetCulling(c.mCulling);
        mCamera.mbInView = c.mInView;
        // The window is taken away for one row only; the next row that wants one creates it again,
        // which keeps the rows independent of their order.
        if (!c.mWindow)
            mWindow.reset();
        else if (!mWindow)
            mWindow = std::make_unique<shell_test::StubWindow>();
        // Both marks are raised again for each row, because a submission that goes through clears
        // them. If they are still set afterwards, an early return was taken.
        object.SetDirty(RenderObject_Mesh::eDirtyMaterial);
        object.mBaseMeshInstance.mbArraysDirty = true;
        Submit(object, everything);
        EXPECT_EQ(object.mRenderDirty == 0, c.mSubmitted);
        EXPECT_EQ(!object.mBaseMeshInstance.mbArraysDirty, c.mSubmitted);
        EXPECT_EQ(mList.CountInstances(everything) > 0, c.mSubmitted);
        // The count must cover this row alone; a leftover instance would make a later blocked row
        // look submitted.
        mList.Clear();
    }
}

// The motion layers use the previous frame's matrices only once the same
// camera has held still: the first submission and 40 after a change, move
// or turn (counted down by the submissions that draw layer 4 or 5) do not.
TEST_F(RenderObjectMeshSubmitTest, MotionHistoryWaitsAfterEveryCameraChange)
{
    RenderObject_Mesh& object = Crate();
    // The limits used below are a distance of 1.0 and an angle of 10 degrees; a change has to
    // exceed one of them to restart the countdown.
    mCamera.mbFX = true;
    mCamera.mbUseMove = true;
    mCamera.mMove = 1.0f;
    mCamera.mbUseRotate = true;
    mCamera.mRotate = 10.0f;
    EyeCamera other;
    // The two layers do different work here: drawing layer 3 records the camera, and drawing layer
    // 4 counts down.
    const uint32_t drawAndMotion = Layers({3, 4});
    const float degree = 3.14159274f / 180.0f;
    Node& eye = *mEye->GetNode();
    auto submitTimes = [&](int n, uint32_t mask) {
        for (int i = 0; i < n; ++i)
            Submit(object, mask);
    };
    // The steps run in order and each starts from the state the one before left. A restart sets
    // the count to 40 and the same submission takes one off, hence 39 in the table. The first
    // submission gives 39, 38 more give 1, and the fortieth gives 0.
    const struct {
        const char* mName;
        std::function<void()> mAct;
        int32_t mCountdown;
        Camera* mRecorded;
    } steps[] = {
        {"the first submission", [&] { Submit(object, drawAndMotion); }, 39, &mCamera},
        {"38 more", [&] { submitTimes(38, drawAndMotion); }, 1, &mCamera},
        {"the 40th", [&] { Submit(object, drawAndMotion); }, 0, &mCamera},
        {"a move within the threshold",
         [&] {
             eye.SetWorldPosition(Vector3(0.5f, 0.0f, 0.0f));
             Submit(object, drawAndMotion);
         },
         0, &mCamera},
        {"a move beyond it",
         [&] {
             // The eye goes from x = 0.5 to x = 2, a distance of 1.5 against a limit of 1.0, so
             // the count restarts.
             eye.SetWorldPosition(Vector3(2.0f, 0.0f, 0.0f));
             Submit(object, drawAndMotion);
         },
         39, &mCamera},
        {"settled again", [&] { submitTimes(39, drawAndMotion); }, 0, &mCamera},
        {"a turn within the threshold",
         [&] {
             eye.SetWorldRotation(Quaternion(Vector3(0.0f, 1.0f, 0.0f), 5.0f * degree));
             Submit(object, drawAndMotion);
         },
         0, &mCamera},
        {"a turn beyond it",
         [&] {
             // From 5 to 25 degrees is a turn of 20, past the limit of 10; the 5 degree turn
             // before it was not.
             eye.SetWorldRotation(Quaternion(Vector3(0.0f, 1.0f, 0.0f), 25.0f * degree));
             Submit(object, drawAndMotion);
         },
         39, &mCamera},
        {"no motion layer: no count", [&] { submitTimes(5, Layers({3})); }, 39, &mCamera},
        {"another camera without layer 3 records nothing",
         [&] {
             // Ten submissions bring the count from 39 to 29, so the 39 expected after the next
             // one can come only from a restart. The other camera restarts it, but without layer 3
             // the recorded camera stays the old one.
             submitTimes(10, drawAndMotion);
             Submit(object, Layers({4}), &other);
         },
         39, &mCamera},
        {"another camera drawing layer 3", [&] { Submit(object, drawAndMotion, &other); }, 39, &other},
    };
    for (const auto& step : steps) {
        step.mAct();
        // The step name is printed on failure, since all steps share this one pair of checks.
        EXPECT_EQ(object.mMoveCountdown, step.mCountdown) << step.mName;
        EXPECT_EQ(object.mPrevCamera, step.mRecorded) << step.mName;
    }
}

TEST_F(RenderObjectMeshSubmitTest, TheHistoryIsWhatLayer3SubmissionsSaw)
{
    RenderObject_Mesh& object = Crate();
    mEye->GetNode()->SetWorldPosition(Vector3(1.0f, 2.0f, 3.0f));
    // A quarter turn about y carries the eye's forward axis from +z to +x, which is why the
    // recorded forward is expected near (1, 0, 0), with a small tolerance for the rounding of the
    // rotation.
    mEye->GetNode()->SetWorldRotation(Quaternion(Vector3(0.0f, 1.0f, 0.0f), 3.14159274f / 2.0f));
    mAgent->GetNode()->SetWorldPosition(Vector3(0.0f, 0.0f, 5.0f));
    SetKey(*mAgent, "Render Global Scale", 2.0f);
    SetKey(*mAgent, "Render Axis Scale", Vector3(1.0f, 3.0f, 1.0f));
    // Layer 4 alone leaves no trace in the history, so the recorded camera is still null; the
    // layer 3 submission that follows fills in all the fields checked below.
    Submit(object, Layers({4}));
    EXPECT_EQ(object.mPrevCamera, nullptr);

    Submit(object, Layers({3}));
    EXPECT_EQ(object.mPrevCamera, &mCamera);
    EXPECT_EQ(object.mPrevAgentTransform.mTrans, Vector3(0.0f, 0.0f, 5.0f));
    EXPECT_EQ(object.mPrevObjectScale, 2.0f);
    EXPECT_EQ(object.mPrevAxisScale, Vector3(1.0f, 3.0f, 1.0f));
    EXPECT_EQ(object.mPrevCameraPosition, Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_NEAR(object.mPrevCameraForward.x, 1.0f, 1e-6f);
    EXPECT_NEAR(object.mPrevCameraForward.z, 0.0f, 1e-6f);
    // View comes first and projection second. The comparison is by bytes, so the recorded matrix
    // must come from the same product in the same order, not merely from a close one.
    const Matrix4 viewProjection = mCamera.GetViewMatrix() * mCamera.GetProjectionMatrix();
    EXPECT_EQ(std::memcmp(&object.mPrevViewProjection, &viewProjection, sizeof(Matrix4)), 0);
}

// True as soon as one light is held in any form: a filled slot, an extra light, a directional
// light or ambient light. The test below empties the instance first, so a true answer afterwards
// means the submission chose lights again.
bool HasAnyLight(const LightGroupInstance& instance)
{
    for (const LightGroupInstance::Slot& slot : instance.slots)
        if (slot.mpLight)
            return true;
    return !instance.otherLights.empty() || !instance.directionalLights.empty() || instance.ambientLight;
}

// Lights are chosen again only for a group whose lights changed or when the
// object's lighting changed; the sets hear of it and the mark is cleared.
TEST_F(RenderObjectMeshSubmitTest, LightsAreChosenOnlyWhenTheyChanged)
{
    RenderObject_Mesh& object = Crate();
    // The caster layer alone: a set that casts no shadow is left there before
    // its blocks take the bits over, so the bits handed to it stay visible.
    const uint32_t kCasterOnly = Layers({10});
    // Preparing builds the light group instances, so the references to the group and the triangle
    // set can be taken only after it. They hold as long as nothing makes the object prepare again,
    // and the test sets no key from here on.
    object.PrepareInstances();
    ASSERT_EQ(object.mLightGroupInstances.GetSize(), 1);
    LightGroupInstance& group = object.mLightGroupInstances[0];
    ASSERT_NE(group.group, nullptr);
    // A white point light at the triangle, in the group the wood is lit by.
    LightInstance lamp;
    lamp.mLightType = LightType(LightType::ePointLight);
    lamp.mColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
    lamp.mIntensity = 4.0f;
    lamp.mMaxDistance = 10.0f;
    // The point (0.3, 0.3, 0) lies inside the triangle, since 0.3 + 0.3 is below 1, and so well
    // within the lamp's range of 10.
    lamp.mWorldTransform.mTrans = Vector3(0.3f, 0.3f, 0.0f);
    group.group->AddLight(&lamp);
    RenderObject_Mesh::TriangleSetInstance& set = object.mBaseMeshInstance.mTriangleSets[0];
    Submit(object, kCasterOnly);
    EXPECT_TRUE(HasAnyLight(group)) << "the first submission chooses";
    // The first submission hands all dirty bits to the set; later ones pass on just what changed
    // since.
    EXPECT_EQ(set.mDirty, RenderObject_Mesh::eDirtyAll);
    EXPECT_EQ(group.lightsChanged, 0);
    // Columns: the change made, whether lights are chosen again, and the bits the set receives. A
    // material change reaches the set but leaves the lights alone.
    const struct {
        const char* mName;
        std::function<void()> mChange;
        bool mChosen;
        uint32_t mSetDirty;
    } cases[] = {
        {"nothing changed", [] {}, false, 0},
        {"the group's lights changed", [&] { group.MarkLightsDirty(); }, true, RenderObject_Mesh::eDirtyLighting},
        {"the object's lighting changed", [&] { object.SetDirty(RenderObject_Mesh::eDirtyLighting); }, true,
         RenderObject_Mesh::eDirtyLighting},
        {"only its material changed", [&] { object.SetDirty(RenderObject_Mesh::eDirtyMaterial); }, false,
         RenderObject_Mesh::eDirtyMaterial},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        // Emptying the group and the set's bits before the change makes whatever is found
        // afterwards the work of this one submission. With nothing changed the group therefore
        // stays empty.
        group.ResetLights();
        set.mDirty = 0;
        c.mChange();
        Submit(object, kCasterOnly);
        EXPECT_EQ(HasAnyLight(group), c.mChosen);
        EXPECT_EQ(set.mDirty, c.mSetDirty);
        EXPECT_EQ(group.lightsChanged, 0);
        EXPECT_EQ(object.mRenderDirty, 0u);
    }
    // The lamp is a local variable: the instance must let go of it and the group must unlink it
    // before it goes out of scope.
    group.ResetLights();
    group.group->RemoveLight(&lamp);
}

// The outline values are global: the last cartoon object submitted wins.
// "FX Cartoon Size" 1 leaves 0.01 of the outline term.
TEST_F(RenderObjectMeshSubmitTest, TheLastCartoonObjectSetsTheOutlineValues)
{
    // Three objects share one mesh: two with the cartoon effect at different places, and a plain
    // one that must not touch the outline values.
    RenderObject_Mesh& front = Crate();
    Scene& scene = *mAgent->GetScene();
    Ptr<Agent> farAgent = MakeModuleAgent(scene, "barrel", {AgentModules::eRenderable});
    RenderObject_Mesh::AttachToAgent(farAgent, ModuleFile(AgentModules::eRenderable));
    RenderObject_Mesh& back = *ModuleOf<RenderObject_Mesh>(*farAgent);
    SetKey(*farAgent, "D3D Mesh", front.GetD3DMesh());
    Ptr<Agent> plainAgent = MakeModuleAgent(scene, "plain", {AgentModules::eRenderable});
    RenderObject_Mesh::AttachToAgent(plainAgent, ModuleFile(AgentModules::eRenderable));
    RenderObject_Mesh& plain = *ModuleOf<RenderObject_Mesh>(*plainAgent);
    SetKey(*plainAgent, "D3D Mesh", front.GetD3DMesh());
    SetKey(*mAgent, "Render FX Cartoon", true);
    SetKey(*farAgent, "Render FX Cartoon", true);
    mAgent->GetNode()->SetWorldPosition(Vector3(0.0f, 0.0f, 1.0f));
    farAgent->GetNode()->SetWorldPosition(Vector3(1.5f, 0.0f, 5.0f));
    scene.mLook.mFXCartoonSize = 1.0f;
    scene.mLook.mFXCartoonColorSize = 0.0f;
    // The back buffer size and the outline values are global and outlast the test, so they are
    // saved here and put back at the end. The checks in between are EXPECT, not ASSERT, so a
    // failure still reaches the restoring lines.
    const int width = RenderDevice::State().mBackbufferWidth;
    const int height = RenderDevice::State().mBackbufferHeight;
    RenderDevice::SetBackBufferSize(801, 450);
    ScreenSpaceFrameValues& values = ScreenSpaceFrameValues::Get();
    const ScreenSpaceFrameValues saved = values;

    // 400 is half of the 801 pixel width, rounded down, which gives f = 2.56.
    const float f = 1024.0f / 400.0f;
    Submit(front, Layers({3}));
    // The front object sits at x = 0 with a pixel scale of 0.5, so the term is 2.56 * 0.5 * 10 *
    // 0.01 = 0.128 and the fader 7.8125.
    EXPECT_FLOAT_EQ(values.mOutlineDistFader, 1.0f / (f * 0.5f * 10.0f * 0.01f));
    EXPECT_FLOAT_EQ(values.mCartoonNearZ, 0.01f);
    Submit(back, Layers({3}));
    // The plain object goes last on purpose: the values checked next must still be those of the
    // object before it.
    Submit(plain, Layers({3}));
    EXPECT_FLOAT_EQ(values.mOutlineDistFader, 1.0f / (f * 2.0f * 10.0f * 0.01f));
    // The colour size is 0, which leaves the full 1.01 where the cartoon size of 1 leaves 0.01.
    EXPECT_FLOAT_EQ(values.mOutlineDistFaderColors, 1.0f / (f * 2.0f * 10.0f * 1.01f));
    EXPECT_EQ(values.mOutlineAlpha, 1.0f);
    // The object is at depth 5 and the range reaches 1.5 to either side, giving 3.5 and 6.5. The
    // same range around the front object at depth 1 would start at -0.5, which is why its near
    // value was 0.01 above.
    EXPECT_FLOAT_EQ(values.mCartoonNearZ, 3.5f);
    EXPECT_FLOAT_EQ(values.mCartoonFarZ, 6.5f);

    // Without a back buffer there is no pixel size: the values stay.
    RenderDevice::SetBackBufferSize(1, 1);
    // Submitting the front object would bring the near value back to 0.01 if the outline values
    // were written; it stays at 3.5.
    Submit(front, Layers({3}));
    EXPECT_FLOAT_EQ(values.mCartoonNearZ, 3.5f);
    values = saved;
    RenderDevice::SetBackBufferSize(width, height);
}

// A mesh on another agent's bone follows that skeleton's pose of this frame;
// the object's own skeleton is posed only when a set follows its bones.
TEST_F(RenderObjectMeshSubmitTest, SkeletonsArePosedBeforeTheirBonesAreRead)
{
    // The skeletons only count their updates, so the test reads how often each was posed. The
    // carrier belongs to the parent agent, the other to the object's own agent.
    RenderObject_Mesh& object = Crate();
    TestMixers playback;
    TestSkeleton own;
    own.mBones.resize(2);
    TestSkeleton carrier;
    Ptr<Agent> body = MakeModuleAgent(*mAgent->GetScene(), "body", {});
    ASSERT_TRUE(mAgent->GetNode()->AttachToParent(body->GetNode(), true));
    playback.mSkeletons[mAgent.get()] = &own;
    playback.mSkeletons[body.get()] = &carrier;

    Submit(object, Layers({3}));
    EXPECT_EQ(carrier.mUpdates, 1);
    EXPECT_EQ(own.mUpdates, 0) << "no set follows a bone";
    // The crate has no set that follows bones, so the flag is raised by hand. The carrier is posed
    // again by this submission, and the own skeleton now for the first time.
    object.mbAnyTriangleSetSkinning = true;
    Submit(object, Layers({3}));
    EXPECT_EQ(carrier.mUpdates, 2);
    EXPECT_EQ(own.mUpdates, 1);
    // With the bones gone the flag alone is not enough, and the own count stays at 1.
    own.mBones.clear();
    Submit(object, Layers({3}));
    EXPECT_EQ(own.mUpdates, 1) << "a skeleton without bones gives no bone data";
}

// What the motion layer draws: this frame's world matrix and, as the
// previous one, the same until the camera has held still for 40 submissions.
TEST_F(RenderObjectMeshSubmitTest, MotionLayersSeeNoMotionUntilTheCameraHeldStill)
{
    RenderObject_Mesh& object = Crate();
    mCamera.mbFX = true;
    // Moves the object, submits it and returns the matrix block of the motion layer. Clearing the
    // list first makes the head of layer 4 this submission's instance. A missing instance is
    // reported with EXPECT and returned as null, because ASSERT cannot be used in a function that
    // returns a value; callers assert on the pointer.
    auto submitMoved = [&](float z) {
        mList.Clear();
        mAgent->GetNode()->SetWorldPosition(Vector3(0.0f, 0.0f, z));
        Submit(object, Layers({3, 4}));
        const Z6RenderInst* instance = mList.GetLayerHead(4);
        EXPECT_NE(instance, nullptr);
        return instance
                   ? static_cast<const Z6EffectMatricesInterface*>(instance->mpParams[Z6RenderInst::eParamMatrices])
                   : nullptr;
    };
    auto same = [](const Matrix4& a, const Matrix4& b) { return std::memcmp(&a, &b, sizeof(Matrix4)) == 0; };
    // The object moves one unit each time, from z = 0 to z = 39, yet both matrices must agree
    // while the countdown runs.
    for (int i = 0; i < 40; ++i) {
        const Z6EffectMatricesInterface* block = submitMoved(float(i));
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(same(block->mPreviousWorld, block->mWorld)) << "submission " << i + 1;
    }
    const Z6EffectMatricesInterface* block = submitMoved(100.0f);
    ASSERT_NE(block, nullptr);
    EXPECT_FALSE(same(block->mPreviousWorld, block->mWorld));
    // Row 3 holds the translation and column 2 its z. The previous matrix has the 39 of the loop's
    // last round, not the first place or the new one.
    EXPECT_EQ(block->mPreviousWorld.m[3][2], 39.0f) << "the last frame's place";
    EXPECT_EQ(block->mWorld.m[3][2], 100.0f);
}

} // namespace
