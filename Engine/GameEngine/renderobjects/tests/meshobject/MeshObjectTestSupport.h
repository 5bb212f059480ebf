#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Authoring/MeshText.h"
#include "Install/EngineInstall.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStreamMemory.h"
#include "Platform/gfx/recording/RecordingDevice.h"
#include "Platform/gfx/recording/RecordingResources.h"
#include "render/device/RenderDevice.h"
#include "render/device/ScopedTestDevice.h"
#include "render/effects/params/SkinningSource.h"
#include "render/tests/textures/CachedTexture.h"
#include "render/textures/Z6Texture.h"
#include "renderobjects/mesh/D3DMesh.h"
#include "renderobjects/meshobject/RenderObject_Mesh.h"
#include "renderobjects/tests/objects/RenderObjectTestSupport.h"
#include "scene/tests/ModuleTestSupport.h"

namespace meshobject_test {

// A mixer whose result the test sets, counting what is bound to it.
class TestMixer : public MeshAnimationMixer {
public:
    void AddValue(const MeshAnimatedValue& value, PlaybackController* controller) override
    {
        mValues.push_back(value.mpValue);
        mControllers.push_back(controller);
    }
    bool RemoveValue(const void* value) override
    {
        return Remove([&](size_t i) { return mValues[i] == value; }, false);
    }
    bool RemoveController(PlaybackController* controller) override
    {
        return Remove([&](size_t i) { return mControllers[i] == controller; }, true);
    }
    void ComputeFloat(float& value, float& additive, float& contribution) override
    {
        value = mValue;
        additive = mAdditive;
        contribution = mContribution;
    }
    void ComputeString(String& value, float& contribution) override
    {
        value = mText;
        contribution = mContribution;
    }
    void ComputeBool(bool& value, float& contribution) override
    {
        value = mTruth;
        contribution = mContribution;
    }
    // As playback's vertex mixers do, the result is copied into the sample
    // handed in; the additive sample may be shared.
    void ComputePositions(MeshPositionSample& value, MeshPositionSample& additive, float& contribution) override
    {
        value.CopyFrom(mPositions);
        additive = mPositionsAdditive;
        contribution = mContribution;
    }
    void ComputeNormals(MeshNormalSample& value, MeshNormalSample& additive, float& contribution) override
    {
        value.CopyFrom(mNormals);
        additive = MeshNormalSample();
        contribution = mContribution;
    }

    std::vector<const void*> mValues;
    std::vector<PlaybackController*> mControllers; // beside mValues
    float mValue = 0.0f;
    float mAdditive = 0.0f;
    float mContribution = 0.0f;
    String mText;
    bool mTruth = false;
    MeshPositionSample mPositions;
    MeshPositionSample mPositionsAdditive;
    MeshNormalSample mNormals;

private:
    // Erases the first binding `matches` picks by its index, or every one.
    template <class Matches>
    bool Remove(Matches matches, bool every)
    {
        bool removed = false;
        for (size_t i = 0; i < mValues.size();) {
            if (!matches(i)) {
                ++i;
                continue;
            }
            mValues.erase(mValues.begin() + std::ptrdiff_t(i));
            mControllers.erase(mControllers.begin() + std::ptrdiff_t(i));
            removed = true;
            if (!every)
                break;
        }
        return removed;
    }
};

// A float value of the name and kind, known by its identity.
inline MeshAnimatedValue AnimatedValue(const void* identity, const char* name, int kind)
{
    MeshAnimatedValue value;
    value.mpValue = identity;
    value.mName = Symbol(name);
    value.mKind = kind;
    value.mpValueType = GetMetaClassDescription<float>();
    return value;
}

// The first three floats of each vertex the device buffer holds: the
// engine's copy is discarded by every lock.
inline std::vector<Vector3> DevicePoints(Z6VertexBuffer& buffer)
{
    std::vector<Vector3> points;
    auto* device = static_cast<RecordingVertexBuffer*>(buffer.GetDeviceBuffer());
    if (!device)
        return points;
    const uint8_t* bytes = device->Memory().Bytes();
    for (int32_t v = 0; v < buffer.mNumVerts; ++v) {
        float p[3];
        std::memcpy(p, bytes + v * buffer.mVertSize, sizeof(p));
        points.emplace_back(p[0], p[1], p[2]);
    }
    return points;
}

// A skeleton whose bones the test places in world space, counting updates.
class TestSkeleton : public SkinningSkeleton {
public:
    void Update() override { ++mUpdates; }
    int GetBoneCount() const override { return int(mBones.size()); }
    Transform GetAgentWorldTransform() override { return mAgentWorld; }
    Transform GetBoneWorldTransform(int bone) override { return mBones[size_t(bone)]; }
    Transform GetBoneReferenceTransform(int) override { return Transform(); }

