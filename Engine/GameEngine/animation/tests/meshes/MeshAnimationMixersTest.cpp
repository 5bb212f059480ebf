// Mesh objects animated through playback's own mixers: a texture-scroll curve
// bound with BindTextureAnimation moves the texture over frames, and a vertex
// curve bound with BindVertexAnimation moves the animated vertices, on the
// recording device; frames after the first take nothing from the heap.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

#include "animation/controllers/PlaybackController.h"
#include "animation/meshes/MeshValueMixer.h"
#include "animation/mixing/VertexMixers.h"
#include "animvalues/tests/support/KeyframeTestCurves.h"
#include "core/memory/HeapCount.h"
#include "Install/EngineInstall.h"
#include "renderobjects/tests/meshobject/MeshObjectTestSupport.h"
#include "support/VertexSamplePoints.h"

namespace {

using animvalues_test::Key;
using animvalues_test::MakeCurve;
using velmora_test::MakeSample;
using Points3 = std::vector<Vector3>;

// Runs playback's mixers behind real mesh objects and checks the results frame by frame. A test
// wraps a local curve in a MeshAnimatedValue, binds it to the object together with the controller
// from Play, then alternates PlaybackController::UpdateAll, which moves time on, with the object's
// own update, which mixes the values at that time. Curves are locals referred to by address, so a
// test removes its value before the curve goes out of scope.
class MeshAnimationMixersTest : public meshobject_test::MeshObjectTest {
protected:
    // Drops the fixture's reference first, then ends the controllers, and only then lets the base
    // class take down the scenes and objects they were animating.
    void TearDown() override
    {
        mController = Ptr<PlaybackController>();
        PlaybackController::EndAll();
        MeshObjectTest::TearDown();
    }

    // A controller playing a one-second animation.
    PlaybackController& Play()
    {
        // Replaces the controller of an earlier call, so the returned reference is good only until
        // the next Play or TearDown.
        mController = PlaybackController::Create();
        mController->SetLength(1.0f);
        mController->Play();
        return *mController;
    }

    // T fixes both the curve's type and the value type that a mixer is chosen by, so the two
    // cannot disagree. The result points at the caller's value, which must outlive the binding.
    template <class T>
    static MeshAnimatedValue Bound(const KeyframedValue<T>& value, const char* name, int kind)
    {
        MeshAnimatedValue bound;
        bound.mpValue = static_cast<const AnimationValueInterfaceBase*>(&value);
        bound.mName = Symbol(name);
        bound.mKind = kind;
        bound.mpValueType = GetMetaClassDescription<T>();
        return bound;
    }

    static int64_t Taken() { return heap_count::ThisThreadTaken(); }

    // The libraries from the value types up to playback, on top of the
    // fixture's scenes: playback's mixers behind the mesh objects' seam.
    EngineInstallWithTypes<EngineLibrary::eAnimation, EngineLibrary::eTypeDesc> mPlayback;
    Ptr<PlaybackController> mController;
};

TEST_F(MeshAnimationMixersTest, ATextureScrollCurveMovesTheTextureOverFrames)
{
    AddTexture("water.d3dtx");
    Handle<D3DMesh> mesh = AddMesh(Triangles({"water"}), "pool.d3dmesh");
    RenderObject_Mesh& object = NewMeshObject();
    SetKey(*mAgent, "D3D Mesh", mesh);
    KeyframedValue<float> scroll = MakeCurve<float>({{0.0f, 0.0f}, {1.0f, 1.0f}});
    // The name selects the texture and kind 17 the parameter; the slot assertion below confirms
    // that it landed on MoveU.
    const MeshAnimatedValue bound = Bound(scroll, "water.d3dtx", 17);
    ASSERT_TRUE(object.BindTextureAnimation(bound, &Play()));
    RenderObject_Mesh::TextureInstance* water = object.GetTextureInstanceAt(0);
    ASSERT_NE(water, nullptr);
    ASSERT_TRUE(water->mAnimated[RenderObject_Mesh::eSlotMoveU]);

    // A controller starts moving the frame after it was played.
    const float expected[] = {0.0f, 0.25f, 0.5f, 0.75f};
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        // The count spans both the controller update and the texture update. Frame 0 is exempt, as
        // the first pass may still allocate.
        const int64_t taken = Taken();
        PlaybackController::UpdateAll(0.25f, 0.25f);
        // Cleared after the controllers move, so the exact comparison of mRenderDirty below sees
        // only what UpdateAnimatedTextures marks.
        object.ClearDirty();
        object.UpdateAnimatedTextures();
        if (frame > 0) {
            EXPECT_EQ(Taken() - taken, 0);
        }
        EXPECT_FLOAT_EQ(water->mMoveU, expected[frame]);
        EXPECT_EQ(water->mMoveV, 0.0f);
        EXPECT_EQ(object.mRenderDirty, RenderObject_Mesh::eDirtyTextures);
    }

    // Unbound, the value no longer reaches the texture.
    object.RemoveAnimatedValue(bound.mpValue);
    // This step takes the controller from 0.75 to 1.0, where the curve would give 1.0; the texture
    // staying at 0.75 shows that the binding is gone.
    PlaybackController::UpdateAll(0.25f, 0.25f);
    object.UpdateAnimatedTextures();
    EXPECT_FLOAT_EQ(water->mMoveU, 0.75f);
}

