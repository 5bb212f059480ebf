/*
 * Checks which buffer ends up in each slot of a mesh instance's vertex arrays, and how vertex
 * animation mixes samples into the instance's animated buffers. Draw puts a small text mesh on the
 * agent and prepares the instance; the tests then call BuildVertexArrays or ApplyVertexAnimation
 * themselves. Array tests compare buffer addresses, since only the choice of stream matters there,
 * while animation tests read the vertices back and compare values. The animation fixture extends
 * the array fixture with test mixers, whose samples and contributions DrawWave sets by hand.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/memory/HeapCount.h"
#include "Platform/gfx/recording/RecordingResources.h"
#include "render/device/RenderDevice.h"
#include "renderobjects/tests/meshobject/MeshObjectTestSupport.h"
#include "support/VertexSamplePoints.h"

namespace {

using meshobject_test::AnimatedValue;
using meshobject_test::MeshObjectTest;
using meshobject_test::TestMixer;
using meshobject_test::TestMixers;
using velmora_test::MakeSample;

// A buffer that declares the given slots (three floats each, one after another).
std::shared_ptr<Z6VertexBuffer> Declaring(std::initializer_list<int> slots)
{
    auto buffer = std::make_shared<Z6VertexBuffer>();
    uint32_t offset = 0;
    // Slots are packed in list order: the first starts at byte 0, the second at 12, as three
    // 4-byte floats take 12 bytes. No vertex data is written, because the tests only ask which
    // buffer a slot points to.
    for (int slot : slots) {
        buffer->SetVertexComponent(slot, offset, 3, eVTypeFloat);
        offset += 12;
    }
    return buffer;
}

class RenderObjectMeshVertexArraysTest : public MeshObjectTest {
protected:
    void SetUp() override
    {
        MeshObjectTest::SetUp();
        // The all-ones stream is read from the device state right after this call, so the order of
        // these two lines matters.
        RenderDevice::InitStaticResources();
        mOnes = RenderDevice::State().mConstantOneStream;
        ASSERT_NE(mOnes, nullptr);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the device's globals go first, while what the base fixture set
        // up is still there.
        RenderDevice::ReleaseRenderGlobals();
        MeshObjectTest::TearDown();
    }

    // A mesh of the text, changed by `edit`, drawn by the agent's object.
    D3DMesh& Draw(const std::string& text, const std::function<void(D3DMesh&)>& edit)
    {
        // The counter gives each mesh of a test its own name, m0.d3dmesh, then m1.d3dmesh, so a
        // second Draw does not reuse the name of the first.
        Handle<D3DMesh> handle = AddMesh(text, ("m" + std::to_string(mMeshes++) + ".d3dmesh").c_str());
        D3DMesh& mesh = *handle.GetObject();
        // The edit runs before the key is set, so the render object first meets the mesh with its
        // extra buffers, flags and animations already in place. An empty function is skipped.
        if (edit)
            edit(mesh);
        SetKey(*mAgent, "D3D Mesh", handle);
        // Readies the instance for the new mesh but leaves the vertex arrays to the test. The
        // animated buffers exist once this has run, which the tests rely on.
        ModuleOf<RenderObject_Mesh>(*mAgent)->PrepareInstances();
        return mesh;
    }

    // The device's all-ones alpha stream.
    Z6VertexBuffer* mOnes = nullptr;
    int mMeshes = 0;
};

// Each "v" line holds a position, a normal and texture coordinates: the second vertex is at (1, 0,
// 0), faces (0, 0, 1) and has coordinates (1, 0). There is no alpha, so tests that want it append
// an "alpha" line.
const char* const kPlain = "v 0 0 0 0 0 1 0 0\nv 1 0 0 0 0 1 1 0\nv 0 1 0 0 0 1 0 1\nset\ntri 0 1 2\n";

// Which buffer supplies each slot: later streams win a slot they share, so
// the order shows in what each slot reads.
TEST_F(RenderObjectMeshVertexArraysTest, EachSlotReadsTheStreamTheOrderGivesIt)
{
    RenderObject_Mesh& object = NewMeshObject();
    // Every block below draws a new mesh into this one instance, so what a block sets on it by
    // hand may still be there in the next.
    RenderObject_Mesh::MeshInstance& instance = object.mBaseMeshInstance;
    // A missing array reads as a null buffer, so a comparison with a real buffer fails instead of
    // dereferencing null.
    auto slotOf = [](const std::shared_ptr<Z6VertexArray>& array, int slot) {
        return array ? array->GetVertexBuffer(slot) : nullptr;
    };
    std::shared_ptr<Z6VertexBuffer> own = Declaring({eSlotVertexAlpha});
    std::shared_ptr<Z6VertexBuffer> alpha = Declaring({eSlotVertexAlpha});

    {
        SCOPED_TRACE("separate buffers, no vertex alpha");
        D3DMesh& mesh = Draw(kPlain, nullptr);
        object.BuildVertexArrays(instance, mesh);
        EXPECT_EQ(slotOf(instance.mpArray, eSlotPosition), mesh.GetVertexBuffer(D3DMesh::ePosition));
        EXPECT_EQ(slotOf(instance.mpArray, eSlotNormal), mesh.GetVertexBuffer(D3DMesh::eNormal));
        EXPECT_EQ(slotOf(instance.mpArray, eSlotTexCoord0), mesh.GetVertexBuffer(D3DMesh::eUV0));
        // The mesh has no alpha of its own, so the device's constant stream fills the slot rather
        // than leaving it empty.
        EXPECT_EQ(slotOf(instance.mpArray, eSlotVertexAlpha), mOnes);
        EXPECT_EQ(instance.mpArray->GetIndexBuffer(), mesh.mpIndexBuffer.get());
        // This mesh has neither animated vertices nor the alpha format, so only the plain array is
        // made.
        EXPECT_FALSE(instance.mpArrayAnimated || instance.mpArrayWithAlpha || instance.mpArrayAnimatedWithAlpha);
        EXPECT_FALSE(instance.mbArraysDirty);
    }
    {
        SCOPED_TRACE("the mesh's alpha, then the instance's");
        D3DMesh& mesh = Draw(std::string(kPlain) + "alpha\n", nullptr);
        object.BuildVertexArrays(instance, mesh);
        EXPECT_EQ(slotOf(instance.mpArray, eSlotVertexAlpha), mesh.GetVertexBuffer(D3DMesh::eVertexAlpha));
        // Both the mesh and the instance now supply the alpha slot. The instance's buffer wins,
        // which shows that it is added after the mesh's.
        instance.mpAlphaBuffer = own;
        object.BuildVertexArrays(instance, mesh);
        EXPECT_EQ(slotOf(instance.mpArray, eSlotVertexAlpha), own.get());
    }
    {
        SCOPED_TRACE("blend weights only for skinning per vertex");
        D3DMesh& mesh = Draw(kPlain, [](D3DMesh& m) {
            m.mbDeformable = true;
            m.CreateVertexBuffer(D3DMesh::eBlendWeight).SetVertexComponent(eSlotBlendWeight, 0, 3, eVTypeFloat);
            m.CreateVertexBuffer(D3DMesh::eBlendIndex).SetVertexComponent(eSlotBlendIndex, 0, 4, eVTypeU8);
            // A smooth normal after the normal: the later stream takes the shared slot.
            m.CreateVertexBuffer(D3DMesh::eSmoothNormal).SetVertexComponent(eSlotNormal, 0, 3, eVTypeFloat);
        });
        object.BuildVertexArrays(instance, mesh);
        EXPECT_EQ(slotOf(instance.mpArray, eSlotBlendWeight), mesh.GetVertexBuffer(D3DMesh::eBlendWeight));
        EXPECT_EQ(slotOf(instance.mpArray, eSlotBlendIndex), mesh.GetVertexBuffer(D3DMesh::eBlendIndex));
        EXPECT_EQ(slotOf(instance.mpArray, eSlotNormal), mesh.GetVertexBuffer(D3DMesh::eSmoothNormal));
        // Only the flag changes, with no new Draw: BuildVertexArrays reads it on each call and
        // replaces the old array. The weight and index buffers still exist on the mesh, yet their
        // slots come out empty.
        mesh.mFlags.Set(D3DMesh::eFlagRigidSkinning);
        object.BuildVertexArrays(instance, mesh);
        EXPECT_EQ(slotOf(instance.mpArray, eSlotBlendWeight), nullptr);
        EXPECT_EQ(slotOf(instance.mpArray, eSlotBlendIndex), nullptr);
    }
    const struct {
        const char* mName;
        bool mCombinedAlpha;
        bool mOwnAlpha;
        // The expected buffer is picked by a function because the mesh's combined buffer does not
        // exist until Draw has run inside the loop. Each row returns one of the three candidates.
        Z6VertexBuffer* (*mExpected)(D3DMesh&, Z6VertexBuffer* ones, Z6VertexBuffer* own);
    } combined[] = {
        {"combined without alpha: the all-ones stream", false, false,
         [](D3DMesh&, Z6VertexBuffer* ones, Z6VertexBuffer*) { return ones; }},
        {"combined with alpha", true, false,
         [](D3DMesh& m, Z6VertexBuffer*, Z6VertexBuffer*) { return m.GetVertexBuffer(D3DMesh::eCombined); }},
        {"combined with the instance's alpha", true, true,
         [](D3DMesh&, Z6VertexBuffer*, Z6VertexBuffer* own) { return own; }},
    };
    for (const auto& c : combined) {
        SCOPED_TRACE(c.mName);
        D3DMesh& mesh = Draw(kPlain, [&](D3DMesh& m) {
            // One interleaved buffer: position at byte 0, normal at 12 and, if wanted, alpha at
            // 24, after the two groups of three floats.
            Z6VertexBuffer& buffer = m.CreateVertexBuffer(D3DMesh::eCombined);
            buffer.SetVertexComponent(eSlotPosition, 0, 3, eVTypeFloat);
            buffer.SetVertexComponent(eSlotNormal, 12, 3, eVTypeFloat);
            if (c.mCombinedAlpha)
                buffer.SetVertexComponent(eSlotVertexAlpha, 24, 1, eVTypeFloat);
        });
        // Set on each pass, null included, so the instance's alpha from an earlier block cannot
        // win the slot in a case that expects another stream.
        instance.mpAlphaBuffer = c.mOwnAlpha ? own : nullptr;
        object.BuildVertexArrays(instance, mesh);
        Z6VertexBuffer* combinedBuffer = mesh.GetVertexBuffer(D3DMesh::eCombined);
        // The mesh text also supplies positions and normals in separate buffers, so this holds
        // only if the combined buffer comes later in the order.
        EXPECT_EQ(slotOf(instance.mpArray, eSlotPosition), combinedBuffer);
        EXPECT_EQ(slotOf(instance.mpArray, eSlotNormal), combinedBuffer);
        // In the first case the combined buffer does not declare the alpha slot, so it takes
        // nothing away from the all-ones stream.
        EXPECT_EQ(slotOf(instance.mpArray, eSlotVertexAlpha), c.mExpected(mesh, mOnes, own.get()));
    }
}

// Animated vertices take the position and normal slots; the alpha format
// adds the all-ones stream unless the instance has its own alpha.
TEST_F(RenderObjectMeshVertexArraysTest, AnimatedAndAlphaArraysAddTheirStreams)
{
    RenderObject_Mesh& object = NewMeshObject();
    RenderObject_Mesh::MeshInstance& instance = object.mBaseMeshInstance;
    D3DMesh& mesh = Draw(std::string(kPlain) + "alpha\nanimated 2\n", [](D3DMesh& m) { m.mFlags.Set(0x80000); });
    // The animated buffers must be there before the build, since the animated arrays are made from
    // them.
    ASSERT_TRUE(instance.mpAnimatedPositions && instance.mpAnimatedNormals);
    object.BuildVertexArrays(instance, mesh);
    Z6VertexBuffer* positions = instance.mpAnimatedPositions.get();
    Z6VertexBuffer* normals = instance.mpAnimatedNormals.get();
    Z6VertexBuffer* uv = mesh.GetVertexBuffer(D3DMesh::eUV0);
    Z6VertexBuffer* alpha = mesh.GetVertexBuffer(D3DMesh::eVertexAlpha);
    // The four arrays differ in two independent ways: animation swaps the position and normal
    // buffers, and the alpha format swaps the mesh's alpha for the all-ones stream. Texture
    // coordinates come from the same buffer in all four.
    const struct {
        const char* mName;
        std::shared_ptr<Z6VertexArray> mArray;
        Z6VertexBuffer* mSlots[4]; // position, normal, texture coordinates, alpha
    } arrays[] = {
        {"plain",
         instance.mpArray,
         {mesh.GetVertexBuffer(D3DMesh::ePosition), mesh.GetVertexBuffer(D3DMesh::eNormal), uv, alpha}},
        {"animated", instance.mpArrayAnimated, {positions, normals, uv, alpha}},
        {"with alpha",
         instance.mpArrayWithAlpha,
         {mesh.GetVertexBuffer(D3DMesh::ePosition), mesh.GetVertexBuffer(D3DMesh::eNormal), uv, mOnes}},
        {"animated with alpha", instance.mpArrayAnimatedWithAlpha, {positions, normals, uv, mOnes}},
    };
    // Must keep the order of mSlots, because the loop pairs the two by index.
    const int slots[4] = {eSlotPosition, eSlotNormal, eSlotTexCoord0, eSlotVertexAlpha};
    for (const auto& a : arrays) {
        ASSERT_TRUE(a.mArray) << a.mName;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(a.mArray->GetVertexBuffer(slots[i]), a.mSlots[i]) << a.mName << " slot " << slots[i];
    }

    instance.mpAlphaBuffer = Declaring({eSlotVertexAlpha});
    // The rebuild has to drop the two alpha arrays made by the first build, not just skip making
    // them. The animated array stays, as it does not depend on whose alpha is used.
    object.BuildVertexArrays(instance, mesh);
    EXPECT_TRUE(instance.mpArrayAnimated);
    EXPECT_FALSE(instance.mpArrayWithAlpha || instance.mpArrayAnimatedWithAlpha);
}

// The arrays point into the mesh's buffers: the mesh going away drops them,
// and an instance let go takes its callback back from the mesh.
TEST_F(RenderObjectMeshVertexArraysTest, TheArraysFollowTheMeshesLife)
{
    RenderObject_Mesh& object = NewMeshObject();
    RenderObject_Mesh::MeshInstance& instance = object.mBaseMeshInstance;
    D3DMesh& mesh = Draw(kPlain, nullptr);
    object.BuildVertexArrays(instance, mesh);
    // Built twice on purpose, to see that the second build does not add a second destroy callback.
    object.BuildVertexArrays(instance, mesh);
    int callbacks = 0;
    // The increment comes before the comparison, so the visitor returns true for each callback,
    // from the first (1 > 0) on.
    mesh.mDestroyCallbacks.ForEach([&](FunctionBase*) { return ++callbacks > 0; });
    EXPECT_EQ(callbacks, 1) << "a rebuild does not listen twice";

    // Runs the destroy callbacks by hand while the mesh itself stays alive, so the test can go on
    // using it below.
    mesh.mDestroyCallbacks.Call(&mesh, GetMetaClassDescription<D3DMesh>());
    EXPECT_TRUE(instance.mbArraysDirty);
    EXPECT_FALSE(instance.mpArray || instance.mpArrayAnimated);

    // Builds once more, so that the instance has arrays into the first mesh when the second one
    // replaces it.
    object.BuildVertexArrays(instance, mesh);
    D3DMesh& other = Draw(kPlain, nullptr);
    EXPECT_TRUE(mesh.mDestroyCallbacks.IsEmpty());
    // Nothing has been built for the new mesh yet: an instance starts to listen when its arrays
    // are built, not when the mesh is set.
    EXPECT_TRUE(other.mDestroyCallbacks.IsEmpty());
}

class RenderObjectMeshVertexAnimationTest : public RenderObjectMeshVertexArraysTest {
protected:
    static std::vector<Vector3> Read(Z6VertexBuffer& buffer) { return meshobject_test::DevicePoints(buffer); }

    // The mixers of the mesh DrawWave draws.
    struct Wave {
        // All four are borrowed pointers: the mixers belong to the instance's animations, and the
        // instance to the render object, so a Wave must not outlive them.
        RenderObject_Mesh::MeshInstance* mpInstance = nullptr;
        TestMixer* mpPositions = nullptr;
        TestMixer* mpNormals = nullptr;
        TestMixer* mpBroken = nullptr;
    };

    // Four vertices, the first three animated: "wave" moves vertices 1 and 2
    // (positions by half with an additive offset, normals in full), and
    // "broken" reaches past the animated vertices.
    Wave DrawWave(RenderObject_Mesh& object)
    {
        Draw("v 0 0 0 0 0 1\nv 2 0 0 0 0 1\nv 0 2 0 0 0 1\nv 4 4 4 0 0 1\nset\ntri 0 1 2\ntri 1 2 3\nanimated 3\n",
             [](D3DMesh& m) {
                 m.mbDeformable = true;
                 D3DMesh::VertexAnimation* wave = m.mVertexAnimations.AddDefault();
                 wave->mName = Symbol("wave");
                 wave->mStartIndex = 1;
                 // Covers vertices 1 and 2, the last two of the three animated ones.
                 wave->mNumVertices = 2;
                 D3DMesh::VertexAnimation* broken = m.mVertexAnimations.AddDefault();
                 broken->mName = Symbol("broken");
                 broken->mStartIndex = 2;
                 // Starts at 2 and runs for 5, so it would end at 7, beyond the 3 animated
                 // vertices.
                 broken->mNumVertices = 5;
             });
        const int positions = RenderObject_Mesh::kValueKindPositions;
        const int normals = RenderObject_Mesh::kValueKindNormals;
        // The name selects the mesh's animation and the kind selects its position or normal mixer,
        // so the two "wave" bindings share one animation instance.
        EXPECT_TRUE(object.BindVertexAnimation(AnimatedValue(&mValues[0], "wave", positions), nullptr));
        EXPECT_TRUE(object.BindVertexAnimation(AnimatedValue(&mValues[1], "wave", normals), nullptr));
        EXPECT_TRUE(object.BindVertexAnimation(AnimatedValue(&mValues[2], "broken", positions), nullptr));
        Wave wave;
        wave.mpInstance = &object.mBaseMeshInstance;
        auto& animations = wave.mpInstance->mVertexAnimationInstances;
        // Entry 0 is "wave" and entry 1 is "broken", in the mesh's order and in the binding order
        // alike. The casts are unchecked, so the bound mixers have to be TestMixer objects.
        wave.mpPositions = static_cast<TestMixer*>(animations[0].mpPositionMixer.get());
        wave.mpNormals = static_cast<TestMixer*>(animations[0].mpNormalMixer.get());
        wave.mpBroken = static_cast<TestMixer*>(animations[1].mpPositionMixer.get());
        // A function that returns a value cannot use ASSERT, so failure is reported as an empty
        // Wave, whose null mpInstance the tests assert on.
        if (!wave.mpPositions || !wave.mpNormals || !wave.mpBroken)
            return {};
        wave.mpPositions->mPositions = MakeSample<MeshPositionSample>({{10, 0, 0}, {0, 10, 0}});
        wave.mpPositions->mPositionsAdditive = MakeSample<MeshPositionSample>({{1, 1, 1}, {0, 0, 0}});
        wave.mpPositions->mContribution = 0.5f;
        wave.mpNormals->mNormals = MakeSample<MeshNormalSample>({{0, 0, -1}, {1, 0, 0}});
        wave.mpNormals->mContribution = 1.0f;
        // Five entries, as many as the animation claims, at full contribution: if it were applied,
        // vertex 2 would visibly move to (9, 9, 9).
        wave.mpBroken->mPositions =
            MakeSample<MeshPositionSample>({{9, 9, 9}, {9, 9, 9}, {9, 9, 9}, {9, 9, 9}, {9, 9, 9}});
        wave.mpBroken->mContribution = 1.0f;
        return wave;
    }

    TestMixers mMixers;
    int mValues[4] = {};
};

// Each animation blends its sample in by its contribution from its start
// vertex, then adds its additive sample; a range past the animated vertices
// is left out.
TEST_F(RenderObjectMeshVertexAnimationTest, AnimationsBlendIntoTheAnimatedBuffers)
{
    RenderObject_Mesh& object = NewMeshObject();
    const Wave wave = DrawWave(object);
    ASSERT_TRUE(wave.mpInstance);
    RenderObject_Mesh::MeshInstance& instance = *wave.mpInstance;

    object.ApplyVertexAnimation(instance);
    EXPECT_TRUE(instance.mbPositionsAnimated);
    EXPECT_TRUE(instance.mbNormalsAnimated);
    // Vertex 1 goes halfway from (2, 0, 0) to (10, 0, 0), giving (6, 0, 0), and the offset (1, 1,
    // 1) makes it (7, 1, 1). The offset is not scaled by the contribution, or x would be 6.5.
    // Vertex 2 goes from (0, 2, 0) halfway to (0, 10, 0) and gets no offset.
    EXPECT_EQ(Read(*instance.mpAnimatedPositions), (std::vector<Vector3>{{0, 0, 0}, {7, 1, 1}, {0, 6, 0}}));
    EXPECT_EQ(Read(*instance.mpAnimatedNormals), (std::vector<Vector3>{{0, 0, 1}, {0, 0, -1}, {1, 0, 0}}));

    // No contribution: nothing is animated and the buffers keep their vertices.
    wave.mpPositions->mContribution = 0.0f;
    // Tiny but not zero: a contribution this small counts as none.
    wave.mpNormals->mContribution = 0.000001f;
    object.ApplyVertexAnimation(instance);
    EXPECT_FALSE(instance.mbPositionsAnimated);
    EXPECT_FALSE(instance.mbNormalsAnimated);
    // These are the values of the last mix, not the mesh's own (2, 0, 0) for vertex 1, so the
    // flags alone tell whether the buffer is in use.
    EXPECT_EQ(Read(*instance.mpAnimatedPositions), (std::vector<Vector3>{{0, 0, 0}, {7, 1, 1}, {0, 6, 0}}));
}

// Every frame mixes from the mesh's own vertices, not from the last frame's
// result, and a frame after the first takes nothing from the heap.
TEST_F(RenderObjectMeshVertexAnimationTest, LaterFramesMixAfreshWithoutTakingMemory)
{
    RenderObject_Mesh& object = NewMeshObject();
    const Wave wave = DrawWave(object);
    ASSERT_TRUE(wave.mpInstance);
    RenderObject_Mesh::MeshInstance& instance = *wave.mpInstance;
    // Half the normal too, so a mix over the last frame's would show.
    wave.mpNormals->mContribution = 0.5f;

    // Mixing over the last frame's result would drift: from (7, 1, 1), vertex 1 would reach (9.5,
    // 1.5, 1.5) on the second frame.
    const std::vector<Vector3> mixedPositions{{0, 0, 0}, {7, 1, 1}, {0, 6, 0}};
    // Opposite normals at one half cancel to (0, 0, 0), and (0, 0, 1) with (1, 0, 0) gives (0.5,
    // 0, 0.5), so the mix is not normalized afterwards.
    const std::vector<Vector3> mixedNormals{{0, 0, 1}, {0, 0, 0}, {0.5f, 0, 0.5f}};
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        // Every tracked allocation of this thread adds to its taken bytes.
        const int64_t taken = heap_count::ThisThreadTaken();
        object.ApplyVertexAnimation(instance);
        // The first frame may allocate what later frames reuse, so only the second and third are
        // held to zero.
        if (frame > 0) {
            EXPECT_EQ(heap_count::ThisThreadTaken() - taken, 0);
        }
        // Read returns a vector, which takes heap memory itself, so it comes after the count has
        // been compared.
        EXPECT_EQ(Read(*instance.mpAnimatedPositions), mixedPositions);
        EXPECT_EQ(Read(*instance.mpAnimatedNormals), mixedNormals);
    }
}

} // namespace