    Transform mAgentWorld;
    std::vector<Transform> mBones;
    int mUpdates = 0;
};

// Playback's part for the tests: every value type gets a TestMixer, and the
// mixers made are kept (counted) so the test can drive them. Agents have the
// skeletons the test gives them.
class TestMixers : public MeshAnimationSeam {
public:
    Ptr<MeshAnimationMixer> CreateMixer(MetaClassDescription*) override { return Made(); }
    Ptr<MeshAnimationMixer> CreatePositionMixer() override { return Made(); }
    Ptr<MeshAnimationMixer> CreateNormalMixer() override { return Made(); }
    SkinningSkeleton* GetSkeletonInstance(Agent& agent) override
    {
        auto found = mSkeletons.find(&agent);
        return found != mSkeletons.end() ? found->second : nullptr;
    }

    std::vector<Ptr<MeshAnimationMixer>> mMade;
    std::map<const Agent*, SkinningSkeleton*> mSkeletons;

private:
    Ptr<MeshAnimationMixer> Made()
    {
        mMade.emplace_back(new TestMixer);
        return mMade.back();
    }
    ScopedSeam<MeshAnimationSeam> mInstall{this};
};

// Scenes with agents of the renderable module, meshes built from text in the
// cache, and textures that load.
class MeshObjectTest : public scene_test::ModuleAgentTest {
protected:
    ScopedTestDevice mTestDevice;
    void SetUp() override
    {
        RegisterEngineTypes<EngineLibrary::eRenderObjects>();
        mDevice = RecordingDevice::Create(64, 32);
        mDevice->GetTrace().SetEnabled(false);
        mTestDevice.Lend(mDevice.Get());
        ModuleAgentTest::SetUp();
        RenderObject_Mesh::CreateModuleProps();
    }
    void TearDown() override
    {
        mAgent = Ptr<Agent>();
        ModuleAgentTest::TearDown();
        mTestDevice.Lend(nullptr);
        mDevice.Reset();
    }

    // A loaded mesh of the description, in the cache under `name` (with its
    // property set, as a load makes it); `change` adds what the text cannot
    // say before the mesh is written.
    Handle<D3DMesh> AddMesh(const std::string& text, const char* name, const std::function<void(D3DMesh&)>& change = {})
    {
        D3DMesh built;
        std::string error;
        EXPECT_TRUE(BuildMeshFromText(text, name, built, error)) << error;
        if (change)
            change(built);
        MetaStreamMemory out;
        EXPECT_NE(D3DMesh::MetaOperation_Serialize(&built, GetMetaClassDescription<D3DMesh>(), nullptr, &out),
                  eMetaOp_Fail);
        const std::vector<uint8_t> bytes = out.GetBytes();
        auto* mesh = static_cast<D3DMesh*>(GetMetaClassDescription<D3DMesh>()->New());
        MetaStreamMemory in(bytes.data(), bytes.size());
        EXPECT_NE(D3DMesh::MetaOperation_Serialize(mesh, GetMetaClassDescription<D3DMesh>(), nullptr, &in),
                  eMetaOp_Fail);
        return Handle<D3DMesh>(Cache().AddObject<D3DMesh>(String(name), mesh));
    }

    // A texture in the cache, so that a handle of its name loads.
    Handle<Z6Texture> AddTexture(const char* name) { return texture_test::AddCachedTexture(Cache(), name); }

    // A mesh of one triangle per diffuse texture name given.
    static std::string Triangles(const std::vector<std::string>& textures)
    {
        std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
        for (const std::string& texture : textures)
            text += "set " + texture + "\ntri 0 1 2\n";
        return text;
    }

    // An agent of a new scene with the renderable module and its mesh object.
    RenderObject_Mesh& NewMeshObject(const char* agentName = "crate")
    {
        Scene& scene = NewScene("Room.scene");
        mAgent = MakeModuleAgent(scene, agentName, {AgentModules::eRenderable});
        RenderObject_Mesh::AttachToAgent(mAgent, ModuleFile(AgentModules::eRenderable));
        RenderObject_Mesh* object = ModuleOf<RenderObject_Mesh>(*mAgent);
        EXPECT_NE(object, nullptr);
        return *object;
    }

    GfxRef<RecordingDevice> mDevice;
    renderobjects_test::RealRenderLists mLists;
    Ptr<Agent> mAgent;
};

} // namespace meshobject_test