// Vertices 1 and 2 of three animated ones follow a two-key position curve;
// vertex 0 keeps the mesh's own.
TEST_F(MeshAnimationMixersTest, AVertexCurveMovesTheAnimatedVertices)
{
    RenderObject_Mesh& object = NewMeshObject();
    // Four vertices, the first three animated. The wave starts at index 1 and covers two, so each
    // curve sample holds exactly two points, for vertices 1 and 2.
    Handle<D3DMesh> mesh =
        AddMesh("v 0 0 0 0 0 1\nv 2 0 0 0 0 1\nv 0 2 0 0 0 1\nv 4 4 4 0 0 1\nset\ntri 0 1 2\ntri 1 2 3\nanimated 3\n",
                "wave.d3dmesh", [](D3DMesh& m) {
                    m.mbDeformable = true;
                    D3DMesh::VertexAnimation* wave = m.mVertexAnimations.AddDefault();
                    wave->mName = Symbol("wave");
                    wave->mStartIndex = 1;
                    wave->mNumVertices = 2;
                });
    SetKey(*mAgent, "D3D Mesh", mesh);
    object.PrepareInstances();
    KeyframedValue<VertexPositions> wave =
        MakeCurve<VertexPositions>({{0.0f, MakeSample<VertexPositions>({{2, 0, 0}, {0, 2, 0}})},
                                    {1.0f, MakeSample<VertexPositions>({{6, 0, 0}, {0, 10, 0}})}});
    const MeshAnimatedValue bound = Bound(wave, "wave", RenderObject_Mesh::kValueKindPositions);
    ASSERT_TRUE(object.BindVertexAnimation(bound, &Play()));
    RenderObject_Mesh::MeshInstance& instance = object.mBaseMeshInstance;
    ASSERT_TRUE(instance.mVertexAnimationInstances[0].mpPositionMixer);
    ASSERT_TRUE(instance.mpAnimatedPositions);

    // Linear steps of a quarter: at 0.25, vertex 1 has x = 2 + 0.25 · 4 = 3 and vertex 2 has y = 2
    // + 0.25 · 8 = 4.
    const Points3 expected[] = {
        {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}},
        {{0, 0, 0}, {3, 0, 0}, {0, 4, 0}},
        {{0, 0, 0}, {4, 0, 0}, {0, 6, 0}},
        {{0, 0, 0}, {5, 0, 0}, {0, 8, 0}},
    };
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        const int64_t taken = Taken();
        PlaybackController::UpdateAll(0.25f, 0.25f);
        object.ApplyVertexAnimation(instance);
        if (frame > 0) {
            EXPECT_EQ(Taken() - taken, 0);
        }
        EXPECT_TRUE(instance.mbPositionsAnimated);
        // Only a position curve is bound, so the normals must stay unmarked.
        EXPECT_FALSE(instance.mbNormalsAnimated);
        EXPECT_EQ(meshobject_test::DevicePoints(*instance.mpAnimatedPositions), expected[frame]);
    }
    object.RemoveAnimatedValue(bound.mpValue);
}

// Each texture parameter's value type has its mixer; other types have none.
TEST_F(MeshAnimationMixersTest, MixersComeByValueType)
{
    MeshAnimationSeam& seam = MeshAnimationSeam::Get();
    EXPECT_TRUE(seam.CreateMixer(GetMetaClassDescription<float>()));
    EXPECT_TRUE(seam.CreateMixer(GetMetaClassDescription<String>()));
    EXPECT_TRUE(seam.CreateMixer(GetMetaClassDescription<bool>()));
    EXPECT_FALSE(seam.CreateMixer(GetMetaClassDescription<Vector3>()));
    // A null type is answered with an empty mixer, just like an unsupported one.
    EXPECT_FALSE(seam.CreateMixer(nullptr));
    EXPECT_TRUE(seam.CreatePositionMixer());
    EXPECT_TRUE(seam.CreateNormalMixer());

    // A name curve reaches the mixer's result.
    Ptr<MeshAnimationMixer> names = seam.CreateMixer(GetMetaClassDescription<String>());
    // With a single key the text is the same at whatever time the controller has reached.
    KeyframedValue<String> text = MakeCurve<String>({{0.0f, String("green.d3dtx")}});
    PlaybackController& controller = Play();
    const MeshAnimatedValue bound = Bound(text, "water.d3dtx", 22);
    names->AddValue(bound, &controller);
    PlaybackController::UpdateAll(0.1f, 0.1f);
    String name;
    float contribution = 0.0f;
    // The result is the key's text, not the bound texture name, and a lone controller contributes
    // fully.
    names->ComputeString(name, contribution);
    EXPECT_EQ(name, "green.d3dtx");
    EXPECT_FLOAT_EQ(contribution, 1.0f);
    // The return value tells whether the value was still held, hence true and then false. Removal
    // also matters for lifetime: text is declared after names and so is destroyed before it.
    EXPECT_TRUE(names->RemoveValue(bound.mpValue));
    EXPECT_FALSE(names->RemoveValue(bound.mpValue));
}

} // namespace
